#pragma once

#include <QFrame>

// Stands where the layers panel would.
class LayersPlaceholder : public QFrame
{
    Q_OBJECT

public:
    explicit LayersPlaceholder(QWidget* parent);
    ~LayersPlaceholder() override;
};
