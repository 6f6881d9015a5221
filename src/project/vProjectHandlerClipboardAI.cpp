// Line art through the clipboard of drawing programs: PostScript text and a
// PDF page out, PostScript paths in.

#include "project/vProjectHandler.h"

#include "commands/commAddToModel.h"
#include "model/RenderParameters.h"
#include "model/TGraphicsGroup.h"
#include "model/TLayer.h"
#include "model/TLrSection.h"
#include "model/TObjects.h"
#include "model/vDocument.h"
#include "model/vEnvironment.h"
#include "project/PasteAICBDialog.h"
#include "project/ipsstream.h"
#include "project/vExportEPS.h"
#include "rendering/TFreeMesh.h"
#include "templates/TStrokesTemplate.h"
#include "templates/advanced/TFreeCurveStrokesTemplate.h"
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
#include <sstream>
#include <string>

namespace {

// Puts the current drawing on the system clipboard as PostScript text and a PDF page, and turns
// PostScript found there back into curves in the model. Copying picks the objects, has vExportEPS
// write them as text, then paints the same objects into a PDF; one QMimeData carries both. Pasting
// asks whether a template or a mask is wanted, reads the curves through clipboardCurves(), and
// either warns and stops or hands them on to be added. Both directions depend on _view, whose
// selection and document decide what is copied and where a template paste lands.
const QString AicbFormat = QStringLiteral("application/x-adobe-aicb");
const QString PdfFormat = QStringLiteral("application/pdf");
const QString OwnFormat = QStringLiteral("orvane/quillion");

// Wraps the objects in a temporary group to get their common bounds. Both callers turn away an
// empty list first.
QRectF boundsOf(const QList<TGraphicsBase>& objects)
{
    TGraphicsGroup group(objects);
    return group->boundingRect();
}

} // namespace

// A selected strokes template that has an owner is replaced by that owner, so the copy takes the
// object the strokes belong to. Without a selection the whole model is the single entry. An empty
// list means there is nothing to copy, and the callers then return false.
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

// Writes one root object: a group of the selected objects, or the model itself when nothing is
// selected. `mime` is filled only after the writer has succeeded, so a false result leaves it as
// it was.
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
        // The inner scope matters: the stream buffers its text and flushes it into `bytes` when it
        // is destroyed, which has to happen before `bytes` is handed to `mime`.
        QTextStream stream(&bytes, QIODevice::WriteOnly);
        stream.setCodec("UTF-8");
        vExportEPS writer(root, area, params, 1.0, false);
        if (!writer.process(&stream))
            return false;
    }
    mime.setData(AicbFormat, bytes);
    return true;
}

// Takes the objects from the caller instead of the selection and works without a view; the detail
// level then falls back to 1.0. It asks for ExportAI, where the selection overload asks for
// ExportEPS.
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
    // Fractions of a point are cut off and each side is raised to at least 1: an area of 200.7 by
    // 0.4 gives a page of 200 by 1 points.
    const QSizeF pageSize(std::max(1.0, std::trunc(area.width())), std::max(1.0, std::trunc(area.height())));

    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return false;
    bool painted = false;
    {
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("Quillion"));
        // At 72 dots per inch one painter unit is one point, so model coordinates are painted
        // without scaling.
        writer.setResolution(72);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
        writer.setPageSize(QPageSize(pageSize, QPageSize::Point, QString(), QPageSize::FuzzyMatch));
        QPainter painter;
        if (painter.begin(&writer)) {
            // With the area's corner at (40, 30), a model point at (40, 30) lands on (0, 0) of the
            // page.
            painter.translate(-area.left(), -area.top());
            painter.setRenderHint(QPainter::Antialiasing, true);
            RenderParameters render;
            render.vectorOutput = true;
            render.coarseSteps = false;
            render.templateIndex = -1;
            render.exporting = true;
            // The list order is the painting order, so later objects cover earlier ones.
            for (const TGraphicsBase& object : objects) {
                if (!object.isNull())
                    object->renderTo(&painter, &render);
            }
            // end() completes the PDF, so its result decides whether the bytes can be used. If
            // begin() failed, `painted` stays false.
            painted = painter.end();
        }
    }
    // Closed only after the writer is gone, because the writer still holds a pointer to this
    // buffer.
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
    // The PDF is an extra. If it fails, the result is ignored and the clipboard gets the
    // PostScript alone.
    prepareMimeDataPDF(*mime);
    // The clipboard takes ownership of `mime` here, so it is deleted only on the failure path
    // above.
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

// Looks at the formats on offer, not at their contents, so true does not promise that a paste will
// find any paths.
bool vProjectHandler::hasClipboardData() const
{
    QClipboard* clipboard = QApplication::clipboard();
    const QMimeData* mime = clipboard ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
    if (!mime)
        return false;
    return mime->hasFormat(OwnFormat) || mime->hasFormat(AicbFormat) || mime->hasFormat(PdfFormat);
}

