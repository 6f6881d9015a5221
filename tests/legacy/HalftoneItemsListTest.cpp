// The strip of a halftone template's basic items, on a saved and reopened
// project: what its icons show, what "+" asks the project controller for and
// what "-" removes, judged by the strip's pixels, the template and the view's
// undo history.

#include "EditorTestSupport.h"

#include "legacy/HalftoneItemsList.h"

#include "geometry/vCurve.h"
#include "model/RenderParameters.h"
#include "model/TGraphicsGroup.h"
#include "support/FileDialogAnswer.h"
#include "templates/advanced/THalftoneStrokesTemplate.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QMessageBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <functional>

using namespace editortest;

namespace {

const QVector<QColor> PenColours = {QColor(220, 30, 30), QColor(30, 170, 40), QColor(40, 60, 210)};
const QColor BrushColour(250, 250, 250, 128);

// Three closed items, each a shape of its own.
void threeItems(StrokesTemplateData* data)
{
    auto* halftone = static_cast<HalftoneStrokesTemplateData*>(data);
    while (!halftone->basicItems.isNull() && halftone->basicItems->getChildsCount() > 0)
        halftone->removeBasicItemAt(0);
    const QVector<QVector<QPointF>> shapes = {
        {{0, 0}, {10, 0}, {10, 10}, {0, 10}},
        {{0, 0}, {20, 0}, {20, 20}, {0, 20}},
        {{0, 0}, {8, 0}, {8, 8}, {0, 8}},
    };
    for (int i = 0; i < shapes.size(); ++i)
        halftone->insertBasicItemTo(i, vCurve(shapes[i], true));
}

bool near(QRgb pixel, const QColor& colour, int tolerance = 12)
{
    return qAlpha(pixel) == 255 && std::abs(qRed(pixel) - colour.red()) <= tolerance
        && std::abs(qGreen(pixel) - colour.green()) <= tolerance && std::abs(qBlue(pixel) - colour.blue()) <= tolerance;
}

// How many pixels of the row's cell on screen are of the colour.
int inkOf(QListWidget* list, const QImage& shown, int row, const QColor& colour)
{
    const QRect cell = list->visualItemRect(list->item(row)) & shown.rect();
    int count = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y) {
        for (int x = cell.left(); x <= cell.right(); ++x)
            count += near(shown.pixel(x, y), colour) ? 1 : 0;
    }
    return count;
}

QList<const GraphicsData*> itemsOf(const THalftoneStrokesTemplate& halftone)
{
    QList<const GraphicsData*> items;
    for (const TGraphicsBase& item : halftone.basicItems()->children())
        items.append(item.data());
    return items;
}

// Answers the controller's file dialog as a user would once it has come up:
// types the file's name, or presses Escape for an empty name. Counts the
// file dialogs it met.
class FileDialogAnswer : public QObject
{
public:
    explicit FileDialogAnswer(const QString& file) : _file(file)
    {
        connect(&_poll, &QTimer::timeout, this, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            // The controller asks whether to go on when the new shapes differ
            // from the old ones in their nodes: yes.
            if (auto* question = qobject_cast<QMessageBox*>(modal)) {
                question->button(QMessageBox::Yes)->click();
                return;
            }
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (!dialog || dialog == _last)
                return;
            _last = dialog;
            // A dialog of Qt's own widgets, which a user (and the test) fills in.
            if (dialog->isVisible() && dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                ++dialogs;
            testsupport::answerFileDialog(dialog, _file);
        });
        _poll.start(10);
    }

    int dialogs = 0;

private:
    QString _file;
    QTimer _poll;
    QFileDialog* _last = nullptr;
};

class HalftoneItemsListTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
        load(threeItems, false, 0x1001106u);
        halftone = THalftoneStrokesTemplate(templates.first());
    }

    void TearDown() override
    {
        strip = nullptr;
        EditorFixture::TearDown();
    }

    // A template read from a file has black items; these are coloured as
    // items just taken from a drawing are, with a brush of their own.
    void colourItems()
    {
        const QList<TGraphicsBase> items = halftone.basicItems()->children();
        ASSERT_EQ(items.size(), PenColours.size());
        for (int i = 0; i < items.size(); ++i) {
            vCurve(items.at(i)).setPenColor(PenColours.at(i));
            vCurve(items.at(i)).setBrushColor(BrushColour);
        }
    }

    void showStrip()
    {
        strip = new HalftoneItemsList(halftone, host.get());
        host->layout()->addWidget(strip);
        host->resize(360, 60);
        ASSERT_TRUE(testsupport::showAndWait(*host));
        QCoreApplication::processEvents();
        list = strip->findChild<QListWidget*>(QStringLiteral("itemsList"));
        addButton = strip->findChild<QToolButton*>(QStringLiteral("addButton"));
        removeButton = strip->findChild<QToolButton*>(QStringLiteral("removeButton"));
        ASSERT_NE(list, nullptr);
        ASSERT_NE(addButton, nullptr);
        ASSERT_NE(removeButton, nullptr);
    }

    // The strip as it is on screen, once the list has laid out its rows.
    QImage shownStrip()
    {
        QCoreApplication::processEvents();
        return list->viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    }

    void clickRow(int row)
    {
        click(list->viewport(), list->visualItemRect(list->item(row)).center());
        QCoreApplication::processEvents();
    }

    THalftoneStrokesTemplate halftone;
    HalftoneItemsList* strip = nullptr;
    QListWidget* list = nullptr;
    QToolButton* addButton = nullptr;
    QToolButton* removeButton = nullptr;
};

} // namespace

// Each icon is its item filled with the item's own pen colour, and showing
// them changes nothing in the document.
TEST_F(HalftoneItemsListTest, ShowsEachItemFilledWithItsPenColourAndWritesNothing)
{
    colourItems();
    const QByteArray before = saved(QStringLiteral("before.strx"));
    showStrip();

    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->iconSize(), QSize(25, 25));
    EXPECT_FALSE(removeButton->isVisible());
    EXPECT_TRUE(addButton->isVisible());
    const QImage shown = shownStrip();
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        // A filled square icon of 25 x 25 is mostly its fill colour.
        EXPECT_GT(inkOf(list, shown, row, PenColours[row]), 25 * 25 / 2);
        for (int other = 0; other < 3; ++other) {
            if (other != row) {
                EXPECT_EQ(inkOf(list, shown, row, PenColours[other]), 0);
            }
        }
    }
    for (const TGraphicsBase& item : halftone.basicItems()->children())
        EXPECT_EQ(vCurve(item).brushColor(), BrushColour);
    const QByteArray after = saved(QStringLiteral("after.strx"));
    EXPECT_TRUE(after == before) << firstDifference(before, after);
    EXPECT_EQ(stack()->count(), 0);
}

