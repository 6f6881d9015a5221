// Fuzz target of the reader of a wrinkle record's text
// (`WrinkleRec::readData`), the XML text a wrinkle curve keeps in each of its
// two side properties; the record read must hold finite numbers and read
// back as itself once written.

#include "FuzzSupport.h"

#include "templates/WrinkleRec.h"

#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

// Builds seed text with the record's own writer, so each seed has the form the program itself
// saves.
QByteArray recordText(double smooth, double shift, bool active)
{
    WrinkleRec record;
    record.smooth = smooth;
    record.shift = shift;
    record.active = active;
    QString text;
    record.writeData(text);
    return text.toUtf8();
}

bool writeSeeds(const QString& dir)
{
    // A failed write clears ok, yet the loop goes on, so the other seeds are still written.
    bool ok = true;
    int index = 0;
    // The values run from zero through the smallest denormal double to 1e300, with both signs of
    // shift and both flag states.
    const struct { double smooth; double shift; bool active; } records[] = {
        {10.0, 1.0, true}, {0.0, 0.0, false}, {2.5e-7, -1e6, true}, {1e300, -3.75, false},
        {std::numeric_limits<double>::denorm_min(), 123456.789, true}};
    QList<QByteArray> files;
    for (const auto& r : records) {
        const QByteArray text = recordText(r.smooth, r.shift, r.active);
        files.append(text);
        ok &= fuzzsupport::writeSeed(dir, QStringLiteral("wrinkle-%1.xml").arg(index++), text);
    }
    // The dictionary is drawn from the texts of all five seeds, and is written only if every seed
    // file was.
    return ok && fuzzsupport::writeDictionary(dir, fuzzsupport::xmlDictionary(files));
}

// Stops the run on an infinity or a NaN in either number; what names the reading that gave it.
void check(const WrinkleRec& record, const char* what)
{
    if (!std::isfinite(record.smooth) || !std::isfinite(record.shift)) {
        std::fprintf(stderr, "wrinkle_text: %s gave smooth %g, shift %g\n", what, record.smooth, record.shift);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::initialize();
    fuzzsupport::writeSeedsIfAsked(*argc, *argv, &writeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // fromUtf8 turns invalid sequences into replacement characters, so arbitrary bytes still reach
    // the reader as a string.
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    WrinkleRec record;
    if (!record.readData(text)) {
        std::fprintf(stderr, "wrinkle_text: the reader failed, which it never does\n");
        std::abort();
    }
    check(record, "the text");

    QString written;
    record.writeData(written);
    WrinkleRec again;
    again.readData(written);
    check(again, "the record written again");
    // Only the flag must match exactly after the round trip; smooth and shift need only be finite
    // again.
    if (again.active != record.active) {
        std::fprintf(stderr, "wrinkle_text: the active flag did not survive a save\n");
        std::abort();
    }
    return 0;
}
