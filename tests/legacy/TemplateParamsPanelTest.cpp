// The template-parameter panel on the templates of a saved project: the rows
// each kind shows, edits with the mouse and keyboard and what they write to
// the templates and to the history, the kind chooser, the plug-in editor
// button and the ranges the settings give.

#include "PanelTestSupport.h"

#include "legacy/BoolControl.h"
#include "legacy/DoubleSpinControl.h"
#include "legacy/EditorButton.h"
#include "legacy/HalftoneItemsList.h"
#include "legacy/TemplatesList.h"
#include "legacy/TemplatesParamsWidget.h"
#include "plugins/TCustomTemplate.h"
#include "plugins/vPluginsManager.h"
#include "templates/advanced/TAutoWireFrameStrokesTemplate.h"
#include "templates/advanced/TFreeStrokesTemplate.h"
#include "templates/TLinearStrokesTemplate.h"
#include "view/ViewClock.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QStyle>
#include <QStyleOptionButton>

#include <cmath>

using namespace editortest;

namespace {

constexpr unsigned int ParametersGroup = 0x2070000u;
constexpr unsigned int IntervalId = 0x11000001u;
constexpr unsigned int TypeRotationId = 0x1100001cu;
constexpr unsigned int CircleKind = 0x1001103u;
constexpr unsigned int PluginKind = 0x1001111u;
constexpr unsigned int GuillocheKind = 0x1001116u;
constexpr unsigned int BlankKind = 0x1001117u;
constexpr double PointsPerMm = 2.83;

// Sizes a row is built at, by its control.
constexpr int NumericHeight = 25;
constexpr int ChoiceHeight = 22;
constexpr int CheckHeight = 20;
constexpr int ButtonHeight = 28;

// Picks the checks made in checkRow and the height taken in rowHeightOf; a new value needs a case
// in both.
enum class Control { Numeric, Check, Choice, Items, Button };

// What one form row should look like. The numbers and units are read for Numeric rows and choices
// for Choice rows; the other kinds of row leave them at their defaults.
struct RowShape {
    QString caption;
    Control control;
    int decimals = 0;
    double step = 0;
    double minimum = 0;
    double maximum = 0;
    QString units;
    QStringList choices;
};

// The least value a range may start at: the smallest the row shows.
double least(int decimals)
{
    return std::pow(10.0, -decimals);
}

// The least cell of the test form (100 × 80 points), in millimetres.
double leastCell()
{
    // The area is about 35.3 × 28.3 = 999 square millimetres, and a hundred-thousandth of it is
    // 0.00999, just under what two decimals can show, so the result here is 0.01.
    return std::max(least(2), (100 / PointsPerMm) * (80 / PointsPerMm) / 100000.0);
}

// Globals of one source file are built from top to bottom, so Deg has to stand before the rows
// that use it as their unit.
const QString Deg = QString(QChar(0x00b0));

RowShape num(const char* caption, int decimals, double step, double minimum, double maximum, const QString& units)
{
    return {QString::fromUtf8(caption), Control::Numeric, decimals, step, minimum, maximum, units, {}};
}

RowShape choice(const char* caption, const QStringList& items)
{
    return {QString::fromUtf8(caption), Control::Choice, 0, 0, 0, 0, {}, items};
}

// The range 0.001 to 2 holds when no interval limits are stored, which is why the fixture clears
// those settings before each test.
const RowShape Interval = num("Interval", 3, 0.1, least(3), 2, "mm");
const RowShape Angle = num("Angle", 0, 5, -180, 180, Deg);
const RowShape Middle = num("Middle", 0, 10, 0, 100, "%");
const RowShape Dispersion = num("Dispersion", 3, 0.1, 0, 10, "mm");
const RowShape AmplitudeStart = num("Amplitude start", 1, 1, -100, 100, "mm");
const RowShape AmplitudeEnd = num("Amplitude end", 1, 1, -100, 100, "mm");
const RowShape Period = num("Period", 1, 1, 0.5, 100, "");
const RowShape Phase = num("Phase", 1, 5, -180, 180, Deg);
const RowShape X = num("X", 2, 10, -1000, 1000, "mm");
const RowShape Y = num("Y", 2, 10, -1000, 1000, "mm");
const RowShape Radius = num("Radius", 0, 5, 0, 1000, "mm");
const RowShape Auto = {"Auto", Control::Check, 0, 0, 0, 0, {}, {}};
const RowShape Random = {"Random", Control::Check, 0, 0, 0, 0, {}, {}};
const RowShape Detailing = num("Detailing", 0, 10, 10, 100, "%");
const RowShape Smoothness = num("Smoothness", 0, 1, 0, 100, "nodes");
const RowShape MinSize = num("Min.size", 2, 1, 0, 100, "mm");
const RowShape Averaging = num("Averaging", 0, 1, 0, 100, "nodes");
const RowShape CellSize = num("Cell size", 2, 0.1, leastCell(), 10, "mm");
const RowShape Rotation = num("Rotation", 0, 5, -360, 360, Deg);
const RowShape Parity = choice("Parity", {"All", "Odd", "Even", "Auto"});
const RowShape TypeRotation = choice("Type rotation", {"No", "By step", "By color"});
const RowShape TypeMorphing = choice("Type morphing", {"Sharp", "Smooth"});
const RowShape Items = {"Items", Control::Items, 0, 0, 0, 0, {}, {}};
const RowShape Depth = num("Depth", 0, 1, 3, 10, "");
const RowShape Convolution = choice("Type", {"Hand", "Blend", "Norm", "Quad", "Hex", "Circle"});
const RowShape Outlines = choice("Type", {"Single", "Trace"});
const RowShape Editor = {"", Control::Button, 0, 0, 0, 0, {}, {}};

// One kind to load with the rows expected from it. rows belongs to a template that stands by
// itself, cloneRows to one whose source is another template; an empty cloneRows means the clone's
// panel has no rows.
struct KindCase {
    const char* name;
    unsigned int kind;
    TemplateSetup setup;
    QList<RowShape> rows;
    QList<RowShape> cloneRows;
};

// The returned setup casts without a check, so it has to be paired with kind 0x1001107, as
// kindCases does.
TemplateSetup outlines(int type)
{
    return [type](StrokesTemplateData* t) { static_cast<AutoWireFrameStrokesTemplateData*>(t)->outline_type = type; };
}

TemplateSetup conversion(int type)
{
    return [type](StrokesTemplateData* t) { static_cast<FreeStrokesTemplateData*>(t)->type_conv = type; };
}

// The order inside each list is part of the expectation, since rows are compared by index: Circle
// puts X and Y last, Radial puts them first. Kinds whose rows depend on a stored type appear once
// for each type tried, with a setup that stores it.
QList<KindCase> kindCases()
{
    return {
        {"Linear", 0x1001101u, {}, {Angle, Interval, Dispersion, Middle}, {Middle}},
        {"Sigmoid",
         0x1001102u,
         {},
         {Angle, Interval, Dispersion, Middle, AmplitudeStart, AmplitudeEnd, Period, Phase},
         {Middle}},
        {"Circle", CircleKind, {}, {Interval, Dispersion, Middle, X, Y}, {Middle}},
        {"Radial", 0x1001104u, {}, {X, Y, Interval, Dispersion, Middle, Radius, Auto, Random}, {}},
        {"Spiral", 0x1001105u, {}, {X, Interval, Dispersion, Middle, Y}, {}},
        {"Halftone",
         0x1001106u,
         {},
         {Rotation, CellSize, Parity, TypeRotation, TypeMorphing, Items},
         {}},
        {"Peano", 0x1001108u, {}, {Depth}, {}},
        {"Traced area", 0x1001109u, {}, {Smoothness, MinSize}, {}},
        {"Outlines single", 0x1001107u, outlines(0),
         {Outlines, Detailing, Depth, Dispersion, Angle, Middle, Smoothness},
         {Outlines, Detailing, Depth, Dispersion, Angle, Middle, Smoothness}},
        {"Outlines 1", 0x1001107u, outlines(1), {Outlines, Detailing, MinSize, Smoothness},
         {Outlines, Detailing, MinSize, Smoothness}},
        {"Outlines 2", 0x1001107u, outlines(2), {Outlines, Detailing, Depth, Parity, MinSize, Smoothness},
         {Outlines, Detailing, Depth, Parity, MinSize, Smoothness}},
        {"Outlines 3", 0x1001107u, outlines(3), {Outlines, Interval, Angle, Smoothness},
         {Outlines, Interval, Angle, Smoothness}},
        {"Free-curve hand", 0x100110au, conversion(0), {Convolution}, {}},
        {"Free-curve blend", 0x100110au, conversion(1), {Convolution, Interval, Smoothness, Middle}, {Interval, Middle}},
        {"Free-curve norm", 0x100110au, conversion(2), {Convolution, Interval, Parity, Averaging}, {Parity}},
        {"Free-curve quad", 0x100110au, conversion(3), {Convolution, Interval, Middle}, {Middle}},
        {"Plug-in", PluginKind, {}, {Editor}, {}},
    };
}

// Height a row should add to the panel, before the gap. Numeric, choice, check and button rows use
// fixed sizes, so a control that grows is noticed; the items list has no fixed size here and is
// measured.
int rowHeightOf(const RowShape& shape, QWidget* field)
{
    switch (shape.control) {
    case Control::Numeric: return NumericHeight;
    case Control::Choice: return ChoiceHeight;
    case Control::Check: return CheckHeight;
    case Control::Button: return ButtonHeight;
    case Control::Items: return field->height();
    }
    return 0;
}

QFormLayout* formOf(TemplatesParamsWidget* panel)
{
    return panel->findChild<QFormLayout*>(QStringLiteral("formLayout"));
}

QWidget* fieldAt(TemplatesParamsWidget* panel, int row)
{
    QLayoutItem* item = formOf(panel)->itemAt(row, QFormLayout::FieldRole);
    return item ? item->widget() : nullptr;
}

// "<no label>" keeps a missing label apart from an empty one, which is what the plug-in row should
// have.
QString labelAt(TemplatesParamsWidget* panel, int row)
{
    QLayoutItem* item = formOf(panel)->itemAt(row, QFormLayout::LabelRole);
    auto* label = item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
    return label ? label->text() : QStringLiteral("<no label>");
}

// The row whose label reads `caption: `.
QWidget* rowOf(TemplatesParamsWidget* panel, const QString& caption)
{
    // The first match wins, and the label must read exactly caption, colon and blank. A null
    // result means the row is not shown.
    for (int r = 0; r < formOf(panel)->rowCount(); ++r) {
        if (labelAt(panel, r) == caption + QStringLiteral(": "))
            return fieldAt(panel, r);
    }
    return nullptr;
}

QDoubleSpinBox* spinOf(TemplatesParamsWidget* panel, const QString& caption)
{
    QWidget* row = rowOf(panel, caption);
    return row ? row->findChild<QDoubleSpinBox*>() : nullptr;
}

// Keys of the settings store a test changes, put back as they were.
class StoredSettings
{
public:
    // Reads the present values at once, before a test can change them. A key that is not stored
    // yields an invalid QVariant, and that is kept as the mark of absence.
    explicit StoredSettings(const QStringList& keys) : _keys(keys)
    {
        QSettings store(QStringLiteral("quillion_config"));
        for (const QString& key : keys)
            _old.insert(key, store.value(key));
    }
    // Runs also when an ASSERT leaves the test early, because the object is a member of the
    // fixture.
    ~StoredSettings()
    {
        QSettings store(QStringLiteral("quillion_config"));
        for (const QString& key : _keys) {
            // A key that was absent is removed again; writing the invalid value would leave an
            // entry behind.
            if (_old.value(key).isValid())
                store.setValue(key, _old.value(key));
            else
                store.remove(key);
        }
    }
    // QSettings objects in one process share what they have set for the same store, so a value
    // written through this short-lived object is seen by a panel made right after it.
    void set(const QString& key, const QVariant& value) { QSettings(QStringLiteral("quillion_config")).setValue(key, value); }
    void clear() { for (const QString& key : _keys) QSettings(QStringLiteral("quillion_config")).remove(key); }

private:
    QStringList _keys;
    QMap<QString, QVariant> _old;
};

// Each test gets a new fixture: the stored limits are read when settings is constructed, cleared
// in SetUp and put back when the fixture is destroyed. A test then builds its panel either
// directly with panelFor or by the controller's way with editorFor.
class TemplateParamsPanelTest : public PanelFixture
{
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        vPluginsManager::instance()->loadPlugins(QDir(QStringLiteral(QUILLION_PANEL_PLUGINS_DIR)));
        // By now settings has saved the old values in its constructor, so clearing loses nothing
        // and the panels start from the default limits.
        settings.clear();
    }

