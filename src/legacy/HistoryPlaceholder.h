#pragma once

#include <QFrame>

// Stands where the history panel would.
class HistoryPlaceholder : public QFrame
{
    Q_OBJECT

public:
    explicit HistoryPlaceholder(QWidget* parent);
    ~HistoryPlaceholder() override;
};
