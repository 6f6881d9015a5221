/*
 * Builds the option row of the mask lasso and passes on its two buttons: the mode button acts on
 * the lasso itself, the inversion button sends a request through the environment hub. init binds
 * the form to one view and takes up that view's current tool; after that the hub's toolSelected
 * signal keeps the held handle up to date. The handle is checked against the view again at each
 * use, so a mode click without a matching lasso does nothing.
 */
#include "legacy/MaskLassoForm.h"

#include "model/vEnvironment.h"
#include "tools/MaskMode.h"
#include "tools/vLassoTool.h"
#include "view/vGLWidget.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QSpacerItem>
#include <QToolButton>

namespace {

// Gives the lasso only when the handle holds one that belongs to this very view, otherwise null.
// Null handles and views are turned away before the handle is dereferenced, so callers pass both
// unchecked.
MaskLassoToolData* lassoOf(const vAbstractTool& tool, const vGLWidget* view)
{
    if (tool.isNull() || !view || tool->objectType() != AbstractToolData::LassoMaskTool)
        return nullptr;
    auto* lasso = dynamic_cast<MaskLassoToolData*>(tool.tool());
    return lasso && lasso->view() == view ? lasso : nullptr;
}

} // namespace

MaskLassoForm::MaskLassoForm(QWidget* parent) : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("MaskLassoForm"));
    resize(250, 26);
    setWindowTitle(tr("Form"));

    auto* layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setContentsMargins(0, 0, 0, 0);

    _solid_mask = new QToolButton(this);
    _solid_mask->setObjectName(QStringLiteral("solidMask"));
    _solid_mask->setCheckable(true);
    _solid_mask->setText(tr("inv"));
    _solid_mask->setToolTip(tr("Inverse mask"));
    QIcon invert;
    invert.addFile(QStringLiteral(":/images/resources/stock_filters_invert.png"), QSize(), QIcon::Normal, QIcon::Off);
    _solid_mask->setIcon(invert);
    layout->addWidget(_solid_mask);

    _mask_mode = new QToolButton(this);
    _mask_mode->setObjectName(QStringLiteral("maskMode"));
    _mask_mode->setCheckable(true);
    _mask_mode->setText(QStringLiteral("..."));
    QIcon mode;
    mode.addFile(QStringLiteral(":/images/resources/mask_painter.png"), QSize(), QIcon::Normal, QIcon::Off);
    mode.addFile(QStringLiteral(":/images/resources/mask_cleaner.png"), QSize(), QIcon::Normal, QIcon::On);
    _mask_mode->setIcon(mode);
    layout->addWidget(_mask_mode);
    layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    // Matches the on_ slots to the buttons by object name, so both buttons must already exist
    // under the names solidMask and maskMode.
    QMetaObject::connectSlotsByName(this);

    vEnvironment* hub = vEnvironment::instance();
    connect(hub, &vEnvironment::toolSelected, this, &MaskLassoForm::_tool_selected);
    connect(hub, &vEnvironment::selectionChangedDetails, this, &MaskLassoForm::_selection_changed);
    connect(hub, &vEnvironment::maskChanged, this, &MaskLassoForm::_mask_changed);
}

MaskLassoForm::~MaskLassoForm() = default;

void MaskLassoForm::init(vGLWidget* view)
{
    // The old view must stop reporting here, as its later destruction would drop the new view and
    // tool. This also keeps a second init with the same view from connecting twice.
    if (_view)
        disconnect(_view.data(), &QObject::destroyed, this, &MaskLassoForm::_view_destroyed);
    _view = view;
    _tool = vAbstractTool();
    if (!view)
        return;
    connect(view, &QObject::destroyed, this, &MaskLassoForm::_view_destroyed);
    const vAbstractTool current = view->tool();
    if (MaskLassoToolData* lasso = lassoOf(current, view)) {
        _tool = current;
        _mask_mode->setChecked(lasso->mode() == MaskAdd);
    }
}

void MaskLassoForm::_view_destroyed()
{
    _tool = vAbstractTool();
    _view = nullptr;
}

void MaskLassoForm::_tool_selected(const vAbstractTool& tool)
{
    if (!_view)
        return;
    // A tool of another view leaves the held handle alone. A handle without a tool gets past this
    // test and clears it below.
    if (tool.tool() && tool.tool()->view() != _view.data())
        return;
    _tool = lassoOf(tool, _view.data()) ? tool : vAbstractTool();
}

void MaskLassoForm::on_maskMode_clicked(bool checked)
{
    if (MaskLassoToolData* lasso = lassoOf(_tool, _view.data()))
        lasso->setToolMode(checked ? MaskAdd : MaskCut);
}

void MaskLassoForm::on_solidMask_clicked(bool)
{
    emit vEnvironment::instance()->inverseMaskRequest();
}

void MaskLassoForm::_selection_changed(const vxGraphics&, bool) {}

void MaskLassoForm::_mask_changed() {}
