// SVG drawings brought into a document through the controller, as a user
// does it: the file dialog and the questions answered on screen, judged by
// what lands in the document, its undo entries and the settings kept.

#include "CanvasControllerScene.h"

#include "geometry/vCurve.h"
#include "model/TGraphicsGroup.h"
#include "project/vProjectHandler.h"
#include "project/vSVGParser.h"
#include "support/RequiredTool.h"
#include "templates/advanced/TFreeCurveStrokesTemplate.h"
#include "rendering/TFreeMesh.h"
#include "support/CanonicalXml.h"
#include "support/FileDialogAnswer.h"
#include "templates/advanced/THalftoneStrokesTemplate.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QPolygonF>
#include <QProcess>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QUndoStack>

#include <deque>
#include <functional>

using namespace inputtest;

namespace {

QByteArray svg(const QByteArray& body)
{
    return "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"120\">\n" +
           body + "\n</svg>\n";
}

// Answers the modal dialogs of one action in order, as a user would, each
// when it has come up; what each one showed is kept for the test to judge.
class DialogAnswers : public QObject
{
public:
    using Answer = std::function<void(QWidget*)>;

    explicit DialogAnswers(std::deque<Answer> answers) : _answers(std::move(answers))
    {
        connect(&_poll, &QTimer::timeout, this, &DialogAnswers::answer);
        _poll.start(0);
    }
    bool allAnswered() const { return _answers.empty(); }
    QStringList shown;

private:
    void answer()
    {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog || dialog == _last || _answers.empty())
            return;
        _last = dialog;
        shown.append(QString::fromLatin1(dialog->metaObject()->className()));
        if (auto* box = qobject_cast<QMessageBox*>(dialog))
            shown.last() += QStringLiteral(": ") + box->text();
        Answer next = _answers.front();
        _answers.pop_front();
        next(dialog);
    }

    std::deque<Answer> _answers;
    QTimer _poll;
    QWidget* _last = nullptr;
};

// Types the path into the file dialog and presses Return.
DialogAnswers::Answer chooseFile(const QString& path)
{
    return [path](QWidget* widget) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        ASSERT_NE(dialog, nullptr);
        testsupport::answerFileDialog(dialog, path);
    };
}

DialogAnswers::Answer press(QMessageBox::StandardButton which)
{
    return [which](QWidget* widget) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        ASSERT_NE(box, nullptr);
        box->button(which)->click();
    };
}

struct SvgScene : CanvasControllerScene
{
    SvgScene()
    {
        // Painting sets the page picture's opacity from the display mode; the
        // view has painted once before the document is compared.
        EXPECT_TRUE(canvas.ready());
        canvas.view.grabFramebuffer();
        QCoreApplication::processEvents();
    }

    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return path;
    }

    QTemporaryDir dir;
};

// One closed, filled cubic piece: four nodes, an item as halftones draw it.
vCurve piece(double x)
{
    return vCurve(QVector<vNode>{{x, 0, vNode::Corner}, {x + 1, 0, vNode::Control}, {x + 2, 1, vNode::Control},
                                 {x + 3, 3, vNode::Corner}},
                  true, Qt::black, Qt::black);
}

QList<QPointF> firstPoints(const THalftoneStrokesTemplate& halftone)
{
    QList<QPointF> points;
    const TGraphicsGroup items = halftone.basicItems();
    for (int i = 0; i < items->getChildsCount(); ++i)
        points.append(vCurve(items->childAt(i))->nodes().first().position);
    return points;
}

