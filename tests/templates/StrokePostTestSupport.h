#pragma once

// Linear templates built through the whole driver over a one-cell square
// form, for the tests of the steps that run after the build.

#include "geometry/vCurve.h"
#include "geometry/vIntervals.h"
#include "model/ViewServices.h"
#include "rendering/RenderStrokesData.h"
#include "templates/FormCalculator.h"
#include "templates/TLinearStrokesTemplate.h"
#include "templates/TPict.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>

namespace strokepost {

const double Side = 100.0;
const double Mm = 2.83;

struct SquareForm
{
    FormCalculator form;

    SquareForm()
    {
        const vCurve outline(QVector<QPointF>{QPointF(0, 0), QPointF(Side, 0), QPointF(Side, Side),
                                              QPointF(0, Side)},
                             true);
        EXPECT_TRUE(form.createGrid(outline, 2, 2, 2, 2));
        form._init_transform();
    }
};

// A picture of one colour at one pixel a point, larger than the form so
// that every stroke lies well inside it.
inline TPict uniformPicture(const QColor& colour, int side = 200)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    return TPict(image, 1.0, 1.0);
}

// Lines `intervalMm` apart at `angle` degrees, shifted by half an interval so
// that none lies on the border of the form.
inline TLinearStrokesTemplate linesAt(double angle, double intervalMm)
{
    CurrentDocumentScope none{TGraphicsBase()};
    TLinearStrokesTemplate t;
    t->setPropertyDouble(0x11000001u, intervalMm);
    t->setPropertyDouble(0x11000002u, angle);
    t->setPropertyDouble(0x11000003u, 50.0);
    t->smooth_width = 0;
    return t;
}

inline RenderStrokesData contextFor(FormCalculator& form, const TPict& picture)
{
    RenderStrokesData ctx;
    ctx.formCalculator = &form;
    ctx.sourcePict = picture;
    return ctx;
}

inline void build(const TLinearStrokesTemplate& t, RenderStrokesData& ctx)
{
    t.setNeedRender(RenderSources);
    t.buildStrokes(&ctx);
}

inline QList<vCurve> strokesOf(const TStrokesTemplate& t)
{
    QList<vCurve> out;
    for (const TGraphicsBase& item : t->children())
        if (item->objectType() == 0x1002400u)
            out.append(vCurve(item));
    return out;
}

inline vIntervals setOf(const vCurve& curve, int slot)
{
    return vIntervals(curve->auxValues(slot));
}

inline double distance(const QPointF& a, const QPointF& b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// Whether two sets have the same number of bounds, each within `tolerance`.
inline ::testing::AssertionResult sameSet(const vIntervals& actual, const vIntervals& expected,
                                          double tolerance)
{
    auto listed = [](const vIntervals& s) {
        QStringList out;
        for (double v : s)
            out << QString::number(v, 'g', 10);
        return out.join(QLatin1Char(' ')).toStdString();
    };
    bool same = actual.size() == expected.size();
    for (int i = 0; same && i < actual.size(); ++i)
        same = std::abs(actual.at(i) - expected.at(i)) <= tolerance;
    if (same)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got {" << listed(actual) << "}, expected {"
                                         << listed(expected) << "}";
}

} // namespace strokepost
