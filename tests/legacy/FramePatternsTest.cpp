// Frame scripts, pattern previews and the pattern tile: scripts written by
// the program and read back, hostile scripts, a tile used with the mouse,
// and its copy read by the program's own clipboard reader and Ghostscript.

#include "project/DialogTestSupport.h"

#include "geometry/vCurve.h"
#include "legacy/FrameRec.h"
#include "legacy/PatternItem.h"
#include "legacy/PatternRec.h"
#include "model/TGraphicsGroup.h"
#include "model/TLrSection.h"
#include "model/vEnvironment.h"
#include "project/ipsstream.h"
#include "support/CanonicalXml.h"
#include "support/ClipboardLock.h"
#include "support/RequiredTool.h"
#include "support/WindowFocus.h"
#include "templates/PictImageCodec.h"
#include "templates/TBigPict.h"
#include "templates/TPict.h"

#include <QApplication>
#include <QClipboard>
#include <QDomDocument>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <functional>
#include <sstream>

using dialogtest::whenShown;

namespace {

// Takes frame records through writing and reading: scriptOf writes one as XML, setScript reads it
// back, and the result is compared field by field, icon by icon, or against the defaults.
// sampleFrame and drawing supply the content, and meanDifference tells how close two pictures are.
// The hostile rows each spoil a fresh copy of a script the program itself wrote. The tile tests
// then show a PatternItem in a real window, work it with pointer events, and follow its clipboard
// copy through an outside client, the program's own reader and Ghostscript.
const QString Aicb = QStringLiteral("application/x-adobe-aicb");

// getXML fills an element the caller has made and is handed the document along with it. The root
// must be called frame_data, because setScript takes any other root as no frame and gives the
// defaults.
QString scriptOf(const FrameRec& frame)
{
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("frame_data"));
    doc.appendChild(root);
    frame.getXML(doc, root);
    return doc.toString(1);
}

vCurve polyline(const QVector<QPointF>& points, bool closed = false)
{
    return vCurve(points, closed);
}

// A drawing of open and closed polylines and, when asked, a picture.
TGraphicsGroup drawing(double x, double y, bool picture)
{
    // The points span 60 by 35 with the upper left corner at (x, y); the picture gets no position
    // here, so x and y do not move it. The curves come first, and the hostile rows rely on the
    // first child being one.
    QList<TGraphicsBase> children;
    children.append(polyline({{x, y}, {x + 40, y + 5}, {x + 60, y + 30}}));
    children.append(polyline({{x + 10, y + 10}, {x + 30, y + 10}, {x + 30, y + 25}, {x + 10, y + 25}}, true));
    children.append(polyline({{x + 5, y + 35}, {x + 55, y + 2}}));
    if (picture) {
        QImage image(8, 6, QImage::Format_ARGB32);
        image.fill(qRgba(200, 30, 30, 255));
        TPict pict(image, 72, 72);
        children.append(pict);
    }
    return TGraphicsGroup(children);
}

// Each scalar differs from the value expectDefaults looks for, so a field that is not read back
// cannot pass unnoticed. The border and indent are exact in binary, which lets the tests compare
// them with equality.
FrameRec sampleFrame()
{
    FrameRec frame;
    frame.caption = QStringLiteral("Borders");
    frame.basic = true;
    frame.frame_type = 2;
    frame.border = 12.5;
    frame.indent = 1.75;
    frame.patterns_count = 3;
    for (int i = 0; i < 3; ++i) {
        PatternRec pattern;
        pattern.uid = QUuid::createUuid();
        pattern.setObject(drawing(10.0 * i, 5.0 * i, i == 1));
        // The third pattern is left without an icon, so the round trip also covers a missing one.
        // The preview is made before the append, as the list takes its own copy.
        if (i != 2)
            pattern.getPreview();
        frame.patterns.append(pattern);
    }
    frame.current_pattern = frame.patterns.at(1).uid;
    return frame;
}

