/*
 * Pairs a shared record of line attributes with a light handle to it. The handle adds no fields of
 * its own: its data() casts the pointer kept by the base, and operator-> goes through data(). The
 * record in turn holds two such handles by value, so one set of attributes can refer to further
 * ones as its thickness and compensate functions.
 */
#pragma once

#include "model/TGraphicsBase.h"

#include <QColor>

// The handle has to come before the record, because the record holds handles by value. Bodies that
// need the complete record therefore stand at the end of the file.
class GraphFuncData;

// Handle of the line attributes: thickness, opacity, colours, caps and the
// two function curves. The setters change the shared object, hence const.
class TGraphFunc : public TGraphicsBase
{
public:
    TGraphFunc() noexcept = default;
    // Nothing here checks the type of the object, and data() casts it statically, so the caller
    // must pass a handle whose object is a GraphFuncData.
    TGraphFunc(const vxGraphics& other) : TGraphicsBase(other) {}
    explicit TGraphFunc(GraphFuncData* data);

    inline GraphFuncData* data() const;
    GraphFuncData* operator->() const { return data(); }

    void setPenColor(const QColor& color) const;
    QColor penColor() const;
    void setBrushColor(const QColor& color) const;
    QColor brushColor() const;
    void setOpacity(double opacity) const;
    double opacity() const;
    void setThickness(double thickness) const;
    double thickness() const;
    void setRoundCups(bool round) const;
    bool roundCups() const;
    void setThicknesFunc(const TGraphFunc& function) const;
    void setCompensateFunc(const TGraphFunc& function) const;
    TGraphFunc thicknessFunc() const;
    TGraphFunc compensateFunc() const;
    void setThicknessFuncEnbl(bool enabled) const;
    bool isEnblThicknessFunc() const;
    bool hasThicknessFunc() const;
};

// Lets the handle travel in a QVariant, for which Qt needs the public default and copy
// constructors.
Q_DECLARE_METATYPE(TGraphFunc)

// How a line is drawn. Base of every curve.
class GraphFuncData : public GraphicsBaseData
{
public:
    GraphFuncData();
    ~GraphFuncData() override;

    unsigned int objectType() const override;
    void writeData(QDomElement& element, QDomDocument& doc, StorageData* storage) const override;
    bool readData(const QDomElement& element, StorageData* storage) override;
    bool readFromStream(ObjStreamReader* reader) override;

    // The transparent brush of a new line: an RGB colour with every component 0 (equality compares the colour model too).
    static QColor transparentColor() { return QColor(0, 0, 0, 0); }

    void setPenColor(const QColor& color);
    const QColor& penColor() const { return _pen_color; }
    void setBrushColor(const QColor& color);
    const QColor& brushColor() const { return _brush_color; }
    void setOpacity(double opacity);
    double opacity() const { return _opacity; }
    void setThickness(double thickness);
    double thickness() const { return _thickness; }
    void setRoundCups(bool round);
    bool roundCups() const { return _round_caps; }
    void setThicknesFunc(const TGraphFunc& function) { _thickness_func = function; }
    void setCompensateFunc(const TGraphFunc& function) { _compensate_func = function; }
    const TGraphFunc& thicknessFunc() const { return _thickness_func; }
    const TGraphFunc& compensateFunc() const { return _compensate_func; }
    void setThicknessFuncEnbl(bool enabled) { _thickness_func_enabled = enabled; }
    bool isEnblThicknessFunc() const { return _thickness_func_enabled; }
    // The flag starts as true, so setting a function that is not null is enough to make this true.
    // Clearing the flag switches the function off without losing it.
    bool hasThicknessFunc() const { return _thickness_func_enabled && !_thickness_func.isNull(); }

private:
    double _thickness = 0.0;
    double _opacity = 1.0;
    QColor _pen_color = QColor(0, 0, 0);
    QColor _brush_color = transparentColor();
    bool _round_caps = false;
    bool _thickness_func_enabled = true;
    // Declared in this order so that the compensate function goes first.
    TGraphFunc _thickness_func;
    // Members are destroyed in reverse order of declaration, so this handle is released before
    // _thickness_func; exchanging the two lines would reverse that.
    TGraphFunc _compensate_func;
};

inline TGraphFunc::TGraphFunc(GraphFuncData* data) : TGraphicsBase(data) {}
inline GraphFuncData* TGraphFunc::data() const { return static_cast<GraphFuncData*>(_d); }
