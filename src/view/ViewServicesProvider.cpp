// Hands the hub what it needs of the view.

#include "model/ViewServices.h"
#include "view/vGLWidget.h"

namespace {

TGraphicsBase sectionSearchStart(vGLWidget* view)
{
    if (!view)
        return TGraphicsBase();
    if (view->hasSelectedObject())
        return view->selection(false)->childAt(0);
    if (!view->document().isNull())
        return view->document().model();
    return TGraphicsBase();
}

bool provide()
{
    ViewServices services;
    services.sectionSearchStart = &sectionSearchStart;
    setViewServices(services);
    return true;
}

const bool provided = provide();

} // namespace