    // A panel in the window, showing `object` with `objects` listed.
    TemplatesParamsWidget* panelFor(const QList<TStrokesTemplate>& objects)
    {
        auto* panel = new TemplatesParamsWidget(host.get());
        for (const TStrokesTemplate& t : objects)
            panel->appendObject(t);
        host->layout()->addWidget(panel);
        // The host is made 20 higher than the panel needs, so that the layout does not squeeze it
        // and its real height can be compared with its maximum.
        host->resize(440, panel->maximumHeight() + 20);
        EXPECT_TRUE(testsupport::showAndWait(*host));
        QCoreApplication::processEvents();
        return panel;
    }

    // The panel the widget path makes for the listed templates (the group
    // of the ones sharing settings with `shown`).
    TemplatesParamsWidget* editorFor(const TStrokesTemplate& shown)
    {
        vPropertiesController properties;
        QList<QWidget*> editors;
        QMultiMap<QWidget*, TGraphicsBase> objects;
        // The controller makes editors for the whole model at once and reports through objects
        // which graphics each editor lists; the loop then looks for the editor that lists shown.
        // Templates with other settings sit in another editor.
        EXPECT_TRUE(properties.getControls(TGraphicsGroup(view->model()), ParametersGroup, host.get(), editors,
                                           objects));
        for (QWidget* editor : editors) {
            if (objects.values(editor).contains(shown)) {
                host->layout()->addWidget(editor);
                host->resize(440, editor->maximumHeight() + 20);
                EXPECT_TRUE(testsupport::showAndWait(*host));
                QCoreApplication::processEvents();
                return qobject_cast<TemplatesParamsWidget*>(editor);
            }
        }
        ADD_FAILURE() << "no editor lists the template";
        return nullptr;
    }

