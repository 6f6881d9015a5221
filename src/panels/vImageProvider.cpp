/*
 * Passes each picture request on to the bridge while that object lives; otherwise answers a null
 * pixmap and, where asked, an invalid size.
 */
#include "panels/vImageProvider.h"

#include "panels/vDataServer.h"

vImageProvider::vImageProvider(vDataServer* bridge) : QQuickImageProvider(QQuickImageProvider::Pixmap), _bridge(bridge)
{
}

QPixmap vImageProvider::requestPixmap(const QString& id, QSize* size, const QSize& requestedSize)
{
    if (!_bridge) {
        if (size)
            *size = QSize();
        return QPixmap();
    }
    return _bridge->_request_pixmap(id, size, requestedSize);
}
