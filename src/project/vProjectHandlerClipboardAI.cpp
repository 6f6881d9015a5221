// Line art through the clipboard of drawing programs: PostScript text and a
// PDF page out, PostScript paths in.

#include "project/vProjectHandler.h"

#include "model/RenderParameters.h"
#include "model/TGraphicsGroup.h"
#include "model/TObjects.h"
#include "model/vDocument.h"
#include "project/vExportEPS.h"
#include "view/vGLWidget.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QMimeData>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextStream>

#include <cmath>

namespace {

const QString AicbFormat = QStringLiteral("application/x-adobe-aicb");
const QString PdfFormat = QStringLiteral("application/pdf");
const QString OwnFormat = QStringLiteral("orvane/quillion");

QRectF boundsOf(const QList<TGraphicsBase>& objects)
{
    TGraphicsGroup group(objects);
    return group->boundingRect();
}

} // namespace

QList<TGraphicsBase> vProjectHandler::_aicb_copy_objects() const
{
    QList<TGraphicsBase> objects;
    if (!_view)
        return objects;
    if (_view->fetchSelection()) {
        const TGraphicsGroup selection = _view->selection(false);
        for (const TGraphicsBase& object : selection->children()) {
            if (object.isNull())
                continue;
            if (TObjects::isStrokesTemplate(object->objectType()) && !object->owner().isNull())
                objects.append(object->owner());
            else
                objects.append(object);
        }
        return objects;
    }
    const TGraphicsBase model = _view->model();
    if (!model.isNull())
        objects.append(model);
    return objects;
}

bool vProjectHandler::prepareMimeDataAICB(QMimeData& mime)
{
    if (!_view)
        return false;
    const bool selected = _view->fetchSelection();
    const QList<TGraphicsBase> objects = _aicb_copy_objects();
    if (objects.isEmpty())
        return false;
    // The group only lists the objects; their owners stay as they are.
    const TGraphicsBase root = selected ? TGraphicsBase(TGraphicsGroup(objects)) : objects.first();

    ExportParams params(ExportEPS, true, 300, QRectF(0, 0, 100, 100), QImage::Format_ARGB32, Qt::white);
    const QRectF area = root->boundingRect();
    params.area = area;
    params.reduceDetails = _view->document().isNull() ? 1.0 : _view->document().resolution();
    if (!area.isValid())
        return false;

    QByteArray bytes;
    {
        QTextStream stream(&bytes, QIODevice::WriteOnly);
        stream.setCodec("UTF-8");
        vExportEPS writer(root, area, params, 1.0, false);
        if (!writer.process(&stream))
            return false;
    }
    mime.setData(AicbFormat, bytes);
    return true;
}

bool vProjectHandler::prepareMimeDataAICB(QMimeData& mime, const QList<TGraphicsBase>& objects)
{
    if (objects.isEmpty())
        return false;
    ExportParams params(ExportAI, true, 300, QRectF(0, 0, 100, 100), QImage::Format_ARGB32, Qt::white);
    params.reduceDetails = !_view || _view->document().isNull() ? 1.0 : _view->document().resolution();
    const QRectF area = boundsOf(objects);
    if (!area.isValid())
        return false;

    QByteArray bytes;
    {
        QTextStream stream(&bytes, QIODevice::WriteOnly);
        stream.setCodec("UTF-8");
        vExportEPS writer(objects, area, params, 1.0, false);
        if (!writer.process(&stream))
            return false;
    }
    mime.setData(AicbFormat, bytes);
    return true;
}

bool vProjectHandler::prepareMimeDataPDF(QMimeData& mime) const
{
    return prepareMimeDataPDF(mime, _aicb_copy_objects());
}

bool vProjectHandler::prepareMimeDataPDF(QMimeData& mime, const QList<TGraphicsBase>& objects) const
{
    if (objects.isEmpty())
        return false;
    const QRectF area = boundsOf(objects);
    // A page is at least a point wide and high, and the drawing sits on it
    // from its own top-left corner, wherever that lies in the model.
    if (!area.isValid() || !std::isfinite(area.width()) || !std::isfinite(area.height()))
        return false;
    const QSizeF pageSize(std::max(1.0, std::trunc(area.width())), std::max(1.0, std::trunc(area.height())));

    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return false;
    bool painted = false;
    {
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("Quillion"));
        writer.setResolution(72);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
        writer.setPageSize(QPageSize(pageSize, QPageSize::Point, QString(), QPageSize::FuzzyMatch));
        QPainter painter;
        if (painter.begin(&writer)) {
            painter.translate(-area.left(), -area.top());
            painter.setRenderHint(QPainter::Antialiasing, true);
            RenderParameters render;
            render.vectorOutput = true;
            render.coarseSteps = false;
            render.templateIndex = -1;
            render.exporting = true;
            for (const TGraphicsBase& object : objects) {
                if (!object.isNull())
                    object->renderTo(&painter, &render);
            }
            painted = painter.end();
        }
    }
    buffer.close();
    if (!painted || bytes.isEmpty())
        return false;
    mime.setData(PdfFormat, bytes);
    return true;
}

void vProjectHandler::copyAICB()
{
    QClipboard* clipboard = QApplication::clipboard();
    if (!clipboard)
        return;
    auto* mime = new QMimeData;
    if (!prepareMimeDataAICB(*mime)) {
        delete mime;
        return;
    }
    prepareMimeDataPDF(*mime);
    clipboard->setMimeData(mime, QClipboard::Clipboard);
}

void vProjectHandler::copyAICB(const QList<TGraphicsBase>& objects)
{
    QClipboard* clipboard = QApplication::clipboard();
    if (!clipboard)
        return;
    auto* mime = new QMimeData;
    if (!prepareMimeDataAICB(*mime, objects)) {
        delete mime;
        return;
    }
    prepareMimeDataPDF(*mime, objects);
    clipboard->setMimeData(mime, QClipboard::Clipboard);
}

bool vProjectHandler::hasClipboardData() const
{
    QClipboard* clipboard = QApplication::clipboard();
    const QMimeData* mime = clipboard ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
    if (!mime)
        return false;
    return mime->hasFormat(OwnFormat) || mime->hasFormat(AicbFormat) || mime->hasFormat(PdfFormat);
}