// Mean absolute difference of two images of one size, over every channel.
double meanDifference(const QImage& a, const QImage& b)
{
    // Both images must have the same size and at least one pixel, since the sum is divided by the
    // pixel count. Alpha is not compared. The result runs from 0 to 255: images that differ at
    // each pixel by 3 in red alone give 1.
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    double total = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row);
            const QRgb q = y.pixel(col, row);
            total += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    }
    return total / (3.0 * x.width() * x.height());
}

void expectDefaults(const FrameRec& frame, const char* why)
{
    EXPECT_EQ(frame.caption, QStringLiteral("Examples")) << why;
    EXPECT_FALSE(frame.basic) << why;
    EXPECT_EQ(frame.border, 10.0) << why;
    EXPECT_EQ(frame.indent, 0.0) << why;
    EXPECT_EQ(frame.frame_type, 0) << why;
    EXPECT_EQ(frame.patterns_count, 7) << why;
    EXPECT_TRUE(frame.current_pattern.isNull()) << why;
    EXPECT_TRUE(frame.patterns.isEmpty()) << why;
}

TEST(FrameScript, WrittenAndReadBackGivesTheSameFrame)
{
    const FrameRec original = sampleFrame();
    const QString first = scriptOf(original);
    FrameRec read;
    read.setScript(first);
    EXPECT_EQ(read.script, first);
    const QString second = scriptOf(read);
    // Both scripts are brought to the same form before they are compared. The check for an empty
    // result matters because two empty results would be equal and prove nothing.
    const QByteArray a = testsupport::canonicalXml(testsupport::renumberedIds(first.toUtf8()));
    ASSERT_FALSE(a.isEmpty());
    EXPECT_EQ(a, testsupport::canonicalXml(testsupport::renumberedIds(second.toUtf8())));

    EXPECT_EQ(read.caption, original.caption);
    EXPECT_TRUE(read.basic);
    EXPECT_EQ(read.frame_type, 2);
    EXPECT_EQ(read.border, 12.5);
    EXPECT_EQ(read.indent, 1.75);
    EXPECT_EQ(read.patterns_count, 3);
    EXPECT_EQ(read.current_pattern, original.current_pattern);
    ASSERT_EQ(read.patterns.size(), 3);
    EXPECT_EQ(read.currentPattern().uid, original.patterns.at(1).uid);
    for (int i = 0; i < 3; ++i) {
        const PatternRec& o = original.patterns.at(i);
        const PatternRec& r = read.patterns.at(i);
        EXPECT_EQ(r.uid, o.uid) << i;
        ASSERT_FALSE(r.object.isNull()) << i;
        EXPECT_EQ(r.object->getChildsCount(), o.object->getChildsCount()) << i;
        const QRectF ro = r.object->boundingRect();
        const QRectF oo = o.object->boundingRect();
        EXPECT_NEAR((ro.topLeft() - oo.topLeft()).manhattanLength(), 0.0, 1e-9) << i;
        EXPECT_NEAR((ro.bottomRight() - oo.bottomRight()).manhattanLength(), 0.0, 1e-9) << i;
        // The icons as made; a picture kept as a photograph comes back close.
        EXPECT_EQ(r.icon.size(), o.icon.size()) << i;
        // The third pattern has no icon, and meanDifference would divide by zero on it.
        if (!o.icon.isNull()) {
            EXPECT_LT(meanDifference(r.icon, o.icon), 2.0) << i;
        }
    }
    // Read again from the second script, the icons are the same pixels.
    FrameRec again;
    // Any loss belongs to the first writing: an icon that has been read once must survive being
    // written and read again without a change in any pixel.
    again.setScript(second);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(again.patterns.at(i).icon, read.patterns.at(i).icon) << i;
}