// Each icon is the item's own preview, as the object model draws it, of a
// copy filled with the item's pen colour: in proportion and in place for
// wide, tall, pointed and open items alike.
TEST_F(HalftoneItemsListTest, EachIconIsTheItemsOwnPreviewOfAFilledCopy)
{
    struct Shape
    {
        const char* name;
        QVector<QPointF> nodes;
        bool closed;
    };
    const QVector<Shape> shapes = {
        {"wide", {{0, 0}, {30, 0}, {30, 10}, {0, 10}}, true},
        {"tall", {{0, 0}, {10, 0}, {10, 30}, {0, 30}}, true},
        {"triangle", {{0, 0}, {20, 0}, {7, 15}}, true},
        {"open zigzag", {{0, 0}, {5, 10}, {10, 0}, {15, 10}}, false},
    };
    while (halftone.basicItems()->getChildsCount() > 0)
        halftone.removeBasicItemAt(0);
    for (int i = 0; i < shapes.size(); ++i) {
        vCurve item(shapes[i].nodes, shapes[i].closed, PenColours[i % PenColours.size()]);
        item.setBrushColor(BrushColour);
        halftone.insertBasicItemTo(item);
    }
    showStrip();
    ASSERT_EQ(list->count(), shapes.size());

    const QSize size(HalftoneItemsList::PreviewSize, HalftoneItemsList::PreviewSize);
    const QList<TGraphicsBase> items = halftone.basicItems()->children();
    for (int row = 0; row < shapes.size(); ++row) {
        SCOPED_TRACE(shapes[row].name);
        vCurve copy = vCurve(items.at(row))->clone();
        copy.setBrushColor(copy.penColor());
        RenderParameters params;
        params.buildPreviews = true;
        TGraphicsBase picture;
        ASSERT_TRUE(copy->getPreviewPict(picture, size, &params));
        const QImage expected = TPict(picture).image().convertToFormat(QImage::Format_ARGB32);
        const QImage icon = list->item(row)->icon().pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(icon.size(), expected.size());
        int worst = 0;
        for (int y = 0; y < icon.height(); ++y) {
            for (int x = 0; x < icon.width(); ++x) {
                const QRgb a = icon.pixel(x, y);
                const QRgb b = expected.pixel(x, y);
                // Colour only counts where there is some to see.
                const int colour = std::min(qAlpha(a), qAlpha(b)) < 8
                    ? 0
                    : std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                std::abs(qBlue(a) - qBlue(b))});
                worst = std::max({worst, std::abs(qAlpha(a) - qAlpha(b)), colour});
            }
        }
        EXPECT_LE(worst, 3);
    }
}

