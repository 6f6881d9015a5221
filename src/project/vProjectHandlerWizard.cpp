// New projects from the wizard, files and pictures dropped on the
// application, and the question that guards unsaved changes.

#include "project/vProjectHandler.h"

#include "geometry/LengthUnits.h"
#include "commands/commAddToModel.h"
#include "commands/commChangeSourcePict.h"
#include "dialogs/PlaceImageDialog.h"
#include "geometry/vCurve.h"
#include "legacy/ZevuroDiziziProjectData.h"
#include "library/ProjectWizard.h"
#include "model/TLrSection.h"
#include "model/TObjects.h"
#include "model/vDocument.h"
#include "model/vEnvironment.h"
#include "rendering/TFreeMesh.h"
#include "rendering/vHiddenLayer.h"
#include "templates/PictImageCodec.h"
#include "templates/TBigPict.h"
#include "templates/TPict.h"
#include "templates/TStrokesTemplate.h"
#include "tools/MaskTarget.h"
#include "tools/vAbstractTool.h"
#include "view/ViewTimer.h"
#include "view/vGLWidget.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QImageReader>
#include <QMessageBox>
#include <QMimeData>
#include <QPolygonF>
#include <QTransform>
#include <QUrl>

#include <algorithm>

namespace {

// Carries dropped data and wizard choices into the document. The application-wide event filter
// sorts a drop and only emits hub signals; the picture slots connected here check the pixels, then
// place them in the open document or run the wizard. The wizard either installs a new document or
// adds to the current one, and a chosen preset becomes a form through addWizardForm. Additions to
// an open document go to the view as commands, while a new document replaces the old one whole,
// which is why the drop dialog's New Project choice first passes through checkSaveChanges.
const unsigned int SelectionToolType = 1;
using LengthUnits::PointsPerMillimetre;

// Declared ahead because the definition stands after its caller. Both unnamed namespaces are the
// same one within this source file, so the two match.
void addWizardForm(vGLWidget* view, const ProjectWizard& wizard, const TPict& picture);

// Compares case by case, so the caller lowers the suffix first: "QLPX" has to arrive as "qlpx".
bool isProjectSuffix(const QString& suffix)
{
    return suffix == QLatin1String("strx") || suffix == QLatin1String("qlpx") || suffix == QLatin1String("str")
           || suffix == QLatin1String("qlp");
}

} // namespace

