#pragma once

#include <QFrame>

// An empty frame kept for the forms that name it; it has no rows.
class TmplLinesProperties : public QFrame
{
    Q_OBJECT

public:
    explicit TmplLinesProperties(QWidget* parent = nullptr);
    ~TmplLinesProperties() override;
};
