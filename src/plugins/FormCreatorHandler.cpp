/*
 * Keeps a form generator and the document in step. A parameter change generates a form and either
 * applies it to the mesh in hand or builds a new mesh and adds it through a command. A selection
 * change decides which mesh is in hand and which centre later forms are moved to, so it steers
 * what the next parameter change does. Independently of both, a transaction holds one command from
 * its begin to its end and then passes it to the view. The view is looked up anew in each call and
 * not kept.
 */
#include "plugins/FormCreatorHandler.h"

#include "commands/commAddToModel.h"
#include "commands/commChangeObject.h"
#include "model/TGraphicsGroup.h"
#include "model/vEnvironment.h"
#include "plugins/IFormGeneratorPlugin.h"
#include "plugins/PluginNotifier.h"
#include "project/vProjectHandler.h"
#include "templates/TLinearStrokesTemplate.h"
#include "templates/advanced/FormGeneratorData.h"
#include "view/vGLWidget.h"

#include <QColor>
#include <QTransform>
#include <QVariant>

namespace {

const unsigned int FreeMeshType = 0x1004101u;
// Centred on the origin, from -50 to 50 both ways; the new mesh and its mask curve share it.
const QRectF NewFormRect(-50.0, -50.0, 100.0, 100.0);

// Shifts node positions and leaves the rest of each node alone: with an offset of (200, 50), a
// node at (10, 0) ends at (210, 50).
void moveBy(QVector<FormCurve>& curves, const QPointF& offset)
{
    for (FormCurve& curve : curves) {
        for (vNode& node : curve.nodes)
            node.position += offset;
    }
}

} // namespace

FormCreatorHandler::FormCreatorHandler(IFormGeneratorPlugin* generator) : _generator(generator)
{
    // Plug-ins hand out the interface of a PluginNotifier; anything else has
    // no signals to connect.
    IPluginNotifier* notifier = _generator ? _generator->notifier() : nullptr;
    if (auto* signals_ = dynamic_cast<PluginNotifier*>(notifier)) {
        connect(signals_, &PluginNotifier::parameterChanged, this, &FormCreatorHandler::_parameters_changed);
        connect(signals_, &PluginNotifier::editingFinisfed, this, &FormCreatorHandler::_editing_finished);
        connect(signals_, &PluginNotifier::transactionBegin, this, &FormCreatorHandler::_transaction_begin);
        connect(signals_, &PluginNotifier::transactionEnd, this, &FormCreatorHandler::_transaction_end);
    } else if (notifier) {
        qWarning("FormCreatorHandler: the generator's notifier is no PluginNotifier; its signals are not heard");
    }
    connect(vEnvironment::instance(), &vEnvironment::selectionChanged, this,
            &FormCreatorHandler::_selection_changed);
}

FormCreatorHandler::~FormCreatorHandler()
{
    // An unfinished transaction still belongs to this object, so its command is dropped here
    // without being ended or executed.
    delete _command;
}

void FormCreatorHandler::_transaction_begin(void* object, const QString& text)
{
    if (!object)
        return;
    vGLWidget* view = vEnvironment::glWidget();
    // A transaction begun while one runs: the running one keeps what it
    // recorded and goes onto the stack first.
    if (_command)
        _transaction_end();
    // The signal carries an untyped pointer that must address a TGraphicsBase, as nothing here can
    // check it. The handle is copied, so the pointer is not needed after this call.
    const TGraphicsBase target = *static_cast<TGraphicsBase*>(object);
    _transaction_object = target;
    _command = new commChangeObject(text, target, view);
    if (view)
        view->clearControls();
}

void FormCreatorHandler::_transaction_end()
{
    if (!_command)
        return;
    // The members are cleared before the command runs: a slot entered again during execute then
    // finds no transaction and cannot end the same command twice.
    commChangeObject* command = _command;
    _command = nullptr;
    _transaction_object = TGraphicsPersistent();
    command->endTransaction();
    if (vGLWidget* view = vEnvironment::glWidget())
        view->execute(command, true);
    else
        delete command;
}

