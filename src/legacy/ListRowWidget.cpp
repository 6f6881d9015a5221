/*
 * Shows one object of the layer tree as a row and lets the user change it from there. State takes
 * one path to the screen: stateOf reads the object and its owners into a Look, updateStyle
 * compares that with the Look shown last, and _apply_look writes it to the widgets. The button
 * handlers rely on that path for painting; they write the object and report the change through
 * vEnvironment. Slots are bound by object name in _build_form, so the widgets must exist and be
 * named before the rest of the constructor runs. The file-wide counter lookChanges tells a list
 * that some row was redone or lost its preview.
 */
#include "legacy/ListRowWidget.h"

#include "model/PreviewPictures.h"
#include "model/RenderParameters.h"
#include "model/TObjects.h"
#include "model/vEnvironment.h"
#include "rendering/TFreeMesh.h"
#include "rendering/TStrokesGroup.h"
#include "templates/TStrokesTemplate.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyle>

namespace {

// All four values share bits 0x1000000 and 0x100, so those bits alone cannot tell the kinds apart.
// FreeMeshType contains every bit of StrokesGroupBits, so a free mesh also counts as a strokes
// group here. ListWidget.cpp has its own copies, and the two sets must stay equal.
const unsigned int SectionBits = 0x1000182u;
const unsigned int StrokesGroupBits = 0x1004100u;
const unsigned int TemplateBits = 0x1001100u;
const unsigned int FreeMeshType = 0x1004101u;

// Every bit of the mask must be present, not just one. For a free mesh tested as a template,
// 0x1004101 & 0x1001100 gives 0x1000100, which is not 0x1001100, so the answer is false.
bool hasBits(unsigned int type, unsigned int bits)
{
    return (type & bits) == bits;
}

const char* const ButtonStyle =
    "QPushButton { color: white; }\n"
    "QPushButton:checked, QPushButton:hover, QPushButton:pressed { background-color: transparent; border: none; }";

const char* const PreviewStyle = "border: 0px;\nborder-radius: 2px;\nborder-style: outset;\n";

// Without a second picture the icon holds only the Off one, and QIcon falls back to it for a
// checked button.
QIcon twoStateIcon(const QString& off, const QString& on = QString())
{
    QIcon icon;
    icon.addFile(off, QSize(), QIcon::Normal, QIcon::Off);
    if (!on.isEmpty())
        icon.addFile(on, QSize(), QIcon::Normal, QIcon::On);
    return icon;
}

// The button belongs to its parent, which deletes it. The name is more than a label:
// connectSlotsByName uses "visibleButton" to find on_visibleButton_clicked, so a renamed button
// loses its handler without a compile error.
QPushButton* makeButton(QWidget* parent, const char* name, const QIcon& icon, bool checkable)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(icon);
    button->setCheckable(checkable);
    button->setFlat(true);
    button->setStyleSheet(QString::fromLatin1(ButtonStyle));
    return button;
}

// The group that holds the object in the layer tree; the model's root
// section is held by the document, which is no group of the tree.
GraphicsBaseData* treeOwner(const GraphicsBaseData* object)
{
    // A null object and an owner without bit 0x100 both give null, and that null is what ends each
    // walk up the chain in this file.
    GraphicsBaseData* owner = object ? object->ownerData() : nullptr;
    return owner && (owner->objectType() & 0x100u) ? owner : nullptr;
}

// Every restyle and dropped preview of any row, counted.
quint64 lookChanges = 0;

// The bits are tested first, so the cast is tried only on types that claim to be a strokes group.
// The result is still null when the class does not match.
StrokesGroupData* asStrokesGroup(GraphicsData* data, unsigned int type)
{
    return hasBits(type, StrokesGroupBits) ? dynamic_cast<StrokesGroupData*>(data) : nullptr;
}

} // namespace

bool ListRowWidget::Look::operator==(const Look& other) const
{
    return sameState(other) && caption == other.caption;
}

// ListWidget compares captions separately, so that it need not copy a string for an unchanged row.
// A field added to Look has to be added here too, or a change in that field alone will not redo
// the row.
bool ListRowWidget::Look::sameState(const Look& other) const
{
    return hasOwner == other.hasOwner && hidden == other.hidden && locked == other.locked &&
           selected == other.selected && expanded == other.expanded && moveOff == other.moveOff &&
           maskPinned == other.maskPinned && zMask == other.zMask && page == other.page;
}

