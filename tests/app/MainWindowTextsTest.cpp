// The names a person reads in the window: the History's steps and the
// titles of the dialogs, each reached as a person reaches it, from the menu
// bar, with the pointer on the canvas or by dropping a file on it.

#include "FormInkSupport.h"
#include "MainWindowTestSupport.h"

#include "dialogs/PlaceImageDialog.h"
#include "library/NewStrokesGallery.h"
#include "model/TObjects.h"
#include "project/BatchDialog.h"
#include "project/ColorIndexDialog.h"
#include "project/PasteAICBDialog.h"
#include "view/vGLWidget.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QUndoStack>
#include <QUrl>

#include <type_traits>

namespace windowtexts {

using namespace windowtest;

// Drives the real window through its menus and canvas and reads back the names it shows. open()
// must run first: view and form are empty until then. The helpers that click or choose end in
// settle(), so that lastStep() and the history's index are read after the program's timers have
// run.
class WindowTexts : public MainWindowTest
{
protected:
    void open()
    {
        // A failed ASSERT returns only from the function it stands in; the macro makes open() stop
        // too, before it reads a window that never came up.
        ASSERT_NO_FATAL_FAILURE(openFixtureActive());
        view = window->view();
        form = firstFormIn(view->model());
        ASSERT_FALSE(form.isNull());
    }
    // Inside the class this hides windowtest::settle(). The test clock stands still unless
    // advanced, and several rounds are run because an event handled in one may start a timer that
    // only the next lets run out.
    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            ViewClock::advance(1000);
        }
        QCoreApplication::processEvents();
    }
    // The form chosen with the pointer.
    void clickForm()
    {
        const QRectF area = form.formCurve()->boundingRect();
        // The click goes to the native window, not to the view, so the point is taken from the
        // drawing's coordinates to the view's, then to the window's. Qt then finds the widget
        // under it as for a real click.
        const QPoint at = view->mapTo(window.get(), view->viewTransform().map(area.center()).toPoint());
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        settle();
        ASSERT_TRUE(view->fetchSelection());
    }
    void choose(const char* menuName, const char* actionName)
    {
        ASSERT_TRUE(chooseFromMenuBar(*window, menu(menuName), action(actionName)));
        // A dialog the entry opens has to be answered by a poll armed before choose() is called;
        // here the wait only sees that no modal widget is left.
        ASSERT_TRUE(waitFor([] { return !QApplication::activeModalWidget(); }, 60000));
        settle();
    }
    // The index counts the steps done, so the latest is one below it. With an empty history this
    // asks for text(-1), for which Qt gives an empty string.
    QString lastStep() const { return view->undoStack()->text(view->undoStack()->index() - 1); }
    // The layer sections of the tree below the document's own.
    QList<TGraphicsBase> layers() const
    {
        QList<TGraphicsBase> found;
        QList<TGraphicsBase> pending{view->model()};
        while (!pending.isEmpty()) {
            const TGraphicsBase o = pending.takeFirst();
            if (o.isNull())
                continue;
            // The document's own node is told apart by its pointer. The children of a layer found
            // are still queued below, so layers nested in layers are found too.
            if (o.data() != view->model().data() && TObjects::isSection(o->objectType()))
                found.append(o);
            for (int i = 0; i < o->getChildsCount(); ++i)
                pending.append(o->childAt(i));
        }
        return found;
    }
    // A layer made by `make`, chosen and deleted with Edit ▸ Delete: the step
    // the History shows.
    QString deleteMadeLayer(const std::function<void()>& make)
    {
        // The new layer is what remains of the list after `make` once the earlier layers are taken
        // out. Anything but exactly one fails the test and returns an empty name, with nothing
        // deleted.
        const QList<TGraphicsBase> before = layers();
        make();
        QList<TGraphicsBase> made = layers();
        for (const TGraphicsBase& old : before)
            made.removeAll(old);
        if (made.size() != 1) {
            ADD_FAILURE() << made.size() << " layers made";
            return QString();
        }
        view->setSelection({made.first()}, true);
        settle();
        choose("menuEdit", "actionDelete");
        return lastStep();
    }

    vGLWidget* view = nullptr;
    TFreeMesh form{vxGraphics()};
};

// Each step is named by what it did and what to, never with an empty name
// or a misspelling.
TEST_F(WindowTexts, TheHistoryNamesEachStepByWhatItDid)
{
    open();
    const struct
    {
        const char* what;
        std::function<QString()> step;
        // How far the history's index must move: 1 for a template added, 2 for a layer made and
        // then deleted. From an index of 0 the three cases would end at 1, 3 and 5.
        int steps;
        const char* shown;
    } cases[] = {
        {"Ziduviv ▸ Add Template on the chosen form",
         [this] {
             clickForm();
             choose("menuStrokes", "actionNew_strokes");
             return lastStep();
         },
         1, "add linear"},
        {"a new layer deleted",
         [this] { return deleteMadeLayer([this] { choose("menuStrokes", "actionNew_section"); }); }, 2,
         "delete 'layer'"},
        {"the Indexed Color layer deleted",
         [this] {
             return deleteMadeLayer([this] {
                 clickForm();
                 // Armed before the menu entry is chosen, since a dialog running its own loop
                 // would keep choose() from returning.
                 onNextModal<ColorIndexDialog>([](ColorIndexDialog* dialog) {
                     auto* colours = dialog->findChild<QSpinBox*>(QStringLiteral("colorEdit"));
                     // On failure this leaves only the lambda, with the dialog still open;
                     // closeIfLeftOpen() rejects it after 600 checks 50 ms apart, about 30
                     // seconds.
                     ASSERT_TRUE(testsupport::focusAndWait(*colours));
                     // Selects the number already there, so that the 2 replaces it: typed beside
                     // an 8 it would give 82 or 28.
                     QTest::keyClick(colours, Qt::Key_A, Qt::ControlModifier);
                     QTest::keyClicks(colours, QStringLiteral("2"));
                     QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("startButton")), Qt::LeftButton);
                 });
                 choose("menuActions", "actionIndexed_Color");
             });
         },
         2, "delete 'layer'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one window and one history, so each is measured from where the one
        // before it ended.
        const int steps = view->undoStack()->index();
        const QString shown = c.step();
        EXPECT_EQ(view->undoStack()->index(), steps + c.steps);
        EXPECT_EQ(shown, QString::fromLatin1(c.shown));
    }
}

