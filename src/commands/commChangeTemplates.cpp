#include "commands/commChangeTemplates.h"

#include "commands/CommandIds.h"
#include "model/vEnvironment.h"

commChangeTemplates::commChangeTemplates(const QString& text, const QList<TStrokesGroup>& forms,
                                         const QList<TGraphicsBase>& templates, vGLWidget* view)
    : QUndoCommand(text), _view(view), _templates(templates)
{
    for (const TStrokesGroup& form : forms) {
        if (form.isNull())
            continue;
        _forms.append(form);
        _former.insert(form->objectId(), form->children());
    }
}

commChangeTemplates::~commChangeTemplates() = default;

int commChangeTemplates::id() const
{
    return CommandIds::ChangeTemplates;
}

void commChangeTemplates::redo()
{
    for (const TStrokesGroup& form : qAsConst(_forms)) {
        form->clearTemplates();
        form->addTemplates(_templates, true);
    }
    vEnvironment* hub = vEnvironment::instance();
    emit hub->maskChanged();
    // The panels show the templates the forms hold now, not the ones they held.
    emit hub->updateUIRequest();
    emit hub->startRender();
}

void commChangeTemplates::undo()
{
    for (const TStrokesGroup& form : qAsConst(_forms)) {
        const QList<TGraphicsBase> former = _former.value(form->objectId());
        form->clear();
        form->addTemplates(former, false);
    }
    vEnvironment* hub = vEnvironment::instance();
    emit hub->maskChanged();
    // The panels show the templates the forms hold now, not the ones they held.
    emit hub->updateUIRequest();
    emit hub->startRender();
}