ListRowWidget::ListRowWidget(const TGraphicsBase& object, QWidget* parent) : QFrame(parent), _object(object)
{
    // The type and the two cast pointers are taken once and not looked up again. Both pointers
    // refer to the object held by _object, so they are valid only as long as that handle keeps it.
    _type = _object.isNull() ? 0u : _object->objectType();
    if (!_object.isNull()) {
        _group = asStrokesGroup(_object.data(), _type);
        if (hasBits(_type, TemplateBits))
            _template = dynamic_cast<StrokesTemplateData*>(_object.data());
    }
    // The form comes first because updateStyle and the event filters below use its widgets.
    _build_form();
    vEnvironment* hub = vEnvironment::instance();
    connect(hub, &vEnvironment::objectSelectionChanged, this, &ListRowWidget::_object_selection_changed);
    connect(hub, &vEnvironment::updateUIRequest, this, &ListRowWidget::updateStyle);
    setObjectName(QStringLiteral("ListRow"));
    updateStyle();
    _label->installEventFilter(this);
    _edit->installEventFilter(this);
    _edit->hide();
    _page_icons[0] = QIcon(QStringLiteral(":/images/resources/tmpl_page_o.png"));
    _page_icons[1] = QIcon(QStringLiteral(":/images/resources/tmpl_page_a.png"));
    _page_icons[2] = QIcon(QStringLiteral(":/images/resources/tmpl_page_b.png"));
}

ListRowWidget::~ListRowWidget() = default;

void ListRowWidget::_build_form()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ListRowWidget"));
    resize(359, 36);
    setMinimumHeight(36);
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Plain);
    setLineWidth(0);
    setWindowTitle(tr("Frame"));

    _layout = new QHBoxLayout(this);
    _layout->setObjectName(QStringLiteral("horizontalLayout"));
    _layout->setSpacing(0);
    _layout->setContentsMargins(0, 0, 0, 0);
    _indent = new QSpacerItem(61, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    _layout->addItem(_indent);

    auto* previewBox = new QHBoxLayout;
    previewBox->setObjectName(QStringLiteral("horizontalLayout_2"));
    previewBox->setContentsMargins(0, -1, 4, -1);
    _expand_button = makeButton(this, "expandButton",
                                twoStateIcon(QStringLiteral(":/images/resources/arrow_right.png"),
                                             QStringLiteral(":/images/resources/arrow_down.png")),
                                true);
    _expand_button->setMaximumWidth(12);
    previewBox->addWidget(_expand_button);
    _preview_label = new QLabel(this);
    _preview_label->setObjectName(QStringLiteral("previewLabel"));
    _preview_label->setFixedSize(30, 30);
    _preview_label->setStyleSheet(QString::fromLatin1(PreviewStyle));
    _preview_label->setFrameShape(QFrame::Box);
    _preview_label->setScaledContents(false);
    _preview_label->setAlignment(Qt::AlignCenter);
    previewBox->addWidget(_preview_label, 40);
    _link_mask_button = new QPushButton(this);
    _link_mask_button->setObjectName(QStringLiteral("linkMaskButton"));
    _link_mask_button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    _link_mask_button->setFixedWidth(11);
    _link_mask_button->setIcon(twoStateIcon(QStringLiteral(":/images/resources/pro_a_mask_rel.png")));
    _link_mask_button->setCheckable(true);
    _link_mask_button->setFlat(true);
    previewBox->addWidget(_link_mask_button);
    _mask_label = new QLabel(this);
    _mask_label->setObjectName(QStringLiteral("maskLabel"));
    _mask_label->setFixedSize(30, 30);
    _mask_label->setStyleSheet(QString::fromLatin1(PreviewStyle));
    _mask_label->setFrameShape(QFrame::Box);
    previewBox->addWidget(_mask_label, 40);
    _layout->addLayout(previewBox);

    _label = new QLabel(this);
    _label->setObjectName(QStringLiteral("label"));
    _label->setText(tr("TextLabel"));
    _layout->addWidget(_label, 100);
    _edit = new QLineEdit(this);
    _edit->setObjectName(QStringLiteral("edit"));
    _layout->addWidget(_edit);

    auto* buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout_4"));
    buttons->setSpacing(2);
    buttons->setContentsMargins(2, 2, 2, 2);
    _tmpl_page = makeButton(this, "tmplPage", twoStateIcon(QStringLiteral(":/images/resources/tmpl_page_a.png")),
                            false);
    _tmpl_page->setMinimumSize(28, 28);
    buttons->addWidget(_tmpl_page);
    _move_button = makeButton(this, "moveButton",
                              twoStateIcon(QStringLiteral(":/images/resources/arrow_move.png"),
                                           QStringLiteral(":/images/resources/arrow_move_dsbl.png")),
                              true);
    _move_button->setFixedSize(28, 28);
    buttons->addWidget(_move_button);
    _visible_button = makeButton(
        this, "visibleButton",
        twoStateIcon(QStringLiteral(":/images/eye.png"), QStringLiteral(":/images/eye_off.png")), true);
    _visible_button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    _visible_button->setMinimumSize(28, 28);
    buttons->addWidget(_visible_button);
    _locked_button = makeButton(
        this, "lockedButton",
        twoStateIcon(QStringLiteral(":/images/lock_open.png"), QStringLiteral(":/images/lock.png")), true);
    _locked_button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    _locked_button->setMinimumSize(28, 28);
    buttons->addWidget(_locked_button);
    _layout->addLayout(buttons);

    // Matches children by name to the on_..._... slots, so it has to run after the last child is
    // created and named.
    QMetaObject::connectSlotsByName(this);
}