TEST(FrameScript, TextThatIsNoFrameGivesTheDefaults)
{
    // The frame starts out full, so the first text also shows that setScript clears what was
    // there. The last two texts are well-formed XML and fail by their root alone: one has another
    // name there, the other holds frame_data a level too deep.
    FrameRec frame = sampleFrame();
    const char* texts[] = {"", "not xml at all <<", "<frame_data caption=\"x\"", "<other caption=\"x\"/>",
                           "<root><frame_data caption=\"x\"/></root>"};
    for (const char* text : texts) {
        frame.setScript(QString::fromUtf8(text));
        expectDefaults(frame, text);
        EXPECT_EQ(frame.script, QString::fromUtf8(text));
    }
}

TEST(FrameScript, RecordsSelectRemoveAndUpdate)
{
    FrameRec frame = sampleFrame();
    const QUuid a = frame.patterns.at(0).uid;
    const QUuid c = frame.patterns.at(2).uid;
    frame.selectPattern(a);
    EXPECT_EQ(frame.current_pattern, a);
    EXPECT_TRUE(frame.patterns.at(0).selected);
    EXPECT_FALSE(frame.patterns.at(1).selected);
    // An unknown uid clears the selected flag of each record yet leaves current_pattern as it was,
    // so the two can disagree.
    frame.selectPattern(QUuid::createUuid());
    EXPECT_EQ(frame.current_pattern, a);
    for (const PatternRec& p : frame.patterns)
        EXPECT_FALSE(p.selected);

    const QImage icon = frame.patterns.at(0).icon;
    const TGraphicsGroup other = drawing(0, 0, false);
    // Replaces the drawing but not the icon, which still shows the earlier drawing. The record
    // shares the object passed in rather than copying it.
    frame.updatePattern(a, other);
    EXPECT_EQ(frame.patterns.at(0).object.data(), other.data());
    EXPECT_EQ(frame.patterns.at(0).icon, icon);

    // Removal leaves current_pattern naming the record that has gone. currentPattern then answers
    // with an empty record, so a caller must be ready for a null object.
    frame.removePattern(a);
    EXPECT_FALSE(frame.containsPattern(a));
    EXPECT_TRUE(frame.containsPattern(c));
    EXPECT_EQ(frame.current_pattern, a);
    EXPECT_TRUE(frame.currentPattern().uid.isNull());
    EXPECT_TRUE(frame.currentPattern().object.isNull());

    // "basic" present reads as set whatever it says; a pattern without an
    // object comes back with a new uid and none.
    FrameRec flags;
    flags.patterns.append(PatternRec());
    QString text = scriptOf(flags);
    // Inserted as text, on a frame whose basic is unset. A second basic attribute would make the
    // XML malformed, and the read would fall back to the defaults without a pattern.
    text.replace(QStringLiteral("<frame_data "), QStringLiteral("<frame_data basic=\"false\" "));
    FrameRec read;
    read.setScript(text);
    EXPECT_TRUE(read.basic);
    ASSERT_EQ(read.patterns.size(), 1);
    EXPECT_FALSE(read.patterns.at(0).uid.isNull());
    EXPECT_TRUE(read.patterns.at(0).object.isNull());
}

