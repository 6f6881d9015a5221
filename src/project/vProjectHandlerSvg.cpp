// SVG drawings brought into the document: as a free-curve template or a
// vector mask, and as new items of a halftone template.

#include "project/vProjectHandler.h"

#include "commands/commChangeObject.h"
#include "geometry/LengthUnits.h"
#include "geometry/vCurve.h"
#include "model/TGraphicsGroup.h"
#include "model/TLayer.h"
#include "model/TLrSection.h"
#include "model/vEnvironment.h"
#include "project/PasteAICBDialog.h"
#include "project/vSVGParser.h"
#include "rendering/TFreeMesh.h"
#include "rendering/TStrokesGroup.h"
#include "templates/advanced/THalftoneStrokesTemplate.h"
#include "view/vGLWidget.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>

namespace {

const unsigned int HalftoneTemplateType = 0x1001106u;
const unsigned int FreeMeshType = 0x1004101u;

// Whether the file starts as markup does. A picture or any other file that
// does not is no drawing at all, and what its bytes break of XML says
// nothing to the person who chose it.
bool holdsMarkup(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return true;
    QByteArray head = file.read(4096);
    if (head.startsWith("\xEF\xBB\xBF"))
        head.remove(0, 3);
    const QByteArray start = head.trimmed();
    return start.startsWith('<');
}

// Asks where the drawing goes; false when the user cancels.
bool askPasteAsTemplate(bool& asTemplate)
{
    PasteAICBDialog dialog;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    asTemplate = dialog.asTemplate();
    return true;
}

// The union of the curves' bounding rectangles.
QRectF drawingBounds(const QList<TGraphicsBase>& curves)
{
    QRectF bounds;
    bool first = true;
    for (const TGraphicsBase& curve : curves) {
        const QRectF r = curve->boundingRect();
        bounds = first ? r : bounds.united(r);
        first = false;
    }
    return bounds;
}

// Turns the drawing upside down within its own bounds. SVG counts y
// downwards like the page, while the placing of loose curves as a mask takes
// them the PostScript way up and turns them over: turned over once here, the
// drawing arrives the way up its file shows it.
void turnOver(const QList<TGraphicsBase>& curves)
{
    const QRectF bounds = drawingBounds(curves);
    TGraphicsGroup(curves)->applyTransform(QTransform(1, 0, 0, -1, 0, bounds.top() + bounds.bottom()));
}

// The parser gives the drawing in CSS pixels (1/96 inch); the document
// counts in points, and a drawing keeps its real size.
void toPoints(const QList<TGraphicsBase>& curves)
{
    const double k = LengthUnits::PointsPerCssPixel;
    TGraphicsGroup(curves)->applyTransform(QTransform::fromScale(k, k));
}

} // namespace

void vProjectHandler::importSVG()
{
    if (!_view)
        return;
    TLrSection section{vxGraphics()};
    if (!_view->getCurrentSection(section) || section.isNull())
        return;

    QSettings settings(QStringLiteral("quillion_config"), QStringLiteral("project_config"));
    const QString folder = settings.value(QStringLiteral("ATTR_SOURCE_SVG_PATH"), QString()).toString();
    QFileDialog dialog(nullptr, QString(), QString(), QString());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("Scalable Vector Graphics (*.svg)"));
    if (!folder.isEmpty())
        dialog.setDirectory(folder);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString fileName = dialog.selectedFiles().first();
    if (fileName.isEmpty())
        return;
    settings.setValue(QStringLiteral("ATTR_SOURCE_SVG_PATH"), QFileInfo(fileName).absolutePath());

    vEnvironment* hub = vEnvironment::instance();
    emit hub->showOvershadow(true);
    QApplication::processEvents();

    vSVGParser parser;
    bool asTemplate = true;
    if (!parser.parseFile(fileName)) {
        const QString name = QFileInfo(fileName).fileName();
        const QString text = holdsMarkup(fileName)
            ? tr("Can't read the drawing \"%1\".\n%2").arg(name, parser.errorText)
            : tr("\"%1\" is not an SVG drawing. Only SVG drawings can be imported here.").arg(name);
        QMessageBox box(QMessageBox::Warning, tr("Import SVG"), text, QMessageBox::Close, _view->window());
        box.exec();
    } else if (askPasteAsTemplate(asTemplate)) {
        toPoints(parser.curves);
        if (asTemplate) {
            TStrokesGroup selected{vxGraphics()};
            TFreeMesh mesh{vxGraphics()};
            if (_view->getSelectedMesh(selected) && !selected.isNull() && selected->objectType() == FreeMeshType)
                mesh = TFreeMesh(selected);
            _paste_curves(parser.curves, section, mesh, QStringLiteral("Import SVG"));
        } else {
            turnOver(parser.curves);
            _paste_curves_as_mask(TLayer(section), parser.curves, QRectF());
        }
        _view->updateModel();
        emit hub->updateWorkspace();
        emit hub->startRender();
    }
    emit hub->hideOvershadow();
}

void vProjectHandler::addHalftoneItemTo(int index, const TGraphicsBase& tmpl)
{
    if (!_view || tmpl.isNull() || tmpl->objectType() != HalftoneTemplateType)
        return;
    QSettings settings(QStringLiteral("quillion_config"), QStringLiteral("project_config"));
    const QString folder = settings.value(QStringLiteral("source_svg_path"), QString()).toString();
    const QString fileName = QFileDialog::getOpenFileName(_view, tr("Open SVG Element"), folder,
                                                          tr("Scalable Vector Graphics (*.svg)"));
    if (fileName.isEmpty())
        return;
    settings.setValue(QStringLiteral("source_svg_path"), QFileInfo(fileName).absolutePath());

    vSVGParser parser;
    if (!parser.parseFile(fileName))
        return;

    const THalftoneStrokesTemplate halftone(tmpl);
    const TGraphicsGroup items = halftone.basicItems();
    const int count = items.isNull() ? 0 : items->getChildsCount();
    // An empty list has no last item to go before: the new ones start it.
    const int position = index >= 0 ? index : qMax(0, count - 1);
    const int reference = count > 0 ? vCurve(items->childAt(0))->nodesCount() : -1;

    QList<vCurve> accepted;
    for (const TGraphicsBase& object : qAsConst(parser.curves)) {
        const vCurve curve(object);
        // The items are filled with their outline colour.
        curve.setBrushColor(curve.penColor());
        if (reference >= 1 && curve->nodesCount() != reference
            && QMessageBox::question(nullptr, QString(),
                                     tr("Curves is not equivalent.\nSmooth morphing will not work properly.\nContinue ?"),
                                     QMessageBox::Yes | QMessageBox::No)
                   != QMessageBox::Yes)
            continue;
        accepted.append(curve);
    }
    if (accepted.isEmpty())
        return;

    // One undo step for every item the file gave.
    auto* command = new commChangeObject(QStringLiteral("add halftone items"), tmpl, _view);
    for (const vCurve& curve : qAsConst(accepted))
        halftone.insertBasicItemTo(position, curve);
    command->endTransaction();
    _view->execute(command, true);

    vEnvironment* hub = vEnvironment::instance();
    emit hub->modelChanged();
    emit hub->startRender();
}
