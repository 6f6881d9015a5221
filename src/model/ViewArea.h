#pragma once

#include <QRectF>
#include <QString>

// A bookmarked area of the workspace, in scene units.
struct ViewArea
{
    QString title;
    QRectF rect;
};
