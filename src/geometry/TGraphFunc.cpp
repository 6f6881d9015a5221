#include "geometry/TGraphFunc.h"

#include "geometry/GeometryUtils.h"
#include "model/ObjStreamReader.h"

#include <QDomElement>

#include <cmath>

namespace {

// The top byte of an old colour word marks special values; these two stand
// for "no colour" and "the default colour".
const quint32 OldColorNone = 0x1FFFFFFFu;
const quint32 OldColorDefault = 0x20000000u;

QColor oldStreamColor(quint32 value)
{
    return QColor(QRgb(value)); // opaque: the top byte is no alpha
}

// Whether following the thickness functions from `start` comes back to `line`.
bool reaches(const GraphFuncData* start, const GraphFuncData* line)
{
    for (const GraphFuncData* f = start; f; f = f->thicknessFunc().data()) {
        if (f == line)
            return true;
    }
    return false;
}

} // namespace

void TGraphFunc::setPenColor(const QColor& color) const { data()->setPenColor(color); }
QColor TGraphFunc::penColor() const { return data()->penColor(); }
void TGraphFunc::setBrushColor(const QColor& color) const { data()->setBrushColor(color); }
QColor TGraphFunc::brushColor() const { return data()->brushColor(); }
void TGraphFunc::setOpacity(double opacity) const { data()->setOpacity(opacity); }
double TGraphFunc::opacity() const { return data()->opacity(); }
void TGraphFunc::setThickness(double thickness) const { data()->setThickness(thickness); }
double TGraphFunc::thickness() const { return data()->thickness(); }
void TGraphFunc::setRoundCups(bool round) const { data()->setRoundCups(round); }
bool TGraphFunc::roundCups() const { return data()->roundCups(); }
void TGraphFunc::setThicknesFunc(const TGraphFunc& function) const { data()->setThicknesFunc(function); }
void TGraphFunc::setCompensateFunc(const TGraphFunc& function) const { data()->setCompensateFunc(function); }
TGraphFunc TGraphFunc::thicknessFunc() const { return data()->thicknessFunc(); }
TGraphFunc TGraphFunc::compensateFunc() const { return data()->compensateFunc(); }
void TGraphFunc::setThicknessFuncEnbl(bool enabled) const { data()->setThicknessFuncEnbl(enabled); }
bool TGraphFunc::isEnblThicknessFunc() const { return data()->isEnblThicknessFunc(); }
bool TGraphFunc::hasThicknessFunc() const { return data()->hasThicknessFunc(); }

GraphFuncData::GraphFuncData() = default;

GraphFuncData::~GraphFuncData() = default;

unsigned int GraphFuncData::objectType() const
{
    return 0x1000400u;
}

void GraphFuncData::setPenColor(const QColor& color)
{
    if (color == _pen_color)
        return;
    _pen_color = color;
    doChanged_s();
}

void GraphFuncData::setBrushColor(const QColor& color)
{
    if (color == _brush_color)
        return;
    _brush_color = color;
    doChanged_s();
}

void GraphFuncData::setOpacity(double opacity)
{
    _opacity = opacity;
    doChanged_s();
}

void GraphFuncData::setThickness(double thickness)
{
    _thickness = thickness;
    setPreview(TGraphicsBase());
    doChanged_s();
}

void GraphFuncData::setRoundCups(bool round)
{
    _round_caps = round;
    doChanged_s();
}

void GraphFuncData::writeData(QDomElement& element, QDomDocument& doc, StorageData* storage) const
{
    GraphicsBaseData::writeData(element, doc, storage);
    element.setAttribute(QStringLiteral("width"), fmtValue(_thickness, 4));
    if (_thickness_func_enabled)
        element.setAttribute(QStringLiteral("enbl_width_func"), 1);
}

bool GraphFuncData::readData(const QDomElement& element, StorageData* storage)
{
    if (!GraphicsBaseData::readData(element, storage))
        return false;
    // A width that is no finite number would spread through every stroke built on the line.
    const double width = element.attribute(QStringLiteral("width"), QStringLiteral("0")).toDouble();
    _thickness = std::isfinite(width) ? width : 0.0;
    _thickness_func_enabled =
        element.attribute(QStringLiteral("enbl_width_func"), QStringLiteral("0")).toInt() != 0;
    return true;
}

bool GraphFuncData::readFromStream(ObjStreamReader* reader)
{
    if (!GraphicsBaseData::readFromStream(reader))
        return false;
    const int version = reader->version();
    double value = 0.0;
    for (int i = 0; i < 6; ++i) {
        if (!reader->readExtended(value))
            return false;
    }
    _thickness = std::isfinite(value) ? value : 0.0;

    quint32 pen = 0;
    if (!reader->readUInt32(pen))
        return false;
    _pen_color = oldStreamColor(pen);
    if (version > 104001) {
        quint32 brush = 0;
        if (!reader->readUInt32(brush))
            return false;
        // A brush without a colour of its own means no fill; read as a colour
        // it would fill every outline in opaque black or white.
        _brush_color = (brush == OldColorNone || brush == OldColorDefault) ? transparentColor()
                                                                           : oldStreamColor(brush);
    }

    bool enabled = false;
    if (!reader->readBool(enabled))
        return false;
    _thickness_func_enabled = enabled;

    quint32 present = 0;
    if (!reader->readUInt32(present))
        return false;
    if (present != 0) {
        TGraphicsPersistent function;
        if (!reader->readObject(function))
            return false;
        // Only a line can serve as a function; anything else is a broken reference.
        // A function that leads back to this line would make the change
        // passes recurse without end.
        auto* line = dynamic_cast<GraphFuncData*>(function.data());
        if (!line || reaches(line, this))
            return false;
        _thickness_func = TGraphFunc(line);
        line->setThicknessFuncEnbl(false);
    }

    if (version > 104001) {
        bool ignored = false;
        for (int i = 0; i < 3; ++i) {
            if (!reader->readBool(ignored))
                return false;
        }
    }
    return true;
}
