// SVG drawings brought into the document: as new items of a halftone
// template.

#include "project/vProjectHandler.h"

#include "commands/commChangeObject.h"
#include "geometry/vCurve.h"
#include "model/TGraphicsGroup.h"
#include "model/vEnvironment.h"
#include "project/vSVGParser.h"
#include "templates/advanced/THalftoneStrokesTemplate.h"
#include "view/vGLWidget.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>

namespace {

const unsigned int HalftoneTemplateType = 0x1001106u;

} // namespace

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