    QStringList entries() const
    {
        QStringList texts;
        for (int i = 0; i < stack()->count(); ++i)
            texts << stack()->text(i);
        return texts;
    }

    StoredSettings settings{{QStringLiteral("intervalMin"), QStringLiteral("intervalMax")}};
};

// An ASSERT in here ends this row's checks alone; the caller goes on with the next row, and the
// trace names the kind and row that failed.
void checkRow(TemplatesParamsWidget* panel, int r, const RowShape& shape, const std::string& where)
{
    SCOPED_TRACE(where + " row " + std::to_string(r) + " " + shape.caption.toStdString());
    EXPECT_EQ(labelAt(panel, r), shape.caption.isEmpty() ? QString() : shape.caption + QStringLiteral(": "));
    QWidget* field = fieldAt(panel, r);
    ASSERT_NE(field, nullptr);
    switch (shape.control) {
    case Control::Numeric: {
        auto* spin = field->findChild<QDoubleSpinBox*>();
        ASSERT_NE(qobject_cast<DoubleSpinControl*>(field), nullptr);
        ASSERT_NE(spin, nullptr);
        EXPECT_EQ(spin->decimals(), shape.decimals);
        EXPECT_DOUBLE_EQ(spin->singleStep(), shape.step);
        // A spin box rounds its limits to its decimals, so the minimum may differ from the
        // computed one by up to half of the last shown digit: 0.005 at two decimals.
        EXPECT_NEAR(spin->minimum(), shape.minimum, least(shape.decimals) / 2);
        EXPECT_DOUBLE_EQ(spin->maximum(), shape.maximum);
        EXPECT_EQ(spin->suffix(), QStringLiteral(" ") + shape.units);
        EXPECT_GT(spin->maximum(), spin->minimum());
        break;
    }
    case Control::Check:
        EXPECT_NE(qobject_cast<BoolControl*>(field), nullptr);
        EXPECT_NE(field->findChild<QCheckBox*>(), nullptr);
        break;
    case Control::Choice: {
        auto* box = qobject_cast<QComboBox*>(field);
        ASSERT_NE(box, nullptr);
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        EXPECT_EQ(items, shape.choices);
        EXPECT_EQ(box->size(), QSize(80, 22));
        break;
    }
    case Control::Items: EXPECT_NE(qobject_cast<HalftoneItemsList*>(field), nullptr); break;
    case Control::Button: {
        auto* button = qobject_cast<EditorButton*>(field);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QStringLiteral("Edit11"));
        break;
    }
    }
}

} // namespace

