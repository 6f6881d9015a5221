/*
 * Fills a bare QFrame by handing buildPlaceholderForm a name, a size, a style sheet, a colour and
 * a translated text.
 */
#include "legacy/HistoryPlaceholder.h"

#include "legacy/PropertiesPlaceholder.h"

HistoryPlaceholder::HistoryPlaceholder(QWidget* parent) : QFrame(parent)
{
    setWindowTitle(tr("Frame"));
    buildPlaceholderForm(this, {"HistoryPlaceholder", QSize(200, 242), QStringLiteral("QFrame\n{\nbackground: \"transparent\"\n}"), QStringLiteral("#dcdcdc"),
                                tr("History of operations")});
}

HistoryPlaceholder::~HistoryPlaceholder() = default;