// Items from a file go in before the last item, later curves before earlier
// ones, filled with their outline colour; a curve of another node count goes
// in only when the user says Yes. The whole file is one undo step, which
// undo takes back to the very project file.
TEST_F(SvgScene, HalftoneItemsFromAFileAreOneUndoStep)
{
    const QString drawing =
        file(QStringLiteral("items.svg"),
             svg("<path d=\"M 100 0 C 101 0 102 1 103 3\" stroke=\"#ff0000\" fill=\"none\"/>"
                 "<path d=\"M 200 0 L 201 0 L 202 0\" stroke=\"#0000ff\"/>"
                 "<path d=\"M 300 0 C 301 0 302 1 303 3\" stroke=\"#00ff00\"/>"));
    const QString question =
        QStringLiteral("QMessageBox: Curves is not equivalent.\nSmooth morphing will not work properly.\nContinue ?");

    struct Case
    {
        const char* name;
        QMessageBox::StandardButton answer;
        QList<QPointF> expected; // first node of every item afterwards
    };
    const QVector<Case> cases = {
        {"No", QMessageBox::No, {{0, 0}, {10, 0}, {300, 0}, {100, 0}, {20, 0}}},
        {"Yes", QMessageBox::Yes, {{0, 0}, {10, 0}, {300, 0}, {200, 0}, {100, 0}, {20, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFreeMesh form(QRectF(10, 10, 100, 60));
        THalftoneStrokesTemplate halftone;
        while (halftone.basicItems()->getChildsCount() > 0)
            halftone.removeBasicItemAt(0);
        for (double x : {0.0, 10.0, 20.0})
            halftone.insertBasicItemTo(piece(x));
        form->addTemplate(halftone);
        root()->addChild(form);
        const QByteArray before = saved();
        const int entries = history()->index();

        DialogAnswers answers({chooseFile(drawing), press(c.answer)});
        emit hub()->addHalftoneItemToRequest(-1, halftone);
        EXPECT_TRUE(answers.allAnswered());
        EXPECT_EQ(answers.shown, (QStringList{QStringLiteral("QFileDialog"), question}));

        EXPECT_EQ(firstPoints(halftone), c.expected);
        const TGraphicsGroup items = halftone.basicItems();
        const vCurve red(items->childAt(c.expected.indexOf(QPointF(100, 0))));
        EXPECT_EQ(red.brushColor(), QColor(255, 0, 0));
        EXPECT_EQ(red.penColor(), QColor(255, 0, 0));

        ASSERT_EQ(history()->index(), entries + 1);
        EXPECT_EQ(history()->text(entries), QStringLiteral("add halftone items"));
        EXPECT_EQ(QSettings(QStringLiteral("quillion_config"), QStringLiteral("project_config"))
                      .value(QStringLiteral("source_svg_path"))
                      .toString(),
                  dir.path());

        canvas.view.undo();
        EXPECT_EQ(firstPoints(THalftoneStrokesTemplate(form->childAt(0))),
                  (QList<QPointF>{{0, 0}, {10, 0}, {20, 0}}));
        EXPECT_EQ(saved().toStdString(), before.toStdString());
        canvas.view.redo();
        EXPECT_EQ(firstPoints(THalftoneStrokesTemplate(form->childAt(0))), c.expected);
        root()->removeChild(form);
    }
}

// A cancelled dialog or a file without paths adds nothing and no undo step.
TEST_F(SvgScene, HalftoneItemsFromNothingAddNothing)
{
    const QString empty = file(QStringLiteral("empty.svg"), svg("<g/>"));
    const QString broken = file(QStringLiteral("broken.svg"), "<svg");
    TFreeMesh form(QRectF(10, 10, 100, 60));
    THalftoneStrokesTemplate halftone;
    form->addTemplate(halftone);
    root()->addChild(form);
    const int items = halftone.basicItems()->getChildsCount();
    const int entries = history()->index();

    const QVector<DialogAnswers::Answer> firsts = {
        [](QWidget* dialog) { qobject_cast<QDialog*>(dialog)->reject(); }, chooseFile(empty), chooseFile(broken)};
    for (const DialogAnswers::Answer& first : firsts) {
        DialogAnswers answers({first});
        vProjectHandler::_instance->addHalftoneItemTo(0, halftone);
        EXPECT_TRUE(answers.allAnswered());
        EXPECT_EQ(answers.shown.size(), 1);
        EXPECT_EQ(halftone.basicItems()->getChildsCount(), items);
        EXPECT_EQ(history()->index(), entries);
    }
}

// Picks "Template" or "Mask" in the paste question and presses OK.
DialogAnswers::Answer pasteTo(const char* button)
{
    return [button](QWidget* widget) {
        auto* dialog = qobject_cast<QDialog*>(widget);
        ASSERT_NE(dialog, nullptr);
        auto* choice = dialog->findChild<QRadioButton*>(QString::fromLatin1(button));
        ASSERT_NE(choice, nullptr);
        choice->click();
        dialog->accept();
    };
}

// A right triangle with its right angle at the top left, and a dot to its
// lower right: any turn or mirror of the drawing moves ink.
const QByteArray Drawing = svg("<path d=\"M 10 10 L 110 10 L 10 70 Z\" fill=\"#000000\"/>"
                               "<circle cx=\"90\" cy=\"55\" r=\"12\" fill=\"#000000\"/>");
const QRectF DrawingBounds(10, 10, 100, 60);

// A CSS pixel, the drawing's unit, is 3/4 of a point.
const double PointsPerPixel = 0.75;

// What rsvg-convert makes of the file: one pixel per CSS pixel.
QImage rsvgPicture(const QString& file, const QString& png)
{
    QProcess process;
    process.start(QStringLiteral("rsvg-convert"), {QStringLiteral("-o"), png, file});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QImage();
    return QImage(png).convertToFormat(QImage::Format_ARGB32);
}

bool inked(QRgb p)
{
    return qAlpha(p) > 127 && qGray(p) < 128;
}

// Intersection over union of the inked pixels of two pictures of one size.
double inkIoU(const QImage& a, const QImage& b)
{
    int both = 0, either = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const bool p = inked(a.pixel(x, y)), q = inked(b.pixel(x, y));
            both += p && q;
            either += p || q;
        }
    return either ? double(both) / either : 0.0;
}

} // namespace

// As a mask with nothing selected, the drawing at its own size becomes the
// vector mask of a new form 20 points larger than the drawing and centred on
// the page, the same way up as rsvg-convert shows the file: the mask filled
// on the page covers rsvg-convert's ink moved onto the page centre. One undo
// step.
TEST_F(SvgScene, ImportAsMaskIsUprightAndCentredOnThePage)
{
    QUILLION_REQUIRE(!testsupport::findProgram("rsvg-convert").isEmpty(), "rsvg-convert");
    const QString drawing = file(QStringLiteral("drawing.svg"), Drawing);
    const QImage reference = rsvgPicture(drawing, dir.filePath(QStringLiteral("rsvg.png")));
    ASSERT_FALSE(reference.isNull());
    canvas.view.unselectAll(true);
    const int children = root()->getChildsCount();
    const int entries = history()->index();

    DialogAnswers answers({chooseFile(drawing), pasteTo("buttonMask")});
    vProjectHandler::_instance->importSVG();
    EXPECT_TRUE(answers.allAnswered());
    ASSERT_EQ(root()->getChildsCount(), children + 1);
    const TFreeMesh form(root()->childAt(root()->getChildsCount() - 1));
    ASSERT_FALSE(form.isNull());
    EXPECT_EQ(history()->index(), entries + 1);

    const QRectF page = canvas.document->boundingRect();
    const QRectF drawn(DrawingBounds.topLeft() * PointsPerPixel, DrawingBounds.size() * PointsPerPixel);
    QRectF target = drawn;
    target.moveCenter(page.center());
    const QRectF formBounds = form->boundingRect();
    EXPECT_NEAR(formBounds.left(), target.left() - 10, 1e-6);
    EXPECT_NEAR(formBounds.top(), target.top() - 10, 1e-6);
    EXPECT_NEAR(formBounds.width(), target.width() + 20, 1e-6);
    EXPECT_NEAR(formBounds.height(), target.height() + 20, 1e-6);

    // The mask filled on the page, one pixel a CSS pixel as rsvg-convert
    // draws, against rsvg-convert's picture moved by what centres the
    // drawing on the page.
    const QList<TGraphicsBase>& mask = form->vectorMask();
    ASSERT_EQ(mask.size(), 2);
    const double pixelsPerPoint = 1 / PointsPerPixel;
    QImage filled((page.size() * pixelsPerPoint).toSize(), QImage::Format_ARGB32);
    filled.fill(Qt::white);
    QImage expected = filled;
    {
        QPainter painter(&filled);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(pixelsPerPoint, pixelsPerPoint);
        for (const TGraphicsBase& curve : mask)
            painter.fillPath(vCurve(curve).getPath(), Qt::black);
    }
    {
        QPainter painter(&expected);
        painter.drawImage((target.topLeft() - drawn.topLeft()) * pixelsPerPoint, reference);
    }
    EXPECT_GE(inkIoU(filled, expected), 0.95);
}

// As a template with nothing selected, the drawing becomes one free-curve
// template "Import" in a new form around it, the same way up as the file:
// carried back from template space through the form, every node is where
// the file put it, in points.
TEST_F(SvgScene, ImportAsTemplateKeepsTheDrawingWhereAndWhichWayUpItWas)
{
    const QString drawing = file(QStringLiteral("drawing.svg"), Drawing);
    vSVGParser parser;
    ASSERT_TRUE(parser.parseFile(drawing));
    canvas.view.unselectAll(true);
    const int children = root()->getChildsCount();
    const int entries = history()->index();
    const QByteArray before = saved();

    DialogAnswers answers({chooseFile(drawing), pasteTo("buttonTemplate")});
    vProjectHandler::_instance->importSVG();
    EXPECT_TRUE(answers.allAnswered());
    ASSERT_EQ(root()->getChildsCount(), children + 1);
    const TFreeMesh form(root()->childAt(root()->getChildsCount() - 1));
    ASSERT_EQ(form->getChildsCount(), 1);
    const TFreeCurveStrokesTemplate imported(form->childAt(0));
    EXPECT_EQ(imported->caption(), QStringLiteral("Import"));
    ASSERT_EQ(history()->index(), entries + 1);
    EXPECT_EQ(history()->text(entries), QStringLiteral("import svg"));
    EXPECT_EQ(QSettings(QStringLiteral("quillion_config"), QStringLiteral("project_config"))
                  .value(QStringLiteral("ATTR_SOURCE_SVG_PATH"))
                  .toString(),
              dir.path());

    const QTransform toScene = form.meshToTemplTx().inverted();
    const TGraphicsGroup curves = imported.templateCurves();
    ASSERT_EQ(curves->getChildsCount(), parser.curves.size());
    for (int i = 0; i < parser.curves.size(); ++i) {
        const QVector<vNode> read = vCurve(parser.curves.at(i))->nodes();
        const QVector<vNode> placed = vCurve(curves->childAt(i))->nodes();
        // A closed curve keeps no repeat of its first node at its end.
        ASSERT_EQ(placed.size(), read.size() - (vCurve(parser.curves.at(i))->isClosed() ? 1 : 0));
        for (int k = 0; k < placed.size(); ++k) {
            const QPointF p = toScene.map(placed.at(k).position);
            EXPECT_NEAR(p.x(), read.at(k).position.x() * PointsPerPixel, 1e-6) << "curve " << i << " node " << k;
            EXPECT_NEAR(p.y(), read.at(k).position.y() * PointsPerPixel, 1e-6) << "curve " << i << " node " << k;
        }
    }

    canvas.view.undo();
    EXPECT_EQ(saved().toStdString(), before.toStdString());
}

// A drawing comes in at its real size, whatever unit its file gives it: a
// 75 x 50 mm drawing of a 100 x 80 mm file (its view box 100 x 80 units) is
// a form of 75 x 50 mm with a circle of radius 15 units 30 mm across.
TEST_F(SvgScene, ImportedDrawingsKeepTheirRealSize)
{
    const double pointsPerMm = 72 / 25.4;
    const struct
    {
        const char* width;
        const char* height;
        const char* viewBox;
        double unitMm; // millimetres of one user unit
    } cases[] = {
        {"100mm", "80mm", "0 0 100 80", 1.0},
        {"10cm", "8cm", "0 0 100 80", 1.0},
        {"4in", "3.2in", "0 0 100 80", 1.016},
        {"288pt", "230.4pt", "0 0 100 80", 1.016},
        {"24pc", "19.2pc", "0 0 100 80", 1.016},
        {"384px", "307.2px", "0 0 100 80", 1.016},
        {"384", "307.2", "0 0 100 80", 1.016},
        // A view box twice the units: each unit is half the size.
        {"100mm", "80mm", "0 0 200 160", 0.5},
        // No view box: a unit is a CSS pixel.
        {"100", "80", "", 25.4 / 96},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.width) + " " + c.viewBox);
        const QByteArray box = *c.viewBox ? QByteArray(" viewBox=\"") + c.viewBox + "\"" : QByteArray();
        const QString drawing = file(QStringLiteral("sized.svg"),
                                     QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"") + c.width +
                                         "\" height=\"" + c.height + "\"" + box + ">"
                                         "<rect x=\"10\" y=\"10\" width=\"75\" height=\"50\" fill=\"#000000\"/>"
                                         "<circle cx=\"40\" cy=\"35\" r=\"15\" fill=\"#000000\"/></svg>");
        canvas.view.unselectAll(true);
        DialogAnswers answers({chooseFile(drawing), pasteTo("buttonTemplate")});
        vProjectHandler::_instance->importSVG();
        ASSERT_TRUE(answers.allAnswered());
        const TFreeMesh form(root()->childAt(root()->getChildsCount() - 1));
        ASSERT_FALSE(form.isNull());
        const double unit = c.unitMm * pointsPerMm;
        const QRectF formBounds = form->boundingRect();
        EXPECT_NEAR(formBounds.width(), 75 * unit, 0.01 * pointsPerMm);
        EXPECT_NEAR(formBounds.height(), 50 * unit, 0.01 * pointsPerMm);
        // The circle, carried back from template space.
        ASSERT_EQ(form->getChildsCount(), 1);
        const TGraphicsGroup curves = TFreeCurveStrokesTemplate(form->childAt(0)).templateCurves();
        ASSERT_EQ(curves->getChildsCount(), 2);
        const QTransform toScene = form.meshToTemplTx().inverted();
        QPolygonF circle;
        for (const vNode& node : vCurve(curves->childAt(1))->nodes())
            circle << toScene.map(node.position);
        EXPECT_NEAR(circle.boundingRect().width(), 30 * unit, 0.01 * pointsPerMm);
        EXPECT_NEAR(circle.boundingRect().height(), 30 * unit, 0.01 * pointsPerMm);
    }
}

