// Help that follows the mouse, as a user meets it: the pointer rests on a
// control of the top bar or the layers panel and, half a second later on the
// test's clock, the Quick Help dock shows that control's page; F1 shows the
// dock, a change of the help language reloads the page, and Manuals goes to
// the address of the online manual. Every help tag the window uses has a
// page in both languages.

#include "MainWindowTestSupport.h"
#include "PanelSupport.h"

#include "support/WindowFocus.h"

#include "app/QuickHelpWidget.h"
#include "support/Eventually.h"

#include <QDesktopServices>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWidget>
#include <QRegularExpression>
#include <QSet>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolButton>
#include <QUrl>

#include <cstdlib>
#include <ostream>

// Failures name the texts, not their bytes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

using windowtest::MainWindowTest;
using windowtest::projectStore;

QDir docs()
{
    return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/docs"));
}

// The text a page shows, read independently of the widget.
QString pageText(const QString& language, const QString& tag)
{
    QFile file(docs().filePath(language + QLatin1Char('/') + tag + QStringLiteral(".html")));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<no page %1/%2>").arg(language, tag);
    QTextDocument document;
    document.setHtml(QString::fromUtf8(file.readAll()));
    return document.toPlainText();
}

// Gets the URLs that the desktop services would open.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened.append(url); }
};

class QuickHelp : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        projectStore().setValue(QStringLiteral("language"), 1);
        // The zoom buttons are among the controls pointed at.
        projectStore().setValue(QStringLiteral("show_zoom_toolbar"), true);
    }

    void openExample()
    {
        start({fixture()});
        ASSERT_TRUE(waitForWorkspace());
        help = window->quickHelp();
        ASSERT_TRUE(help);
    }

    QString shown() const { return help->textBrowser()->toPlainText(); }
    QDockWidget* helpDock() const { return dock("quickHelp"); }

    void showDock()
    {
        QAction* quickHelp = action("actionQuick_Help");
        if (!quickHelp->isChecked())
            quickHelp->trigger();
        ASSERT_TRUE(helpDock()->isVisible());
    }

    // One move of the pointer onto the middle of the widget, handed to the
    // window it lies in as the window system delivers it, at once and
    // without running the event loop: the shared pointer of the X server
    // (which other tests move) plays no part, and no move of its own can
    // come between this one and what the test reads next.
    void pointAt(QWidget* widget)
    {
        // The panels' views make the docks native windows of their own: the
        // move goes to the window the widget lies in.
        QWidget* top = widget->isWindow() ? widget : widget->nativeParentWidget();
        ASSERT_TRUE(top && top->windowHandle());
        const QPoint middle = widget->mapTo(top, widget->rect().center());
        const QPoint global = widget->mapToGlobal(widget->rect().center());
        QMouseEvent move(QEvent::MouseMove, middle, middle, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(top->windowHandle(), &move);
    }

    // Returns where on the screen the pointer went.
    QPoint pointAt(QQuickItem* item)
    {
        const paneltest::WindowPoint middle = paneltest::windowPointOf(item, item->boundingRect().center());
        EXPECT_TRUE(middle.window) << "the item shows in no panel";
        if (!middle.window)
            return QPoint();
        QTest::mouseMove(middle.window, middle.at);
        QCoreApplication::processEvents();
        return middle.window->mapToGlobal(middle.at);
    }

    QToolButton* topBarButton(const char* name) const { return child<QToolButton>(name); }

    QQuickItem* panelItem(const QString& name) const
    {
        for (QQuickWidget* view : window->helpController().views()) {
            if (!view->rootObject())
                continue;
            if (auto* item = view->rootObject()->findChild<QQuickItem*>(name))
                return item;
        }
        return nullptr;
    }

    QuickHelpWidget* help = nullptr;
};

TEST_F(QuickHelp, APageComesOnlyAfterThePointerRestsHalfASecond)
{
    openExample();
    showDock();
    ViewClock::advance(1000);
    // With no control found yet the dock shows the index.
    EXPECT_EQ(shown(), pageText("en", "index"));

    pointAt(topBarButton("penButton"));
    EXPECT_EQ(window->helpController().currentTag(), QStringLiteral("penButton"));
    ViewClock::advance(499);
    EXPECT_EQ(shown(), pageText("en", "index"));
    ViewClock::advance(1);
    EXPECT_EQ(shown(), pageText("en", "penButton"));

    // A sweep over three controls: only the one under the pointer when it
    // stopped counts, half a second after it was reached.
    pointAt(topBarButton("zoomIn"));
    ViewClock::advance(300);
    pointAt(topBarButton("zoomOut"));
    ViewClock::advance(300);
    pointAt(topBarButton("zoomSelected"));
    ViewClock::advance(499);
    EXPECT_EQ(shown(), pageText("en", "penButton"));
    ViewClock::advance(1);
    EXPECT_EQ(shown(), pageText("en", "zoomSelected"));
}

