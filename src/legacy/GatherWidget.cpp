/*
 * Edits the z-mask of one free mesh through a power button, an order slider and a quality box. A
 * selection change picks the mesh and loads its state into the controls; the slots then write back
 * to it, flag the document as changed and refresh the view. Slider moves go through a single-shot
 * timer, while the button and the quality box rebuild the mask at once. The _updating flag keeps
 * loading the controls from being taken for user input.
 */
#include "legacy/GatherWidget.h"

#include "model/TObjects.h"
#include "model/vEnvironment.h"
#include "view/ViewTimer.h"
#include "view/vGLWidget.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QSlider>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const unsigned int FreeMeshType = 0x1004101u;
// Each item of the quality box stands for three levels.
const int LevelsPerItem = 3;

} // namespace

GatherWidget::GatherWidget(vGLWidget* view) : QWidget(view), _view(view), _mesh(vxGraphics())
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("GatherWidget"));
    resize(270, 203);
    setWindowTitle(tr("3D"));

    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout"));
    auto* row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout_2"));
    auto* settings = new QHBoxLayout;
    settings->setObjectName(QStringLiteral("horizontalLayout"));
    settings->setContentsMargins(0, -1, -1, -1);
    _label = new QLabel(tr("Z order:"), this);
    _label->setObjectName(QStringLiteral("label"));
    _mode = new QSlider(Qt::Horizontal, this);
    _mode->setObjectName(QStringLiteral("mode"));
    _mode->setRange(TFreeMesh::FirstZOrder, TFreeMesh::LastZOrder);
    _mode->setMaximumWidth(80);
    _mode->setToolTip(tr("Z Order"));
    _quality_combo = new QComboBox(this);
    _quality_combo->setObjectName(QStringLiteral("quality"));
    _quality_combo->addItems({tr("Normal"), tr("Medium"), tr("High"), tr("Highest")});
    settings->addWidget(_label);
    settings->addWidget(_mode);
    settings->addWidget(_quality_combo);
    row->addLayout(settings);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    _gather_switcher = new QToolButton(this);
    _gather_switcher->setObjectName(QStringLiteral("gatherSwitcher"));
    _gather_switcher->setMaximumSize(20, 20);
    _gather_switcher->setCheckable(true);
    QIcon power;
    power.addFile(QStringLiteral(":/images/resources/control_power.png"), QSize(), QIcon::Normal, QIcon::Off);
    power.addFile(QStringLiteral(":/images/resources/control_power_blue.png"), QSize(), QIcon::Normal, QIcon::On);
    _gather_switcher->setIcon(power);
    row->addWidget(_gather_switcher);
    outer->addLayout(row);
    outer->addItem(new QSpacerItem(20, 106, QSizePolicy::Minimum, QSizePolicy::Expanding));

    _timer = new ViewTimer(this);
    _timer->setSingleShot(true);
    _timer->setInterval(RebuildDelay);
    connect(_timer, &ViewTimer::timeout, this, &GatherWidget::_create_mask);
    // Wires the on_ slots by object name, so the children must exist and be named by now. Renaming
    // "mode", "quality" or "gatherSwitcher" would cut off their slots without a compile error.
    QMetaObject::connectSlotsByName(this);
    connect(vEnvironment::instance(), &vEnvironment::selectionChanged, this, &GatherWidget::_selection_changed);
}

GatherWidget::~GatherWidget() = default;

void GatherWidget::_selection_changed()
{
    // A drag's pending rebuild belonged to the mesh that was shown.
    _timer->stop();
    // The old mesh is dropped first, so a selection that does not start with a free mesh leaves
    // none of the previous one to edit.
    _mesh = TFreeMesh(vxGraphics());
    if (_view) {
        const QList<TGraphicsBase> selected = _view->selection(false)->children();
        // Both the type number and the actual data class must fit before the object is wrapped as
        // a mesh.
        if (!selected.isEmpty() && !selected.first().isNull() && selected.first()->objectType() == FreeMeshType &&
            dynamic_cast<FreeMeshData*>(selected.first().data()))
            _mesh = TFreeMesh(selected.first());
    }
    _update_controls();
}

