#pragma once

#include "model/TGraphicsBase.h"

#include <QImage>
#include <QUuid>

class QDomDocument;
class QDomElement;

// One pattern of a frame: a small drawing (a group of shapes, curves and
// pictures, or a ribbon that draws its own preview), its identity and its
// cached preview. Copies share the drawing.
class PatternRec
{
public:
    // Kinds a pattern's drawing may be, and what a group may hold.
    static constexpr unsigned int GroupType = 0x1000100u;
    static constexpr unsigned int RibbonType = 0x1000009u;
    static constexpr unsigned int ShapeType = 0x1002407u;
    static constexpr unsigned int CurveType = 0x1002400u;
    static constexpr unsigned int PictType = 0x1000200u;
    // Sides of a preview: it is fitted into a square of this many pixels.
    static constexpr int PreviewSide = 1000;
    // Largest side of an icon taken from a script; larger ones are left out
    // before their pixels are made.
    static constexpr int MaxIconSide = 4096;

    // Shares the drawing; the preview is made anew when next asked for.
    void setObject(const TGraphicsBase& object);
    // The cached preview, made first when there is none and there is a
    // drawing; empty without a drawing or for a drawing with no extent.
    QImage getPreview();
    void getXML(QDomDocument& doc, QDomElement& element) const;
    void setXML(QDomElement& element);

    QUuid uid;
    TGraphicsBase object;
    QImage icon;
    bool selected = false;

private:
    // The picture object the icon was last read from or written as, so
    // that writing again writes the same bytes rather than encoding anew.
    mutable TGraphicsBase _icon_picture;
};
