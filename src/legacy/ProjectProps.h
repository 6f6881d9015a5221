#pragma once

#include <QWidget>

class QLabel;

// The frame of a project-properties panel: a caption over empty space.
class ProjectProps : public QWidget
{
    Q_OBJECT

public:
    explicit ProjectProps(QWidget* parent = nullptr);
    ~ProjectProps() override;

private:
    QLabel* _label = nullptr;
};
