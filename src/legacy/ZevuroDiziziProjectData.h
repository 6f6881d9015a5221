#pragma once

#include <QImage>
#include <QSizeF>

// Parameters of a new project: the page or picture size, the resolution and
// the page flag from the wizard's project page, and the grid settings and two
// pictures that a hidden-image layer is built from.
struct ZevuroDiziziProjectData
{
    QSizeF size = QSizeF(-1, -1); // millimetres
    int dpi = 0;
    bool pageDocument = false;

    double interval = 0;          // secret-grid interval, scene units (points)
    double secretThickness = 0;
    double angle = 0;             // degrees
    double convexity = 0;
    double externalTrembling = 0;
    int smoothness = 0;
    int blur = 0;
    int thicknessSmoothing = 0;
    bool externalOn = false;
    double externalAngle = 0;
    double externalThickness = 0;
    int externalThreshold = 0;    // grey level 0..255
    double validationThickness = 0;

    QImage sourceImage;
    QImage hiddenImage;
};
