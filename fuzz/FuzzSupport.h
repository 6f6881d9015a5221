#pragma once

// What every fuzz target shares: the application object, quiet logging, the
// seed-writing mode and a save-and-reload pass over what a reader hands out.

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>

class QImage;
class vxGraphics;

namespace fuzzsupport {

// Creates the application object once (offscreen: no display needed), loads
// the fuzz build's template plug-in and silences Qt's messages (unless QUILLION_FUZZ_VERBOSE is set). Readers log
// every refusal; writing that out at fuzzing speed would cost more than the
// reading.
void initialize();

// With --write-seeds=DIR among the arguments: calls `write` with DIR, then
// ends the process, with status 0 when every seed was written.
void writeSeedsIfAsked(int argc, char** argv, const std::function<bool(const QString&)>& write);

// One seed file in `dir`, created when missing.
bool writeSeed(const QString& dir, const QString& name, const QByteArray& bytes);
// The dictionary of the seeds in `dir`, beside it: `<dir>.dict`.
bool writeDictionary(const QString& dir, const QByteArray& dictionary);

// The picture as a file of the given format ("png", "jpg", "bmp", …) holds it.
QByteArray encodedImage(const QImage& image, const char* format);

// The object as the single-object file container holds it: one root element
// named `tag`, curves in their compressed form when asked.
QByteArray objectFile(const vxGraphics& object, const QString& tag, bool compressCurves);

// The change passes and the bounds over the object, as when a document opens.
void settle(const vxGraphics& object);

// Whatever a reader hands out must survive what the program does next with
// it: the change passes and its bounds (as when a document opens), being
// saved (plain and with compressed curves) and read back; the file read back
// saves as the first save did (`expectSameSaves`). Ends the process when not.
void saveAndReload(const vxGraphics& object);

// The file with its "object_id" and "href_id" values renumbered 1, 2, … in
// the order they first appear: two saves of equal trees compare equal,
// whatever ids the objects were given.
QByteArray renumberedIds(const QByteArray& file);

// A save read again must save as it did: `second` is the save of what
// `first` read back as (`reread` false when it did not read back at all).
// The pixels of a document's page picture are left out (a cache composed
// from pictures that JPEG storage changes; see `withoutPagePixels`), and the
// node states of the plain curve form are compared in the low eight bits it
// keeps.
// Ends the process, naming `what` and the first difference, when not.
void expectSameSaves(const char* what, const QByteArray& first, bool reread, const QByteArray& second);

// A libFuzzer dictionary of every element and attribute name in the XML
// files: the fuzzer then mutates names, not letters.
QByteArray xmlDictionary(const QList<QByteArray>& files);
// A dictionary entry of any bytes.
QByteArray dictionaryEntry(const QByteArray& bytes);

// A structure-aware mutation: replaces one occurrence of any of `tokens` in
// the input with another of them (a kind's type code or class name, say).
// Returns the new size, or 0 when the input holds none or the result would
// not fit in maxSize.
size_t replaceOneToken(uint8_t* data, size_t size, size_t maxSize, const QList<QByteArray>& tokens,
                       unsigned int seed);

// Type code of the template kind of the fuzz build's plug-in.
const unsigned int PluginTemplateType = 0x1001111u;

} // namespace fuzzsupport
