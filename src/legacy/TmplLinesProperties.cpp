/*
 * Sets up a childless, raised panel with a fixed object name, a starting size and a translated
 * title.
 */
#include "legacy/TmplLinesProperties.h"

TmplLinesProperties::TmplLinesProperties(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("TmplLinesProperties"));
    resize(228, 300);
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Raised);
    setWindowTitle(tr("Frame"));
}

TmplLinesProperties::~TmplLinesProperties() = default;
