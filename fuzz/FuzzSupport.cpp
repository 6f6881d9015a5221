#include "FuzzSupport.h"

#include "model/PartPasses.h"
#include "model/StorageData.h"
#include "model/TGraphicsBase.h"
#include "model/TGraphicsPersistent.h"
#include "model/XmlParsing.h"
#include "model/XmlWriting.h"
#include "model/vEnvironment.h"
#include "model/vxGraphics.h"
#include "plugins/vPluginsManager.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSet>
#include <QVector>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>

namespace fuzzsupport {

namespace {

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

} // namespace

void initialize()
{
    static QApplication* app = nullptr;
    if (app)
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QUILLION_FUZZ_VERBOSE=1 keeps the messages, to see why an input fails.
    if (!qEnvironmentVariableIsSet("QUILLION_FUZZ_VERBOSE")) {
        QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
        qInstallMessageHandler(&quiet);
    }
    static int argc = 1;
    static char name[] = "quillion-fuzz";
    static char* argv[] = {name, nullptr};
    app = new QApplication(argc, argv);
    vEnvironment::init();
    vPluginsManager::instance()->loadPlugins(QDir(QStringLiteral(QUILLION_FUZZ_PLUGINS_DIR)));
    // The font library keeps what its first use loads for the life of the
    // process; loaded here, it is not taken for a leak of the first input
    // that draws text.
    QFontMetrics(QFont()).height();
}

void writeSeedsIfAsked(int argc, char** argv, const std::function<bool(const QString&)>& write)
{
    static const char flag[] = "--write-seeds=";
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], flag, sizeof flag - 1) != 0)
            continue;
        const QString dir = QString::fromLocal8Bit(argv[i] + sizeof flag - 1);
        const bool written = write(dir);
        std::fprintf(stderr, "%s seeds in %s\n", written ? "wrote" : "FAILED to write all",
                     qPrintable(dir));
        std::exit(written ? 0 : 1);
    }
}

