#pragma once

#include "model/TGraphicsBase.h"

#include <QObject>

class QComboBox;
class QWidget;

// Ties a choice box of the template-parameter panel to its property: a child of
// the box, so it goes with it.
class ComboPropertyPerformer : public QObject
{
    Q_OBJECT

public:
    // Read by the morphing box: whether the halftone's items blend.
    static constexpr uint ItemsAlikeProperty = 0x100001u;
    // Delay of the selection notice after a choice, in milliseconds.
    static constexpr int SelectionNoticeDelay = 100;

    ComboPropertyPerformer(QComboBox* box, uint prop_id, const TGraphicsBase& object);
    ~ComboPropertyPerformer() override;

    uint propertyId() const { return _prop_id; }

signals:
    // A choice made by the user. Whoever listens writes it, to every template
    // it edits; with no listener the performer writes its own template.
    void valueChanged(uint prop_id, int index);
    void editingFinished(uint prop_id, QWidget* widget);

public slots:
    void propertyChanged(int index);
    void halftoneItemsChanged();

private:
    uint _prop_id;
    TGraphicsBase _template;
    QComboBox* _box;
};