// Every dialog says in its title what it is for.
TEST_F(WindowTexts, EveryDialogIsTitledByWhatItDoes)
{
    open();
    // An SVG drawing to import, and a picture to drop on the canvas.
    const QString svg = path(QStringLiteral("drawing.svg"));
    {
        // The block ends the file's life, which flushes and closes it before the import reads it.
        QFile file(svg);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">"
                   "<path d=\"M10 10 L90 10 L90 90 Z\"/></svg>");
    }
    const QString picture = path(QStringLiteral("picture.png"));
    QImage grey(60, 40, QImage::Format_RGB32);
    grey.fill(Qt::gray);
    ASSERT_TRUE(grey.save(picture));

    // Reads the title of the next dialog of the kind and closes it.
    const auto titleOfNext = [](auto* kind, const std::function<void()>& open) {
        using Kind = std::remove_pointer_t<decltype(kind)>;
        // Shared with the poll, not held by reference: if the dialog never shows, the wait below
        // can give up while the poll's timer is still pending.
        auto title = std::make_shared<QString>();
        auto seen = std::make_shared<bool>(false);
        onNextModal<Kind>([title, seen](Kind* dialog) {
            *seen = true;
            *title = dialog->windowTitle();
            dialog->reject();
        });
        open();
        // Both conditions are needed: no modal widget is active before the dialog opens either,
        // and `seen` is set before the dialog is rejected.
        EXPECT_TRUE(waitFor([seen] { return *seen && !QApplication::activeModalWidget(); }, 60000));
        return *title;
    };
    const struct
    {
        const char* what;
        std::function<QString()> title;
        const char* shown;
    } cases[] = {
        {"File ▸ New Gallery",
         [&] {
             // The null pointer only carries the dialog's type into the generic lambda; it is
             // never dereferenced.
             return titleOfNext(static_cast<NewStrokesGallery*>(nullptr), [this] {
                 ASSERT_TRUE(chooseFromMenuBar(*window, menu("menuFile"), action("actionNew_Gallery")));
             });
         },
         "New Gallery"},
        {"Actions ▸ Apply To Files",
         [&] {
             return titleOfNext(static_cast<BatchDialog*>(nullptr), [this] {
                 ASSERT_TRUE(chooseFromMenuBar(*window, menu("menuActions"), action("menuApply_to_files")));
             });
         },
         "Apply To Files"},
        {"File ▸ Import of a drawing",
         [&] {
             // Two dialogs follow each other here. The poll for the second ignores the file
             // dialog, whose type does not match, and goes on asking until the paste dialog is
             // active.
             auto files = answerNextFileDialog(svg);
             return titleOfNext(static_cast<PasteAICBDialog*>(nullptr), [this] {
                 ASSERT_TRUE(chooseFromMenuBar(*window, menu("menuFile"), action("actionImport")));
             });
         },
         "Paste Curves"},
        {"File ▸ Export",
         [&] {
             // The empty path means Escape, so no file is chosen. The title comes from the file
             // dialog's own answer, and the checks are EXPECTs because an ASSERT cannot stand in a
             // lambda that returns a value.
             auto files = answerNextFileDialog(QString());
             EXPECT_TRUE(chooseFromMenuBar(*window, menu("menuFile"), action("actionExport")));
             EXPECT_TRUE(waitFor([files] { return files->seen && !QApplication::activeModalWidget(); }, 60000));
             return files->title;
         },
         "Export"},
        {"a picture dropped on the canvas",
         [&] {
             return titleOfNext(static_cast<PlaceImageDialog*>(nullptr), [&] {
                 QMimeData data;
                 data.setUrls({QUrl::fromLocalFile(picture)});
                 const QPoint at = view->rect().center();
                 // Qt delivers a drop after a drag has entered the widget, so the view gets both
                 // events in that order. sendEvent() returns once the event is handled, so the
                 // local `data` outlives both deliveries.
                 QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
                 QCoreApplication::sendEvent(view, &enter);
                 QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
                 QCoreApplication::sendEvent(view, &drop);
             });
         },
         "Place Image"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.title(), QString::fromLatin1(c.shown));
        // Lets what the closed dialog left pending run out before the next case opens a menu.
        settle();
    }
}

} // namespace windowtexts