void ListRowWidget::setLabel(const QString& text)
{
    _label->setText(text);
}

// A depth of 3 gives 3 * 20 = 60 pixels. _depth starts at -1, so a first call with depth 0 is not
// mistaken for a repeat and still replaces the expanding spacer of _build_form with a fixed one.
void ListRowWidget::setIndent(int depth)
{
    if (depth == _depth)
        return;
    _depth = depth;
    _indent->changeSize(depth * IndentStep, 20, QSizePolicy::Fixed, QSizePolicy::Minimum);
    // A spacer item does not tell its layout that its size changed, so the cached geometry has to
    // be dropped by hand.
    _layout->invalidate();
}

bool ListRowWidget::isSelected() const
{
    return !_object.isNull() && _object->isSelected();
}

// Only drops the picture. The next updateStyle finds _preview null, loads a new one and redoes the
// row even when its Look is the same.
void ListRowWidget::resetPreview()
{
    _preview = QPixmap();
    ++lookChanges;
}

void ListRowWidget::mouseClick(QMouseEvent* event)
{
    // The row does not select itself; whoever listens decides from the modifiers what the click
    // means.
    emit rowSelected(this, event->modifiers());
}

namespace {

// The object's own flag is not part of the answer; stateOf adds it. One hidden owner at any height
// gives false, and an object with no owner in the tree gives true.
bool visibleOwners(const GraphicsBaseData* object)
{
    for (const GraphicsBaseData* owner = treeOwner(object); owner; owner = treeOwner(owner)) {
        if (!owner->isVisible())
            return false;
    }
    return true;
}

bool lockedOwners(const GraphicsBaseData* object)
{
    for (GraphicsBaseData* owner = treeOwner(object); owner; owner = treeOwner(owner)) {
        if (owner->isLocked())
            return true;
    }
    return false;
}

} // namespace

quint64 ListRowWidget::lookGeneration()
{
    return lookChanges;
}

bool ListRowWidget::_is_visible_owners() const
{
    return _object.isNull() || visibleOwners(_object.data());
}

bool ListRowWidget::_is_locked_owners() const
{
    return !_object.isNull() && lockedOwners(_object.data());
}

// A null object gives the default Look: no owner, no flag set and an empty caption.
ListRowWidget::Look ListRowWidget::lookOf(GraphicsBaseData* object, const StrokesGroupData* group,
                                          const StrokesTemplateData* templ, MeshCache& mesh)
{
    Look look;
    if (!object)
        return look;
    stateOf(object, nullptr, group, templ, mesh, look);
    look.caption = object->caption();
    return look;
}

