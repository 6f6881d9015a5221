/*
 * Shows the editors of one property group in a scroll area whose contents widget is replaced as a
 * whole rather than updated. The constructor without a group ties the page to the environment's
 * signals, while the other builds once from the group it is given. Both routes meet in
 * _build_controls, where a vPropertiesController makes the editors and names the objects behind
 * each, and _replace_contents puts the finished widget on show. _build_form has to run before any
 * of this, since it creates _scroll.
 */
#include "legacy/AggregatedPropertiesWidget.h"

#include "commands/vPropertiesController.h"
#include "legacy/TemplateControlWidget.h"
#include "model/SettingsBatch.h"
#include "model/vEnvironment.h"
#include "view/vGLWidget.h"

#include <QHBoxLayout>
#include <QMultiMap>
#include <QScrollArea>
#include <QSpacerItem>
#include <QVBoxLayout>

// Starts with a null group and builds no editors, so the page stays blank until one of the
// connected signals arrives.
AggregatedPropertiesWidget::AggregatedPropertiesWidget(unsigned int id, QWidget* parent)
    : QWidget(parent), _group(vxGraphics()), _id(id)
{
    _build_form();
    vEnvironment* hub = vEnvironment::instance();
    connect(hub, &vEnvironment::selectionGroupChanged, this, &AggregatedPropertiesWidget::_selection_group_changed);
    connect(hub, &vEnvironment::updateUIRequest, this, &AggregatedPropertiesWidget::refreshProperties);
    connect(hub, &vEnvironment::transactionFinished, this, &AggregatedPropertiesWidget::refreshProperties);
    connect(hub, &vEnvironment::selectionChanged, this, &AggregatedPropertiesWidget::_selection_changed);
}

AggregatedPropertiesWidget::AggregatedPropertiesWidget(const TGraphicsGroup& group, unsigned int id,
                                                       QWidget* parent)
    : QWidget(parent), _group(group), _id(id)
{
    _build_form();
    connect(vEnvironment::instance(), &vEnvironment::selectionGroupChanged, this,
            &AggregatedPropertiesWidget::_selection_group_changed);
    _build_controls(_id, _group);
}

AggregatedPropertiesWidget::~AggregatedPropertiesWidget() = default;

void AggregatedPropertiesWidget::_build_form()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("AggPropertiesWidget"));
    resize(252, 289);
    setWindowOpacity(1.0);
    setAutoFillBackground(true);
    setStyleSheet(QString());
    setWindowTitle(QString());

    _layout = new QVBoxLayout(this);
    _layout->setObjectName(QStringLiteral("verticalLayout"));
    _layout->setContentsMargins(0, 0, 0, 0);

    _scroll = new QScrollArea(this);
    _scroll->setObjectName(QStringLiteral("scrollGroup"));
    _scroll->setAutoFillBackground(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setWidgetResizable(true);

    auto* contents = new QWidget();
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    contents->setGeometry(QRect(0, 0, 252, 289));
    contents->setAutoFillBackground(true);
    _scroll->setWidget(contents);
    _layout->addWidget(_scroll);
}

void AggregatedPropertiesWidget::_selection_group_changed(const TGraphicsGroup&) {}

// With nothing selected, or no view, the old editors are still dropped and a bare widget takes
// their place.
void AggregatedPropertiesWidget::_selection_changed()
{
    vGLWidget* view = vEnvironment::glWidget();
    _group = view ? view->selection(false) : TGraphicsGroup(vxGraphics());
    _clear_templates();
    if (!_group.isNull() && _group->getChildsCount() > 0)
        _build_controls(_id, _group);
}

// Takes the selection from the view at the time of the call, not from _group, and leaves _group as
// it was.
void AggregatedPropertiesWidget::refreshProperties()
{
    vGLWidget* view = vEnvironment::glWidget();
    _build_controls(_id, view ? view->selection(false) : TGraphicsGroup(vxGraphics()));
}

void AggregatedPropertiesWidget::_build_controls(unsigned int id, const TGraphicsGroup& group)
{
    auto* contents = new QWidget();
    auto* layout = new QVBoxLayout(contents);
    layout->setContentsMargins(2, 2, 2, 2);

    {
        // Every editor remembers the values it shows; the store is written
        // once for the page.
        SettingsBatch batch;
        vPropertiesController controller;
        QList<QWidget*> editors;
        // A multimap, because one editor can stand for several templates: an editor shared by two
        // has two entries under its key, and objects.values(editor) hands both to its frame.
        QMultiMap<QWidget*, TGraphicsBase> objects;
        controller.getControls(group, id, contents, editors, objects);
        for (QWidget* editor : qAsConst(editors)) {
            auto* frame = new TemplateControlWidget(objects.values(editor), contents);
            frame->horizontalLayout()->addWidget(editor);
            // The frame takes over the editor's own size limits, so the layout cannot stretch it
            // further than the editor allows.
            frame->setMinimumSize(editor->minimumSize());
            frame->setMaximumSize(editor->maximumSize());
            layout->addWidget(frame);
        }
    }
    // The expanding spacer takes up the spare height and keeps the editors together at the top.
    layout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    _replace_contents(contents);
}

void AggregatedPropertiesWidget::_clear_templates()
{
    _replace_contents(new QWidget());
}

void AggregatedPropertiesWidget::_replace_contents(QWidget* contents)
{
    // The old contents may hold the editor whose own signal led here (an edit
    // that ends in a refresh): it goes once control has left it.
    QWidget* old = _scroll->takeWidget();
    // QScrollArea::setWidget deletes a widget it still holds on the spot, so the old contents must
    // have been taken out before this call.
    _scroll->setWidget(contents);
    if (old) {
        old->hide();
        // takeWidget passed ownership to this method; without the deferred delete the old page
        // would leak.
        old->deleteLater();
    }
}
