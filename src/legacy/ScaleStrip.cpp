#include "legacy/ScaleStrip.h"

#include <QString>
#include <QWidget>

void ScaleStrip::paint(QWidget* strip, bool lightFirst, const QString& toolTip)
{
    if (lightFirst)
        strip->setStyleSheet(QStringLiteral(
            "QWidget{background-color: qlineargradient(spread:pad, x1:0, y1:0, x2:1, y2:0, stop:0 rgba(255, 255, "
            "255, 100), stop:1 rgba(0,0,0, 100));}"
            "QWidget:hover{background-color: qlineargradient(spread:pad, x1:0, y1:0, x2:1, y2:0, stop:0 rgba(255, "
            "255, 255, 255), stop:1 rgba(0,0,0, 255));}"));
    else
        strip->setStyleSheet(QStringLiteral(
            "QWidget{background-color: qlineargradient(spread:pad, x1:0, y1:0, x2:1, y2:0, stop:0 rgba(0, 0, 0, "
            "100), stop:1 rgba(255, 255, 255, 100));}"
            "QWidget:hover{background-color: qlineargradient(spread:pad, x1:0, y1:0, x2:1, y2:0, stop:0 rgba(0, 0, "
            "0, 255), stop:1 rgba(255, 255, 255, 255));}"));
    strip->setToolTip(toolTip);
}
