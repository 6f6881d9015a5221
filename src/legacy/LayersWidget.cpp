/*
 * Turns the view's selection into button states, and button clicks into changes of the layer tree.
 * Hub signals reach _selection_changed, which scrolls to the selected row, refreshes the list and
 * lets _validate_controls set the buttons. Reordering, removal and section creation are only
 * requested through vEnvironment signals; adding a template executes a command on the view, and
 * the mask button writes to the object directly. Clicks are wired by object name, so the names
 * given in _build_form must match the slot names.
 */
#include "legacy/LayersWidget.h"

#include "commands/commAddToModel.h"
#include "legacy/AngleFinder.h"
#include "legacy/ListWidget.h"
#include "legacy/TemplatesList.h"
#include "model/TGraphicsGroup.h"
#include "model/TLrSection.h"
#include "model/TObjects.h"
#include "model/vEnvironment.h"
#include "rendering/TStrokesGroup.h"
#include "templates/TPict.h"
#include "templates/TStrokesTemplate.h"
#include "view/vGLWidget.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScrollArea>
#include <QSet>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const unsigned int SectionBits = 0x1000182u;
const unsigned int StrokesGroupBits = 0x1004100u;
const unsigned int TemplateBits = 0x1001100u;
const unsigned int FreeMeshType = 0x1004101u;
const unsigned int AngleProperty = 0x11000002u;

// Every bit of the mask must be set. FreeMeshType 0x1004101 contains StrokesGroupBits 0x1004100,
// so a free mesh also passes as a strokes group, but it lacks the 0x1000 of TemplateBits and does
// not pass as a template.
bool hasBits(unsigned int type, unsigned int bits)
{
    return (type & bits) == bits;
}

// The name does more than label the button: connectSlotsByName pairs "oneUp" with
// on_oneUp_clicked, so a renamed button loses its slot without a compile error.
QToolButton* makeButton(QWidget* parent, const char* name, const char* icon, bool enabled)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setEnabled(enabled);
    QIcon image;
    image.addFile(QString::fromLatin1(icon), QSize(), QIcon::Normal, QIcon::Off);
    button->setIcon(image);
    return button;
}

// The selected objects, each once, in selection order.
QList<TGraphicsBase> selectedObjects(vGLWidget* view)
{
    QList<TGraphicsBase> result;
    if (!view)
        return result;
    const TGraphicsGroup selection = view->selection(false);
    if (selection.isNull())
        return result;
    // Objects are told apart by their data pointer, so two handles to the same data count as one.
    QSet<const void*> seen;
    for (const TGraphicsBase& object : selection->children()) {
        if (!object.isNull() && !seen.contains(object.data())) {
            seen.insert(object.data());
            result.append(object);
        }
    }
    return result;
}

// Whether `object` is `group` or holds it somewhere below: moving it into
// the group would make the tree a cycle.
bool holds(const TGraphicsBase& object, const TGraphicsBase& group)
{
    for (const GraphicsBaseData* g = group.isNull() ? nullptr : group.data(); g; g = g->ownerData()) {
        if (g == object.data())
            return true;
    }
    return false;
}

// The group that holds the object in the layer tree; the model's root
// section is held by the document, which is no group of the tree.
TGraphicsGroup treeOwner(const TGraphicsBase& object)
{
    // An owner without bit 0x100 gives a null group, the same answer as no owner at all; callers
    // need only test for null.
    const TGraphicsBase owner = object.isNull() ? TGraphicsBase() : object->owner();
    return TGraphicsGroup(owner.isNull() || !(owner->objectType() & 0x100u) ? vxGraphics() : vxGraphics(owner));
}

// Rows run opposite to child positions: child i of n stands in row n - 1 - i, and row 0 is the
// front. The result is an insertion point, so the back is count and not count - 1.
int backIndex(int count, int)
{
    return count;
}

// This is the object's own row plus 2, because the insertion point right after the object would
// leave it where it is. Child 2 of 5 stands in row 2 and gets 4.
int downIndex(int count, int position)
{
    return count - position + 1;
}

// This is the object's own row minus 1: child 2 of 5 stands in row 2 and gets 1.
int upIndex(int count, int position)
{
    return count - position - 2;
}

int frontIndex(int, int)
{
    return 0;
}

} // namespace

