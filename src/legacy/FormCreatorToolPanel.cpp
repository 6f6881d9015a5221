/*
 * Keeps one choice among four shapes in step across checkable actions, their buttons, a settings
 * store and the environment. Construction builds the actions and buttons and groups them; init
 * then restores the stored choice and subscribes to the environment. From then on a click and a
 * shape change from outside end alike: the action is checked, all four keys are written and
 * formMaskChanged is emitted. The action names also serve as store keys and shortcut tags, so
 * these strings must stay equal.
 */
#include "legacy/FormCreatorToolPanel.h"

#include "model/vEnvironment.h"

#include <QAction>
#include <QActionGroup>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QSettings>
#include <QToolButton>

namespace {

// Ties a shape to its store key and to the text read when that key is missing. The fallbacks make
// an empty store give the rectangle.
struct ShapeKey
{
    int shape;
    const char* key;
    const char* fallback;
};

// In the order the store is read and a checked action is looked for.
const ShapeKey ShapeKeys[] = {
    {Shape::Rectangle, "actionSqare", "1"},
    {Shape::Ellipse, "actionCircle", "0"},
    {Shape::FreeOutline, "actionFree_Form", "0"},
    {Shape::EmptyForm, "actionEmptyRect", "0"},
};

QAction* shapeAction(QObject* parent, const char* name, const QString& text, const QString& icon)
{
    auto* action = new QAction(parent);
    action->setObjectName(QLatin1String(name));
    action->setCheckable(true);
    action->setIcon(QIcon(icon));
    action->setText(text);
    action->setToolTip(text);
    return action;
}

QToolButton* shapeButton(QWidget* parent, const char* name, QAction* action, bool checked)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(36, 36);
    button->setIconSize(QSize(36, 36));
    button->setIcon(action->icon());
    button->setCheckable(true);
    button->setChecked(checked);
    return button;
}

} // namespace

FormCreatorToolPanel::FormCreatorToolPanel(QWidget* parent) : QWidget(parent)
{
    _build_form();
    // From here each button mirrors its action, since setDefaultAction copies icon, tool tip and
    // checked state. The square button was built checked but its action is not, so it ends up
    // unchecked and the empty form alone shows as chosen until init runs.
    _square_button->setDefaultAction(_square);
    _circle_button->setDefaultAction(_circle);
    _free_form_button->setDefaultAction(_free_form);
    _empty_rect_button->setDefaultAction(_empty_rect);
    // Exclusivity lives in the group: checking one action unchecks the previous one, and the
    // buttons follow their actions.
    _group = new QActionGroup(this);
    _group->setExclusive(true);
    for (QAction* action : {_square, _circle, _free_form, _empty_rect})
        _group->addAction(action);
}

FormCreatorToolPanel::~FormCreatorToolPanel() = default;

void FormCreatorToolPanel::_build_form()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("FormCreatorToolPanel"));
    resize(184, 36);
    setWindowTitle(tr("Form"));

    _empty_rect = shapeAction(this, "actionEmptyRect", tr("Empty Form"),
                              QStringLiteral(":/soda/resources/soda/empty_rect.png"));
    _empty_rect->setChecked(true);
    _square = shapeAction(this, "actionSqare", tr("Rectangle Mask"),
                          QStringLiteral(":/soda/resources/soda/VectorMaskRect.png"));
    _circle = shapeAction(this, "actionCircle", tr("Circle Mask"),
                          QStringLiteral(":/soda/resources/soda/VectorMaskCircle.png"));
    _free_form = shapeAction(this, "actionFree_Form", tr("Shape Mask"),
                             QStringLiteral(":/soda/resources/soda/VectorMaskFree.png"));
    _free_form->setIconText(tr("Shape Mask"));

    _layout = new QHBoxLayout(this);
    _layout->setObjectName(QStringLiteral("horizontalLayout"));
    _layout->setSpacing(0);
    _layout->setContentsMargins(20, 0, 20, 0);
    _empty_rect_button = shapeButton(this, "emptyRectButton", _empty_rect, true);
    _square_button = shapeButton(this, "sqareButton", _square, true);
    _circle_button = shapeButton(this, "circleButton", _circle, false);
    _free_form_button = shapeButton(this, "freeFormButton", _free_form, false);
    _free_form_button->setToolTip(QString());
    for (QToolButton* button : {_empty_rect_button, _square_button, _circle_button, _free_form_button})
        _layout->addWidget(button);

    // The slot and object names also fit Qt's automatic scheme, so a connectSlotsByName call added
    // to these connections would run each slot twice per click.
    connect(_square, &QAction::triggered, this, &FormCreatorToolPanel::on_actionSqare_triggered);
    connect(_circle, &QAction::triggered, this, &FormCreatorToolPanel::on_actionCircle_triggered);
    connect(_free_form, &QAction::triggered, this, &FormCreatorToolPanel::on_actionFree_Form_triggered);
    connect(_empty_rect, &QAction::triggered, this, &FormCreatorToolPanel::on_actionEmptyRect_triggered);
}

QSettings& FormCreatorToolPanel::_settings()
{
    if (!_store_object)
        _store_object = std::make_unique<QSettings>(QStringLiteral("ui"), QStringLiteral("values"));
    return *_store_object;
}