TEST_F(QuickHelp, TheLayersPanelControlsHaveTheirPagesAndTheDeepestItemWins)
{
    openExample();
    showDock();
    QQuickItem* add = panelItem(QStringLiteral("layersAdd"));
    ASSERT_TRUE(add);
    ASSERT_TRUE(paneltest::waitShown(add));
    const QPoint pointer = pointAt(add);
    // The button lies inside other named items of the panel: the button is
    // what the user points at.
    EXPECT_EQ(window->helpController().currentTag(), QStringLiteral("layersAdd"));
    ViewClock::advance(500);
    EXPECT_EQ(shown(), pageText("en", "layersAdd"));
    // Its rectangle is the button's, on the screen, around the pointer.
    const QRect found = window->helpController().currentRect();
    EXPECT_EQ(found.size(), QSize(qRound(add->width()) + 1, qRound(add->height()) + 1));
    EXPECT_TRUE(found.contains(pointer)) << pointer.x() << "," << pointer.y();

    QQuickItem* lock = panelItem(QStringLiteral("layersLock"));
    ASSERT_TRUE(lock);
    pointAt(lock);
    ViewClock::advance(500);
    EXPECT_EQ(shown(), pageText("en", "layersLock"));
}

TEST_F(QuickHelp, ATagWithoutAPageKeepsTheLastPageAndTheSameTagReadsNothingAgain)
{
    openExample();
    showDock();
    pointAt(topBarButton("undo"));
    ViewClock::advance(500);
    ASSERT_EQ(shown(), pageText("en", "undo"));

    emit vEnvironment::instance()->showQuickHelp(QStringLiteral("noSuchControl"), QRect());
    EXPECT_EQ(help->currentTag(), QStringLiteral("noSuchControl"));
    EXPECT_EQ(shown(), pageText("en", "undo"));

    // Back on the same control: the tag changes back and its page returns.
    pointAt(topBarButton("redo"));
    ViewClock::advance(500);
    ASSERT_EQ(shown(), pageText("en", "redo"));
    help->textBrowser()->setPlainText(QStringLiteral("marker"));
    // A move within the same control starts no new wait and reads no page.
    pointAt(topBarButton("redo"));
    EXPECT_FALSE(window->helpController().isPending());
    ViewClock::advance(1000);
    EXPECT_EQ(shown(), QStringLiteral("marker"));
}

TEST_F(QuickHelp, WithTheDockHiddenNothingIsReadAndF1ShowsTheCurrentPage)
{
    openExample();
    QAction* quickHelp = action("actionQuick_Help");
    if (quickHelp->isChecked())
        quickHelp->trigger();
    ASSERT_FALSE(helpDock()->isVisible());
    ViewClock::advance(1000);
    const QString before = shown();

    pointAt(topBarButton("rulerButton"));
    ViewClock::advance(500);
    // The tag is kept, the page waits for the dock.
    EXPECT_EQ(help->currentTag(), QStringLiteral("rulerButton"));
    EXPECT_EQ(shown(), before);

    ASSERT_TRUE(testsupport::focusAndWait(*window->centralWidget()));
    QTest::keyClick(window.get(), Qt::Key_F1);
    ASSERT_TRUE(helpDock()->isVisible());
    EXPECT_TRUE(quickHelp->isChecked());
    EXPECT_EQ(shown(), pageText("en", "rulerButton"));
    // The page is drawn: text that stands out from the browser's ground.
    EVENTUALLY(help->textBrowser()->viewport()->isVisible());
    const QImage grabbed = helpDock()->grab().toImage();
    if (qEnvironmentVariableIsSet("QUILLION_SHOT_DIR"))
        grabbed.save(qEnvironmentVariable("QUILLION_SHOT_DIR") + QStringLiteral("/quick-help.png"));
    const QImage page = help->textBrowser()->viewport()->grab().toImage();
    const int ground = qGray(page.pixel(page.width() - 2, page.height() - 2));
    int ink = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            ink += std::abs(qGray(page.pixel(x, y)) - ground) > 80 ? 1 : 0;
    EXPECT_GT(ink, 50);

    QTest::keyClick(window.get(), Qt::Key_F1);
    EXPECT_FALSE(helpDock()->isVisible());
}