// Every kind, and a clone of each, shows its rows in order with their
// captions, controls, ranges, decimals and units; the panel is as high as its
// rows, each two pixels apart (three numeric rows: 3 × 27 = 81), and never
// lower than 50.
TEST_F(TemplateParamsPanelTest, EachKindShowsItsRowsInOrder)
{
    for (const KindCase& c : kindCases()) {
        load(c.setup, false, c.kind);
        // A fatal failure inside load leaves load alone, so the test has to stop here itself
        // before it uses templates.
        if (HasFatalFailure())
            return;
        templates[1]->setSourceTemplate(templates[0]);
        for (const bool clone : {false, true}) {
            const QList<RowShape>& rows = clone ? c.cloneRows : c.rows;
            const std::string where = std::string(c.name) + (clone ? " clone" : "");
            TemplatesParamsWidget* panel = panelFor({templates[clone ? 1 : 0]});
            ASSERT_EQ(formOf(panel)->rowCount(), rows.size()) << where;
            int height = 0;
            for (int r = 0; r < rows.size(); ++r) {
                checkRow(panel, r, rows.at(r), where);
                // Four numeric rows of the Linear kind give 4 × (25 + 2) = 108, while its clone
                // with one row gives 27 and is lifted to 50.
                height += rowHeightOf(rows.at(r), fieldAt(panel, r)) + 2;
            }
            EXPECT_EQ(panel->maximumHeight(), std::max(height, 50)) << where;
            EXPECT_EQ(panel->minimumHeight(), panel->maximumHeight()) << where;
            EXPECT_EQ(panel->height(), panel->maximumHeight()) << where;
            delete panel;
        }
    }
}

namespace {

// A Linear template that reports only the given parameters.
class ListedLinear : public LinearStrokesTemplateData
{
public:
    explicit ListedLinear(QList<unsigned int> ids) : _ids(std::move(ids)) {}
    // The panel builds its rows from this list, so overriding it sets the rows without needing a
    // kind that has just these; the rest still comes from the Linear template.
    QList<unsigned int> getPropertiesList() const override { return _ids; }

private:
    QList<unsigned int> _ids;
};

} // namespace