LayersWidget::LayersWidget(QWidget* parent) : QWidget(parent)
{
    _build_form();
    _list = new ListWidget(this);
    connect(_list, &ListWidget::attachInfoChanged, this, &LayersWidget::attachInfoChanged);
    vEnvironment* hub = vEnvironment::instance();
    connect(hub, &vEnvironment::selectionChanged, this, &LayersWidget::_selection_changed);
    connect(hub, &vEnvironment::modelChanged, this, &LayersWidget::_selection_changed);
    _scroll->setWidget(_list);
    setObjectName(QStringLiteral("LayersWidget"));
    _list->setObjectName(QStringLiteral("ListWidget"));
    // With this policy Qt emits customContextMenuRequested instead of calling contextMenuEvent;
    // the slot for it is found by name below.
    setContextMenuPolicy(Qt::CustomContextMenu);
    // Connected by name once the object names are final, so that the
    // panel's own context-menu slot is found.
    QMetaObject::connectSlotsByName(this);
}

LayersWidget::~LayersWidget()
{
    // The QPointer reads as null if the chooser window has already been destroyed, so it is not
    // deleted twice.
    if (_popup)
        _popup->deleteLater();
}

void LayersWidget::_build_form()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("LayersWidget"));
    resize(306, 300);
    setMinimumSize(300, 0);
    setAutoFillBackground(false);
    setStyleSheet(QString());
    setWindowTitle(tr("Form"));

    _vertical = new QVBoxLayout(this);
    _vertical->setObjectName(QStringLiteral("verticalLayout"));
    _vertical->setSpacing(2);
    _vertical->setContentsMargins(2, 2, 2, 2);
    _scroll = new QScrollArea(this);
    _scroll->setObjectName(QStringLiteral("scrollArea"));
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setWidgetResizable(true);
    auto* contents = new QWidget();
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    contents->setGeometry(QRect(0, 0, 300, 264));
    _scroll->setWidget(contents);
    _vertical->addWidget(_scroll);

    _buttons = new QHBoxLayout;
    _buttons->setObjectName(QStringLiteral("horizontalLayout"));
    _buttons->setSpacing(0);
    _create_section = makeButton(this, "createSection", ":/images/resources/newspaper_plus.png", true);
    _create_template = makeButton(this, "createTemplate", ":/images/resources/layer_shade.png", true);
    _remove_object = makeButton(this, "removeObject", ":/images/resources/cross.png", false);
    _send_to_back = makeButton(this, "sendToBack", ":/images/resources/arrange_back.png", false);
    _one_down = makeButton(this, "oneDown", ":/images/resources/arrange_prev.png", false);
    _one_up = makeButton(this, "oneUp", ":/images/resources/arrange_next.png", false);
    _send_to_front = makeButton(this, "sendToFront", ":/images/resources/arrange_front.png", false);
    _transparent_mask = makeButton(this, "transparentMaskButton", ":/images/resources/layer_mask.png", false);
    _transparent_mask->setCheckable(true);
    // icon() returns a copy, so the image for the checked state has to be added to that copy and
    // set again.
    QIcon mask = _transparent_mask->icon();
    mask.addFile(QStringLiteral(":/images/resources/layer_transparent.png"), QSize(), QIcon::Normal, QIcon::On);
    _transparent_mask->setIcon(mask);
    for (QToolButton* button : {_create_section, _create_template, _remove_object, _send_to_back, _one_down,
                                _one_up, _send_to_front, _transparent_mask})
        _buttons->addWidget(button);
    _buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    _vertical->addLayout(_buttons);

    _create_section->setToolTip(tr("Create Section"));
    _create_section->setText(tr("Create Section"));
    _create_template->setToolTip(tr("Add Template"));
    _create_template->setText(tr("Add Template"));
    _remove_object->setToolTip(tr("Remove"));
    _remove_object->setText(tr("Remove"));
    _send_to_back->setToolTip(tr("Send to Back"));
    _send_to_back->setText(tr("Send to back"));
    _one_down->setToolTip(tr("Under"));
    _one_down->setText(tr("Down"));
    _one_up->setToolTip(tr("Above"));
    _one_up->setText(tr("Up"));
    _send_to_front->setToolTip(tr("Send to Front"));
    _send_to_front->setText(tr("Send to Front"));
    _transparent_mask->setText(tr("..."));
}

// Only stores the view. The buttons follow at the next selectionChanged or modelChanged from the
// hub.
void LayersWidget::init(vGLWidget* view)
{
    _view = view;
}

void LayersWidget::_selection_changed()
{
    if (!_view) {
        _validate_controls();
        return;
    }
    int top = 0;
    if (_list->findSelectedRow(top))
        _scroll->ensureVisible(0, top, 50, 50);
    _list->_update_list();
    _validate_controls();
}