TEST_F(QuickHelp, ChoosingRussianReloadsThePageFromTheRussianFolderHalfASecondLater)
{
    openExample();
    showDock();
    pointAt(topBarButton("toolButton"));
    ViewClock::advance(500);
    ASSERT_EQ(shown(), pageText("en", "toolButton"));

    projectStore().setValue(QStringLiteral("language"), 2);
    emit vEnvironment::instance()->preferencesChanged();
    ViewClock::advance(499);
    EXPECT_EQ(shown(), pageText("en", "toolButton"));
    ViewClock::advance(1);
    EXPECT_EQ(shown(), pageText("ru", "toolButton"));
    EXPECT_NE(pageText("ru", "toolButton"), pageText("en", "toolButton"));

    // The same language again changes nothing.
    help->textBrowser()->setPlainText(QStringLiteral("marker"));
    emit vEnvironment::instance()->preferencesChanged();
    ViewClock::advance(1000);
    EXPECT_EQ(shown(), QStringLiteral("marker"));
}

TEST_F(QuickHelp, ManualsOpensTheOnlineManual)
{
    openExample();
    UrlCatcher catcher;
    const QString scheme = MainWindow::manualsUrl().scheme();
    ASSERT_FALSE(scheme.isEmpty());
    QDesktopServices::setUrlHandler(scheme, &catcher, "open");
    action("actionManuals")->trigger();
    QDesktopServices::unsetUrlHandler(scheme);
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(catcher.opened.first(), MainWindow::manualsUrl());
    EXPECT_TRUE(catcher.opened.first().isValid());
}

// With no browser to start, the click still shows something: a message that
// says so and gives the address.
TEST_F(QuickHelp, ManualsWithoutABrowserSaysSoWithTheAddress)
{
    openExample();
    // Nothing on the search path and no browser named: none can be started.
    QTemporaryDir nothing;
    ASSERT_TRUE(nothing.isValid());
    const QByteArray path = qgetenv("PATH");
    const QByteArray browser = qgetenv("BROWSER");
    const QByteArray defaultBrowser = qgetenv("DEFAULT_BROWSER");
    qputenv("PATH", QFile::encodeName(nothing.path()));
    qunsetenv("BROWSER");
    qunsetenv("DEFAULT_BROWSER");
    // Where the box's label laid the address out: the lines holding its
    // first and its last character, and whether the label's width holds it.
    const QString address = MainWindow::manualsUrl().toString();
    int firstLine = -1;
    int lastLine = -2;
    bool fits = false;
    auto told = windowtest::answerNextBox(QMessageBox::Ok, [&](QMessageBox* box) {
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        QTextDocument* text = label ? label->findChild<QTextDocument*>() : nullptr;
        if (!text)
            return;
        const int at = text->toPlainText().indexOf(address);
        if (at < 0)
            return;
        const int end = at + address.size() - 1;
        const QTextBlock block = text->findBlock(at);
        if (!block.contains(end) || !block.layout())
            return;
        const QTextLine first = block.layout()->lineForTextPosition(at - block.position());
        const QTextLine last = block.layout()->lineForTextPosition(end - block.position());
        if (!first.isValid() || !last.isValid())
            return;
        firstLine = first.lineNumber();
        lastLine = last.lineNumber();
        fits = first.naturalTextWidth() <= label->contentsRect().width() + 0.5;
    });
    const bool chosen = windowtest::chooseFromMenuBar(*window, menu("menuHelp"), action("actionManuals"));
    const bool seen = windowtest::waitFor([&] { return told->seen; }, 10000);
    qputenv("PATH", path);
    if (!browser.isEmpty())
        qputenv("BROWSER", browser);
    if (!defaultBrowser.isEmpty())
        qputenv("DEFAULT_BROWSER", defaultBrowser);
    ASSERT_TRUE(chosen);
    ASSERT_TRUE(seen) << "Manuals showed nothing";
    EXPECT_EQ(told->title, QStringLiteral("Manuals"));
    EXPECT_TRUE(told->text.contains(MainWindow::manualsUrl().toString())) << told->text.toStdString();
    EXPECT_TRUE(told->text.contains(QStringLiteral("browser"))) << told->text.toStdString();
    // The address is whole on one line, inside the label.
    EXPECT_GE(firstLine, 0) << "the address was not found laid out";
    EXPECT_EQ(firstLine, lastLine);
    EXPECT_TRUE(fits);
}

