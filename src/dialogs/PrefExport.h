#pragma once

#include <QWidget>

// An export page without controls; the preferences dialog keeps one hidden
// and never lists it.
class PrefExport : public QWidget
{
    Q_OBJECT

public:
    explicit PrefExport(QWidget* parent = nullptr);
    ~PrefExport() override;

    void accept() {}
};
