// What the process shows of itself: the version and build stamp, the usage
// text, a clear line where no display exists, and a readable look.

#include "app/BuildInfo.h"
#include "app/QuillionApp.h"

#include "support/LookScope.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// Checks what the program tells about itself against outside sources: the build stamp against git,
// the platform against the running system, and the messages of the real executable started without
// a display. The last test measures the contrast of a tooltip, with luminance() as its scale.
// runGit() runs git in the source directory and returns its trimmed output even on failure, so
// callers must look at ok, which is true only when git ended normally with code 0 within 30
// seconds.
QString runGit(const QStringList& arguments, bool* ok)
{
    QProcess git;
    git.start(QStringLiteral("git"), QStringList{QStringLiteral("-C"), QStringLiteral(QUILLION_SOURCE_DIR)} + arguments);
    *ok = git.waitForFinished(30000) && git.exitStatus() == QProcess::NormalExit && git.exitCode() == 0;
    return QString::fromUtf8(git.readAllStandardOutput()).trimmed();
}

TEST(BuildInfo, StampNamesTheProjectVersionAndARealCommit)
{
    EXPECT_EQ(BuildInfo::version(), QStringLiteral(QUILLION_PROJECT_VERSION));
    EXPECT_TRUE(BuildInfo::stamp().startsWith(BuildInfo::version() + QStringLiteral(" (")));

    bool inCheckout = false;
    // Only the success of the call matters, its output is dropped. A missing git program fails
    // here too and leads to the skip.
    runGit({QStringLiteral("rev-parse"), QStringLiteral("HEAD")}, &inCheckout);
    if (!inCheckout)
        GTEST_SKIP() << "the sources are not a git checkout";
    // The commit may be older than the checkout's head, never unknown to it.
    bool known = false;
    // The ^{commit} suffix makes git fail unless the name leads to a commit, so known also proves
    // that the commit exists. The format gives the committer's date, not the author's, as
    // year-month-day.
    const QString date = runGit({QStringLiteral("show"), QStringLiteral("-s"), QStringLiteral("--format=%cd"),
                                 QStringLiteral("--date=short"), BuildInfo::commit() + QStringLiteral("^{commit}")},
                                &known);
    ASSERT_TRUE(known) << BuildInfo::commit().toStdString();
    EXPECT_EQ(BuildInfo::commitDate(), date);
    EXPECT_TRUE(BuildInfo::stamp().contains(BuildInfo::commit()));
    EXPECT_TRUE(BuildInfo::stamp().contains(date));
}

TEST(BuildInfo, PlatformIsTheRunningSystem)
{
    QProcess uname;
    uname.start(QStringLiteral("uname"), {QStringLiteral("-m")});
    ASSERT_TRUE(uname.waitForFinished(10000));
    const QString machine = QString::fromUtf8(uname.readAllStandardOutput()).trimmed();
    EXPECT_TRUE(BuildInfo::platform().endsWith(machine)) << BuildInfo::platform().toStdString();

    QFile release(QStringLiteral("/etc/os-release"));
    // The machine check above has already counted by now; only the comparison of the system's name
    // is skipped.
    if (!release.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "no /etc/os-release to compare with";
    // The multiline option lets ^ and $ match at each line of the file. The quotes are optional
    // and stay outside the group, so PRETTY_NAME="Some System 1" captures Some System 1.
    const QRegularExpression pretty(QStringLiteral("^PRETTY_NAME=\"?([^\"\\n]*)\"?$"),
                                    QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = pretty.match(QString::fromUtf8(release.readAll()));
    ASSERT_TRUE(m.hasMatch());
    EXPECT_TRUE(BuildInfo::platform().startsWith(m.captured(1))) << BuildInfo::platform().toStdString();
}

TEST(ProcessEntry, WithoutADisplayTheProgramSaysSoAfterTheUsageText)
{
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The platform variable has to go as well: a test run that sets it to a plug-in needing no
    // display would pass it on, and the program would start normally.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    // Keeps the settings of whoever runs the tests out of the child process. The directory lives
    // until the test ends, so it outlasts the process.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    QProcess process;
    process.setProcessEnvironment(env);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QStringLiteral(QUILLION_EXECUTABLE), QStringList());
    ASSERT_TRUE(process.waitForFinished(120000));
    // A clean exit with a status, not an abort in the platform plug-in.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(process.exitCode(), 0);
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    const QStringList lines = err.split(QLatin1Char('\n'));
    ASSERT_FALSE(lines.isEmpty());
    // The usage text comes first, so its heading must be the very first line on the error stream.
    EXPECT_EQ(lines.first(), QStringLiteral("Quillion %1 parameters:").arg(QStringLiteral(QUILLION_PROJECT_VERSION)));
    EXPECT_TRUE(lines.contains(QStringLiteral("  --reset_settings            - reset application setting")));
    EXPECT_TRUE(lines.contains(QStringLiteral("  --export     - rendering and export without UI")));
    // The match is case-sensitive and tied to the start of the line, so the usage heading with its
    // capital Q is not counted as a message.
    const QStringList own = lines.filter(QRegularExpression(QStringLiteral("^quillion: ")));
    ASSERT_EQ(own.size(), 1) << err.toStdString();
    EXPECT_TRUE(own.first().contains(QLatin1String("display"))) << err.toStdString();
    // Qt logs its own platform failures under this category; the user should see only the
    // program's line.
    EXPECT_FALSE(err.contains(QLatin1String("qt.qpa"))) << err.toStdString();
}

// Relative luminance from 0 for black to 1 for white. Each channel is first turned from its sRGB
// value into linear light, by a straight line for the darkest values and a power curve above them;
// the three weights add up to 1.
double luminance(QRgb c)
{
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

TEST(ProcessEntry, ToolTipTextStandsOutFromItsBackground)
{
    testsupport::LookScope scope;
    QuillionApp::installLook();
    QWidget owner;
    owner.resize(200, 100);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    QToolTip::showText(owner.mapToGlobal(QPoint(20, 20)), QStringLiteral("Render (Ctrl+R) WWWWWWWW"), &owner);
    QLabel* tip = nullptr;
    // Qt keeps the tooltip's label to itself, so it is found by its object name among the
    // top-level widgets.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("qtooltip_label") && w->isVisible())
            tip = qobject_cast<QLabel*>(w);
    ASSERT_TRUE(tip);
    const QImage image = tip->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Inside the frame, the background is the commonest colour; the text is
    // what differs most from it in brightness.
    const QRect inside = tip->contentsRect().adjusted(2, 2, -2, -2);
    // Reading a pixel outside the image is invalid, so the area is checked before the loops.
    ASSERT_TRUE(image.rect().contains(inside));
    std::map<QRgb, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y)];
    const QRgb background =
        std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    // 1.0 is the ratio of a colour to itself, the lowest there is; black against white gives 1.05
    // / 0.05 = 21.
    double contrast = 1.0;
    const double lb = luminance(background);
    for (const auto& entry : counts) {
        const double lt = luminance(entry.first);
        // The lighter colour goes on top, so the ratio works for dark and light tooltips alike.
        // Smoothed letter edges lie between text and background, and taking the maximum keeps them
        // from lowering the result.
        contrast = std::max(contrast, (std::max(lb, lt) + 0.05) / (std::min(lb, lt) + 0.05));
    }
    // The accessibility guideline's minimum for normal text.
    EXPECT_GE(contrast, 4.5) << "background " << std::hex << background;
}

} // namespace
