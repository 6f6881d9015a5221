#pragma once

#include <QtGlobal>

class LrSectionData;

// A value that changes whenever a section's preview picture could come out
// differently: the section or one of its children changed, moved, was added
// or removed, a child's own preview was replaced, a nested section's stamp
// changed, a picture was set on any section, or a change pass found changes
// below any section. Equal stamps mean the picture painted before still
// holds, so a shown copy of it need not be painted again. The last two are
// counted for all sections at once: such a change paints every section's
// picture once more, which is rare and keeps the stamp out of the objects.
quint64 sectionPreviewStamp(LrSectionData& section);

// Counts one of the changes the stamp cannot see from the section itself.
void noteSectionContentChanged();
