#pragma once

#include <QPointer>
#include <QQuickImageProvider>

class vDataServer;

// The "previews" image provider of a panel's QML engine: kind icons, halftone
// item previews and layer-row previews, all painted by the bridge. The engine
// owns the provider; the bridge may go first, after which every request
// answers a null picture.
class vImageProvider : public QQuickImageProvider
{
public:
    explicit vImageProvider(vDataServer* bridge);

    QPixmap requestPixmap(const QString& id, QSize* size, const QSize& requestedSize) override;

private:
    QPointer<vDataServer> _bridge;
};