// To be called once per handler: a second call would double each connection, and one
// removeSelected would then run deleteSelected twice. These connections are matched by text at run
// time, so renaming a slot still compiles and shows up only as a warning and a dead signal.
void vProjectHandler::_connect_drops_and_selection()
{
    vEnvironment* hub = vEnvironment::instance();
    connect(hub, SIGNAL(actionWizardRequest(bool)), this, SLOT(_action_wizard_request(bool)));
    connect(hub, SIGNAL(actionWizardExec(bool,QImage)), this, SLOT(_action_wizard_exec(bool,QImage)));
    connect(hub, SIGNAL(imageDroppedToWorkspace(QString)), this, SLOT(_image_dropped_to_workspace(QString)));
    connect(hub, SIGNAL(imageObjectDroppedToWorkspace(QImage)), this,
            SLOT(_image_object_dropped_to_workspace(QImage)));
    connect(hub, SIGNAL(newZevuroDiziziProjectRequest(ZevuroDiziziProjectData*)), this,
            SLOT(_new_secret_vision_project_request(ZevuroDiziziProjectData*)));
    connect(hub, SIGNAL(cloneStrokes()), this, SLOT(cloneStrokes()));
    connect(hub, SIGNAL(removeSelected()), this, SLOT(deleteSelected()));
    connect(hub, SIGNAL(removeCurveControl()), this, SLOT(removeCurveControl()));
    connect(hub, SIGNAL(selectionChanged()), this, SLOT(_selection_changed()));
    connect(hub, SIGNAL(parameterChanged(int)), this, SLOT(_parameter_changed(int)));
    // A filter on the application object sees events before their targets do, for all objects of
    // the main thread, so eventFilter has to return quickly for those it does not handle.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

// ------------------------------------------------------------ unsaved changes

bool vProjectHandler::checkSaveChanges(bool* discarded)
{
    // Cleared before any return, so the caller reads a defined value on every path; only the
    // Discard answer sets it.
    if (discarded)
        *discarded = false;
    // With no view or no changes there is nothing to lose, and the caller may go on without a
    // question.
    if (!_view || !_view->hasChanges())
        return true;
    QMessageBox box(QMessageBox::Question, QString(), tr("The document has been modified."),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    box.setInformativeText(tr("Do you want to save your changes?"));
    box.setDefaultButton(QMessageBox::Save);
    switch (box.exec()) {
    case QMessageBox::Discard:
        // Cleared at the answer itself, so another check before the next edit does not ask about
        // the same changes again.
        _view->setHasChanges(false);
        if (discarded)
            *discarded = true;
        return true;
    case QMessageBox::Save:
        // A save clears the flag only when the file was written: a cancelled
        // Save As or a failed write keeps the changes marked as unsaved.
        return saveProject();
    // Cancel, and closing the box with Escape, end here; the caller has to stop what it was about
    // to do.
    default:
        return false;
    }
}

// ------------------------------------------------------------ drops

void vProjectHandler::activateDrops()
{
    _drops_active = true;
}

void vProjectHandler::deactivateDrops()
{
    _drops_active = false;
}

// True ends the event here, false passes it on to its target. Only a drop that was taken returns
// true.
bool vProjectHandler::eventFilter(QObject* watched, QEvent* event)
{
    if (!_drops_active || !event)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::DragEnter) {
        auto* enter = static_cast<QDragEnterEvent*>(event);
        const QMimeData* data = enter->mimeData();
        // Only the offered formats are looked at here. How many files there are and what suffix
        // they have is examined at the drop.
        if (data && (data->hasFormat(QStringLiteral("text/uri-list")) || data->hasImage())) {
            enter->setDropAction(enter->proposedAction());
            enter->accept();
        } else {
            enter->ignore();
        }
        // False even after accepting, so the widget under the pointer still gets the event and can
        // give its own answer.
        return false;
    }
    if (event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        const QMimeData* data = drop->mimeData();
        bool handled = false;
        // A drag can carry both pixels and an address, as one from a browser may. The pixels win,
        // and the address list is then not tried, even if the image turns out to be null.
        if (data && data->hasImage())
            handled = _drop_image(data);
        else if (data && data->hasFormat(QStringLiteral("text/uri-list")))
            handled = _drop_from_uri_list(data);
        if (handled) {
            drop->acceptProposedAction();
            if (_view)
                _view->updateModel();
            emit vEnvironment::instance()->updateWorkspace();
            // Ends the event, so the widget under the pointer does not act on the same drop a
            // second time.
            return true;
        }
        return false;
    }
    return QObject::eventFilter(watched, event);
}

bool vProjectHandler::_drop_image(const QMimeData* data)
{
    // The cast gives a null image when the data cannot be turned into one; the drop then counts as
    // not handled.
    const QImage image = qvariant_cast<QImage>(data->imageData());
    if (image.isNull())
        return false;
    emit vEnvironment::instance()->imageObjectDroppedToWorkspace(image);
    // True says that the drop was taken, not that a picture was placed: the user may still cancel
    // the dialog.
    return true;
}

bool vProjectHandler::_drop_from_uri_list(const QMimeData* data)
{
    const QList<QUrl> urls = data->urls();
    // Exactly one local file is taken; two files, or a web address, leave the drop unhandled.
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return false;
    const QFileInfo file(urls.first().toLocalFile());
    // The suffix is what follows the last dot, so "page.v2.PNG" gives "png". Lower case is needed
    // for both tests below, since Qt lists its formats in lower case.
    const QString suffix = file.suffix().toLower();
    // Decided by name alone. A file with a picture suffix but other content is taken here and
    // reported later by the reader.
    if (QImageReader::supportedImageFormats().contains(suffix.toLatin1())) {
        emit vEnvironment::instance()->imageDroppedToWorkspace(file.absoluteFilePath());
        return true;
    }
    if (isProjectSuffix(suffix)) {
        emit vEnvironment::instance()->openProjectRequest(file.absoluteFilePath());
        return true;
    }
    return false;
}

void vProjectHandler::_image_dropped_to_workspace(const QString& path)
{
    const QString title = tr("Place Image");
    QImageReader reader(path);
    // The header gives the size before any pixel is decoded.
    const QSize size = reader.size();
    // An invalid size stands for an unreadable file as well as for a format that cannot tell its
    // size in advance. Both stop here with the reader's own message.
    if (!size.isValid()) {
        prompts().warning(title, tr("Cannot read the picture %1: %2").arg(path, reader.errorString()));
        return;
    }
    // Refused from its header, before decoding takes the memory, by the
    // limit the wizards keep too.
    if (!PictImageCodec::sizeAllowed(size)) {
        prompts().warning(title, PictImageCodec::tooLargeText(size, path));
        return;
    }
    const QImage image = reader.read();
    // A sound header does not promise sound pixels: a file cut short can pass the size checks and
    // fail only here.
    if (image.isNull()) {
        prompts().warning(title, tr("Cannot read the picture %1: %2").arg(path, reader.errorString()));
        return;
    }
    // From here a dropped file takes the same path as dropped pixels, so the dialog and the
    // placing exist once.
    _image_object_dropped_to_workspace(image);
}

void vProjectHandler::_image_object_dropped_to_workspace(const QImage& image)
{
    // Tested before the null check below: until the workspace is shown a picture goes to the
    // wizard, and a null one simply opens the wizard without a picture.
    if (!_workspace_shown) {
        _action_wizard_exec(true, image);
        return;
    }
    if (!_view)
        return;
    // Without pixels there is nothing to place: a white page would replace
    // the user's picture.
    if (image.isNull()) {
        prompts().warning(tr("Place Image"), tr("The dropped picture holds no pixels."));
        return;
    }
    TLayer layer;
    // The call fills layer and reports success; both are tested because the dialog is told whether
    // a layer exists.
    const bool hasLayer = _view->getActiveLayer(layer) && !layer.isNull();
    PlaceImageDialog dialog(true, hasLayer, hasLayer, nullptr);
    if (dialog.exec() != QDialog::Accepted)
        return;
    vEnvironment* hub = vEnvironment::instance();
    const vDocument document = _view->document();
    switch (dialog.action()) {
    case PlaceImageDialog::NewLayer: {
        const TGraphicsBase model = _view->model();
        const TPict page = document.isNull() ? TPict() : document.generatePict(TPict(image, 1.0, 1.0));
        if (model.isNull() || page.isNull())
            return;
        const TLrSection section;
        section->setSourcePict(page);
        section->doChanged_s();
        // The section gets its picture before the command adds it, and is selected only once it is
        // in the model.
        _view->execute(new commAddToModel(QStringLiteral("Create Layer"), TGraphicsGroup(model), section, _view),
                       true);
        _view->setSelection({section}, true);
        emit hub->transactionFinished();
        break;
    }
    case PlaceImageDialog::ReplaceCurrent: {
        // Only a layer section has a source picture of its own.
        if (layer.isNull() || !TObjects::isSection(layer->objectType()))
            return;
        const TPict page = document.isNull() ? TPict() : document.generatePict(TPict(image, 1.0, 1.0));
        if (page.isNull())
            return;
        // A null document would have given a null page and returned above, so the document is
        // valid from here on.
        document.setSigleWorkspace(false);
        _view->execute(new commChangeSourcePict(QStringLiteral("Replace Source"), TLrSection(layer), page, _view, true),
                       true);
        emit hub->transactionFinished();
        break;
    }
    case PlaceImageDialog::NewProject:
        // Asked here because _action_wizard_exec does not ask, and accepting its wizard can
        // replace the open document.
        if (checkSaveChanges())
            _action_wizard_exec(true, image);
        break;
    default:
        break;
    }
}

// ------------------------------------------------------------ the wizard

void vProjectHandler::_action_wizard_request(bool new_project)
{
    _action_wizard_exec(new_project, QImage());
}

void vProjectHandler::_action_wizard_exec(bool new_project, const QImage& image)
{
    if (!_view)
        return;
    vEnvironment* hub = vEnvironment::instance();
    // These steps come before the wizard opens, so they take effect even when the user cancels it.
    breakRender();
    emit hub->transactionFinished();
    // The cast selects the overload that takes a tool number rather than a tool object.
    _view->setTool(int(SelectionToolType));

    ProjectWizard wizard(new_project, nullptr);
    if (!image.isNull())
        wizard.setImage(image);
    if (new_project) {
        wizard.setWindowTitle(tr("New project"));
        emit hub->showOvershadow(false);
    }
    if (wizard.exec() != QDialog::Accepted) {
        // Pairs with showOvershadow above; without it a cancelled wizard would leave the shade
        // requested. The accepted path hides it near the end.
        if (new_project)
            emit hub->hideOvershadow();
        return;
    }

    const TPict picture = wizard.sourcePict();
    // The wizard's own flag decides whether the document is replaced. The argument new_project
    // governs only the title, the shade and the start of rendering.
    if (wizard.forNewProject) {
        const vDocument document(wizard.documentSize(), wizard.resolutionDPI());
        document.setSigleWorkspace(!wizard.imageLoaded);
        _view->installDocument(document);
        if (!picture.isNull()) {
            picture->setCaption(QStringLiteral("__is_empty"));
            picture->doChanged_s();
            document.addBackgroundPict(picture);
        }
        showStrongSource();
    }

    // Read after installDocument, so that for a new project this is the model of the new document
    // and not of the one it replaced.
    const TGraphicsBase root = _view->model();
    if (!root.isNull())
        root->setExpanded(true);
    // Without a preset the project is announced and fitted to the window here. With one,
    // addWizardForm does so for a new project, after the form is in the model.
    if (wizard.preset.isNull()) {
        vEnvironment::setActiveProject(TGraphicsGroup(root));
        emit hub->updateCompositions();
        vEnvironment::notifySelectionChanged(TGraphicsGroup(), false);
        emit hub->zoomToFit();
        showStrongSource();
    } else {
        addWizardForm(_view, wizard, picture);
    }

    _view->setActiveLayer(TLayer(root));
    _view->updateModel();
    emit hub->hideOvershadow();
    emit hub->showWorkspaceRequest();
    if (new_project)
        doStartRendering(false, true);
    _unselect_timer->start();
}

namespace {

// The form over the page that a preset chosen in the wizard becomes, added
// in one step.
void addWizardForm(vGLWidget* view, const ProjectWizard& wizard, const TPict& picture)
{
    vEnvironment* hub = vEnvironment::instance();
    const TGraphicsGroup root(view->model());
    if (root.isNull())
        return;
    const QSizeF size = wizard.documentSize();
    // Turns the page size from millimetres into scene units of 1/72 inch: 254 mm make about 720
    // units.
    const QRectF page(0.0, 0.0, size.width() * PointsPerMillimetre, size.height() * PointsPerMillimetre);
    const TFreeMesh form(page);
    form->addTemplates(wizard.preset.templates(), false);
    form->setMaskObjects(
        TGraphicsGroup(QList<TGraphicsBase>{MaskTarget::wholeFormMask(TLrSection(root), view->document(), page)}));
    if (form->isTransparentMask()) {
        form->setTransparentMask(false);
        form->clearMaskRect();
        form->setNeedRender(RenderContinuity);
    }
    form->setMaskEnabled(true);
    // Only three settings are taken over from the wizard's mesh; with a null mesh the form keeps
    // its own values for them.
    const TFreeMesh settings = wizard.mesh();
    if (!settings.isNull()) {
        form->setDetalization(settings->intervalMul());
        form->setIntensity(settings->thicknessMul());
        form->setExtRotation(settings->rotationMul());
    }
    // Comes after the three setters and outside their test, so it also runs for a form that keeps
    // its own values.
    form->applyExtParams();

    const QString text = QStringLiteral("Created with Wizard");
    // In a new project the form goes straight under the root, and the early return leaves the
    // selection empty instead of selecting the form.
    if (wizard.forNewProject) {
        view->execute(new commAddToModel(text, root, form, view), true);
        vEnvironment::setActiveProject(root);
        emit hub->updateCompositions();
        vEnvironment::notifySelectionChanged(TGraphicsGroup(), false);
        emit hub->zoomToFit();
        return;
    }
    TLrSection current;
    // Without a loaded picture the form joins the current section. With one, that section is not
    // even looked up, and the form gets a layer of its own that can carry the new picture.
    if (!wizard.imageLoaded && view->getCurrentSection(current) && !current.isNull()) {
        view->execute(new commAddToModel(text, current, form, view), true);
    } else {
        const TLrSection layer;
        layer->setCaption(QStringLiteral("Layer"));
        const vDocument document = view->document();
        // Without a picture the new layer shows the page it inherits.
        if (!picture.isNull() && !document.isNull()) {
            const TPict own = document.generatePict(picture);
            if (!own.isNull())
                layer->setSourcePict(own);
        }
        // The form is put into the layer first, so a single command brings both into the model.
        TGraphicsGroup(layer)->addChild(form);
        view->execute(new commAddToModel(text, root, layer, view), true);
    }
    view->setSelection(QList<TGraphicsBase>{form}, true);
}

} // namespace

void vProjectHandler::_new_secret_vision_project_request(ZevuroDiziziProjectData* request)
{
    // Everything is checked before the open document is touched, so a bad request changes nothing.
    // The size test is written as a negation because a NaN fails each comparison and is refused
    // too.
    if (!_view || !request || request->sourceImage.isNull() || request->hiddenImage.isNull()
        || !(request->size.width() > 0 && request->size.height() > 0) || request->dpi <= 0)
        return;
    const vDocument document(request->size, request->dpi);
    _view->installDocument(document);

    // The first picture covers the page whatever its own size.
    const TBigPict source(request->sourceImage, 1.0, 1.0, true);
    // A rectangle's polygon closes itself with a fifth point; the mapping
    // wants the four corners.
    auto corners = [](const QRectF& r) {
        // quadToQuad pairs corners by position, so both rectangles have to be listed in the same
        // order; a different start or direction would turn or mirror the picture.
        return QPolygonF({r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()});
    };
    QTransform onPage;
    // The picture is stretched to the page without keeping its proportions: 800 by 400 on a page
    // of 400 by 400 is halved in width only. When no mapping exists, as for a rectangle without
    // area, the call returns false and the picture keeps its transform.
    if (QTransform::quadToQuad(corners(source->boundingRect()), corners(document->boundingRect()), onPage))
        source->setTransform(onPage);
    document.addBackgroundPict(source);

    // The second keeps its physical size: one scene unit per 1/72 inch, in
    // whole steps. A picture without a resolution, or under 72 dpi, is taken
    // at scale 1 rather than shrunk to nothing.
    const double dpi = request->hiddenImage.dotsPerMeterX() * 0.0254;
    // The cast cuts off the fraction: 300 dpi gives 4.17 and so 4, 96 dpi gives 1.33 and so 1. At
    // 50 dpi the result is 0, which max raises to 1.
    const int scale = std::max(1, int(dpi / 72.0));
    const TBigPict hidden(request->hiddenImage, scale, scale, true);
    // Added directly to the model of the document just installed, not through a command as the
    // wizard's form is.
    TGraphicsGroup(document.model())->addChild(vHiddenLayer(document.documentPict(), hidden, request));

    vEnvironment* hub = vEnvironment::instance();
    emit hub->updateWorkspace();
    emit hub->updateUIRequest();
    emit hub->startRender();
}
