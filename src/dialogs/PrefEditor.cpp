/*
 * Edits the general drawing settings and the keyboard shortcuts, and keeps every change to itself
 * until accept(). Plain settings live in their widgets between _load() and accept(), which use the
 * same store and keys. Shortcut edits are parsed, tested for duplicates and collected in _pending,
 * while the actions keep their old shortcuts. The table always shows the pending state, and a flag
 * stops the page from taking its own writes to the table for edits by the user.
 */
#include "dialogs/PrefEditor.h"

#include "dialogs/QtColorPicker.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Stands in for both the selection colour and the frame colour when the store has no value for
// them.
const char* const DefaultSelectionColor = "#a4cdfd";
// An interval range must not close to a point: the Properties panel divides
// by its width.
const double IntervalGap = 0.01;
// Nor may the thickness range, which starts at 0 in the panel.
const double LeastThicknessMax = 0.01;

QFont sizedFont(int points, bool bold = false, const char* family = nullptr)
{
    QFont font;
    // Without a family the font keeps the application's default one.
    if (family)
        font.setFamily(QString::fromLatin1(family));
    font.setPointSize(points);
    font.setBold(bold);
    return font;
}

QLabel* fieldLabel(const QString& text, const char* name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setFont(sizedFont(11));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QLabel* heading(const QString& text, const char* name, int points, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setFont(sizedFont(points, true));
    return label;
}

QDoubleSpinBox* millimetres(const char* name, double low, double high, double step, QWidget* parent)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setFont(sizedFont(9, false, "Arial"));
    box->setSuffix(QStringLiteral("mm"));
    // Two decimals go together with the limits of 0.01 above. The box rounds its range to its
    // decimals, so with a single one those limits would become 0.0 and the ranges could close.
    box->setDecimals(2);
    box->setRange(low, high);
    box->setSingleStep(step);
    return box;
}

QString portable(const QKeySequence& shortcut)
{
    // The portable form, such as Ctrl+S, is the same on every platform and in every language.
    // Cells, tool tips and parsing all use it, so a text written by this function can be read back
    // by parseShortcut().
    return shortcut.toString(QKeySequence::PortableText);
}

// A text that names keys the toolkit does not know gives no sequence at all,
// so that a typing slip cannot pass for a wish to remove the shortcut.
bool parseShortcut(const QString& text, QKeySequence& shortcut)
{
    // A blank text is valid and means no shortcut. On failure the function returns false and
    // leaves the output argument as it was.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        shortcut = QKeySequence();
        return true;
    }
    const QKeySequence parsed = QKeySequence::fromString(trimmed, QKeySequence::PortableText);
    if (parsed.isEmpty())
        return false;
    // A sequence may hold several key strokes, and each must name a real key. For "Ctrl+K, Ctrl+S"
    // the loop runs twice, strips Ctrl and finds K and S. What remains is 0 when a stroke has
    // modifiers only, and Key_unknown passes through the mask unchanged.
    for (int i = 0; i < parsed.count(); ++i) {
        const int key = parsed[i] & ~int(Qt::KeyboardModifierMask);
        if (key == 0 || key == Qt::Key_unknown)
            return false;
    }
    shortcut = parsed;
    return true;
}

} // namespace

PrefEditor::PrefEditor(QWidget* parent) : QWidget(parent)
{
    // The three steps depend on their order. Slots are connected by object name, so the widgets
    // must exist with names such as thicknessMin, tableWidget and pushButton, and _load() relies
    // on the connected slots to move the lower limits as it sets values. Renaming a widget without
    // its slot still compiles but breaks the connection.
    _build();
    QMetaObject::connectSlotsByName(this);
    _load();
}

PrefEditor::~PrefEditor() = default;

