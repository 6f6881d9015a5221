#include "commands/commChangeSourcePict.h"

#include "commands/CommandIds.h"
#include "model/vEnvironment.h"

commChangeSourcePict::commChangeSourcePict(const QString& text, const TLrSection& section, const TPict& picture,
                                           vGLWidget* view, bool flag)
    : QUndoCommand(text), _view(view), _section(section), _new(picture), _flag(flag)
{
    if (!_section.isNull()) {
        _old = _section.sourcePict(true);
        _own = _section.sourcePict(false);
    }
}

commChangeSourcePict::~commChangeSourcePict() = default;

int commChangeSourcePict::id() const
{
    return CommandIds::ChangeSourcePict;
}

void commChangeSourcePict::redo()
{
    if (!_section.isNull())
        _section.setSourcePict(_new);
    emit vEnvironment::instance()->startRender();
}

void commChangeSourcePict::undo()
{
    if (!_section.isNull()) {
        // Taking an inherited picture as its own would also make the
        // section its owner, stealing it from the document or section above.
        if (_own.isNull())
            _section->clearSourceImage();
        else
            _section.setSourcePict(_own);
    }
    emit vEnvironment::instance()->startRender();
}