// The preview against drawing the same curves with the same pen into a
// picture of the fitted size.
TEST(PatternPreview, DrawsTheCurvesFittedIntoAThousandPixels)
{
    PatternRec pattern;
    pattern.setObject(drawing(100, 50, false));
    const QImage icon = pattern.getPreview();
    const QRectF box = pattern.object->boundingRect();
    // Fitted by the longer side.
    ASSERT_EQ(icon.width(), 1000);
    // With the drawing at (100, 50), a box that just holds the points is 60 by 35, and 1000 * 35 /
    // 60 = 583.3 rounds to 583.
    EXPECT_EQ(icon.height(), int(std::lround(1000.0 * box.height() / box.width())));
    EXPECT_EQ(icon.format(), QImage::Format_ARGB32);

    QImage expected(icon.size(), QImage::Format_ARGB32);
    expected.fill(Qt::white);
    QPainter painter(&expected);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(Qt::black, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    // A cosmetic pen keeps its width of 2 in pixels. Without it the scale of about 16.7 would draw
    // lines some 33 pixels wide.
    pen.setCosmetic(true);
    painter.setPen(pen);
    const double s = 1000.0 / box.width();
    // Qt applies the left factor first: the corner (100, 50) moves to the origin, and then the
    // scale takes what was (160, 85) to about (1000, 583).
    painter.setTransform(QTransform::fromTranslate(-box.left(), -box.top()) * QTransform::fromScale(s, s));
    for (int i = 0; i < pattern.object->getChildsCount(); ++i)
        painter.drawPath(vCurve(pattern.object->childAt(i)).getPath());
    painter.end();
    EXPECT_LT(meanDifference(icon, expected), 0.5);
    // Not a blank preview: at least half the ink of the drawing above.
    QImage blank(icon.size(), QImage::Format_ARGB32);
    blank.fill(Qt::white);
    // Thin lines ink few pixels, so even a blank image could lie close to the expected one.
    // Measuring the ink gives a bound that follows the drawing.
    const double ink = meanDifference(expected, blank);
    ASSERT_GT(ink, 0.0);
    EXPECT_GT(meanDifference(icon, blank), ink / 2);

    // Cached until the drawing changes.
    EXPECT_EQ(pattern.getPreview().cacheKey(), icon.cacheKey());
    // Equal keys mean the same shared image, not merely equal pixels, so a new key shows that
    // setObject dropped the stored preview.
    pattern.setObject(drawing(0, 0, true));
    EXPECT_NE(pattern.getPreview().cacheKey(), icon.cacheKey());

    // No extent, no icon; no drawing, no icon.
    PatternRec flat;
    // Both points coincide, so the box has no side to divide by when fitting.
    flat.setObject(TGraphicsGroup(QList<TGraphicsBase>{polyline({{5, 5}, {5, 5}})}));
    EXPECT_TRUE(flat.getPreview().isNull());
    EXPECT_TRUE(PatternRec().getPreview().isNull());
}

// Hostile scripts, each made from one the program wrote.
TEST(FrameScript, HostileScriptsAreBoundedAndSkipped)
{
    const QString base = scriptOf(sampleFrame());
    QImage huge(PatternRec::MaxIconSide + 1, 2, QImage::Format_ARGB32);
    huge.fill(Qt::white);
    QDomDocument pictDoc;
    const QDomElement hugeIcon =
        TBigPict(huge, 1, 1, true)->createDomElement(QStringLiteral("icon"), pictDoc, nullptr);
    pictDoc.appendChild(hugeIcon);
    const QString hugeIconText = pictDoc.toString(-1);

    struct Row
    {
        const char* name;
        std::function<void(QDomDocument&)> spoil;
        std::function<void(const FrameRec&)> check;
    };
    // Pattern 0 has three curves, an icon and no picture. A row that spoils it can look at pattern
    // 1 as the untouched neighbour.
    auto firstPattern = [](QDomDocument& doc) {
        return doc.documentElement().firstChildElement(QStringLiteral("patterns")).firstChildElement();
    };
    const Row rows[] = {
        {"huge numbers",
         [](QDomDocument& doc) {
             // Each value is too large for its type or not finite. They must read as 0, not as the
             // defaults, which would be 10 for the border and 7 for the count. The three patterns
             // are still read, so the list does not depend on patterns_count.
             QDomElement root = doc.documentElement();
             root.setAttribute(QStringLiteral("patterns_count"), QStringLiteral("999999999999999999999"));
             root.setAttribute(QStringLiteral("frame_type"), QStringLiteral("-99999999999999"));
             root.setAttribute(QStringLiteral("border"), QStringLiteral("1e999"));
             root.setAttribute(QStringLiteral("indent"), QStringLiteral("nan"));
         },
         [](const FrameRec& f) {
             EXPECT_EQ(f.patterns_count, 0);
             EXPECT_EQ(f.frame_type, 0);
             EXPECT_EQ(f.border, 0.0);
             EXPECT_EQ(f.indent, 0.0);
             EXPECT_EQ(f.patterns.size(), 3);
         }},
        {"more patterns than the bound",
         [](QDomDocument& doc) {
             QDomElement list = doc.documentElement().firstChildElement(QStringLiteral("patterns"));
             // With the three already there the list holds MaxPatterns + 8 elements, and the read
             // must keep no more than MaxPatterns.
             for (int i = 0; i < FrameRec::MaxPatterns + 5; ++i)
                 list.appendChild(doc.createElement(QStringLiteral("pattern")));
         },
         [](const FrameRec& f) { EXPECT_EQ(f.patterns.size(), FrameRec::MaxPatterns); }},
        {"a pattern of a kind no pattern is",
         [&](QDomDocument& doc) { firstPattern(doc).setAttribute(QStringLiteral("type"), QStringLiteral("16777607")); },
         [](const FrameRec& f) {
             // A wrong type costs the pattern its drawing, but the record stays in the list, so
             // the positions of the others do not shift.
             EXPECT_TRUE(f.patterns.at(0).object.isNull());
             EXPECT_FALSE(f.patterns.at(1).object.isNull());
         }},
        {"a group holding a layer",
         [&](QDomDocument& doc) {
             QDomElement objects = firstPattern(doc).firstChildElement(QStringLiteral("Objects"));
             QDomElement child = objects.firstChildElement();
             // Makes sure that the layer goes in ahead of a real curve. The return that a fatal
             // check causes leaves this lambda only, so the row would go on with an unchanged
             // script.
             ASSERT_EQ(child.attribute(QStringLiteral("type")), QString::number(PatternRec::CurveType));
             TLrSection layer(QStringLiteral("intruder"));
             objects.insertBefore(layer->createDomElement(QStringLiteral("LrSection"), doc, nullptr), child);
         },
         [](const FrameRec& f) {
             ASSERT_FALSE(f.patterns.at(0).object.isNull());
             const TGraphicsBase& group = f.patterns.at(0).object;
             // The layer alone is dropped; the three curves after it are kept.
             EXPECT_EQ(group->getChildsCount(), 3);
             for (int i = 0; i < group->getChildsCount(); ++i)
                 EXPECT_EQ(group->childAt(i)->objectType(), PatternRec::CurveType);
         }},
        {"an icon that is no picture",
         [&](QDomDocument& doc) {
             QDomElement icon = firstPattern(doc).firstChildElement(QStringLiteral("icon"));
             icon.setAttribute(QStringLiteral("type"), QString::number(PatternRec::CurveType));
         },
         [](const FrameRec& f) {
             EXPECT_TRUE(f.patterns.at(0).icon.isNull());
             EXPECT_FALSE(f.patterns.at(1).icon.isNull());
         }},
        {"an icon beyond the bound",
         [&](QDomDocument& doc) {
             QDomElement pattern = firstPattern(doc);
             pattern.removeChild(pattern.firstChildElement(QStringLiteral("icon")));
             QDomDocument icon;
             icon.setContent(hugeIconText);
             // The element belongs to another document and has to be imported before it can be
             // appended here.
             pattern.appendChild(doc.importNode(icon.documentElement(), true));
         },
         [](const FrameRec& f) {
             EXPECT_TRUE(f.patterns.at(0).icon.isNull());
             EXPECT_FALSE(f.patterns.at(0).object.isNull());
         }},
        {"a pattern uid that is no uid",
         [&](QDomDocument& doc) { firstPattern(doc).setAttribute(QStringLiteral("pattern_uid"), QStringLiteral("x")); },
         [](const FrameRec& f) {
             // A uid that cannot be parsed reads as null and costs the record its drawing too,
             // while its place in the list stays.
             EXPECT_TRUE(f.patterns.at(0).uid.isNull());
             EXPECT_TRUE(f.patterns.at(0).object.isNull());
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Parsed afresh for each row, so one row's damage does not reach the next.
        QDomDocument doc;
        ASSERT_TRUE(doc.setContent(base));
        row.spoil(doc);
        FrameRec frame;
        frame.setScript(doc.toString(-1));
        row.check(frame);
        // Whatever was read makes its previews and writes itself.
        for (PatternRec& p : frame.patterns)
            p.getPreview();
        FrameRec again;
        again.setScript(scriptOf(frame));
        EXPECT_EQ(again.patterns.size(), frame.patterns.size());
    }
}

// A tile of a pattern shown in its own window.
class PatternTile : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so the tests can use the label and
    // the window without checking them again.
    void SetUp() override
    {
        vEnvironment::instance();
        pattern.uid = QUuid::createUuid();
        // At the top edge: the copy's flip keeps it on the PostScript page.
        pattern.setObject(drawing(20, 0, false));
        tile = std::make_unique<PatternItem>(pattern, true, 120);
        ASSERT_TRUE(testsupport::showAndWait(*tile));
        label = tile->findChild<QLabel*>(QStringLiteral("label"));
        ASSERT_TRUE(label);
    }

    // Events are sent to the tile's window, so the label's middle is given in the tile's
    // coordinates.
    QPoint centre() const { return label->mapTo(tile.get(), label->rect().center()); }
    QWindow* window() const { return tile->windowHandle(); }

    PatternRec pattern;
    std::unique_ptr<PatternItem> tile;
    QLabel* label = nullptr;
};

TEST_F(PatternTile, ShowsThePreviewAndSelectsOnAClickWithoutMovement)
{
    EXPECT_EQ(tile->size(), QSize(120, 120));
    EXPECT_EQ(label->pixmap(Qt::ReturnByValue).height(), 120);
    // The preview shows: grey lines on white over the tile. Its thin lines,
    // scaled down from the preview's thousand pixels, are light.
    const QImage shot = tile->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Greys from 235 to 250 count as neither. A shot of 120 by 120 needs more than 288 marked
    // pixels and more than 7200 white ones.
    int marked = 0;
    int white = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            marked += qGray(shot.pixel(x, y)) < 235 ? 1 : 0;
            white += qGray(shot.pixel(x, y)) > 250 ? 1 : 0;
        }
    }
    EXPECT_GT(marked, shot.width() * shot.height() / 50);
    EXPECT_GT(white, shot.width() * shot.height() / 2);
    EXPECT_FALSE(tile->findChild<QFrame*>(QStringLiteral("buttonsFrame"))->isVisible());

    QSignalSpy selected(tile.get(), &PatternItem::patternSelected);
    QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, centre());
    QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, centre());
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.first().first().toUuid(), pattern.uid);

    QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, centre());
    // The pointer leaves the pressed point before the release, so this selects nothing and the
    // count stays at 1.
    QTest::mouseMove(window(), centre() + QPoint(6, 3));
    QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, centre() + QPoint(6, 3));
    EXPECT_EQ(selected.count(), 1);

    tile->onSelectionChanged(pattern.uid);
    EXPECT_TRUE(tile->findChild<QFrame*>(QStringLiteral("buttonsFrame"))->isVisible());
    EXPECT_EQ(tile->findChild<QFrame*>(QStringLiteral("frame"))->geometry(), QRect(0, 0, 120, 120));
    // Another pattern's uid deselects this tile: the buttons hide and the frame shrinks by 4
    // pixels on each side, 120 - 2 * 4 = 112.
    tile->onSelectionChanged(QUuid::createUuid());
    EXPECT_FALSE(tile->findChild<QFrame*>(QStringLiteral("buttonsFrame"))->isVisible());
    EXPECT_EQ(tile->findChild<QFrame*>(QStringLiteral("frame"))->geometry(), QRect(4, 4, 112, 112));
}

