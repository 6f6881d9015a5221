#pragma once

#include <QObject>

class QWidget;

// Tells the property grouping when the user starts and ends an edit in a
// legacy editor; the editor passes itself.
class PropertiesControlNotifier : public QObject
{
    Q_OBJECT

public:
    explicit PropertiesControlNotifier(QObject* parent = nullptr);
    ~PropertiesControlNotifier() override;

signals:
    void editingStarted(QWidget* editor);
    void editingFinished(QWidget* editor);
};