bool writeSeed(const QString& dir, const QString& name, const QByteArray& bytes)
{
    if (!QDir().mkpath(dir))
        return false;
    QFile file(QDir(dir).filePath(name));
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool writeDictionary(const QString& dir, const QByteArray& dictionary)
{
    QFile file(QDir::cleanPath(dir) + QStringLiteral(".dict"));
    return file.open(QIODevice::WriteOnly) && file.write(dictionary) == dictionary.size();
}

QByteArray encodedImage(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QByteArray objectFile(const vxGraphics& object, const QString& tag, bool compressCurves)
{
    if (object.isNull())
        return QByteArray();
    QDomDocument doc;
    StorageData storage;
    storage.compressCurves = compressCurves;
    storage.writePreviews = true;
    doc.appendChild(object->createDomElement(tag, doc, &storage));
    // A writer refuses what no reader would take back; a tree a reader
    // handed out must never hold such a thing.
    if (!storage.refusal.isEmpty()) {
        std::fprintf(stderr, "object file: the save was refused: %s\n", qPrintable(storage.refusal));
        std::abort();
    }
    // Written as the program writes its object files, with the characters
    // XML cannot carry replaced, or a text no parser reads back would count
    // as the reader's fault.
    QByteArray bytes;
    writeXmlDocument(doc, bytes, 1);
    return bytes;
}

void settle(const vxGraphics& object)
{
    GraphicsData* data = object.data();
    if (!data)
        return;
    checkPart(data);
    updatePart(data);
    resetPart(data);
    if (auto* base = dynamic_cast<GraphicsBaseData*>(data))
        base->boundingRect();
}

void saveAndReload(const vxGraphics& object)
{
    if (object.isNull())
        return;
    settle(object);

    for (const bool compress : {false, true}) {
        const QByteArray first = objectFile(object, QStringLiteral("Root"), compress);
        QDomDocument doc;
        TGraphicsPersistent back;
        if (parseXmlDocument(first, doc, MaxXmlElementDepth)) {
            QDomElement root = doc.documentElement();
            back = vEnvironment::readObject(root);
        }
        // What the passes derive (a page picture, say) is saved too: the
        // object read back goes through them as the first did.
        settle(back);
        const QByteArray second = objectFile(back, QStringLiteral("Root"), compress);
        expectSameSaves(compress ? "object file (compressed curves)" : "object file", first, !back.isNull(), second);
    }
}

// The file with every match of `pattern` replaced by what `replacement` makes
// of it.
static QByteArray replacedMatches(const QByteArray& file, const QRegularExpression& pattern,
                                  const std::function<QString(const QRegularExpressionMatch&)>& replacement)
{
    const QString text = QString::fromUtf8(file);
    QString out;
    out.reserve(text.size());
    int from = 0;
    QRegularExpressionMatchIterator it = pattern.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        out += text.midRef(from, match.capturedStart() - from);
        out += replacement(match);
        from = match.capturedEnd();
    }
    out += text.midRef(from);
    return out.toUtf8();
}

QByteArray renumberedIds(const QByteArray& file)
{
    static const QRegularExpression id(QStringLiteral("\\b(object_id|href_id)=\"(\\d+)\""));
    QHash<QString, int> numbers;
    return replacedMatches(file, id, [&numbers](const QRegularExpressionMatch& match) -> QString {
        auto number = numbers.constFind(match.captured(2));
        if (number == numbers.constEnd())
            number = numbers.insert(match.captured(2), numbers.size() + 1);
        return match.captured(1) + QStringLiteral("=\"") + QString::number(number.value()) + QLatin1Char('"');
    });
}

// The save with the pixels of its page pictures left out. A document's page
// is a cache composed from its pictures, written but never read. An opaque
// picture is stored as JPEG, so a page composed after a reopen is made from
// the decoded JPEG rather than the pixels first read (a PNG, an old bitmap):
// its pixels differ by the codec's loss though every picture saves the same.
// The page's size and kind are still compared.
static QByteArray withoutPagePixels(const QByteArray& file)
{
    static const QRegularExpression payload(
        QStringLiteral("(<doc_pict\\b[^>]*>\\s*<ImageData\\b[^>]*><!\\[CDATA\\[)[^\\]]*(\\]\\]>)"));
    if (!file.contains("<doc_pict"))
        return file;
    return QString::fromUtf8(file).replace(payload, QStringLiteral("\\1\\2")).toUtf8();
}

// The save with the state of every node in the plain form cut to its low
// eight bits. The plain form keeps only those (the others carry no meaning);
// the compressed form keeps all 32, so a curve read from it and saved plain
// reads back with the high bits gone, as the format means it to.
static QByteArray withPlainNodeStates(const QByteArray& file)
{
    static const QRegularExpression node(QStringLiteral("(<Node\\b[^>]*\\bstate=\")(\\d+)\""));
    if (!file.contains("<Node"))
        return file;
    return replacedMatches(file, node, [](const QRegularExpressionMatch& match) -> QString {
        return match.captured(1) + QString::number(match.captured(2).toULongLong() & 0xFFu) + QLatin1Char('"');
    });
}

void expectSameSaves(const char* what, const QByteArray& first, bool reread, const QByteArray& second)
{
    if (!reread) {
        std::fprintf(stderr, "%s: the saved file does not read back\n", what);
        if (qEnvironmentVariableIsSet("QUILLION_FUZZ_VERBOSE"))
            std::fprintf(stderr, "--- saved:\n%s\n", first.constData());
        std::abort();
    }
    const QByteArray a = renumberedIds(withPlainNodeStates(withoutPagePixels(first)));
    const QByteArray b = renumberedIds(withPlainNodeStates(withoutPagePixels(second)));
    if (a == b)
        return;
    int at = 0;
    while (at < a.size() && at < b.size() && a.at(at) == b.at(at))
        ++at;
    const int line = a.left(at).count('\n') + 1;
    std::fprintf(stderr, "%s: the file read back saves otherwise, from line %d:\n--- first save:\n%s\n--- second save:\n%s\n",
                 what, line, a.mid(qMax(0, at - 200), 400).constData(), b.mid(qMax(0, at - 200), 400).constData());
    if (qEnvironmentVariableIsSet("QUILLION_FUZZ_VERBOSE"))
        std::fprintf(stderr, "--- whole first save:\n%s\n--- whole second save:\n%s\n", a.constData(), b.constData());
    std::abort();
}

QByteArray dictionaryEntry(const QByteArray& bytes)
{
    QByteArray out("\"");
    for (const char c : bytes) {
        const uchar u = uchar(c);
        if (u >= 0x20 && u < 0x7f && c != '"' && c != '\\')
            out.append(c);
        else
            out.append("\\x").append(QByteArray::number(u, 16).rightJustified(2, '0'));
    }
    return out.append("\"\n");
}

QByteArray xmlDictionary(const QList<QByteArray>& files)
{
    QSet<QByteArray> tokens;
    for (const QByteArray& file : files) {
        QXmlStreamReader reader(file);
        while (!reader.atEnd()) {
            if (reader.readNext() != QXmlStreamReader::StartElement)
                continue;
            tokens.insert("<" + reader.name().toUtf8());
            tokens.insert("</" + reader.name().toUtf8() + ">");
            for (const QXmlStreamAttribute& a : reader.attributes()) {
                tokens.insert(" " + a.name().toUtf8() + "=\"");
                if (a.name() == QLatin1String("type"))
                    tokens.insert(a.value().toUtf8());
            }
        }
    }
    QList<QByteArray> sorted = tokens.values();
    std::sort(sorted.begin(), sorted.end());
    QByteArray out;
    for (const QByteArray& token : sorted)
        out.append(dictionaryEntry(token));
    return out;
}

size_t replaceOneToken(uint8_t* data, size_t size, size_t maxSize, const QList<QByteArray>& tokens,
                       unsigned int seed)
{
    if (tokens.size() < 2)
        return 0;
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size));
    struct Hit { int position; int length; };
    QVector<Hit> hits;
    for (const QByteArray& token : tokens) {
        for (int at = input.indexOf(token); at >= 0; at = input.indexOf(token, at + 1))
            hits.append({at, token.size()});
    }
    if (hits.isEmpty())
        return 0;
    std::minstd_rand random(seed);
    const Hit hit = hits.at(int(random() % unsigned(hits.size())));
    const QByteArray& replacement = tokens.at(int(random() % unsigned(tokens.size())));
    const size_t newSize = size - size_t(hit.length) + size_t(replacement.size());
    if (newSize > maxSize)
        return 0;
    const QByteArray tail = input.mid(hit.position + hit.length);
    std::memcpy(data + hit.position, replacement.constData(), size_t(replacement.size()));
    std::memcpy(data + hit.position + replacement.size(), tail.constData(), size_t(tail.size()));
    return newSize;
}

} // namespace fuzzsupport