void FormCreatorHandler::_editing_finished()
{
    if (vGLWidget* view = vEnvironment::glWidget())
        view->updateModel();
    emit vEnvironment::instance()->updateWorkspace();
    emit vEnvironment::instance()->startRender();
}

void FormCreatorHandler::_parameters_changed()
{
    if (!_generator)
        return;
    vGLWidget* view = vEnvironment::glWidget();
    FormGeneratorData form;
    QString settings;
    _generator->generate(form, settings);

    // Taken before _mesh is assigned below, because the later branch must still know whether a
    // mesh was there on entry.
    const bool inHand = !_mesh.isNull();
    // The section is looked up from the selection before the new mesh, which
    // is in no document yet, becomes the selection.
    TGraphicsBase section;
    if (!inHand) {
        if (!view || !vEnvironment::getLrSection(section))
            return;
        TFreeMesh mesh(NewFormRect);
        mesh->setMaskObjects(TGraphicsGroup(QList<TGraphicsBase>{vCurve(NewFormRect, QColor(0, 0, 0),
                                                                         QColor(0, 0, 0, 0))}));
        mesh->setMaskEnabled(false);
        if (mesh->isTransparentMask()) {
            mesh->setTransparentMask(false);
            mesh->setNeedRender(RenderContinuity);
        }
        mesh->addTemplate(TLinearStrokesTemplate());
        if (view) {
            view->unselectAll(false);
            view->setSelected(mesh, true, false);
        }
        // _selection_changed overwrites _mesh whenever it runs, so the new mesh is stored only
        // after the selection calls.
        _mesh = mesh;
    }

    // _center serves as the origin of the generator's curves. It is read after the selection step,
    // since _selection_changed can replace it.
    moveBy(form.columns, _center);
    moveBy(form.rows, _center);
    form.center = _center;

    if (inHand) {
        vProjectHandler::actionApplyFormData(_mesh, form, settings, QTransform(), _generator->type(), true);
    } else {
        _mesh.applyFormData(form);
        // Stored under the same unsigned key that _selection_changed reads, so selecting this mesh
        // later gives the generator these settings back.
        _mesh->setPropertyVariant(unsigned(_generator->type()), QVariant(settings));
        _mesh.setCenterPoint(_center);
        // The view needs no check here: without a mesh in hand, a missing view has already ended
        // the call.
        view->setSelected(_mesh, true, false);
        TGraphicsGroup group(section);
        view->execute(new commAddToModel(QStringLiteral("Create rosette"), group, _mesh, view), false);
    }

    if (view)
        view->updateModel();
    emit vEnvironment::instance()->updateWorkspace();
    emit vEnvironment::instance()->startRender();
}

void FormCreatorHandler::_selection_changed()
{
    vGLWidget* view = vEnvironment::glWidget();
    if (!view || !_generator)
        return;
    TGraphicsBase first;
    const TGraphicsGroup selection = view->selection(false);
    if (!selection.isNull() && selection->getChildsCount() > 0)
        first = selection->childAt(0);
    // Cleared before the early returns, so an empty selection or another kind of object leaves no
    // mesh in hand and the next parameter change creates one.
    _mesh = TFreeMesh(static_cast<FreeMeshData*>(nullptr));

    if (first.isNull()) {
        // With nothing selected, the next new form is placed at the middle of the document.
        _center = view->documentBounds().center();
        _generator->setParameters(QStringLiteral("unselected"));
        return;
    }
    // For another kind of object, the centre and the generator's parameters stay as they were.
    if (first->objectType() != FreeMeshType)
        return;
    _mesh = TFreeMesh(first);
    const QString settings = _mesh->getPropertyVariant(unsigned(_generator->type()), QVariant()).toString();
    if (!settings.isEmpty()) {
        _generator->setParameters(settings);
    } else {
        _generator->setParameters(QStringLiteral("unselected"));
        // Only a mesh without a centre gets one here: a selection is no edit,
        // and a centre it moved would be a change to the project that the
        // history does not hold (an undo, which selects again, would not
        // give the project back).
        if (_mesh.centerPoint().isNull())
            _mesh.setCenterPoint(_mesh->boundingRect().center());
    }
    _center = _mesh.centerPoint();
}
