#include "dialogs/CnetralGlWidget.h"

#include "support/WindowFocus.h"
#include "view/vGLWidget.h"

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QCoreApplication>
#include <QWindow>
#include <QTimer>

namespace {

QMargins margins(const CnetralGlWidget& holder)
{
    return holder.layout()->contentsMargins();
}

void fire(const CnetralGlWidget& holder, const char* name)
{
    auto* timer = holder.findChild<QTimer*>(QString::fromLatin1(name));
    ASSERT_NE(timer, nullptr) << name;
    ASSERT_TRUE(timer->isActive()) << name;
    EXPECT_EQ(timer->interval(), 100);
    EXPECT_TRUE(timer->isSingleShot());
    QMetaObject::invokeMethod(timer, "timeout");
    timer->stop();
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace

TEST(CnetralGlWidget, TheViewGetsTheOverlayAndProgressFlagsWhateverTheArgument)
{
    for (unsigned int flags : {0u, 1u, 6u, 32u, 0xffffffffu}) {
        CnetralGlWidget holder(nullptr, flags);
        vGLWidget* view = holder.centralWidget();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->widgetFlags() & 6u, 6u) << flags;
        EXPECT_EQ(view->widgetFlags() & ~7u, 0u) << flags;
        EXPECT_EQ(view->objectName(), QStringLiteral("centerWidget"));
        EXPECT_EQ(view->parentWidget(), &holder);
        EXPECT_EQ(holder.windowTitle(), QStringLiteral("Form"));
        EXPECT_EQ(margins(holder), QMargins(16, 16, 0, 0));
        EXPECT_TRUE(holder.rulersVisible());
    }
}

TEST(CnetralGlWidget, HidingTheRulersFreesTheBandAtOnceAndStopsPaintingLater)
{
    CnetralGlWidget holder;
    holder.resize(300, 200);
    holder.layout()->activate();
    EXPECT_EQ(holder.centralWidget()->geometry(), QRect(16, 16, 284, 184));

    holder.setRulersVisible(false);
    holder.layout()->activate();
    EXPECT_EQ(margins(holder), QMargins(0, 0, 0, 0));
    EXPECT_EQ(holder.centralWidget()->geometry(), QRect(0, 0, 300, 200));
    EXPECT_TRUE(holder.rulersVisible());
    fire(holder, "hideRulersTimer");
    EXPECT_FALSE(holder.rulersVisible());

    holder.setRulersVisible(true);
    holder.layout()->activate();
    EXPECT_EQ(margins(holder), QMargins(16, 16, 0, 0));
    EXPECT_EQ(holder.centralWidget()->geometry(), QRect(16, 16, 284, 184));
    EXPECT_FALSE(holder.rulersVisible());
    fire(holder, "showRulersTimer");
    EXPECT_TRUE(holder.rulersVisible());
}

TEST(CnetralGlWidget, AChangeOfTheViewPointRepaintsTheRulersAtOnce)
{
    CnetralGlWidget holder;
    holder.resize(200, 150);
    if (!testsupport::showAndWait(holder))
        GTEST_SKIP() << "no window system to show the holder on";
    // A window with a GL child composes its paints on the next pass of the
    // event loop; let the first ones pass before counting.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    PaintCounter counter;
    holder.installEventFilter(&counter);
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 0);

    emit holder.centralWidget()->viewPointChanged();
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 1);

    holder.setRulersVisible(false);
    fire(holder, "hideRulersTimer");
    QCoreApplication::processEvents();
    EXPECT_GE(counter.paints, 2);
    EXPECT_FALSE(holder.rulersVisible());
    holder.removeEventFilter(&counter);
}