// Three numeric rows of 25 give 3 × (25 + 2) = 81; one row, or a list with
// no template parameter (group ids only), keeps the least height of 50.
TEST_F(TemplateParamsPanelTest, PanelIsAsHighAsItsRows)
{
    struct Case {
        QList<unsigned int> ids;
        int rows;
        int height;
    };
    // The first list starts with a group id, which adds no row, and its three parameters give 81.
    // In the last one 0x11000099 is numbered like a parameter but gives no row either.
    for (const Case& c : {Case{{0x2070000u, IntervalId, 0x11000003u, 0x11000004u}, 3, 81},
                          Case{{IntervalId}, 1, 50}, Case{{0x2010000u, 0x2070000u, 0x11000099u}, 0, 50}}) {
        TStrokesTemplate t(new ListedLinear(c.ids));
        TemplatesParamsWidget* panel = panelFor({t});
        EXPECT_EQ(formOf(panel)->rowCount(), c.rows);
        EXPECT_EQ(panel->maximumHeight(), c.height);
        EXPECT_EQ(panel->height(), c.height);
        delete panel;
    }
}

// Typing a new interval on three templates sharing it is one history entry
// that writes all three; arrow steps write at once and are one more entry
// up to Return, and only Return asks for a render. The other two templates
// keep theirs; undo takes each edit back whole.
TEST_F(TemplateParamsPanelTest, NumericEditIsOneEntryForEveryListedTemplate)
{
    // The setup runs for one template after another, so the count gives the first three 1.0 and
    // the last two 0.5. That puts them in different editors.
    int made = 0;
    load([&made](StrokesTemplateData* t) { t->setPropertyDouble(IntervalId, made++ < 3 ? 1.0 : 0.5); });
    ASSERT_FALSE(HasFatalFailure());
    TemplatesParamsWidget* panel = editorFor(templates[0]);
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->objects().size(), 3);
    QDoubleSpinBox* spin = spinOf(panel, QStringLiteral("Interval"));
    ASSERT_NE(spin, nullptr);
    const int before = stack()->count();

    type(spin, QStringLiteral("1.5"));
    EXPECT_EQ(stack()->count(), before + 1);
    EXPECT_EQ(stack()->text(stack()->count() - 1), QStringLiteral("edit interval"));
    for (int i = 0; i < 5; ++i)
        EXPECT_DOUBLE_EQ(at(i)->getPropertyDouble(IntervalId, -1), i < 3 ? 1.5 : 0.5) << i;

    const int rendersBefore = rendersSeen();
    for (int step = 1; step <= 3; ++step) {
        QTest::keyClick(spin, Qt::Key_Up);
        // Each step adds 0.1 and reaches the templates at once: 1.6, 1.7, then 1.8. The small
        // tolerance covers the sums of 0.1, which binary numbers cannot hold exactly.
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(at(i)->getPropertyDouble(IntervalId, -1), 1.5 + 0.1 * step, 1e-9) << step;
    }
    EXPECT_EQ(rendersSeen(), rendersBefore);
    QTest::keyClick(spin, Qt::Key_Return);
    EXPECT_GT(rendersSeen(), rendersBefore);
    // The three arrow steps and the Return make one entry together, next to the one for the typed
    // 1.5.
    EXPECT_EQ(stack()->count(), before + 2);
    EXPECT_EQ(at(3)->getPropertyDouble(IntervalId, -1), 0.5);

    // Takes 1.8 straight back to 1.5, past 1.7 and 1.6. The values are read from panel->objects(),
    // so the check is on the templates the panel lists after the undo.
    view->undo();
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(TStrokesTemplate(panel->objects().at(i))->getPropertyDouble(IntervalId, -1), 1.5);
    view->undo();
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(TStrokesTemplate(panel->objects().at(i))->getPropertyDouble(IntervalId, -1), 1.0);
}

// A choice writes every listed template in one entry, and the panels hear of
// it once, 100 ms later on the view's clock.
TEST_F(TemplateParamsPanelTest, ChoiceWritesEveryListedTemplateInOneEntry)
{
    load({}, false, 0x1001106u);
    ASSERT_FALSE(HasFatalFailure());
    TemplatesParamsWidget* panel = editorFor(templates[0]);
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->objects().size(), 5);
    auto* box = qobject_cast<QComboBox*>(rowOf(panel, QStringLiteral("Type rotation")));
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->currentIndex(), 0);
    const QByteArray seed = saved(QStringLiteral("before.strx"));
    const int before = stack()->count();
    // Time now moves through advance(), so the delay is tested without waiting. This is set before
    // the edit, because the notice is timed from there.
    ViewClock::setManual(true);
    QSignalSpy notices(vEnvironment::instance(), &vEnvironment::selectionChanged);

    ASSERT_TRUE(testsupport::focusAndWait(*box));
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(box->currentText(), QStringLiteral("By step"));
    EXPECT_EQ(stack()->count(), before + 1);
    EXPECT_EQ(stack()->text(stack()->count() - 1), QStringLiteral("edit type rotation"));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(at(i)->getPropertyInt(TypeRotationId, -1), 1) << i;
    EXPECT_EQ(notices.count(), 0);
    // 99 ms is one short of the delay and must bring nothing; the next 1 ms completes the 100. The
    // further 1000 shows that no second notice follows.
    ViewClock::advance(99);
    EXPECT_EQ(notices.count(), 0);
    ViewClock::advance(1);
    EXPECT_EQ(notices.count(), 1);
    ViewClock::advance(1000);
    EXPECT_EQ(notices.count(), 1);
    ViewClock::setManual(false);

    view->undo();
    const QByteArray undone = saved(QStringLiteral("undone.strx"));
    EXPECT_EQ(undone, seed) << firstDifference(undone, seed);
}

