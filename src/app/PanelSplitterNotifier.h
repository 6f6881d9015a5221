#pragma once

#include <QObject>

// The notifications of a `PanelSplitter`: the panel opens, folds, or has been
// dragged narrower than it is useful at.
class PanelSplitterNotifier : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void showContent();
    void hideContent();
    void duskyContent();
};