TEST_F(PatternTile, RemovalAsksAndOnlyYesRemoves)
{
    tile->onSelectionChanged(pattern.uid);
    auto* close = tile->findChild<QPushButton*>(QStringLiteral("closeButton"));
    ASSERT_TRUE(close && close->isVisible() && close->isEnabled());
    QSignalSpy removed(tile.get(), &PatternItem::patternRemove);
    for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        // The answer is set up before the click, because a modal box keeps the click from
        // returning until it is closed.
        whenShown<QMessageBox>([answer](QMessageBox* box) {
            EXPECT_EQ(box->windowTitle(), QStringLiteral("Remove pattern"));
            EXPECT_EQ(box->text(), QStringLiteral("Remove pattern ?"));
            EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
            box->button(answer)->click();
        });
        QTest::mouseClick(close, Qt::LeftButton);
    }
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.first().first().toUuid(), pattern.uid);

    // A tile made with its buttons off keeps them disabled when selected.
    PatternItem plain(pattern, false, 80);
    plain.onSelectionChanged(pattern.uid);
    EXPECT_FALSE(plain.findChild<QPushButton*>(QStringLiteral("closeButton"))->isEnabled());
    EXPECT_FALSE(plain.findChild<QPushButton*>(QStringLiteral("copyButton"))->isEnabled());
}

