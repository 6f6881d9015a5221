#pragma once

// The example project: a page with one free mesh of two linear engravings
// (at 30 and 120 degrees) over a picture drawn here, a lit sphere on a
// shaded ground. scripts/run exports it; the tests export it too.

#include "model/TLrSection.h"
#include "model/ViewServices.h"
#include "model/vDocument.h"
#include "rendering/TFreeMesh.h"
#include "templates/TLinearStrokesTemplate.h"
#include "templates/TBigPict.h"

#include <QImage>
#include <QPainter>
#include <QRadialGradient>

namespace example {

const double PageWidthMM = 120.0;
const double PageHeightMM = 80.0;
const double PageDpi = 150.0;

inline double pointsPerMM()
{
    return 72.0 / 25.4;
}

// A lit sphere on a ground that darkens towards the bottom.
inline QImage drawnPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient ground(0, 0, 0, height);
    ground.setColorAt(0.0, QColor(235, 235, 235));
    ground.setColorAt(1.0, QColor(90, 90, 90));
    painter.fillRect(image.rect(), ground);
    const double r = height * 0.38;
    const QPointF centre(width * 0.5, height * 0.48);
    QRadialGradient light(centre, r, centre - QPointF(r * 0.4, r * 0.4));
    light.setColorAt(0.0, QColor(250, 250, 250));
    light.setColorAt(0.7, QColor(110, 110, 110));
    light.setColorAt(1.0, QColor(20, 20, 20));
    painter.setPen(Qt::NoPen);
    painter.setBrush(light);
    painter.drawEllipse(centre, r, r);
    painter.end();
    return image;
}

inline TLinearStrokesTemplate engraving(double angle, double interval)
{
    TLinearStrokesTemplate lines;
    lines->angle = angle;
    lines->interval = interval;
    lines->multiplier = 1.0;
    lines->base_width = 0.1;
    return lines;
}

inline vDocument exampleDocument()
{
    vDocument document(QSizeF(PageWidthMM, PageHeightMM), PageDpi);
    CurrentDocumentScope scope(document);
    TLrSection model(document.model());
    model->setCaption(QStringLiteral("example"));
    const QRectF page(0, 0, PageWidthMM * pointsPerMM(), PageHeightMM * pointsPerMM());
    const double resolution = PageDpi / 72.0;
    // The canvas draws a source picture as one texture, which only the
    // large picture kind knows how to do: a plain picture would render the
    // engravings but never show on the page.
    model.setSourcePict(TBigPict(drawnPicture(int(page.width() * resolution), int(page.height() * resolution)),
                                 resolution, resolution, true));
    TFreeMesh mesh(page);
    mesh->setCaption(QStringLiteral("sphere"));
    mesh->addTemplate(engraving(30.0, 2.5));
    mesh->addTemplate(engraving(120.0, 3.5));
    model->addChild(mesh);
    mesh->setOwner(model);
    return document;
}

} // namespace example
