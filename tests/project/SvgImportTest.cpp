// SVG drawings brought into a document through the controller, as a user
// does it: the file dialog and the questions answered on screen, judged by
// what lands in the document, its undo entries and the settings kept.

#include "view/InputTestSupport.h"

#include "geometry/vCurve.h"
#include "model/TGraphicsGroup.h"
#include "project/vProjectHandler.h"
#include "rendering/TFreeMesh.h"
#include "support/CanonicalXml.h"
#include "templates/advanced/THalftoneStrokesTemplate.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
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

DialogAnswers::Answer chooseFile(const QString& path)
{
    return [path](QWidget* widget) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(path);
        dialog->accept();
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

struct SvgScene : ::testing::Test
{
    SvgScene() { vProjectHandler::init(&canvas.view); }
    ~SvgScene() override
    {
        delete vProjectHandler::_instance;
        vProjectHandler::_instance = nullptr;
    }

    QUndoStack* history() { return canvas.view.undoStack(); }
    TGraphicsGroup root() { return TGraphicsGroup(canvas.root); }
    QByteArray saved() const
    {
        QByteArray bytes;
        if (!vProjectHandler::projectFileBytes(canvas.document, QColor(Qt::white), bytes))
            return QByteArray();
        return testsupport::renumberedIds(testsupport::canonicalXml(bytes));
    }
    vEnvironment* hub() { return vEnvironment::instance(); }
    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return path;
    }

    QTemporaryDir dir;
    CanvasView canvas{1.0};
};

// One cubic piece: four nodes.
vCurve piece(double x)
{
    return vCurve(QVector<vNode>{{x, 0, vNode::Corner}, {x + 1, 0, vNode::Control}, {x + 2, 1, vNode::Control},
                                 {x + 3, 3, vNode::Corner}},
                  false);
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
        EXPECT_EQ(saved(), before);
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

} // namespace