void ListRowWidget::stateOf(GraphicsBaseData* object, const OwnerLook* owners, const StrokesGroupData* group,
                            const StrokesTemplateData* templ, MeshCache& mesh, Look& out)
{
    if (!object)
        return;
    GraphicsBaseData* owner = nullptr;
    // The owner given stands for the chain only while the object is still
    // its child; an owner holding children is a group of the tree.
    if (owners && owners->owner && object->ownerData() == owners->owner) {
        // The cast only lets both branches fill the same variable; the owner is not modified here.
        owner = const_cast<GraphicsBaseData*>(owners->owner);
        // The flag handed down already covers the owner and everything above it, so one step
        // replaces the walk. A visible child under a hidden section gets true || false, so it
        // shows as hidden.
        out.hidden = owners->hidden || !object->isVisible();
        out.locked = owners->locked || object->isLocked();
    } else {
        owner = treeOwner(object);
        out.hidden = !visibleOwners(object) || !object->isVisible();
        out.locked = lockedOwners(object) || object->isLocked();
    }
    out.hasOwner = owner != nullptr;
    out.selected = object->isSelected();
    out.expanded = object->isExpanded();
    if (group) {
        out.moveOff = !group->enbl_move;
        out.maskPinned = group->isMaskPinned();
    }
    if (templ) {
        // The owner is cast again only when it differs from the cached one, so a template that
        // stays in its mesh costs one pointer comparison. An owner that is not a free mesh is
        // remembered too, with a null mesh. The z-mask flag below is read every time, as it can
        // change while the mesh stays the same.
        if (owner != mesh.owner.data()) {
            mesh.owner = TGraphicsBase(owner);
            mesh.mesh = owner && owner->objectType() == FreeMeshType ? dynamic_cast<const FreeMeshData*>(owner)
                                                                      : nullptr;
        }
        out.zMask = mesh.mesh && mesh.mesh->isZMaskEnbl();
        // The page button shows only under a z-mask; without one the page
        // is no part of the look and is not read.
        out.page = out.zMask ? templ->page_b : 0;
    }
}

ListRowWidget::Look ListRowWidget::_current_look() const
{
    return lookOf(_object.isNull() ? nullptr : _object.data(), _group, _template, _mesh);
}

// Returns early only when the row was styled before, has a preview and looks as it did last time.
// A dropped preview therefore forces a full restyle.
void ListRowWidget::updateStyle()
{
    if (_object.isNull())
        return;
    const bool noPreview = _preview.isNull();
    const Look look = _current_look();
    if (_styled && !noPreview && look == _look)
        return;
    if (noPreview)
        _load_preview();
    _apply_look(look);
}

// Three failures lead to the placeholder: no preview picture, no pictureImage service, or a null
// image from it. Once loaded, the placeholder sits in _preview like a real picture, so the object
// is not asked again on every updateStyle but only after resetPreview.
void ListRowWidget::_load_preview()
{
    const QSize size = _preview_label->size();
    RenderParameters params;
    params.buildPreviews = true;
    TGraphicsBase picture;
    QImage image;
    if (_object->getPreviewPict(picture, size, &params) && !picture.isNull()) {
        const PreviewPictureServices& services = previewPictureServices();
        if (services.pictureImage)
            image = services.pictureImage(picture);
    }
    if (!image.isNull())
        _preview = QPixmap::fromImage(image);
    else
        _preview = QPixmap(QStringLiteral(":/images/empty.png"))
                       .scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    _preview_label->setPixmap(_preview);
}

