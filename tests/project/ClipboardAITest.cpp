// The drawing-program clipboard on a real X server: what a copy serves to
// another client (read with xclip, checked by Ghostscript and pdfinfo), and
// what a paste makes of text another client serves (put with xclip).

#include "ProjectTestSupport.h"

#include "DialogTestSupport.h"
#include "geometry/vCurve.h"
#include "model/TLayer.h"
#include "model/TLrSection.h"
#include "model/ViewServices.h"
#include "project/PasteAICBDialog.h"
#include "project/ipsstream.h"
#include "rendering/RenderStrokesData.h"
#include "rendering/TFreeMesh.h"
#include "support/ClipboardLock.h"
#include "support/RequiredTool.h"
#include "templates/TLinearStrokesTemplate.h"
#include "templates/TPict.h"
#include "templates/advanced/TFreeStrokesTemplate.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QUndoStack>
#include <QWidget>
#include <QTest>

#include <algorithm>
#include <sstream>

using namespace projecttest;

namespace {

const QString Aicb = QStringLiteral("application/x-adobe-aicb");
const QString Pdf = QStringLiteral("application/pdf");

// Runs a program to its end while this process keeps answering the X
// server: a client reading our clipboard waits on us.
bool runServed(QProcess& process, int milliseconds = 60000)
{
    QElapsedTimer clock;
    clock.start();
    while (process.state() != QProcess::NotRunning) {
        if (clock.elapsed() > milliseconds) {
            process.kill();
            process.waitForFinished(5000);
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        process.waitForFinished(10);
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QByteArray xclipOut(const QString& type)
{
    QProcess xclip;
    xclip.start(testsupport::findProgram("xclip"),
                {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"), type});
    if (!runServed(xclip))
        return QByteArray();
    return xclip.readAllStandardOutput();
}

// Another client owning the clipboard with the bytes as the type, for as long
// as the returned process runs.
class XclipOwner
{
public:
    XclipOwner(const QString& file, const QString& type)
    {
        // Ours first, so that what an earlier owner served is not taken for
        // what this one serves.
        QApplication::clipboard()->setText(QStringLiteral("waiting"), QClipboard::Clipboard);
        _process.start(testsupport::findProgram("xclip"),
                       {QStringLiteral("-quiet"), QStringLiteral("-i"), QStringLiteral("-selection"),
                        QStringLiteral("clipboard"), QStringLiteral("-t"), type, file});
        _process.waitForStarted(10000);
        ready = dialogtest::waitFor(
            [&] {
                const QMimeData* mime = QApplication::clipboard()->mimeData(QClipboard::Clipboard);
                return mime && mime->formats().contains(type);
            },
            20000);
    }
    ~XclipOwner()
    {
        _process.kill();
        _process.waitForFinished(5000);
    }
    bool ready = false;

private:
    QProcess _process;
};

// Runs Ghostscript; its output and whether it ended cleanly.
bool ghostscript(const QStringList& arguments, QString* output)
{
    QProcess gs;
    gs.setProcessChannelMode(QProcess::MergedChannels);
    gs.start(testsupport::findProgram("gs"), arguments);
    const bool finished = gs.waitForFinished(120000);
    *output = QString::fromUtf8(gs.readAll());
    return finished && gs.exitStatus() == QProcess::NormalExit && gs.exitCode() == 0;
}

QRectF boxAfter(const QString& text, const QString& key)
{
    const QRegularExpressionMatch m =
        QRegularExpression(key + QStringLiteral(" ?([-\\d.]+) ([-\\d.]+) ([-\\d.]+) ([-\\d.]+)")).match(text);
    if (!m.hasMatch())
        return QRectF();
    return QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                  QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
}

QRectF unionOf(const QList<TGraphicsBase>& curves)
{
    QRectF box;
    for (const TGraphicsBase& c : curves)
        box |= vCurve(c)->boundingRect();
    return box;
}

// A page of 120 x 100 mm with one form of two line templates over a flat
// grey picture, away from the page's origin.
class ClipboardAI : public ControllerFixture
{
protected:
    void SetUp() override
    {
        // Other test programs copy and paste on the same X server.
        _clipboard_lock = std::make_unique<testsupport::ClipboardLock>();
        ASSERT_TRUE(_clipboard_lock->locked());
        // The X server takes a new clipboard owner only with a time later
        // than the last owner's; a window shown now brings this process
        // events of the present time.
        _stamp.resize(20, 20);
        _stamp.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&_stamp));
        QCoreApplication::processEvents();
        ControllerFixture::SetUp();
        QUILLION_REQUIRE(!testsupport::findProgram("xclip").isEmpty(), "xclip");
        document = vDocument(QSizeF(120, 100), 72);
        CurrentDocumentScope scope(document);
        model = TLrSection(document.model());
        QImage grey(340, 283, QImage::Format_ARGB32);
        grey.fill(qRgb(90, 90, 90));
        model->setSourcePict(TPict(grey, 1.0, 1.0));
        mesh = TFreeMesh(Form);
        for (double angle : {0.0, 60.0}) {
            TLinearStrokesTemplate t;
            t->interval = Form.height() / 12.0;
            t->angle = angle;
            mesh->addTemplate(t);
            templates.append(t);
        }
        model->add(mesh);
        mesh->setOwner(model);
        view->installDocument(document);
        for (const TLinearStrokesTemplate& t : templates)
            t->setNeedRender(RenderSources);
        RenderStrokesData ctx;
        ctx.resolution = document.resolution();
        ctx.stepMask = 63;
        mesh->buildStrokes(&ctx);
    }

    void TearDown() override
    {
        // Our process takes the clipboard back, so no other client serves it on.
        QApplication::clipboard()->clear(QClipboard::Clipboard);
        templates.clear();
        mesh = TFreeMesh(static_cast<FreeMeshData*>(nullptr));
        model = TLrSection(vxGraphics());
        document = vDocument();
        ControllerFixture::TearDown();
    }

    // The model box of every rendered stroke's centre line.
    QRectF strokesBox() const
    {
        QRectF box;
        for (const TLinearStrokesTemplate& t : templates) {
            for (const TGraphicsBase& item : t->children())
                box |= vCurve(item)->boundingRect();
        }
        return box;
    }

    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString file = path(name);
        EXPECT_TRUE(writeFile(file, bytes));
        return file;
    }

    const QRectF Form = QRectF(150, 150, 120, 60);
    vDocument document;
    TLrSection model{vxGraphics()};
    TFreeMesh mesh{static_cast<FreeMeshData*>(nullptr)};
    QList<TLinearStrokesTemplate> templates;

private:
    std::unique_ptr<testsupport::ClipboardLock> _clipboard_lock;
    QWidget _stamp;
};

TEST_F(ClipboardAI, CopyServesPostScriptThatInksWhereTheDrawingIs)
{
    QUILLION_REQUIRE(!testsupport::findProgram("gs").isEmpty(), "Ghostscript (gs)");
    ASSERT_GT(strokesBox().width(), 50.0);
    const int undoBefore = view->undoStack()->count();
    controller->copyAICB();
    EXPECT_EQ(view->undoStack()->count(), undoBefore);

    const QByteArray text = xclipOut(Aicb);
    ASSERT_TRUE(text.startsWith("%!PS-Adobe-3.0")) << text.left(200).toStdString();
    // The box of the whole model, in model points.
    const QRectF box = boxAfter(QString::fromLatin1(text), QStringLiteral("%%BoundingBox:"));
    const QRectF modelBox = TGraphicsBase(document.model())->boundingRect();
    EXPECT_NEAR(box.left(), modelBox.left(), 1.0);
    EXPECT_NEAR(box.top(), modelBox.top(), 1.0);
    EXPECT_NEAR(box.width(), modelBox.width(), 1.0);

    // Ghostscript reads it with the prolog it carries and finds ink inside the box.
    const QString file = write(QStringLiteral("copy.eps"), text);
    QString output;
    EXPECT_TRUE(ghostscript({"-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=nullpage", file}, &output))
        << output.toStdString();
    ASSERT_TRUE(ghostscript({"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=bbox", file}, &output))
        << output.toStdString();
    const QRectF ink = boxAfter(output, QStringLiteral("%%HiResBoundingBox:"));
    ASSERT_FALSE(ink.isEmpty()) << output.toStdString();
    EXPECT_TRUE(box.adjusted(-1, -1, 1, 1).contains(ink));

    // Read back, the paths lie where the strokes are once mirrored inside
    // the box: the box and the paths agree on where the drawing is.
    std::istringstream in(text.toStdString());
    QList<TGraphicsBase> curves;
    QRectF read;
    ASSERT_TRUE(read_eps(&in, curves, read));
    ASSERT_FALSE(curves.isEmpty());
    const QRectF paths = unionOf(curves);
    const QRectF mirrored(paths.left(), read.top() + read.bottom() - paths.bottom(), paths.width(), paths.height());
    const QRectF strokes = strokesBox();
    // Within a stroke's width (the lines' interval at most).
    const double width = Form.height() / 12.0;
    EXPECT_NEAR(mirrored.left(), strokes.left(), width);
    EXPECT_NEAR(mirrored.right(), strokes.right(), width);
    EXPECT_NEAR(mirrored.top(), strokes.top(), width);
    EXPECT_NEAR(mirrored.bottom(), strokes.bottom(), width);
    // And Ghostscript inks the same place.
    EXPECT_NEAR(ink.left(), paths.left(), 2.0);
    EXPECT_NEAR(ink.bottom(), paths.bottom(), 2.0);
}

TEST_F(ClipboardAI, CopyServesAOnePagePdfOfTheDrawing)
{
    for (const char* program : {"pdfinfo", "pdftoppm"})
        QUILLION_REQUIRE(!testsupport::findProgram(program).isEmpty(), program);
    // The form alone: its page is the form's size, and the form is on it
    // though it lies far from the model's origin.
    view->setSelection({mesh}, true);
    controller->copyAICB();
    const QByteArray pdf = xclipOut(Pdf);
    ASSERT_TRUE(pdf.startsWith("%PDF"));
    const QString file = write(QStringLiteral("copy.pdf"), pdf);
    QProcess info;
    info.start(testsupport::findProgram("pdfinfo"), {file});
    ASSERT_TRUE(info.waitForFinished(60000));
    ASSERT_EQ(info.exitCode(), 0) << info.readAllStandardError().toStdString();
    const QString text = QString::fromLocal8Bit(info.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << text.toStdString();
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(text);
    ASSERT_TRUE(size.hasMatch()) << text.toStdString();
    const QRectF formBox = TGraphicsBase(mesh)->boundingRect();
    EXPECT_NEAR(size.captured(1).toDouble(), std::trunc(formBox.width()), 1.0);
    EXPECT_NEAR(size.captured(2).toDouble(), std::trunc(formBox.height()), 1.0);

    QProcess render;
    render.start(testsupport::findProgram("pdftoppm"),
                 {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"), QStringLiteral("-singlefile"), file,
                  path(QStringLiteral("page"))});
    ASSERT_TRUE(render.waitForFinished(60000));
    const QImage page(path(QStringLiteral("page.png")));
    ASSERT_FALSE(page.isNull());
    EXPECT_GT(dialogtest::inkCoverage(page), 0.02);
}

TEST_F(ClipboardAI, ASelectedTemplateCopiesItsFormAndAFailedCopyKeepsTheClipboard)
{
    view->setSelection({templates.first()}, true);
    QMimeData mime;
    ASSERT_TRUE(controller->prepareMimeDataAICB(mime));
    const QRectF box = boxAfter(QString::fromLatin1(mime.data(Aicb)), QStringLiteral("%%BoundingBox:"));
    const QRectF formBox = TGraphicsBase(mesh)->boundingRect();
    EXPECT_NEAR(box.left(), formBox.left(), 1.0);
    EXPECT_NEAR(box.width(), formBox.width(), 1.0);
    EXPECT_NEAR(box.height(), formBox.height(), 1.0);

    // The list form writes the AI document form.
    QMimeData listed;
    ASSERT_TRUE(controller->prepareMimeDataAICB(listed, {mesh}));
    EXPECT_TRUE(listed.data(Aicb).startsWith("%!PS-Adobe-3.0\n%%Creator: Quillion\n"));

    // An empty page has nothing to write: the clipboard keeps what it held.
    view->installDocument(vDocument(QSizeF(100, 100), 72));
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    controller->copyAICB();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("kept"));
    EXPECT_FALSE(QApplication::clipboard()->mimeData()->hasFormat(Aicb));
}

TEST_F(ClipboardAI, ClipboardDataIsAnyFormatThePasteOrTheCopyKnows)
{
    const struct { const char* format; bool has; } cases[] = {
        {"orvane/quillion", true}, {"application/x-adobe-aicb", true}, {"application/pdf", true},
        {"text/plain", false}, {"image/png", false}};
    for (const auto& c : cases) {
        auto* mime = new QMimeData;
        mime->setData(QString::fromLatin1(c.format), QByteArray("x"));
        QApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
        EXPECT_EQ(controller->hasClipboardData(), c.has) << c.format;
    }
}

// Text another program would serve: a filled rectangle and a stroked cubic in
// a box of 100 x 50 points.
QByteArray servedText(const QByteArray& body)
{
    return "%!PS-Adobe-3.0\n%%Creator: another program\n%%BoundingBox: 0 0 100 50\n%%EndComments\n"
           "%%BeginProlog\n/m {moveto} def\n%%EndProlog\n%%BeginSetup\n%%EndSetup\n"
           + body + "\n%%PageTrailer\ngsave annotatepage grestore showpage\n%%Trailer\n%%EOF\n";
}

const QByteArray TwoPaths = "0 0 0 1 k 10 10 m 90 10 l 90 40 l f\n0 0 0 1 K 1 w 0 0 m 10 0 20 10 20 20 c S";

class ClipboardAIPaste : public ClipboardAI
{
protected:
    // Serves the text through another client, pastes it as a person answers
    // the dialog (`choice` "buttonTemplate", "buttonMask" or "cancel"), and
    // counts what the paste added.
    void paste(const QByteArray& text, const char* choice)
    {
        const QString file = write(QStringLiteral("served.ps"), text);
        XclipOwner owner(file, Aicb);
        ASSERT_TRUE(owner.ready);
        const QMimeData* mime = QApplication::clipboard()->mimeData(QClipboard::Clipboard);
        ASSERT_TRUE(mime && mime->hasFormat(Aicb));
        bool asked = false;
        const QString answer = QString::fromLatin1(choice);
        dialogtest::whenShown<PasteAICBDialog>([&](PasteAICBDialog* dialog) {
            asked = true;
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Paste Curves"));
            EXPECT_TRUE(dialog->buttonTemplate->isChecked());
            if (answer == QLatin1String("cancel")) {
                QTest::mouseClick(dialog->buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
                return;
            }
            auto* button = dialog->findChild<QRadioButton*>(answer);
            ASSERT_TRUE(button);
            QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, button->height() / 2));
            EXPECT_TRUE(button->isChecked());
            QTest::mouseClick(dialog->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
        QMetaObject::invokeMethod(controller, "_paste_adobe_aicb", Qt::DirectConnection,
                                  Q_ARG(TLayer, TLayer(document.model())), Q_ARG(const QMimeData*, mime));
        EXPECT_TRUE(asked);
    }

    QList<TGraphicsBase> formsOf() const
    {
        QList<TGraphicsBase> forms;
        for (const TGraphicsBase& child : TGraphicsGroup(document.model())->children()) {
            if (child->objectType() == 0x1004101u)
                forms.append(child);
        }
        return forms;
    }
};

TEST_F(ClipboardAIPaste, TextAsATemplateGoesIntoANewFormOfTheDocument)
{
    const int undoBefore = view->undoStack()->count();
    paste(servedText(TwoPaths), "buttonTemplate");
    const QList<TGraphicsBase> forms = formsOf();
    ASSERT_EQ(forms.size(), 2);
    const TGraphicsBase pasted = forms.last();
    EXPECT_NE(pasted, TGraphicsBase(mesh));
    EXPECT_EQ(view->undoStack()->count(), undoBefore + 1);
    ASSERT_EQ(pasted->getChildsCount(), 1);
    const TFreeStrokesTemplate imported(pasted->childAt(0));
    EXPECT_EQ(imported->caption(), QStringLiteral("Import"));
    const QList<TGraphicsBase> curves = imported.templateCurves()->children();
    ASSERT_EQ(curves.size(), 2);
    // The table's nodes: the rectangle's three corners, closed (the template
    // keeps no node that repeats its start), and the cubic open.
    const vCurve rectangle(curves[0]);
    QVector<QPointF> corners;
    for (const vNode& node : rectangle->nodes()) {
        if (!std::any_of(corners.begin(), corners.end(),
                         [&](const QPointF& p) { return QLineF(p, node.position).length() < 1e-9; }))
            corners.append(node.position);
    }
    EXPECT_EQ(corners.size(), 3);
    EXPECT_TRUE(rectangle->isClosed());
    EXPECT_EQ(vCurve(curves[1])->nodesCount(), 4);
    EXPECT_FALSE(vCurve(curves[1])->isClosed());
    EXPECT_EQ(view->selection(false)->children(), QList<TGraphicsBase>({pasted}));
}

TEST_F(ClipboardAIPaste, TextAsAMaskLiesMirroredOnThePageCentre)
{
    paste(servedText(TwoPaths), "buttonMask");
    const QList<TGraphicsBase> forms = formsOf();
    ASSERT_EQ(forms.size(), 2);
    const QList<TGraphicsBase>& mask = TFreeMesh(forms.last())->vectorMask();
    ASSERT_EQ(mask.size(), 2);
    // The rectangle (10, 10)-(90, 40) of the box (0, 0, 100, 50), y up,
    // turned y down about the box's middle and centred on the page.
    const QPointF page = TGraphicsBase(document)->boundingRect().center();
    const QRectF expected(page.x() - 50 + 10, page.y() - (40 - 25), 80, 30);
    const QRectF got = vCurve(mask[0])->boundingRect();
    EXPECT_NEAR(got.left(), expected.left(), 1e-6);
    EXPECT_NEAR(got.top(), expected.top(), 1e-6);
    EXPECT_NEAR(got.width(), expected.width(), 1e-6);
    EXPECT_NEAR(got.height(), expected.height(), 1e-6);
}

TEST_F(ClipboardAIPaste, CancelledOrUnreadablePastesNothingAndAFailureSaysSo)
{
    const int undoBefore = view->undoStack()->count();
    paste(servedText(TwoPaths), "cancel");
    EXPECT_EQ(formsOf().size(), 1);
    EXPECT_TRUE(warnings.isEmpty());

    const struct { const char* why; QByteArray body; } broken[] = {
        {"an operator short of operands", "10 10 m 90 10 l f 5 l S"},
        {"a malformed radix number", "10 10 m 1#5 9 l S"},
        {"an infinite coordinate", "10 10 m 1e999 9 l S"},
        {"no paths", "0 0 0 1 k"},
    };
    for (const auto& b : broken) {
        for (const char* choice : {"buttonTemplate", "buttonMask"}) {
            warnings.clear();
            paste(servedText(b.body), choice);
            EXPECT_EQ(formsOf().size(), 1) << b.why << " " << choice;
            EXPECT_EQ(view->undoStack()->count(), undoBefore) << b.why << " " << choice;
            ASSERT_EQ(warnings.size(), 1) << b.why << " " << choice;
            EXPECT_TRUE(warnings.first().startsWith(QStringLiteral("Paste: "))) << warnings.first().toStdString();
        }
    }
}

TEST_F(ClipboardAIPaste, CopiedFormPastedAsItsMaskLiesWhereItsStrokesAre)
{
    view->setSelection({mesh}, true);
    controller->copyAICB();
    const QByteArray text = xclipOut(Aicb);
    ASSERT_TRUE(text.startsWith("%!PS-Adobe-3.0"));
    QApplication::clipboard()->clear(QClipboard::Clipboard);
    // With the form still selected, its outline of strokes becomes its mask.
    paste(text, "buttonMask");
    const QList<TGraphicsBase>& mask = mesh->vectorMask();
    ASSERT_FALSE(mask.isEmpty());
    const QRectF got = unionOf(mask);
    const QRectF strokes = strokesBox();
    const double width = Form.height() / 12.0;
    EXPECT_NEAR(got.left(), strokes.left(), width);
    EXPECT_NEAR(got.right(), strokes.right(), width);
    EXPECT_NEAR(got.top(), strokes.top(), width);
    EXPECT_NEAR(got.bottom(), strokes.bottom(), width);
}

TEST_F(ClipboardAIPaste, TextAsATemplateOfTheSelectedFormIsOneUndoStep)
{
    view->setSelection({mesh}, true);
    const int undoBefore = view->undoStack()->count();
    const int templatesBefore = mesh->getChildsCount();
    paste(servedText(TwoPaths), "buttonTemplate");
    EXPECT_EQ(formsOf().size(), 1);
    ASSERT_EQ(mesh->getChildsCount(), templatesBefore + 1);
    EXPECT_EQ(view->undoStack()->count(), undoBefore + 1);
    EXPECT_EQ(view->undoStack()->text(undoBefore), QStringLiteral("paste"));
    const TFreeStrokesTemplate imported(mesh->childAt(mesh->getChildsCount() - 1));
    EXPECT_EQ(imported->caption(), QStringLiteral("Import"));
    EXPECT_EQ(imported.templateCurves()->children().size(), 2);
    view->undoStack()->undo();
    EXPECT_EQ(mesh->getChildsCount(), templatesBefore);
}

} // namespace
