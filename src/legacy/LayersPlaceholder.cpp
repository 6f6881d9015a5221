/*
 * Fills a bare QFrame with its own name, size and text through buildPlaceholderForm, the same
 * helper the history placeholder uses.
 */
#include "legacy/LayersPlaceholder.h"

#include "legacy/PropertiesPlaceholder.h"

LayersPlaceholder::LayersPlaceholder(QWidget* parent) : QFrame(parent)
{
    setWindowTitle(tr("Frame"));
    buildPlaceholderForm(this, {"LayersPlaceholder", QSize(205, 251), QStringLiteral("QFrame\n{\n\tbackground: \"transparent\"\n}"), QStringLiteral("#dcdcdc"),
                                tr("Show structure of current project")});
}

LayersPlaceholder::~LayersPlaceholder() = default;
