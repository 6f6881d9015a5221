/*
 * Keeps one table of view callbacks for the process and one document record per thread, and works
 * out the current document from both. A document set on the calling thread wins; failing that,
 * only the GUI thread asks the view.
 */
#include "model/ViewServices.h"

#include "model/vEnvironment.h"

#include <QCoreApplication>
#include <QThread>

namespace {

ViewServices& services()
{
    static ViewServices instance;
    return instance;
}

struct ThreadDocument
{
    TGraphicsBase document;
    bool set = false;
};

ThreadDocument& threadDocument()
{
    thread_local ThreadDocument current;
    return current;
}

bool onGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

void setViewServices(const ViewServices& s)
{
    services() = s;
}

const ViewServices& viewServices()
{
    return services();
}

TGraphicsBase currentDocument()
{
    const ThreadDocument& own = threadDocument();
    if (own.set)
        return own.document;
    if (!onGuiThread() || !services().viewDocument)
        return TGraphicsBase();
    vGLWidget* view = vEnvironment::glWidget();
    return view ? services().viewDocument(view) : TGraphicsBase();
}

CurrentDocumentScope::CurrentDocumentScope(const TGraphicsBase& document)
{
    // The flag is kept beside the handle, so a null document set here still hides the view's.
    // Nested scopes must end in reverse order, on the thread that opened them.
    ThreadDocument& own = threadDocument();
    _previous = own.document;
    _previous_set = own.set;
    own.document = document;
    own.set = true;
}

CurrentDocumentScope::~CurrentDocumentScope()
{
    ThreadDocument& own = threadDocument();
    own.document = _previous;
    own.set = _previous_set;
}