// Needs a non-null _object, which updateStyle has checked, because the locked property near the
// end reads it directly. The Look is stored at once, so the next updateStyle compares against what
// is shown from here on.
void ListRowWidget::_apply_look(const Look& look)
{
    ++_restyles;
    ++lookChanges;
    _styled = true;
    _look = look;

    // An object without an owner in the tree, such as the root section, cannot be hidden or locked
    // from its row.
    _visible_button->setEnabled(look.hasOwner);
    _locked_button->setEnabled(look.hasOwner);
    if (!look.hasOwner) {
        // A child widget has no window opacity of its own; an effect draws
        // the two buttons nearly transparent.
        for (QPushButton* button : {_visible_button, _locked_button}) {
            if (!button->graphicsEffect()) {
                auto* faded = new QGraphicsOpacityEffect(button);
                faded->setOpacity(0.1);
                button->setGraphicsEffect(faded);
            }
        }
    }
    _visible_button->setChecked(look.hidden);
    _locked_button->setChecked(look.locked);

    const bool strokesGroup = hasBits(_type, StrokesGroupBits);
    _move_button->setVisible(strokesGroup);
    if (strokesGroup)
        _move_button->setChecked(look.moveOff);

    // A row without an owner gets no arrow, though a double click on it still toggles its
    // expansion through _invert_expanded.
    const bool expandable = look.hasOwner && (hasBits(_type, SectionBits) || strokesGroup);
    _expand_button->setVisible(expandable);
    if (expandable)
        _expand_button->setChecked(look.expanded);

    // Only strokes groups have a mask to pin; on other rows the button would
    // write into an object that has no such field.
    _link_mask_button->setVisible(strokesGroup);
    if (strokesGroup)
        _link_mask_button->setChecked(look.maskPinned);

    if (hasBits(_type, TemplateBits)) {
        if (look.zMask) {
            _tmpl_page->setVisible(true);
            _tmpl_page->setEnabled(true);
            // A page outside 0 to 2 would index past _page_icons, so the icon then stays as it
            // was.
            if (look.page >= 0 && look.page < 3)
                _tmpl_page->setIcon(_page_icons[look.page]);
        } else {
            _tmpl_page->setEnabled(false);
            _tmpl_page->setChecked(false);
            _tmpl_page->setVisible(false);
            _tmpl_page->setIcon(_page_icons[0]);
        }
    } else {
        _tmpl_page->setVisible(false);
    }

    if (look.selected) {
        _label->setStyleSheet(QStringLiteral("color: white;"));
        // QLabel is a QFrame as well, so this rule reaches the labels inside the row and not just
        // the row itself.
        setStyleSheet(QStringLiteral("QFrame{background-color: #248ac9}"));
    } else {
        _label->setStyleSheet(QStringLiteral("color: black;"));
        setStyleSheet(QStringLiteral("QFrame{background-color: 'white'}"));
    }
    _label->setText(look.caption.isEmpty() ? TObjects::typeToCaption(_type) : look.caption);

    setProperty("selected", look.selected);
    setProperty("expanded", look.expanded);
    // For QWidget "visible" is a built-in property, so this calls setVisible(true) and shows the
    // row. The other three names are plain dynamic properties.
    setProperty("visible", true);
    // This is the object's own flag, while the lock button shows look.locked, which also counts
    // locked owners.
    setProperty("locked", _object->isLocked());
    // Style sheet rules that test a property are not evaluated again when the property changes;
    // unpolish and polish make the style apply them anew.
    style()->unpolish(this);
    style()->polish(this);
    update();
}

void ListRowWidget::_document_modified()
{
    emit vEnvironment::instance()->setHasChanges();
}

void ListRowWidget::_object_rendered(uint)
{
}

void ListRowWidget::_object_selection_changed(uint id)
{
    if (!_object.isNull() && _object->objectId() == id)
        updateStyle();
}

// Serves both the arrow button and the double click. The modelChanged signal makes ListWidget
// rebuild, and that rebuild adds or removes the rows of the children.
void ListRowWidget::_invert_expanded()
{
    if (_object.isNull())
        return;
    _object->setExpanded(!_object->isExpanded());
    emit vEnvironment::instance()->modelChanged();
}

void ListRowWidget::on_expandButton_clicked()
{
    _invert_expanded();
}

// Checked means hidden, hence the negation. Showing an object also shows each of its owners,
// because one hidden owner would keep Look.hidden true and the button would spring back. Hiding
// touches the object alone.
void ListRowWidget::on_visibleButton_clicked(bool checked)
{
    if (_object.isNull())
        return;
    _object->setVisible(!checked);
    _object->doChanged_s();
    if (!checked) {
        for (GraphicsBaseData* owner = treeOwner(_object.data()); owner; owner = treeOwner(owner)) {
            owner->setVisible(true);
            owner->doChanged_s();
        }
    }
    _document_modified();
    vEnvironment* hub = vEnvironment::instance();
    emit hub->updateWorkspace();
    emit hub->updateUIRequest();
}

// Unlocking works in both directions, locking only downwards. Lock a section S with child sections
// A and B, and all three carry the flag. Unlocking A then clears S and A, while B stays locked by
// its own flag.
void ListRowWidget::on_lockedButton_clicked(bool checked)
{
    if (_object.isNull())
        return;
    if (!checked) {
        for (GraphicsBaseData* owner = treeOwner(_object.data()); owner; owner = treeOwner(owner)) {
            owner->setLocked(false);
            owner->doChanged_s();
        }
    }
    _set_locked(_object, checked);
    _document_modified();
    vEnvironment* hub = vEnvironment::instance();
    emit hub->updateWorkspace();
    emit hub->updateUIRequest();
}

