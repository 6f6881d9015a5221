#include "project/vProjectHandler.h"

#include "commands/commApplyFormData.h"
#include "model/vEnvironment.h"
#include "view/vGLWidget.h"

void vProjectHandler::actionApplyFormData(TFreeMesh& mesh, FormGeneratorData& form, const QString& settings,
                                          const QTransform& transform, int type, bool notify)
{
    vGLWidget* view = _instance && _instance->_view ? _instance->_view : vEnvironment::glWidget();
    if (!view || mesh.isNull())
        return;
    view->execute(new commApplyFormData(QStringLiteral("Change form"), mesh, form, settings, transform, type, view),
                  notify);
}