// "+" asks for items at the current row, or after the last item when no row
// is current; the strip then shows what the controller added, and the
// items are announced as changed even when the user cancelled.
TEST_F(HalftoneItemsListTest, AddAsksForItemsAtTheCurrentRowOrAtTheEnd)
{
    const QString drawing = path(QStringLiteral("item.svg"));
    {
        QFile file(drawing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"40\">"
                   "<path d=\"M 5 5 L 35 5 L 35 35 L 5 35 Z\" fill=\"#c8c800\" stroke=\"#c8c800\"/></svg>\n");
    }
    struct Case
    {
        const char* name;
        int currentRow;
        bool choose;
        // -1: after the last item.
        int expectedIndex;
    };
    const QVector<Case> cases = {
        {"row 1 current", 1, true, 1},
        {"no current row", -1, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        showStrip();
        if (c.currentRow >= 0)
            clickRow(c.currentRow);
        ASSERT_EQ(list->currentRow(), c.currentRow);
        const QList<const GraphicsData*> items = itemsOf(halftone);
        const int expectedIndex = c.expectedIndex >= 0 ? c.expectedIndex : items.size();
        const int entries = stack()->count();
        QList<int> asked;
        const auto request = QObject::connect(vEnvironment::instance(), &vEnvironment::addHalftoneItemToRequest,
                                              [&](int index, const TGraphicsBase& which) {
                                                  EXPECT_EQ(which.data(), halftone.data());
                                                  asked.append(index);
                                              });
        QSignalSpy changed(vEnvironment::instance(), &vEnvironment::halftoneItemsChanged);

        FileDialogAnswer answer(c.choose ? drawing : QString());
        QTest::mouseClick(addButton, Qt::LeftButton);
        QObject::disconnect(request);

        EXPECT_EQ(asked, QList<int>{expectedIndex});
        EXPECT_EQ(answer.dialogs, 1);
        EXPECT_EQ(changed.count(), 1);
        const QList<const GraphicsData*> now = itemsOf(halftone);
        if (c.choose) {
            ASSERT_EQ(now.size(), items.size() + 1);
            QList<const GraphicsData*> old = now;
            old.removeAt(expectedIndex);
            EXPECT_EQ(old, items);
            EXPECT_FALSE(items.contains(now.at(expectedIndex)));
            EXPECT_EQ(stack()->count(), entries + 1);
        } else {
            EXPECT_EQ(now, items);
            EXPECT_EQ(stack()->count(), entries);
        }
        // The strip shows the items as they are now, with no row current.
        EXPECT_EQ(list->count(), now.size());
        EXPECT_EQ(list->currentRow(), -1);
        EXPECT_FALSE(removeButton->isVisible());
        if (c.choose) {
            const QImage shown = shownStrip();
            const QColor added = vCurve(halftone.basicItems()->childAt(expectedIndex)).penColor();
            EXPECT_GT(inkOf(list, shown, expectedIndex, added), 25 * 25 / 2);
        }
        delete strip;
        strip = nullptr;
    }
}

// "-" removes the current item as one undo entry, hides itself, and says so
// once to the panel and once to the renderer; undo puts the file back.
TEST_F(HalftoneItemsListTest, RemoveTakesTheCurrentItemAsOneUndoEntry)
{
    const QByteArray before = saved(QStringLiteral("before.strx"));
    showStrip();
    const QList<const GraphicsData*> items = itemsOf(halftone);
    clickRow(1);
    ASSERT_EQ(list->currentRow(), 1);
    EXPECT_TRUE(removeButton->isVisible());

    QStringList heard;
    QList<QMetaObject::Connection> connections;
    connections << QObject::connect(vEnvironment::instance(), &vEnvironment::halftoneItemsChanged,
                                    [&] { heard << QStringLiteral("items changed"); });
    connections << QObject::connect(vEnvironment::instance(), &vEnvironment::startRender,
                                    [&] { heard << QStringLiteral("render"); });
    const int entries = stack()->count();

    QTest::mouseClick(removeButton, Qt::LeftButton);
    for (const QMetaObject::Connection& connection : qAsConst(connections))
        QObject::disconnect(connection);

    EXPECT_EQ(itemsOf(halftone), (QList<const GraphicsData*>{items.at(0), items.at(2)}));
    EXPECT_EQ(heard, (QStringList{QStringLiteral("items changed"), QStringLiteral("render")}));
    ASSERT_EQ(stack()->count(), entries + 1);
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(list->currentRow(), -1);
    EXPECT_FALSE(removeButton->isVisible());
    const QImage shown = shownStrip();
    // Items read from a file are black.
    EXPECT_GT(inkOf(list, shown, 0, Qt::black), 25 * 25 / 2);
    EXPECT_GT(inkOf(list, shown, 1, Qt::black), 25 * 25 / 2);

    // With no row current the button is gone, and the slot alone removes nothing.
    QMetaObject::invokeMethod(strip, "on_removeButton_clicked");
    EXPECT_EQ(halftone.basicItems()->getChildsCount(), 2);

    view->undo();
    EXPECT_EQ(halftone.basicItems()->getChildsCount(), 3);
    const QByteArray undone = saved(QStringLiteral("undone.strx"));
    EXPECT_TRUE(undone == before) << firstDifference(before, undone);
    view->redo();
    EXPECT_EQ(halftone.basicItems()->getChildsCount(), 2);
}

// An item that cannot be drawn still has its row, so the rows after it still
// remove their own items.
TEST_F(HalftoneItemsListTest, AnItemWithoutAPreviewKeepsItsRow)
{
    colourItems();
    halftone.basicItems()->insert(1, TGraphicsGroup());
    const QList<const GraphicsData*> items = itemsOf(halftone);
    ASSERT_EQ(items.size(), 4);
    showStrip();
    ASSERT_EQ(list->count(), 4);
    const QImage shown = shownStrip();
    for (const QColor& colour : PenColours)
        EXPECT_EQ(inkOf(list, shown, 1, colour), 0);
    EXPECT_GT(inkOf(list, shown, 2, PenColours[1]), 25 * 25 / 2);

    clickRow(2);
    QTest::mouseClick(removeButton, Qt::LeftButton);
    EXPECT_EQ(itemsOf(halftone), (QList<const GraphicsData*>{items.at(0), items.at(1), items.at(3)}));
    EXPECT_EQ(list->count(), 3);
}
