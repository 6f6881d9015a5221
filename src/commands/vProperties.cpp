/*
 * Turns numeric property ids into caption text from two static tables. compositeCaption() computes
 * an index into the group table from a few bits of the id and falls back to caption() when the
 * index is out of range. caption() does a binary search by exact id and translates the hit at call
 * time, so a language change shows on the next call.
 */
#include "commands/vProperties.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// One row of the lookup table; text stays the untranslated source string, which caption() uses as
// the translation key.
struct Caption {
    unsigned int id;
    const char* text;
};

// Sorted by id for the binary search.
const Caption Captions[] = {
    {0x2010000u, QT_TRANSLATE_NOOP("QObject", "Break of line")},
    {0x2020000u, QT_TRANSLATE_NOOP("QObject", "Line thickness")},
    {0x2030000u, QT_TRANSLATE_NOOP("QObject", "Line style")},
    {0x2040000u, QT_TRANSLATE_NOOP("QObject", "Color")},
    {0x2050000u, QT_TRANSLATE_NOOP("QObject", "Dashed line")},
    {0x2060000u, QT_TRANSLATE_NOOP("QObject", "Emboss")},
    {0x11000001u, QT_TRANSLATE_NOOP("QObject", "Interval")},
    {0x11000002u, QT_TRANSLATE_NOOP("QObject", "Angle")},
    {0x11000003u, QT_TRANSLATE_NOOP("QObject", "Middle")},
    {0x11000004u, QT_TRANSLATE_NOOP("QObject", "Dispersion")},
    {0x11000005u, QT_TRANSLATE_NOOP("QObject", "Amplitude start")},
    {0x11000006u, QT_TRANSLATE_NOOP("QObject", "Amplitude end")},
    {0x11000007u, QT_TRANSLATE_NOOP("QObject", "Period")},
    {0x11000008u, QT_TRANSLATE_NOOP("QObject", "Phase")},
    {0x11000009u, QT_TRANSLATE_NOOP("QObject", "X")},
    {0x1100000au, QT_TRANSLATE_NOOP("QObject", "Y")},
    {0x1100000bu, QT_TRANSLATE_NOOP("QObject", "Radius")},
    {0x1100000cu, QT_TRANSLATE_NOOP("QObject", "Auto")},
    {0x1100000du, QT_TRANSLATE_NOOP("QObject", "Random")},
    {0x1100000eu, QT_TRANSLATE_NOOP("QObject", "Detailing")},
    {0x1100000fu, QT_TRANSLATE_NOOP("QObject", "Smoothness")},
    {0x11000010u, QT_TRANSLATE_NOOP("QObject", "Min.size")},
    {0x11000018u, QT_TRANSLATE_NOOP("QObject", "Averaging")},
    {0x11000019u, QT_TRANSLATE_NOOP("QObject", "Cell size")},
    {0x1100001au, QT_TRANSLATE_NOOP("QObject", "Rotation")},
    {0x1100001bu, QT_TRANSLATE_NOOP("QObject", "Parity")},
    {0x1100001cu, QT_TRANSLATE_NOOP("QObject", "Type rotation")},
    {0x1100001du, QT_TRANSLATE_NOOP("QObject", "Type morphing")},
    {0x1100001eu, QT_TRANSLATE_NOOP("QObject", "Items")},
    {0x11000039u, QT_TRANSLATE_NOOP("QObject", "Depth")},
    {0x11000040u, QT_TRANSLATE_NOOP("QObject", "Color mode")},
    {0x11000051u, QT_TRANSLATE_NOOP("QObject", "Cell width")},
    {0x11000052u, QT_TRANSLATE_NOOP("QObject", "Cell height")},
    {0x11000053u, QT_TRANSLATE_NOOP("QObject", "Type")},
    {0x11000057u, QT_TRANSLATE_NOOP("QObject", "Type")},
    {0x11000060u, QT_TRANSLATE_NOOP("QObject", "Cup begin")},
    {0x11000061u, QT_TRANSLATE_NOOP("QObject", "Cup end")},
};

// Group slots 0 to 8; slot 8 (a masked 0x2090000) shares the template text.
const char* const GroupCaptions[] = {"Interval", "Thickness", "Style", "Color", "Dashes",
                                     "Emboss",   "Template",  "Mask",  "Template"};

} // namespace

// The mask drops the low 16 bits, so an id inside a group finds its group: 0x2030005 masks to
// 0x2030000, less 0x2010000 is 0x20000, and the shift gives slot 2, "Style".
QString vProperties::compositeCaption(unsigned int id)
{
    // Unsigned arithmetic: a masked id below the first group wraps far above 8.
    const quint32 slot = ((id & 0x20f0000u) - 0x2010000u) >> 16;
    // A template parameter such as 0x11000001 masks to 0 and wraps to slot 0xfdff, so it ends up
    // with its own translated caption.
    if (slot > 8)
        return caption(id);
    return QString::fromLatin1(GroupCaptions[slot]);
}

QString vProperties::caption(unsigned int id)
{
    const Caption* end = Captions + sizeof(Captions) / sizeof(Captions[0]);
    const Caption* found =
        std::lower_bound(Captions, end, id, [](const Caption& c, unsigned int v) { return c.id < v; });
    // lower_bound gives the first id not below the wanted one, which need not be equal: 0x11000011
    // lands on the row of 0x11000018 and must be turned down here.
    if (found == end || found->id != id)
        return QStringLiteral("");
    return QCoreApplication::translate("QObject", found->text);
}