// Runs a program to its end while this process keeps answering the X
// server: a client reading our clipboard waits on us.
bool runServed(QProcess& process)
{
    QElapsedTimer clock;
    clock.start();
    while (process.state() != QProcess::NotRunning) {
        // The limit of 60 seconds keeps a stuck client from hanging the run. The kill is followed
        // by a wait so that the process can end before its object goes away.
        if (clock.elapsed() > 60000) {
            process.kill();
            process.waitForFinished(5000);
            return false;
        }
        // Short turns of 10 milliseconds alternate between answering requests and waiting. A plain
        // wait would block both sides: the client waits for our data while we wait for its end.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        process.waitForFinished(10);
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Returns the four numbers after the key as a box with the first y as its top, or an empty box if
// there is no match. The key goes into the pattern unescaped, so it must hold no special
// characters. For example, 20.1 0.2 80.3 35.4 gives left 20.1, top 0.2 and width 60.2.
QRectF boxAfter(const QString& text, const QString& key)
{
    const QRegularExpressionMatch m =
        QRegularExpression(key + QStringLiteral(" ?([-\\d.]+) ([-\\d.]+) ([-\\d.]+) ([-\\d.]+)")).match(text);
    if (!m.hasMatch())
        return QRectF();
    return QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                  QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
}

TEST_F(PatternTile, CopyServesTheCurvesFlippedAsDrawingProgramData)
{
    QUILLION_REQUIRE(!testsupport::findProgram("xclip").isEmpty(), "xclip");
    QUILLION_REQUIRE(!testsupport::findProgram("gs").isEmpty(), "Ghostscript (gs)");
    // The clipboard is shared by the programs on the display, so the lock is held until the test
    // ends.
    testsupport::ClipboardLock lock;
    ASSERT_TRUE(lock.locked());
    QApplication::clipboard()->setText(QStringLiteral("before"));

    // Without a drawing nothing is copied.
    PatternItem empty(PatternRec(), true, 80);
    ASSERT_TRUE(testsupport::showAndWait(empty));
    // The empty record's uid is null, so selecting the null uid makes this tile the selected one.
    empty.onSelectionChanged(QUuid());
    QTest::mouseClick(empty.findChild<QPushButton*>(QStringLiteral("copyButton")), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));

    tile->onSelectionChanged(pattern.uid);
    QTest::mouseClick(tile->findChild<QPushButton*>(QStringLiteral("copyButton")), Qt::LeftButton);
    QProcess xclip;
    xclip.start(testsupport::findProgram("xclip"),
                {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                 Aicb});
    ASSERT_TRUE(runServed(xclip));
    const QByteArray bytes = xclip.readAllStandardOutput();
    ASSERT_TRUE(bytes.startsWith("%!PS-Adobe-3.0")) << bytes.left(200).toStdString();

    // The program's clipboard reader finds each curve, mapped by (x, h - y)
    // with h the drawing's height.
    std::istringstream in(bytes.toStdString());
    QList<TGraphicsBase> curves;
    QRectF area;
    ASSERT_TRUE(read_eps(&in, curves, area));
    const TGraphicsBase& object = pattern.object;
    ASSERT_EQ(curves.size(), object->getChildsCount());
    // The flip uses the height, not the lower edge, so the result lands on 0 to h just because the
    // drawing starts at y = 0. With h = 35, (20, 0) goes to (20, 35) and (25, 35) to (25, 0).
    const double h = object->boundingRect().height();
    for (int i = 0; i < curves.size(); ++i) {
        const QList<QPolygonF> expected = vCurve(object->childAt(i)).getPath().toSubpathPolygons(
            QTransform(1, 0, 0, -1, 0, h));
        const QList<QPolygonF> got = vCurve(curves.at(i)).getPath().toSubpathPolygons();
        ASSERT_EQ(got.size(), expected.size()) << i;
        for (int s = 0; s < got.size(); ++s) {
            ASSERT_EQ(got.at(s).size(), expected.at(s).size()) << i;
            for (int k = 0; k < got.at(s).size(); ++k) {
                EXPECT_NEAR(got.at(s).at(k).x(), expected.at(s).at(k).x(), 0.01) << i << " " << k;
                EXPECT_NEAR(got.at(s).at(k).y(), expected.at(s).at(k).y(), 0.01) << i << " " << k;
            }
        }
    }

    // Ghostscript runs it with our prolog and inks where the curves are.
    QFile prologFile(QStringLiteral(":/headers/resources/files/header_eps.txt"));
    ASSERT_TRUE(prologFile.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(bytes);
    QTemporaryDir dir;
    QFile ps(dir.filePath(QStringLiteral("copy.ps")));
    ASSERT_TRUE(ps.open(QIODevice::WriteOnly));
    // Builds a complete program: a header line, the prolog, two entries in userdict, then the copy
    // without its first line, as the header is already there. The second entry is a dictionary
    // whose terminate is an empty procedure, so a call to it has no effect.
    ps.write((QStringLiteral("%!PS-Adobe-3.0\n") + QString::fromUtf8(prologFile.readAll())
              + QStringLiteral("userdict /Adobe_Illustrator_AI3 Adobe_IllustratorA_AI3 put\n"
                               "userdict /Adobe_pattern_AI3 2 dict dup begin /terminate { } def end put\n")
              + text.section(QLatin1Char('\n'), 1))
                 .toLatin1());
    // Closing flushes the buffered text; Ghostscript opens the file by name.
    ps.close();
    QProcess gs;
    // The bbox device reports on the error channel, so the channels are merged to read it with the
    // rest.
    gs.setProcessChannelMode(QProcess::MergedChannels);
    gs.start(testsupport::findProgram("gs"), {QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"),
                                              QStringLiteral("-dNOPAUSE"), QStringLiteral("-sDEVICE=bbox"), ps.fileName()});
    // A plain wait is enough here, because Ghostscript reads a file and asks nothing of our
    // clipboard.
    ASSERT_TRUE(gs.waitForFinished(120000));
    const QString output = QString::fromUtf8(gs.readAll());
    ASSERT_EQ(gs.exitCode(), 0) << output.toStdString();
    const QRectF ink = boxAfter(output, QStringLiteral("%%HiResBoundingBox:"));
    ASSERT_FALSE(ink.isEmpty()) << output.toStdString();
    // PostScript's y runs upwards: the mapped curves' own coordinates.
    QRectF mapped;
    // In both boxes top is the smaller y, so the edges compare like with like. The margin of 1.5
    // leaves room for the width of the strokes around the points.
    for (int i = 0; i < object->getChildsCount(); ++i)
        mapped |= QTransform(1, 0, 0, -1, 0, h).mapRect(object->childAt(i)->boundingRect());
    EXPECT_NEAR(ink.left(), mapped.left(), 1.5);
    EXPECT_NEAR(ink.right(), mapped.right(), 1.5);
    EXPECT_NEAR(ink.top(), mapped.top(), 1.5);
    EXPECT_NEAR(ink.bottom(), mapped.bottom(), 1.5);
}

} // namespace
