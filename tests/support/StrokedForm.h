#pragma once

// A form holding strokes as a build leaves them, made at once without a
// build: for tests of what is painted from a page of many strokes.

#include "geometry/vCurve.h"
#include "rendering/TFreeMesh.h"
#include "templates/TLinearStrokesTemplate.h"

#include <QRectF>

#include <cmath>

namespace testsupport {

// A form over `area` with `templates` linear templates of `strokes`
// strokes each, the templates marked built. A stroke is a zigzag line of
// `nodes` corner nodes half a point apart with a packed width function of
// twice as many widths, as a build leaves them (a width per device pixel);
// it shows its first three pieces and two in its middle (its final visible
// set, the one painters draw).
inline TFreeMesh strokedForm(const QRectF& area, int templates, int strokes, int nodes)
{
    const int finalVisibleSet = 6;
    TFreeMesh form(area);
    for (int k = 0; k < templates; ++k) {
        TLinearStrokesTemplate strokesTemplate;
        form->addTemplate(strokesTemplate);
        QList<TGraphicsBase> built;
        for (int i = 0; i < strokes; ++i) {
            const double t = (i + 0.5) / strokes;
            const QPointF start(area.left() + area.width() * t,
                                area.top() + area.height() * std::fmod(t * (k + 3) * 7.0, 1.0));
            QVector<QPointF> line;
            for (int j = 0; j < nodes; ++j)
                line.append(start + QPointF(0.5 * j, (j % 2) * 0.3));
            vCurve stroke(line, false, QColor(0, 0, 0), QColor(0, 0, 0));
            QVector<vNode> widths;
            for (int j = 0; j < 2 * nodes; ++j)
                widths.append(vNode(QPointF(0.0, 0.4 + 0.3 * std::sin(j * 0.3 + i)), vNode::Corner));
            const vCurve function(widths, false);
            function->pack();
            stroke->setThicknesFunc(function);
            const double middle = nodes / 2;
            stroke->setAuxValues(finalVisibleSet, {0.0, 3.0, middle, middle + 2.0});
            stroke->updateCurve();
            built.append(stroke);
        }
        strokesTemplate->append(built);
        strokesTemplate->assignOwner(strokesTemplate);
        strokesTemplate->needSources = false;
        strokesTemplate->needBasrelief = false;
        strokesTemplate->needContinuity = false;
        strokesTemplate->needThickness = false;
        strokesTemplate->needColors = false;
    }
    return form;
}

} // namespace testsupport