// A check box is one entry over every listed template and asks for a render
// at once.
TEST_F(TemplateParamsPanelTest, CheckBoxWritesEveryListedTemplateInOneEntry)
{
    constexpr unsigned int AutoId = 0x1100000cu;
    load({}, false, 0x1001104u);
    ASSERT_FALSE(HasFatalFailure());
    TemplatesParamsWidget* panel = editorFor(templates[0]);
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->objects().size(), 5);
    QWidget* row = rowOf(panel, QStringLiteral("Auto"));
    ASSERT_NE(row, nullptr);
    auto* check = row->findChild<QCheckBox*>();
    ASSERT_NE(check, nullptr);
    const bool was = at(0)->getPropertyBool(AutoId, false);
    ASSERT_EQ(check->isChecked(), was);
    const int before = stack()->count();
    const int rendersBefore = rendersSeen();

    // Where the box takes clicks: its indicator, as it has no text.
    QStyleOptionButton option;
    option.initFrom(check);
    // The style says where a click counts, using the geometry and state that initFrom took from
    // the box; the middle of the whole widget could miss that area.
    const QRect hit = check->style()->subElementRect(QStyle::SE_CheckBoxClickRect, &option, check);
    QTest::mouseClick(check, Qt::LeftButton, Qt::NoModifier, hit.center());
    EXPECT_EQ(stack()->count(), before + 1);
    EXPECT_EQ(stack()->text(before), QStringLiteral("edit auto"));
    // was is passed as the fallback while !was is expected, so a template lacking the property
    // fails instead of passing by accident.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(at(i)->getPropertyBool(AutoId, was), !was) << i;
    EXPECT_GT(rendersSeen(), rendersBefore);
    view->undo();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(TStrokesTemplate(panel->objects().at(i))->getPropertyBool(AutoId, !was), was) << i;
}

// The kind button opens the chooser; "Circles" converts every listed
// template in place with its settings in one entry, and undo gives back the
// saved file. The kind they already have, or one the factory cannot make,
// changes nothing and leaves the history alone.
TEST_F(TemplateParamsPanelTest, KindChangeConvertsEveryListedTemplate)
{
    // Two settings with values to recognise, one a property and one a plain field, show after the
    // conversion that both were carried over.
    load([](StrokesTemplateData* t) {
        t->setPropertyDouble(IntervalId, 0.7);
        t->base_width = 0.3;
    });
    ASSERT_FALSE(HasFatalFailure());
    TemplatesParamsWidget* panel = editorFor(templates[0]);
    ASSERT_NE(panel, nullptr);
    const QByteArray seed = saved(QStringLiteral("before.strx"));
    const int before = stack()->count();
    auto* button = panel->findChild<QPushButton*>(QStringLiteral("templateTypeButton"));
    ASSERT_NE(button, nullptr);

    // The chooser is a child of a top-level window, so it is looked for there. Hidden windows are
    // passed over, since a chooser used before may still await its deletion.
    const auto openChooser = [&]() -> TemplatesList* {
        QTest::mouseClick(button, Qt::LeftButton);
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* list = top->findChild<TemplatesList*>(); list && top->isVisible())
                return list;
        }
        return nullptr;
    };

    // Choices that convert nothing.
    for (const unsigned int type : {0x1001101u, 0u, 0x1001119u}) {
        // A choice can close and delete the chooser; QPointer becomes null then and does not
        // dangle.
        QPointer<TemplatesList> list = openChooser();
        ASSERT_NE(list, nullptr);
        emit list->templateSelected(type);
        QCoreApplication::processEvents();
        EXPECT_EQ(stack()->count(), before) << type;
    }
    // Carries out the pending deleteLater calls now, so that used choosers are out of the way
    // before the next one is opened.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QByteArray unchanged = saved(QStringLiteral("unchanged.strx"));
    EXPECT_EQ(unchanged, seed) << firstDifference(unchanged, seed);

    TemplatesList* list = openChooser();
    ASSERT_NE(list, nullptr);
    auto* items = list->findChild<QListWidget*>(QStringLiteral("listWidget"));
    ASSERT_NE(items, nullptr);
    const QList<QListWidgetItem*> circles = items->findItems(QStringLiteral("Circles"), Qt::MatchExactly);
    ASSERT_EQ(circles.size(), 1);
    // Item rectangles are in the viewport's coordinates, so the click has to go to the viewport
    // and not to the list widget.
    QTest::mouseClick(items->viewport(), Qt::LeftButton, Qt::NoModifier,
                      items->visualItemRect(circles.first()).center());
    QCoreApplication::processEvents();

    ASSERT_EQ(stack()->count(), before + 1);
    EXPECT_EQ(stack()->text(before), QStringLiteral("change templates"));
    // templates still names the objects from before the change. They are kept in old for
    // comparison, and the list is then filled again from the model to reach the new ones.
    const QList<TStrokesTemplate> old = templates;
    templates.clear();
    collect(TGraphicsGroup(view->model()));
    ASSERT_EQ(templates.size(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(at(i)->objectType(), CircleKind) << i;
        EXPECT_NE(templates.at(i).data(), old.at(i).data()) << i;
        EXPECT_DOUBLE_EQ(at(i)->getPropertyDouble(IntervalId, -1), 0.7) << i;
        EXPECT_DOUBLE_EQ(at(i)->base_width, 0.3) << i;
    }

    view->undo();
    const QByteArray undone = saved(QStringLiteral("undone.strx"));
    EXPECT_EQ(undone, seed) << firstDifference(undone, seed);
}