// Starts with all buttons off and turns on what the selection allows, so each early return leaves
// a complete state: nothing selected means no button, several objects mean removal only.
void LayersWidget::_validate_controls()
{
    for (QToolButton* button : {_create_section, _create_template, _remove_object, _send_to_back, _one_down,
                                _one_up, _send_to_front, _transparent_mask})
        button->setEnabled(false);
    const QList<TGraphicsBase> selection = selectedObjects(_view);
    if (selection.isEmpty())
        return;
    _remove_object->setEnabled(true);
    if (selection.size() > 1)
        return;
    const TGraphicsBase object = selection.first();
    const TGraphicsGroup owner = treeOwner(object);
    // An object that no group of the tree holds, such as the root section, cannot be removed; it
    // also skips the ordering buttons below.
    if (owner.isNull())
        _remove_object->setEnabled(false);
    const unsigned int type = object->objectType();
    if (hasBits(type, StrokesGroupBits)) {
        _transparent_mask->setEnabled(true);
        // setChecked does not emit clicked, so showing the state here does not run the slot that
        // would write it back.
        if (auto* group = dynamic_cast<StrokesGroupData*>(object.data()))
            _transparent_mask->setChecked(group->isTransparentMask());
    }
    if (hasBits(type, SectionBits)) {
        const TLrSection section(object);
        _transparent_mask->setEnabled(true);
        _transparent_mask->setChecked(section.isMaskTransparent());
        // A section can be created from a section only when that one yields a source picture.
        _create_section->setEnabled(!section.sourcePict(true).isNull());
    }
    if (!owner.isNull()) {
        const int i = owner->getChildIndex(object);
        const int n = owner->getChildsCount();
        // Position 0 is the back. Of three children, the first gets only up and front, the last
        // only down and back, the middle one all four; a single child gets none.
        if (i >= 1) {
            _send_to_back->setEnabled(true);
            _one_down->setEnabled(true);
        }
        if (i < n - 1) {
            _send_to_front->setEnabled(true);
            _one_up->setEnabled(true);
        }
        // A free mesh fails the TemplateBits test, so its type is compared as a whole. Both kinds
        // have to sit in a group before a template can be added.
        if (type == FreeMeshType || hasBits(type, TemplateBits)) {
            _create_section->setEnabled(false);
            _create_template->setEnabled(true);
        }
    }
}

// Leaves both arguments untouched unless exactly one object is selected. After that they are
// filled in even when the result is false, so callers must check the result before using them. The
// holds() test refuses an owner that lies inside the object.
bool LayersWidget::_single_owned(TGraphicsBase& object, TGraphicsGroup& owner) const
{
    const QList<TGraphicsBase> selection = selectedObjects(_view);
    if (selection.size() != 1)
        return false;
    object = selection.first();
    owner = treeOwner(object);
    return !owner.isNull() && owner->getChildIndex(object) >= 0 && !holds(object, owner);
}

// Shared by the four ordering buttons, which differ only in the index function and the text.
// Nothing moves here; the hub's receiver gets the group, the object and the target row.
void LayersWidget::_reorder(int (*index)(int count, int position), const QString& text)
{
    TGraphicsBase object;
    TGraphicsGroup owner{vxGraphics()};
    if (!_single_owned(object, owner))
        return;
    // For child 1 of 4 the functions give back 4, down 4, up 1 and front 0. Down and back agree
    // because only one child lies below it.
    const int row = index(owner->getChildsCount(), owner->getChildIndex(object));
    emit vEnvironment::instance()->requestReorder(owner, QList<TGraphicsBase>{object}, row, text);
}

void LayersWidget::on_sendToBack_clicked()
{
    _reorder(&backIndex, QStringLiteral("Send to back"));
}

void LayersWidget::on_oneDown_clicked()
{
    _reorder(&downIndex, QStringLiteral("Move down"));
}

void LayersWidget::on_oneUp_clicked()
{
    _reorder(&upIndex, QStringLiteral("Move up"));
}

void LayersWidget::on_sendToFront_clicked()
{
    _reorder(&frontIndex, QStringLiteral("Send to front"));
}

void LayersWidget::on_createSection_clicked()
{
    if (!_view)
        return;
    emit vEnvironment::instance()->requestCreateSection();
}

void LayersWidget::on_removeObject_clicked()
{
    if (!_view)
        return;
    emit vEnvironment::instance()->removeSelected();
}

void LayersWidget::on_createTemplate_clicked()
{
    if (!_view)
        return;
    // Clicking again while a chooser is open replaces it, so at most one is tracked.
    if (_popup)
        _popup->deleteLater();
    TemplatesList* chooser = TemplatesList::showPopup(_create_template->mapToGlobal(QPoint(0, 0)));
    // The enclosing window is kept, not the chooser, so that closing removes the whole popup.
    _popup = chooser->window();
    connect(chooser, &TemplatesList::templateSelected, this, &LayersWidget::_template_selected);
}

