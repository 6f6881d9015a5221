// The window's style sheet keeps tool tips readable on the application's
// palette, whose tool-tip base and text are both white.

#include "support/ColourContrast.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

using testsupport::contrast;

// Shows a window carrying the bundled style sheet while the application palette paints tool tips
// white on white, then grabs the tip that appears over a button. The picture is judged by its
// pixels: the commonest colour is taken as the ground, and some other colour must reach a contrast
// of 7 against it. The sheet alone can make the tip readable here, since the palette gives it no
// help.
TEST(WindowStyleSheet, ToolTipsAreReadableOnTheWhiteToolTipPalette)
{
    QFile sheet(QStringLiteral(":/qss/resources/QSS/VarudadOvud.qss"));
    ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(sheet.readAll());
    ASSERT_FALSE(text.isEmpty());

    // The palette belongs to the whole application, so the old one is kept and put back once the
    // tip has been grabbed.
    const QPalette saved = QApplication::palette();
    QPalette palette = saved;
    palette.setColor(QPalette::ToolTipBase, Qt::white);
    palette.setColor(QPalette::ToolTipText, Qt::white);
    QApplication::setPalette(palette);

    QMainWindow window;
    window.setStyleSheet(text);
    auto* button = new QPushButton(QStringLiteral("Selector"), &window);
    window.setCentralWidget(button);
    window.resize(300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QToolTip::showText(button->mapToGlobal(QPoint(20, 20)), QStringLiteral("Selector (V)"), button);
    QLabel* tip = nullptr;
    // QToolTip does not hand out its label, so it is sought among the top-level widgets by Qt's
    // internal class name. Up to 100 tries with 10 ms of event handling between them give it about
    // a second to appear.
    for (int attempt = 0; attempt < 100 && !tip; ++attempt) {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->inherits("QTipLabel") && top->isVisible())
                tip = qobject_cast<QLabel*>(top);
        if (!tip)
            QTest::qWait(10);
    }
    ASSERT_TRUE(tip);
    // The picture must be taken before hideText(). RGB32 has a fixed alpha, so equal colours share
    // one map key.
    const QImage shot = tip->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QToolTip::hideText();
    QApplication::setPalette(saved);

    // The ground is the commonest colour; the text must stand out from it.
    std::map<QRgb, int> counts;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            ++counts[shot.pixel(x, y)];
    const QRgb ground = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
        return a.second < b.second;
    })->first;
    // The highest contrast counts, because smoothed glyph edges add shades lying between text and
    // ground.
    double best = 1.0;
    for (const auto& entry : counts)
        best = std::max(best, contrast(entry.first, ground));
    EXPECT_GE(best, 7.0) << "ground " << QColor(ground).name().toStdString();
}

} // namespace