void PrefEditor::_build()
{
    setWindowTitle(tr("Editor"));
    setStyleSheet(QStringLiteral("QWidget { background: #5b5c6b; color: #ffffff; }"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    _tabs = new QTabWidget(this);
    _tabs->setObjectName(QStringLiteral("editorPrefs"));
    _tabs->setTabShape(QTabWidget::Rounded);
    outer->addWidget(_tabs);

    // Each tab joins the tab widget while still empty: moving a built page
    // into it would restyle every widget on the page once more.
    auto* editor = new QWidget(_tabs);
    editor->setObjectName(QStringLiteral("tabEditor"));
    _tabs->addTab(editor, tr("Editor"));
    auto* column = new QVBoxLayout(editor);
    column->setContentsMargins(5, 20, 5, 5);
    column->addWidget(heading(tr("General options"), "label_3", 13, editor));
    _save_backup = new QCheckBox(tr("Save backup (*.~strx)"), editor);
    _save_backup->setObjectName(QStringLiteral("saveBackup"));
    _save_backup->setMinimumHeight(20);
    column->addWidget(_save_backup);

    auto* grid = new QGridLayout();
    grid->setSpacing(4);
    grid->setContentsMargins(0, 12, 0, 4);
    grid->addWidget(heading(tr("Parameters"), "label_12", 13, editor), 0, 0, 1, 5);
    _thickness_min = millimetres("thicknessMin", 0, 10, 0.1, editor);
    _thickness_max = millimetres("thicknessMax", LeastThicknessMax, 10, 0.1, editor);
    // Below the maximum's top by the gap, so that Max interval can stay above it.
    _interval_min = millimetres("intervalMin", 0.01, 10 - IntervalGap, 0.1, editor);
    _interval_max = millimetres("intervalMax", 0.01 + IntervalGap, 10, 0.1, editor);
    _terminal_max = millimetres("maxTerminalEdit", 1, 100, 1, editor);
    for (QDoubleSpinBox* box : {_thickness_min, _thickness_max, _interval_min, _interval_max})
        box->setMinimumHeight(20);
    grid->addWidget(fieldLabel(tr("Min thickness:"), "label_7", editor), 1, 0);
    grid->addWidget(_thickness_min, 1, 1);
    grid->addWidget(fieldLabel(tr("Max thickness:"), "label_8", editor), 1, 3);
    grid->addWidget(_thickness_max, 1, 4);
    grid->addWidget(fieldLabel(tr("Min interval:"), "label_9", editor), 2, 0);
    grid->addWidget(_interval_min, 2, 1);
    grid->addWidget(fieldLabel(tr("Max interval:"), "label_10", editor), 2, 3);
    grid->addWidget(_interval_max, 2, 4);
    grid->addWidget(fieldLabel(tr("Max terminal length:"), "labelTerminal", editor), 3, 3);
    grid->addWidget(_terminal_max, 3, 4);

    _quality_label = fieldLabel(tr("Painting quality:"), "labelPaintingQuality", editor);
    _quality = new QComboBox(editor);
    _quality->setObjectName(QStringLiteral("boxPaintingQuality"));
    _quality->setFont(sizedFont(9, false, "Arial"));
    _quality->addItems({tr("Fast"), tr("Normal"), tr("Best")});
    grid->addWidget(_quality_label, 4, 0);
    grid->addWidget(_quality, 4, 1);

    // The picker is taken as a reference to the member pointer, so the helper can create the
    // widget and store it in _selected_color or _frame_color. Each row spans columns 3 and 4 of
    // the grid.
    auto colourRow = [&](const QString& text, const char* labelName, const char* name, const QString& buttonText,
                         QtColorPicker*& picker, int row) {
        auto* holder = new QHBoxLayout();
        holder->addWidget(fieldLabel(text, labelName, editor));
        picker = new QtColorPicker(editor, 16, true);
        picker->setObjectName(QLatin1String(name));
        picker->setFixedSize(22, 22);
        picker->setIconSize(QSize(22, 22));
        picker->setPhotoshopColors();
        picker->setText(buttonText);
        holder->addWidget(picker);
        holder->addStretch(1);
        grid->addLayout(holder, row, 3, 1, 2);
    };
    colourRow(tr("Selected color:"), "label_2", "selectedColor", QStringLiteral("..."), _selected_color, 4);
    colourRow(tr("Frame color:"), "label_4", "frameColor", QString(), _frame_color, 5);
    column->addLayout(grid);

    auto* maskRow = new QHBoxLayout();
    auto* maskLabel = new QLabel(tr("Default action for vector mask tool:"), editor);
    maskLabel->setObjectName(QStringLiteral("label_6"));
    maskLabel->setFont(sizedFont(9));
    _mask_action = new QComboBox(editor);
    _mask_action->setObjectName(QStringLiteral("comboBox"));
    _mask_action->setFont(sizedFont(9));
    _mask_action->addItems({tr("Create new form"), tr("Add mask to layer")});
    _mask_action->setEnabled(false);
    maskRow->addWidget(maskLabel);
    maskRow->addWidget(_mask_action);
    maskRow->addStretch(1);
    column->addLayout(maskRow);
    column->addStretch(1);

    auto* shortcuts = new QWidget(_tabs);
    shortcuts->setObjectName(QStringLiteral("tabShortcuts"));
    _tabs->addTab(shortcuts, tr("Shortcuts"));
    auto* list = new QVBoxLayout(shortcuts);
    list->addWidget(heading(tr("Keyboard shortcuts"), "label", 11, shortcuts));
    _table = new QTableWidget(0, 2, shortcuts);
    _table->setObjectName(QStringLiteral("tableWidget"));
    _table->setHorizontalHeaderLabels({tr("Command"), tr("Shortcut")});
    _table->horizontalHeader()->hide();
    _table->verticalHeader()->hide();
    _table->setCornerButtonEnabled(false);
    _table->setMinimumSize(482, 150);
    _table->setFont(sizedFont(10, false, "Arial"));
    _table->horizontalHeader()->setDefaultSectionSize(230);
    _table->horizontalHeader()->setMinimumSectionSize(30);
    _table->verticalHeader()->setDefaultSectionSize(30);
    // Heading rows are the disabled ones, because _fill_table() takes all flags from them, so this
    // rule is what sets them apart from the commands.
    _table->setStyleSheet(QStringLiteral("QTableWidget::item:disabled { color: black; background: #f0f0f0; }"));
    list->addWidget(_table);
    auto* buttons = new QHBoxLayout();
    buttons->setContentsMargins(0, 12, 0, 0);
    buttons->addStretch(1);
    _reset = new QPushButton(tr("Reset Shortcuts"), shortcuts);
    _reset->setObjectName(QStringLiteral("pushButton"));
    buttons->addWidget(_reset);
    list->addLayout(buttons);
    _tabs->setCurrentIndex(0);
}

void PrefEditor::_load()
{
    const QSettings store(QStringLiteral("quillion_config"));
    // The fallback serves a missing key only. A stored text that is no number reads as 0, which
    // the box then raises to its own minimum, for example to 0.01 for the interval.
    auto number = [&store](const char* key, const char* fallback) {
        return store.value(QLatin1String(key), QLatin1String(fallback)).toDouble();
    };
    // Each minimum is set before its maximum. With 3 and 5 stored, setting 3 first lifts the lower
    // limit of the maximum to 3, and 5 is then accepted. With 3 and 1 stored, the maximum ends at
    // 3.
    _thickness_min->setValue(number("thicknessMin", "0"));
    _thickness_max->setValue(number("thicknessMax", "2"));
    _interval_min->setValue(number("intervalMin", "0.1"));
    _interval_max->setValue(number("intervalMax", "2"));
    _terminal_max->setValue(number("termNodesMax", "10"));
    _save_backup->setChecked(store.value(QStringLiteral("saveBackup"), QStringLiteral("0")).toBool());
    // A box that already holds the stored value emits no signal, as with a minimum thickness of 0
    // on a new box. These direct calls apply the limits in that case too.
    on_thicknessMin_valueChanged(_thickness_min->value());
    on_intervalMin_valueChanged(_interval_min->value());
    _quality->setCurrentIndex(0);

    auto storedColour = [&store](const char* key) {
        // The store may return a colour object or a text. The default is an object, and a text
        // such as "#a4cdfd" goes through the colour's name constructor.
        const QVariant value = store.value(QLatin1String(key), QColor(QLatin1String(DefaultSelectionColor)));
        if (value.userType() == QMetaType::QColor)
            return value.value<QColor>();
        return QColor(value.toString());
    };
    _selected_color->showColor(storedColour("selected_color"));
    _frame_color->showColor(storedColour("frame_color"));
    _quality->hide();
    _quality_label->hide();
}

void PrefEditor::on_thicknessMin_valueChanged(double value)
{
    // Raising the lower limit also lifts a maximum that now lies below it. At a minimum of 0 the
    // limit is 0.01, and at 3 it is 3, so both ends may be equal above zero.
    _thickness_max->setMinimum(qMax(value, LeastThicknessMax));
}

void PrefEditor::on_intervalMin_valueChanged(double value)
{
    // The gap applies at every value here: a minimum of 0.5 gives a limit of 0.51, and the highest
    // minimum, 9.99, still leaves 10 for the maximum.
    _interval_max->setMinimum(value + IntervalGap);
}

void PrefEditor::on_comboBox_currentIndexChanged(int) {}

void PrefEditor::accept()
{
    QSettings store(QStringLiteral("quillion_config"));
    // The keys must stay the same as those read in _load(). Note that the terminal length is kept
    // under termNodesMax.
    store.setValue(QStringLiteral("thicknessMin"), _thickness_min->value());
    store.setValue(QStringLiteral("thicknessMax"), _thickness_max->value());
    store.setValue(QStringLiteral("intervalMin"), _interval_min->value());
    store.setValue(QStringLiteral("intervalMax"), _interval_max->value());
    store.setValue(QStringLiteral("termNodesMax"), _terminal_max->value());
    store.setValue(QStringLiteral("saveBackup"), _save_backup->isChecked());
    store.setValue(QStringLiteral("painting_quality"), _quality->currentIndex());
    store.setValue(QStringLiteral("selected_color"), _selected_color->currentColor());
    store.setValue(QStringLiteral("frame_color"), _frame_color->currentColor());

    // Only here do the actions receive their new shortcuts, so leaving the dialog by Cancel does
    // not touch them. Actions without an entry in _pending keep their shortcut and tool tip.
    for (auto it = _pending.constBegin(); it != _pending.constEnd(); ++it) {
        QAction* action = it.key();
        action->setShortcut(it.value());
        if (!it.value().isEmpty())
            action->setToolTip(QStringLiteral("%1 (%2)").arg(action->text(), portable(it.value())));
    }
    // The actions now hold these values themselves, so pendingShortcut() gives the same answers as
    // before.
    _pending.clear();
}

QKeySequence PrefEditor::pendingShortcut(QAction* action) const
{
    // An entry with an empty sequence means the shortcut is to be removed, whereas no entry means
    // the action keeps its own. The action must not be null, as its shortcut is read in either
    // case.
    return _pending.value(action, action->shortcut());
}

void PrefEditor::fillActions(const QList<QAction*>& actions)
{
    _actions = actions;
    _fill_table();
}

void PrefEditor::_fill_table()
{
    // Filling the cells can raise itemChanged, and the slot would take those signals for typing by
    // the user.
    _filling = true;
    _table->setUpdatesEnabled(false);
    _table->clearContents();
    _table->setRowCount(_actions.size());
    const QFont bold = [this] {
        QFont font = _table->font();
        font.setBold(true);
        return font;
    }();
    for (int row = 0; row < _actions.size(); ++row) {
        QAction* action = _actions.at(row);
        // An action that owns a menu serves as a heading for commands: bold, disabled and not
        // indented.
        const bool heading = action->menu() != nullptr;
        auto* command = new QTableWidgetItem(heading ? action->text() : QStringLiteral("   %1").arg(action->text()));
        auto* shortcut = new QTableWidgetItem(portable(pendingShortcut(action)));
        // The shortcut cell carries its action, which is how on_tableWidget_itemChanged() finds
        // what was edited. The command cell carries none, so a change there has no effect on any
        // shortcut.
        shortcut->setData(Qt::DecorationRole, QVariant::fromValue(static_cast<QObject*>(action)));
        if (heading) {
            command->setFlags(Qt::NoItemFlags);
            shortcut->setFlags(Qt::NoItemFlags);
            command->setFont(bold);
        }
        _table->setItem(row, 0, command);
        _table->setItem(row, 1, shortcut);
    }
    _table->setUpdatesEnabled(true);
    _filling = false;
}

void PrefEditor::_show_shortcut(QTableWidgetItem* item, const QKeySequence& shortcut)
{
    // The former state is restored instead of plain false, so a call made during a fill would not
    // lift the guard too early. Without the guard, setText() would run the edit slot again.
    const bool filling = _filling;
    _filling = true;
    item->setText(portable(shortcut));
    _filling = filling;
}

QAction* PrefEditor::_holder_of(const QKeySequence& shortcut, const QAction* except) const
{
    // Compares pending shortcuts, not those in force. If one action moves from Ctrl+K to Ctrl+L,
    // Ctrl+K is free for another at once and Ctrl+L is taken, though neither change has been
    // applied yet.
    for (QAction* action : _actions) {
        if (action != except && pendingShortcut(action) == shortcut)
            return action;
    }
    return nullptr;
}

void PrefEditor::on_tableWidget_itemChanged(QTableWidgetItem* item)
{
    if (_filling || !item)
        return;
    auto* action = qobject_cast<QAction*>(item->data(Qt::DecorationRole).value<QObject*>());
    if (!action)
        return;
    QKeySequence shortcut;
    // Text that cannot be parsed is replaced by the shortcut the action had before the edit,
    // without a message.
    if (!parseShortcut(item->text(), shortcut)) {
        _show_shortcut(item, pendingShortcut(action));
        return;
    }
    // The empty sequence is exempt, since any number of actions may be without a shortcut.
    if (!shortcut.isEmpty()) {
        if (QAction* holder = _holder_of(shortcut, action)) {
            // The cell is put back before the warning opens, so the refused text is not left in
            // the table behind the message.
            _show_shortcut(item, pendingShortcut(action));
            QMessageBox::warning(this, tr("Shortcut"),
                                 tr("%1 is already the shortcut of \"%2\".").arg(portable(shortcut), holder->text()));
            return;
        }
    }
    // _pending holds real differences only. Changing Ctrl+S to Ctrl+T adds an entry, and typing
    // Ctrl+S again removes it, so accept() leaves that action alone.
    if (shortcut == action->shortcut())
        _pending.remove(action);
    else
        _pending.insert(action, shortcut);
    // Writes the parsed form back, so that "ctrl+s" is shown as "Ctrl+S".
    _show_shortcut(item, shortcut);
}

void PrefEditor::on_pushButton_clicked()
{
    // The defaults are looked up by the text of each action. One without a stored default is
    // skipped and keeps any edit still pending.
    QSettings store(QStringLiteral("actions"), QStringLiteral("default_actions"));
    for (QAction* action : _actions) {
        if (!store.contains(action->text()))
            continue;
        const QKeySequence stored =
            QKeySequence::fromString(store.value(action->text()).toString(), QKeySequence::PortableText);
        // As with typed edits, a default equal to the shortcut in force needs no entry. The reset
        // therefore also waits for accept().
        if (stored == action->shortcut())
            _pending.remove(action);
        else
            _pending.insert(action, stored);
    }
    // The loop changed only _pending, so the table is rebuilt to show the result.
    _fill_table();
}