// Loads the controls from the mesh. setCurrentIndex can emit currentIndexChanged, and without the
// _updating guard that would rebuild the mask merely because a mesh was selected.
void GatherWidget::_update_controls()
{
    _updating = true;
    if (!_mesh.isNull() && _mesh.isZMaskEnbl()) {
        _gather_switcher->setChecked(true);
        _mode->setEnabled(true);
        _quality_combo->setEnabled(true);
        // Levels and orders read from a file may lie beyond the boxes' items.
        const int item = std::max(_mesh.zMaskQuality(), 0) / LevelsPerItem;
        // Whole-number division finds the item: level 7 gives 7 / 3 = 2, "High", and level 12
        // gives 4, which is cut to the last item, 3. The mesh keeps its own level until the user
        // changes something.
        _quality_combo->setCurrentIndex(std::min(item, _quality_combo->count() - 1));
        _mode->setValue(std::min(std::max(_mesh.zOrder(), int(TFreeMesh::FirstZOrder)), int(TFreeMesh::LastZOrder)));
    } else {
        // Slider and box keep their last values while disabled, and switching the mask on builds
        // it from them.
        _gather_switcher->setChecked(false);
        _mode->setEnabled(false);
        _quality_combo->setEnabled(false);
    }
    _updating = false;
}

int GatherWidget::_order() const
{
    return std::min(std::max(_mode->value(), int(TFreeMesh::FirstZOrder)), int(TFreeMesh::LastZOrder));
}

// Turns a box index into a mask level: index 2 gives 6, and -1, a box with no current item, counts
// as 0.
int GatherWidget::_quality(int index) const
{
    return LevelsPerItem * std::min(std::max(index, 0), _quality_combo->count() - 1);
}

void GatherWidget::_refresh_view()
{
    if (!_view)
        return;
    _view->updateModel();
    _view->update();
}

// Runs when the slider has rested for RebuildDelay. The order is read from the slider now, not
// when the timer started, so the latest position counts.
void GatherWidget::_create_mask()
{
    if (_mesh.isNull())
        return;
    _mesh.createZMask(_order(), _quality(_quality_combo->currentIndex()));
    emit vEnvironment::instance()->setHasChanges();
    _refresh_view();
}

void GatherWidget::on_gatherSwitcher_clicked(bool on)
{
    if (_updating || _mesh.isNull())
        return;
    // The mesh is switched before the mask is built, and the controls are reloaded only
    // afterwards, because _update_controls reads the enabled state, order and quality back from
    // the mesh.
    _mesh.setZMaskEnbl(on);
    if (on)
        _mesh.createZMask(_order(), _quality(_quality_combo->currentIndex()));
    emit vEnvironment::instance()->setHasChanges();
    _update_controls();
    _refresh_view();
    emit vEnvironment::instance()->objectGatherChanged(_mesh);
    emit vEnvironment::instance()->startRender();
}

void GatherWidget::on_mode_sliderPressed()
{
    // Kept for the release, which compares against it to tell a real change from a mere click on
    // the handle.
    _pressed_value = _mode->value();
}

void GatherWidget::on_mode_sliderMoved(int)
{
    if (_updating)
        return;
    // Each move starts the wait again: moves at 0, 150 and 300 ms lead to one rebuild at about 500
    // ms.
    _timer->stop();
    _timer->start();
}

void GatherWidget::on_mode_sliderReleased()
{
    // A drag that ends where it began starts no render.
    if (_mode->value() != _pressed_value)
        emit vEnvironment::instance()->startRender();
}

void GatherWidget::on_quality_currentIndexChanged(int index)
{
    if (_updating || _mesh.isNull())
        return;
    // Uses the index passed in with the slider's present order, so changing the quality keeps the
    // order shown.
    _mesh.createZMask(_order(), _quality(index));
    emit vEnvironment::instance()->setHasChanges();
    _refresh_view();
}