// Pages are files beside the program that anyone may have edited: whatever
// they hold is shown as far as it goes, and nothing breaks.
TEST_F(QuickHelp, BrokenPagesShowWhatTheyCanAndNothingBreaks)
{
    struct Case
    {
        const char* what;
        QByteArray bytes;
        QString shown;
    };
    const Case cases[] = {
        {"a NUL byte ends the page", QByteArray("<p>before</p>\0<p>after</p>", 26), QStringLiteral("before")},
        {"a NUL byte first leaves an empty page", QByteArray("\0<p>after</p>", 13), QString()},
        {"plain text stays plain, spaces and lines kept", QByteArray("a  b\nc"), QStringLiteral("a  b\nc")},
        {"bytes that are no UTF-8 become replacement marks", QByteArray("<p>\xff\xfe ok</p>"),
         QString(QChar(0xfffd)) + QChar(0xfffd) + QStringLiteral(" ok")},
        {"an unclosed tag", QByteArray("<p><b>bold"), QStringLiteral("bold")},
        {"an empty file", QByteArray(), QString()},
    };
    // The window brings up the hub the widget listens to.
    start();
    QuickHelpWidget widget;
    widget.setQuickHelpVisible(true);
    const QString tag = QStringLiteral("brokenPage%1").arg(QCoreApplication::applicationPid());
    const QString file = docs().filePath(QStringLiteral("en/") + tag + QStringLiteral(".html"));
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            QFile page(file);
            ASSERT_TRUE(page.open(QIODevice::WriteOnly | QIODevice::Truncate));
            page.write(c.bytes);
        }
        widget.textBrowser()->setPlainText(QStringLiteral("before the page"));
        // A tag of its own each round: the same tag twice reads nothing.
        emit vEnvironment::instance()->showQuickHelp(tag + QString::number(round % 2), QRect());
        emit vEnvironment::instance()->showQuickHelp(tag, QRect());
        ++round;
        EXPECT_EQ(widget.textBrowser()->toPlainText(), c.shown);
    }
    QFile::remove(file);
}

// Names that stand for one object or one row (ids, indices) and Qt's own
// inner widgets are no controls with a page of their own.
bool isHelpTag(const QString& name)
{
    static const QRegularExpression perObject(QStringLiteral("^(layerRow|notebookDot)_\\d+$"));
    return !name.isEmpty() && !name.startsWith(QStringLiteral("qt_")) && !perObject.match(name).hasMatch();
}

void collectItems(QQuickItem* item, QSet<QString>& tags)
{
    for (QQuickItem* child : item->childItems()) {
        if (isHelpTag(child->objectName()))
            tags.insert(child->objectName());
        collectItems(child, tags);
    }
}

TEST_F(QuickHelp, EveryHelpTagOfThePanelsAndTheTopBarHasAPageInBothLanguages)
{
    openExample();
    QSet<QString> tags{QStringLiteral("index")};
    for (QQuickWidget* view : window->helpController().views()) {
        ASSERT_TRUE(view->rootObject());
        collectItems(view->rootObject(), tags);
    }
    ASSERT_FALSE(window->helpController().widgets().isEmpty());
    for (QWidget* widget : window->helpController().widgets()) {
        for (QWidget* inner : widget->findChildren<QWidget*>()) {
            if (isHelpTag(inner->objectName()))
                tags.insert(inner->objectName());
        }
    }
    // The panel buttons and the top-bar tools are among them.
    for (const char* expected : {"layersAdd", "layersLock", "penButton", "zoomIn", "transformBar"})
        EXPECT_TRUE(tags.contains(QLatin1String(expected))) << expected;

    QStringList missing;
    for (const QString& tag : tags) {
        for (const char* language : {"en", "ru"}) {
            const QString file = docs().filePath(QLatin1String(language) + QLatin1Char('/') + tag + ".html");
            QFile page(file);
            if (!page.open(QIODevice::ReadOnly) || page.size() == 0)
                missing << QLatin1String(language) + QLatin1Char('/') + tag;
            else if (!Qt::mightBeRichText(QString::fromUtf8(page.readAll())))
                missing << QLatin1String(language) + QLatin1Char('/') + tag + QStringLiteral(" (no HTML)");
        }
    }
    missing.sort();
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char(' ')).toStdString();
}

} // namespace

#include "MainWindowQuickHelpTest.moc"
