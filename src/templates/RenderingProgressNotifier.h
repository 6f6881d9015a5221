#pragma once

#include <QObject>

// Relays progress to whoever follows a render: a template kind's worker
// reports to its template, a group's templates report to the group, which
// adds the share of the templates built before them (the offset).
class RenderingProgressNotifier : public QObject
{
    Q_OBJECT

public:
    explicit RenderingProgressNotifier(QObject* parent = nullptr);
    ~RenderingProgressNotifier() override;

    int offset() const { return _offset; }
    void setOffset(int offset) { _offset = offset; }

signals:
    void renderingProgress(int value);

public slots:
    void continueProgress(int value);

private:
    int _offset = 0;
};
