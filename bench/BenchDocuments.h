#pragma once

// The document the mesh output benchmarks share: 4 free meshes side by side,
// 400 points square each, every one with 3 linear templates of about 400
// lines (at 0, 60 and 120 degrees) over a grey ramp, built as a render
// builds them.

#include "geometry/vCurve.h"
#include "model/ViewServices.h"
#include "rendering/RenderStrokesData.h"
#include "rendering/TFreeMesh.h"
#include "templates/TLinearStrokesTemplate.h"
#include "templates/TPict.h"

#include <QImage>

#include <cmath>

namespace meshbench {

const double Side = 400.0;
const int Columns = 2;
const int Meshes = 4;
const double Lines = 400.0;
const double Angles[] = {0.0, 60.0, 120.0};

inline QImage ramp(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const quint32 g = quint32((x + y) * 255 / (width + height - 2));
            line[x] = 0xff000000u | (g << 16) | (g << 8) | g;
        }
    }
    return image;
}

struct Document
{
    QList<TFreeMesh> meshes;
    QRectF page;

    Document()
    {
        const int rows = (Meshes + Columns - 1) / Columns;
        page = QRectF(0, 0, Columns * Side, rows * Side);
        CurrentDocumentScope none{TGraphicsBase()};
        for (int i = 0; i < Meshes; ++i) {
            const QRectF cell((i % Columns) * Side, (i / Columns) * Side, Side, Side);
            TFreeMesh mesh(cell);
            mesh->setOwnSourcePict(TPict(ramp(int(page.width()), int(page.height())), 1.0, 1.0));
            for (double angle : Angles) {
                TLinearStrokesTemplate t;
                const double r = angle * M_PI / 180.0;
                // About 400 lines cross the square whatever the angle.
                t->interval = Side * (std::abs(std::cos(r)) + std::abs(std::sin(r))) / Lines;
                t->angle = angle;
                t->multiplier = 0.25;
                t->base_width = 0.03;
                t->smooth_width = 0;
                mesh->addTemplate(t);
            }
            RenderStrokesData ctx;
            ctx.stepMask = 63;
            ctx.resolution = 300.0 / 72.0;
            mesh->buildStrokes(&ctx);
            meshes.append(mesh);
        }
    }

    int strokes() const
    {
        int n = 0;
        for (const TFreeMesh& mesh : meshes) {
            for (const TGraphicsBase& t : mesh->GraphicsGroupData::children())
                n += TStrokesTemplate(t)->itemsCount();
        }
        return n;
    }
};

} // namespace meshbench
