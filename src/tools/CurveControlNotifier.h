#pragma once

#include "model/TGraphicsBase.h"

#include <QObject>

// Tells listeners that a curve-edit control finished an edit of its curve;
// a QObject of its own so that the control's users connect to it by name.
class CurveControlNotifier : public QObject
{
    Q_OBJECT

public:
    explicit CurveControlNotifier(QObject* parent = nullptr);
    ~CurveControlNotifier() override;

signals:
    void curveChanged(const TGraphicsBase& curve);
};
