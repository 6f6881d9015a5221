/*
 * Keeps a table from tool number to maker function and builds tools from it. The lookup in create
 * uses the given number only if hasOwnTool lists it; otherwise, or when nothing is registered
 * there, the selection tool's maker is used.
 */
#include "tools/vToolFactory.h"

#include <QHash>

namespace {

QHash<unsigned int, vToolFactory::Maker>& makers()
{
    // Built on first use, so static initialisers in other source files can register makers in
    // whatever order they run.
    static QHash<unsigned int, vToolFactory::Maker> table;
    return table;
}

// The numbers that name a tool of their own; any other means the selection tool.
bool hasOwnTool(unsigned int type)
{
    switch (type) {
    case AbstractToolData::MaskBrushTool:
    case AbstractToolData::FormCreatorTool:
    case AbstractToolData::PencilTool:
    case AbstractToolData::LassoMaskTool:
    case AbstractToolData::RulerTool:
    case AbstractToolData::MaskFillerTool:
        return true;
    default:
        return false;
    }
}

} // namespace

vToolFactory::Maker vToolFactory::setMaker(unsigned int type, Maker maker)
{
    QHash<unsigned int, Maker>& table = makers();
    const Maker previous = table.value(type, nullptr);
    if (maker)
        table.insert(type, maker);
    else
        table.remove(type);
    return previous;
}

vToolFactory::Maker vToolFactory::maker(unsigned int type)
{
    return makers().value(type, nullptr);
}

vAbstractTool vToolFactory::create(unsigned int type, vGLWidget* view)
{
    Maker make = hasOwnTool(type) ? maker(type) : nullptr;
    if (!make)
        make = maker(AbstractToolData::SelectionTool);
    return make ? make(view) : vAbstractTool();
}