// A file that cannot be read says so under "Import SVG" and adds nothing: a
// broken drawing with what is broken, a picture that only drawings are
// taken. A cancelled file dialog or paste question adds nothing either.
TEST_F(SvgScene, ImportThatFailsOrIsCancelledAddsNothing)
{
    const QString broken = file(QStringLiteral("broken.svg"), "<svg xmlns=\"http://www.w3.org/2000/svg\"><path d=");
    const QString drawing = file(QStringLiteral("drawing.svg"), Drawing);
    const QString photo = dir.filePath(QStringLiteral("photo.jpg"));
    {
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(QColor(90, 140, 60));
        ASSERT_TRUE(picture.save(photo, "JPEG"));
    }
    const QByteArray before = saved();
    const int entries = history()->index();
    auto reject = [](QWidget* dialog) { qobject_cast<QDialog*>(dialog)->reject(); };

    struct Case
    {
        const char* name;
        std::deque<DialogAnswers::Answer> answers;
        QString lastShown;
    };
    const QVector<Case> cases = {
        {"broken file",
         {chooseFile(broken), press(QMessageBox::Close)},
         QStringLiteral("QMessageBox: Can't read the drawing \"broken.svg\".\nThe file is not well-formed XML")},
        {"picture",
         {chooseFile(photo), press(QMessageBox::Close)},
         QStringLiteral("QMessageBox: \"photo.jpg\" is not an SVG drawing. Only SVG drawings can be imported here.")},
        {"cancelled file dialog", {reject}, QStringLiteral("QFileDialog")},
        {"cancelled paste question", {chooseFile(drawing), reject}, QStringLiteral("PasteAICBDialog")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogAnswers answers(c.answers);
        vProjectHandler::_instance->importSVG();
        EXPECT_TRUE(answers.allAnswered());
        ASSERT_FALSE(answers.shown.isEmpty());
        EXPECT_TRUE(answers.shown.last().startsWith(c.lastShown)) << qPrintable(answers.shown.last());
        EXPECT_EQ(history()->index(), entries);
        EXPECT_EQ(saved().toStdString(), before.toStdString());
    }
}