// Gives null for a number outside the four shapes. ShapeKeys holds known shapes only, so loops
// over it can skip the null check that _tool_shape_changed needs.
QAction* FormCreatorToolPanel::_action(int shape) const
{
    switch (shape) {
    case Shape::Rectangle:
        return _square;
    case Shape::Ellipse:
        return _circle;
    case Shape::FreeOutline:
        return _free_form;
    case Shape::EmptyForm:
        return _empty_rect;
    default:
        return nullptr;
    }
}

// Takes the first checked action in table order and falls back to the rectangle when none is
// checked, so callers get one of the four shapes in either case.
Shape FormCreatorToolPanel::currentShape() const
{
    for (const ShapeKey& entry : ShapeKeys) {
        if (_action(entry.shape)->isChecked())
            return Shape(entry.shape);
    }
    return Shape(Shape::Rectangle);
}

void FormCreatorToolPanel::init()
{
    QSettings& store = _settings();
    // setChecked emits toggled, not triggered, so restoring runs none of the click slots. If
    // several keys are true the group lets the last one win: rectangle and ellipse both true leave
    // the ellipse checked.
    for (const ShapeKey& entry : ShapeKeys)
        _action(entry.shape)->setChecked(store.value(QLatin1String(entry.key), QLatin1String(entry.fallback)).toBool());
    const Shape shape = currentShape();
    // Writing the result back leaves exactly one key true, whatever was read.
    _store(shape);
    emit formMaskChanged(shape);

    // A second call must not wire the panel twice.
    if (_initialized)
        return;
    _initialized = true;
    vEnvironment* hub = vEnvironment::instance();
    connect(hub, &vEnvironment::formCreatorShapeChanged, this, &FormCreatorToolPanel::_tool_shape_changed);
    connect(hub, &vEnvironment::shortcutChanged, this, &FormCreatorToolPanel::_shortcut_changed);
}

// Touches the store alone: no action is checked and nothing is announced, so the buttons take up
// these values only when init reads them again.
void FormCreatorToolPanel::updateSettings(bool rectangle, bool circle, bool freeShape, bool emptyForm)
{
    QSettings& store = _settings();
    store.setValue(QStringLiteral("actionSqare"), rectangle);
    store.setValue(QStringLiteral("actionCircle"), circle);
    store.setValue(QStringLiteral("actionFree_Form"), freeShape);
    store.setValue(QStringLiteral("actionEmptyRect"), emptyForm);
}

// The shapes differ from one another, so one flag at most comes out true; the ellipse gives false,
// true, false, false.
void FormCreatorToolPanel::_store(const Shape& shape)
{
    updateSettings(shape == Shape::Rectangle, shape == Shape::Ellipse, shape == Shape::FreeOutline,
                   shape == Shape::EmptyForm);
}

void FormCreatorToolPanel::on_actionSqare_triggered(bool checked)
{
    // Only switching on counts as a choice; without this test an action being switched off would
    // store and announce its own shape.
    if (!checked)
        return;
    _store(Shape::Rectangle);
    emit formMaskChanged(Shape::Rectangle);
}

void FormCreatorToolPanel::on_actionCircle_triggered(bool checked)
{
    if (!checked)
        return;
    _store(Shape::Ellipse);
    emit formMaskChanged(Shape::Ellipse);
}

void FormCreatorToolPanel::on_actionFree_Form_triggered(bool checked)
{
    if (!checked)
        return;
    _store(Shape::FreeOutline);
    emit formMaskChanged(Shape::FreeOutline);
}

void FormCreatorToolPanel::on_actionEmptyRect_triggered(bool checked)
{
    if (!checked)
        return;
    _store(Shape::EmptyForm);
    emit formMaskChanged(Shape::EmptyForm);
}

void FormCreatorToolPanel::_tool_shape_changed(const Shape& shape)
{
    QAction* action = _action(shape);
    if (!action)
        return;
    // This does not fire triggered, so the click slot stays silent and the shape has to be stored
    // and announced here.
    action->setChecked(true);
    _store(shape);
    emit formMaskChanged(shape);
}

// The tag picks the action, and the button takes the new tip from it. With F5 for "actionSqare"
// the tip reads "Rectangle Mask (F5)"; an unknown tag changes nothing.
void FormCreatorToolPanel::_shortcut_changed(const QString& tag, const QKeySequence& sequence)
{
    const QString keys = sequence.toString(QKeySequence::NativeText);
    if (tag == QLatin1String("actionSqare"))
        _square->setToolTip(QStringLiteral("Rectangle Mask (%1)").arg(keys));
    else if (tag == QLatin1String("actionCircle"))
        _circle->setToolTip(QStringLiteral("Circle Mask (%1)").arg(keys));
    else if (tag == QLatin1String("actionFree_Form"))
        _free_form->setToolTip(QStringLiteral("Shape Mask (%1)").arg(keys));
    else if (tag == QLatin1String("actionEmptyRect"))
        _empty_rect->setToolTip(QStringLiteral("Empty Layer (%1)").arg(keys));
}
