// Hands the hub what it needs of the view.

#include "model/ViewServices.h"
#include "view/vGLWidget.h"

namespace {

// Prefers the first child of the selection, then the document's model, and falls back to an empty
// object.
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

TGraphicsBase viewDocument(vGLWidget* view)
{
    return view ? TGraphicsBase(view->document()) : TGraphicsBase();
}

TGraphicsBase viewSelection(vGLWidget* view)
{
    return view ? TGraphicsBase(view->selection(false)) : TGraphicsBase();
}

bool provide()
{
    ViewServices services;
    services.sectionSearchStart = &sectionSearchStart;
    services.viewDocument = &viewDocument;
    services.viewSelection = &viewSelection;
    setViewServices(services);
    return true;
}

// This constant exists for its initialiser, which registers the services during static
// initialisation without an explicit call; provide returns a value only to make that possible.
const bool provided = provide();

} // namespace