// Sets the flag on the object and then on its whole subtree. A type that is none of the three
// kinds ends the descent, so neither it nor its children are changed.
void ListRowWidget::_set_locked(const TGraphicsBase& object, bool locked)
{
    if (object.isNull())
        return;
    const unsigned int type = object->objectType();
    if (!hasBits(type, SectionBits) && !hasBits(type, StrokesGroupBits) && !hasBits(type, TemplateBits))
        return;
    object->setLocked(locked);
    object->doChanged_s();
    // The count is read again each time: nothing here adds or removes
    // children, but a child list is never walked on a stale length.
    for (int i = 0; i < object->getChildsCount(); ++i)
        _set_locked(object->childAt(i), locked);
}

// No refresh is requested: the button has already toggled itself, and the next comparison of Looks
// picks up the new flag.
void ListRowWidget::on_linkMaskButton_clicked(bool checked)
{
    StrokesGroupData* group = _group;
    if (!group)
        return;
    if (group->isMaskPinned() == checked)
        return;
    group->setMaskPinned(checked);
    _document_modified();
}

// Checked means that moving is forbidden, as in Look::moveOff, so the value is negated for the
// object.
void ListRowWidget::on_moveButton_clicked(bool checked)
{
    if (_object.isNull() || !hasBits(_type, StrokesGroupBits))
        return;
    TStrokesGroup(_object).setMoveEnabled(!checked);
    _document_modified();
}

void ListRowWidget::on_tmplPage_clicked()
{
    StrokesTemplateData* t = _template;
    if (!t)
        return;
    // Pages go round as 0, 1, 2, 0. A larger stored value comes back into range as well: from 5,
    // (5 + 1) % 3 is 0.
    const int page = (t->page_b + 1) % 3;
    if (page != t->page_b) {
        t->page_b = page;
        // Only the source lines are redone: the page decides which cells of
        // the z-mask cut them, nothing later in the chain.
        t->needSources = true;
        t->doChanged_s();
        _document_modified();
    }
    emit vEnvironment::instance()->updateUIRequest();
}

void ListRowWidget::on_edit_editingFinished()
{
    if (_cancelled || _object.isNull())
        return;
    // Return and the loss of focus both finish; the second must not store
    // the text again.
    _cancelled = true;
    const QString text = _edit->text();
    // Finishing with the same text only closes the editor; the document is not marked as changed.
    if (_object->caption() != text) {
        _object->setCaption(text);
        _object->doChanged_s();
        _document_modified();
    }
    _label->setText(_object->caption());
    _edit->hide();
    _label->show();
}

// A double click on the label starts renaming. Returning true keeps that event from reaching
// mouseDoubleClickEvent, which would also toggle the expansion.
bool ListRowWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _label && event->type() == QEvent::MouseButtonDblClick && !_object.isNull()) {
        _edit->setMinimumWidth(_label->width());
        _edit->show();
        _label->hide();
        // on_edit_editingFinished sets this flag when it stores a text, so it has to be cleared
        // for each new edit or a second renaming would be ignored.
        _cancelled = false;
        _edit->setText(_object->caption());
        _edit->setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (watched == _edit && event->type() == QEvent::KeyRelease &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Must be set before the editor is hidden: hiding takes away its focus, which emits
        // editingFinished, and the slot has to see the cancel by then.
        _cancelled = true;
        _edit->hide();
        _label->show();
        event->accept();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

// A click is a press and a release with no move event between them; the three handlers track that
// through _pressed and _moved.
void ListRowWidget::mousePressEvent(QMouseEvent*)
{
    _pressed = true;
    _moved = false;
}

void ListRowWidget::mouseMoveEvent(QMouseEvent*)
{
    _moved = true;
}

void ListRowWidget::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = _pressed && !_moved;
    // Cleared before the click is passed on, because the listener may rebuild the list while the
    // signal is still being handled.
    _pressed = false;
    if (click)
        mouseClick(event);
}

// Qt delivers the second press of a double click here instead of to mousePressEvent. _pressed
// therefore stays false, and the release that follows is not reported as another click.
void ListRowWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    _invert_expanded();
}