namespace {

// Clipboard text larger than this is no drawing anyone copies; it is refused
// before it is read.
const int MaxClipboardText = 64 * 1024 * 1024;

// Absent ends a paste silently, Refused comes with a reason to show the user, and Read means the
// curves and box are filled.
enum class ClipboardCurves { Absent, Refused, Read };

// The curves of the clipboard's PostScript and its box; why not, when the
// text is there but gives nothing to paste.
ClipboardCurves clipboardCurves(const QMimeData* mime, QList<TGraphicsBase>& curves, QRectF& box, QString& why)
{
    if (!mime || !mime->hasFormat(AicbFormat))
        return ClipboardCurves::Absent;
    const QByteArray bytes = mime->data(AicbFormat);
    if (bytes.isEmpty())
        return ClipboardCurves::Absent;
    // Exactly 67108864 bytes still pass; one byte more is refused.
    if (bytes.size() > MaxClipboardText) {
        why = vProjectHandler::tr("The drawing on the clipboard is too large to paste.");
        return ClipboardCurves::Refused;
    }
    std::istringstream in(std::string(bytes.constData(), std::size_t(bytes.size())));
    // Reads into locals, so the caller's `curves` and `box` change only when the outcome is Read.
    QList<TGraphicsBase> read;
    QRectF rect;
    if (!read_eps(&in, read, rect)) {
        why = vProjectHandler::tr("The drawing on the clipboard could not be read; nothing was pasted.");
        return ClipboardCurves::Refused;
    }
    if (read.isEmpty()) {
        why = vProjectHandler::tr("The drawing on the clipboard holds no paths; nothing was pasted.");
        return ClipboardCurves::Refused;
    }
    curves = read;
    box = rect;
    return ClipboardCurves::Read;
}

// PostScript points (y upwards) onto model points (y downwards): the box
// mirrored top to bottom onto a box of its size centred on `centre`.
QTransform mirrorOnto(const QRectF& box, const QPointF& centre)
{
    // For a box from (0, 0) to (100, 50) and a centre of (300, 200) the shifts are 250 and 225.
    // The box's upper edge at y = 50 goes to 175, its lower edge at y = 0 to 225, and its middle
    // (50, 25) to (300, 200).
    return QTransform(1, 0, 0, -1, centre.x() - box.center().x(), centre.y() + box.center().y());
}

// Both paste methods call this last, after the curves have been handed over, so that the listeners
// see the changed model.
void announcePaste()
{
    vEnvironment* hub = vEnvironment::instance();
    emit hub->updateWorkspace();
    emit hub->updateUIRequest();
    emit hub->startRender();
}

} // namespace

void vProjectHandler::_paste_adobe_aicb(const TLayer& layer, const QMimeData* mime)
{
    if (!mime || !mime->hasFormat(AicbFormat))
        return;
    // The clipboard may change while the question is open; the paste takes
    // what was there when it was asked for.
    QMimeData held;
    held.setData(AicbFormat, mime->data(AicbFormat));
    PasteAICBDialog dialog(_view ? _view->window() : nullptr);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (dialog.asTemplate())
        _paste_adobe_aicb_as_template(layer, &held);
    else
        _paste_adobe_aicb_as_mask(layer, &held);
}

void vProjectHandler::_paste_adobe_aicb_as_template(const TLayer& layer, const QMimeData* mime)
{
    QList<TGraphicsBase> curves;
    QRectF box;
    QString why;
    const ClipboardCurves outcome = clipboardCurves(mime, curves, box, why);
    if (outcome == ClipboardCurves::Absent || !_view)
        return;
    if (outcome == ClipboardCurves::Refused) {
        prompts().warning(tr("Paste"), why);
        return;
    }
    // The return value is not needed here: an empty selection shows up as a child count of zero
    // and leads to the branch that makes a new form.
    _view->fetchSelection();
    const TGraphicsGroup selection = _view->selection(false);
    const TGraphicsBase first = selection->getChildsCount() > 0 ? selection->childAt(0) : TGraphicsBase();
    // Only the first selected object counts, and only with this type code is it wrapped as a
    // TFreeMesh to receive the curves.
    if (!first.isNull() && first->objectType() == 0x1004101u) {
        const TFreeMesh form(first);
        TGraphicsGroup group(curves);
        // The transforms are applied through the group while `curves` is what gets imported, so
        // this relies on both holding the same objects. The order matters: the mirror places the
        // curves around the form's centre in the coordinates of its bounding rectangle, and
        // meshToTemplTx() then works on that result.
        group->applyTransform(mirrorOnto(box, first->boundingRect().center()));
        group->applyTransform(form.meshToTemplTx());
        TFreeCurveStrokesTemplate imported;
        imported.appendImportedCurves(curves);
        imported.setAveragind(0);
        imported->setCaption(QStringLiteral("Import"));
        imported->setNeedRender(RenderSources);
        _view->execute(new commAddToModel(QStringLiteral("Paste"), TGraphicsGroup(form), imported, _view), true);
        _view->setSelection({imported}, true);
    } else {
        // Not into a form made here and left out of the document: the
        // curves go into a new form that the paste adds to the layer.
        const vDocument document = _view->document();
        // The curves are centred on the page; without a document they are mirrored about the
        // middle of their own box.
        const QRectF page = document.isNull() ? box : document->boundingRect();
        TGraphicsGroup group(curves);
        group->applyTransform(mirrorOnto(box, page.center()));
        _paste_curves(curves, TLrSection(layer), TFreeMesh(vxGraphics()), QStringLiteral("Paste"));
    }
    announcePaste();
}

void vProjectHandler::_paste_adobe_aicb_as_mask(const TLayer& layer, const QMimeData* mime)
{
    QList<TGraphicsBase> curves;
    QRectF box;
    QString why;
    const ClipboardCurves outcome = clipboardCurves(mime, curves, box, why);
    if (outcome == ClipboardCurves::Absent)
        return;
    if (outcome == ClipboardCurves::Refused) {
        prompts().warning(tr("Paste"), why);
        return;
    }
    // Unlike the template paste, this passes the curves on unmirrored, together with their box.
    _paste_curves_as_mask(layer, curves, box);
    announcePaste();
}
