#pragma once

#include "model/TGraphicsBase.h"

class vGLWidget;
class vDocument;

// The view lies floors above the model; it hands the hub the one thing the
// hub asks of it, so that the model includes no widget.
struct ViewServices
{
    // The object a search for the current layer section starts from: the
    // view's selected object when exactly one is selected, else the model of
    // its document; null when there is neither.
    TGraphicsBase (*sectionSearchStart)(vGLWidget* view) = nullptr;
    // The document of the given view (the hub's current view); null when the
    // view has none.
    TGraphicsBase (*viewDocument)(vGLWidget* view) = nullptr;
    // The view's selection group (all selected objects); null when the view has none.
    TGraphicsBase (*viewSelection)(vGLWidget* view) = nullptr;
};

void setViewServices(const ViewServices& services);
const ViewServices& viewServices();

// The document that objects built or rendered on this thread belong to
// (templates take their default sizes and pictures their resolution from it).
// A thread that set its own document (a reader, the batch export, a test)
// gets that one; otherwise the GUI thread gets the current view's document.
// Other threads never reach the view: they get a null handle.
TGraphicsBase currentDocument();

// Sets the current document of the calling thread for the scope's lifetime
// and restores the previous one afterwards.
class CurrentDocumentScope
{
public:
    explicit CurrentDocumentScope(const TGraphicsBase& document);
    ~CurrentDocumentScope();
    CurrentDocumentScope(const CurrentDocumentScope&) = delete;
    CurrentDocumentScope& operator=(const CurrentDocumentScope&) = delete;

private:
    TGraphicsBase _previous;
    bool _previous_set;
};