// The plug-in row opens the plug-in's editor of the template in a dock: the
// left area, or the bottom one for "Guilloche". A kind whose plug-in offers
// no editor, or a template no loaded plug-in serves, says so and asks for
// no dock.
TEST_F(TemplateParamsPanelTest, EditorButtonAsksForTheRightDock)
{
    // One request as it was heard. The widget is held by a QPointer because its owner may delete
    // it while the entry is still in the list.
    struct Dock {
        QString title;
        QPointer<QWidget> widget;
        Qt::DockWidgetArea area;
        bool visible;
    };
    QList<Dock> docks;
    // Nothing in the test makes a dock; it listens for the request and notes its arguments. docks
    // is captured by reference, so this connection must not outlive it.
    const QMetaObject::Connection heard = QObject::connect(
        vEnvironment::instance(), &vEnvironment::appendDockWidgetRequest,
        [&docks](const QString& title, QWidget* widget, Qt::DockWidgetArea area, bool visible) {
            docks.append({title, widget, area, visible});
        });
    struct Case {
        unsigned int kind;
        QString title;
        Qt::DockWidgetArea area;
    };
    for (const Case& c : {Case{PluginKind, QStringLiteral("SamplePaths..."), Qt::LeftDockWidgetArea},
                          Case{GuillocheKind, QStringLiteral("Guilloche"), Qt::BottomDockWidgetArea}}) {
        load({}, false, c.kind);
        ASSERT_FALSE(HasFatalFailure());
        TemplatesParamsWidget* panel = panelFor({templates[0]});
        auto* button = panel->findChild<EditorButton*>();
        ASSERT_NE(button, nullptr);
        docks.clear();
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_EQ(docks.size(), 1);
        EXPECT_EQ(docks.at(0).title, c.title);
        ASSERT_FALSE(docks.at(0).widget.isNull());
        EXPECT_EQ(docks.at(0).widget->objectName(), QStringLiteral("sample_template_editor"));
        EXPECT_EQ(docks.at(0).area, c.area);
        EXPECT_TRUE(docks.at(0).visible);
        delete panel;
    }

    // Presses the button for a template that cannot be edited, checks that no dock is asked for,
    // closes the message box and returns its text; an empty result means no message was seen.
    const auto refused = [&](const TStrokesTemplate& t) {
        TemplatesParamsWidget* panel = panelFor({t});
        auto* button = panel->findChild<EditorButton*>();
        // ASSERT cannot be used in a lambda that returns a value, so the failure is recorded and
        // the null is handled by hand.
        EXPECT_NE(button, nullptr);
        if (!button)
            return QString();
        docks.clear();
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(docks.size(), 0);
        QString text;
        // The box has to be shown without blocking: mouseClick must return before the box can be
        // found among the visible windows and closed.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible()) {
                text = box->text();
                box->close();
            }
        }
        delete panel;
        return text;
    };
    load({}, false, BlankKind);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(refused(templates[0]).contains(QStringLiteral("\"Blank\""))) << "a kind without an editor";

    // A plug-in kind whose plug-in is not loaded.
    auto* stray = new CustomTemplateData(nullptr);
    stray->type = 0x1001119u;
    EXPECT_FALSE(refused(TStrokesTemplate(stray)).isEmpty()) << "a template no plug-in serves";
    // The connection has no context object to end it, so it is cut here while docks still exists.
    QObject::disconnect(heard);
}