int LayersWidget::_get_available_rotation(const TGraphicsGroup& group)
{
    AngleFinder finder;
    if (!group.isNull())
        group->iterate(&finder);
    return finder.angle();
}

// Runs when the chooser reports a kind. A selected template gets the new one as a sibling in its
// own group; a selected strokes group gets it as a child at index 0.
void LayersWidget::_template_selected(uint tmpl_type)
{
    // The signal comes from inside this popup, so it is deleted later, once the emission has
    // returned. Clearing the pointer makes popup() report it closed at once.
    if (_popup)
        _popup->deleteLater();
    _popup = nullptr;
    // The view and the selection are read again, since either may have changed while the chooser
    // was open.
    if (!_view || !_view->hasSelectedObject())
        return;
    const QList<TGraphicsBase> selection = selectedObjects(_view);
    if (selection.isEmpty())
        return;
    const TGraphicsBase object = selection.first();
    TGraphicsBase target = object;
    int index = 0;
    if (hasBits(object->objectType(), TemplateBits)) {
        target = treeOwner(object);
        // Directly below the selected template when it is the group's first;
        // one further down otherwise.
        index = target.isNull() ? 0 : std::max(target->getChildIndex(object) - 1, 0);
    }
    // Rejects a template without an owning group as well as any target that is no strokes group,
    // before an object is created.
    if (target.isNull() || !hasBits(target->objectType(), StrokesGroupBits))
        return;
    const TGraphicsPersistent made = TObjects::createObject(tmpl_type);
    // A kind the factory cannot make, or one that is no template, adds nothing.
    if (made.isNull() || !hasBits(made->objectType(), TemplateBits))
        return;
    const TGraphicsBase added(made);
    // The first template in an empty group keeps the angle it was created with. Later ones get a
    // free angle, but only if their kind lists the property.
    if (target->getChildsCount() > 0 && added->getPropertiesList().contains(AngleProperty))
        added->setPropertyDouble(AngleProperty, double(_get_available_rotation(TGraphicsGroup(target))));
    // An object without a caption of its own is named after its type in the command text.
    const QString caption = added->caption().isEmpty() ? TObjects::typeToCaption(added->objectType())
                                                       : added->caption();
    _view->execute(new commAddToModel(QStringLiteral("Add %1").arg(caption), index, TGraphicsGroup(target), added,
                                      _view),
                   true);
    vEnvironment* hub = vEnvironment::instance();
    emit hub->updateWorkspace();
    emit hub->startRender();
}

// The argument is the button's new state. With no view the selection comes back empty, so the
// method returns before touching anything.
void LayersWidget::on_transparentMaskButton_clicked(bool checked)
{
    const QList<TGraphicsBase> selection = selectedObjects(_view);
    if (selection.size() != 1)
        return;
    const TGraphicsBase object = selection.first();
    const unsigned int type = object->objectType();
    vEnvironment* hub = vEnvironment::instance();
    if (hasBits(type, StrokesGroupBits)) {
        auto* group = dynamic_cast<StrokesGroupData*>(object.data());
        // The comparison keeps the document from being marked as changed when the object already
        // has the requested state.
        if (group && group->isTransparentMask() != checked) {
            group->setTransparentMask(checked);
            // The flag, the cleared rectangle and the render request go together, so that the mask
            // is not drawn from what was computed for the old setting.
            group->setMaskChanged(true);
            group->clearMaskRect();
            group->setNeedRender(RenderContinuity);
            emit hub->setHasChanges();
        }
    } else if (hasBits(type, SectionBits)) {
        const TLrSection section(object);
        if (section.isMaskTransparent() != checked) {
            section.setMaskIsTransparent(checked);
            emit hub->setHasChanges();
        }
    }
    emit hub->updateWorkspace();
    emit hub->updateUIRequest();
    emit hub->startRender();
}

void LayersWidget::on_LayersWidget_customContextMenuRequested(QPoint pos)
{
    // The event lives on the stack, so receivers must be connected directly and must not keep the
    // pointer after the emission.
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, mapToGlobal(pos));
    emit vEnvironment::instance()->contextMenuRequested(this, &event);
}

// Every key release is accepted, Escape or not, so none of them passes on to the parent widget.
void LayersWidget::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && _view)
        emit vEnvironment::instance()->unselectAll(true);
    event->accept();
}

void LayersWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The horizontal scroll bar is switched off, so anything wider than the scroll area could not
    // be reached; the list is therefore capped just inside it.
    _list->setMaximumWidth(_scroll->width() - 2);
    _list->_update_attach_info();
}
