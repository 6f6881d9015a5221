#pragma once

#include "model/TGraphicsBase.h"

#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QString>

class QObject;

// The state of one plug-in template, made by its plug-in. The order of the
// operations is part of the binary interface that plug-ins are built on.
class ICustomTemplateData
{
public:
    virtual QString objectData() const = 0;
    virtual void setObjectData(const QString& data) = 0;
    // The lines or shapes for the rectangle (0, 0, width, height) of the form.
    virtual QList<QPainterPath> createPaths(const QRectF& rect) = 0;
    // Carries the signal templateChanged().
    virtual QObject* notifierObject() const = 0;
    virtual bool isChanged() const = 0;
    virtual void applyChanges() = 0;
    // Kept for the order of the table; the host never calls it.
    virtual void reserved() = 0;
    // 1 lines; anything else solid shapes.
    virtual int templateMode() const = 0;
    // The host lends the owner while the plug-in works for the template (the
    // call of sourceTemplate, and the generation: createPaths, templateMode
    // and objectData) and takes it back with a null handle when that ends: a
    // plug-in that keeps the handle never keeps its owner alive.
    virtual void setOwner(const TGraphicsBase& owner) = 0;
    // A null handle: the template reuses no other template's strokes.
    virtual TGraphicsBase sourceTemplate() const = 0;
};