// Ranges stay above zero and in order whatever the settings hold: an
// interval minimum of 0, limits stored the wrong way round or as words, and
// a form so large that its least cell would pass the greatest.
TEST_F(TemplateParamsPanelTest, RangesStayAboveZeroAndInOrder)
{
    load([](StrokesTemplateData* t) { t->setPropertyDouble(IntervalId, 1.0); });
    ASSERT_FALSE(HasFatalFailure());

    struct Limits {
        QVariant minimum;
        QVariant maximum;
        double expectMin;
        double expectMax;
    };
    // 0 and -2 are both lifted to 0.001. With 5 and 1 the minimum wins and the maximum is raised
    // to 5. Words fall back to 0.001 and 2, the same range as with nothing stored. The last pair
    // is in order and is taken as it is.
    for (const Limits& l : {Limits{0, 3, least(3), 3}, Limits{-2, 2, least(3), 2}, Limits{5, 1, 5, 5},
                            Limits{"abc", "x", least(3), 2}, Limits{0.25, 4, 0.25, 4}}) {
        settings.set(QStringLiteral("intervalMin"), l.minimum);
        settings.set(QStringLiteral("intervalMax"), l.maximum);
        TemplatesParamsWidget* panel = panelFor({templates[0]});
        QDoubleSpinBox* spin = spinOf(panel, QStringLiteral("Interval"));
        ASSERT_NE(spin, nullptr);
        EXPECT_DOUBLE_EQ(spin->minimum(), l.expectMin) << l.minimum.toString().toStdString();
        EXPECT_DOUBLE_EQ(spin->maximum(), l.expectMax) << l.maximum.toString().toStdString();
        delete panel;
    }

    // Typed down to 0 under a stored minimum of 0, the interval stays above it.
    settings.set(QStringLiteral("intervalMin"), 0);
    settings.set(QStringLiteral("intervalMax"), 2);
    TemplatesParamsWidget* panel = panelFor({templates[0]});
    type(spinOf(panel, QStringLiteral("Interval")), QStringLiteral("0"));
    EXPECT_GT(at(0)->getPropertyDouble(IntervalId, -1), 0.0);
    delete panel;

    // Forms of 2000 and of 20000 points a side: the first's least cell in
    // millimetres, the second's capped at the greatest.
    load({}, false, 0x1001106u);
    ASSERT_FALSE(HasFatalFailure());
    for (const double scale : {20.0, 200.0}) {
        TGraphicsBase form = templates[0]->owner();
        form->setTransform(QTransform::fromScale(scale, scale));
        const double w = 100 * scale / PointsPerMm;
        const double h = 80 * scale / PointsPerMm;
        // At scale 20 the form is about 707 × 565 mm, and a hundred-thousandth of its area is
        // 3.9956, rounded to 4.00 as the row shows two decimals. At 200 the same sum gives about
        // 399.6, so the limit of 10 applies.
        const double expected = std::min(10.0, std::round(w * h / 100000.0 * 100) / 100);
        TemplatesParamsWidget* cells = panelFor({templates[0]});
        QDoubleSpinBox* spin = spinOf(cells, QStringLiteral("Cell size"));
        ASSERT_NE(spin, nullptr);
        EXPECT_NEAR(spin->minimum(), expected, 0.006) << scale;
        // At scale 200 both ends are 10, so equality has to be allowed.
        EXPECT_LE(spin->minimum(), spin->maximum()) << scale;
        EXPECT_DOUBLE_EQ(spin->maximum(), 10.0);
        delete cells;
    }
}

// An edit whose history entry rebuilds the panel (as a refresh of the page
// does) rebuilds it under the very row being edited: the row goes once its
// signal is over, and the edit still lands.
TEST_F(TemplateParamsPanelTest, RowRebuiltFromItsOwnSignalIsDeletedLater)
{
    load([](StrokesTemplateData* t) { t->setPropertyDouble(IntervalId, 1.0); });
    ASSERT_FALSE(HasFatalFailure());
    TemplatesParamsWidget* panel = editorFor(templates[0]);
    ASSERT_NE(panel, nullptr);
    const TGraphicsBase shown = panel->objects().first();
    // Pushing the edit's command changes the stack index, so updateControls runs while the spin
    // box is still sending its signal. With panel as the context, the connection ends when the
    // panel is deleted.
    QObject::connect(stack(), &QUndoStack::indexChanged, panel, [panel, shown]() { panel->updateControls(shown); });
    QPointer<QWidget> oldRow = rowOf(panel, QStringLiteral("Interval"));
    QDoubleSpinBox* spin = spinOf(panel, QStringLiteral("Interval"));
    ASSERT_NE(spin, nullptr);
    ASSERT_TRUE(testsupport::focusAndWait(*spin));
    QTest::keyClick(spin, Qt::Key_Up);
    // Delivers the deferred deletion that the rebuild asked for. After this, spin points to a
    // deleted box and must not be used; the new row is looked up by its caption.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(oldRow.isNull());
    QWidget* newRow = rowOf(panel, QStringLiteral("Interval"));
    ASSERT_NE(newRow, nullptr);
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(at(i)->getPropertyDouble(IntervalId, -1), 1.1, 1e-9) << i;
    // The rebuilt row must show 1.1; a 1.0 here would mean that it was filled from the value
    // before the edit.
    EXPECT_NEAR(newRow->findChild<QDoubleSpinBox*>()->value(), 1.1, 1e-9);
}
