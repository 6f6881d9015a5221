/*
 * Gives an empty page its object name, title and starting size.
 */
#include "dialogs/PrefExport.h"

PrefExport::PrefExport(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PrefExport"));
    setWindowTitle(tr("Export"));
    resize(400, 300);
}

PrefExport::~PrefExport() = default;
