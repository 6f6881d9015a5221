// How a template is saved in a project's XML and read back from it and from
// the old object stream.

#include "templates/TStrokesTemplate.h"

#include "geometry/LengthUnits.h"
#include "geometry/GeometryUtils.h"
#include "model/ObjStreamReader.h"
#include "model/PreviewPictures.h"
#include "model/StorageData.h"
#include "model/vEnvironment.h"

#include <QDebug>
#include <QDomDocument>
#include <QDomElement>
#include <QIODevice>
#include <QSet>
#include <QtEndian>

#include <cmath>
#include <limits>

namespace {

// The exact type code isPlainGroup asks for. Its cast alone would also accept classes derived from
// the group, so a group object with a different code is turned away by this value.
const unsigned int PlainGroupType = 0x1000100u;
// Used only for the old stream, where the relief's rise is scaled by it. The XML holds that rise
// as the field has it, with no conversion.
const double PointsPerMm = LengthUnits::ParameterPointsPerMillimetre;

// Numbers as the files hold them: flags "1"/"0", decimals rounded to four.
void setFlag(QDomElement& element, const QString& name, bool value)
{
    element.setAttribute(name, value ? QStringLiteral("1") : QStringLiteral("0"));
}

// A negative value keeps its sign in the text, so integer() reads the same number back.
void setInt(QDomElement& element, const QString& name, qint32 value)
{
    element.setAttribute(name, qlonglong(value));
}

// Meant for 32-bit masks and colours. 0xff000000 is written as "4278190080", which toUInt reads
// back; toInt would overflow on it and give 0, so readers of these attributes must not use
// integer().
void setUnsigned(QDomElement& element, const QString& name, quint32 value)
{
    element.setAttribute(name, QString::number(value));
}

void setDecimal(QDomElement& element, const QString& name, double value)
{
    element.setAttribute(name, fmtValue(value, 4, QStringLiteral("%1")));
}

// The default stands in only for a missing attribute. One that is present but empty or malformed
// is returned as it is, and the number parsers then give 0: multiplier="" reads as 0, not as its
// default of 1.
QString text(const QDomElement& element, const char* name, const char* def)
{
    return element.attribute(QLatin1String(name), QLatin1String(def));
}

// Any non-zero integer counts as on. A word such as "true" does not parse and so counts as off,
// which is why is_clone_strokes is tested by its presence instead.
bool flag(const QDomElement& element, const char* name, const char* def)
{
    return text(element, name, def).toInt() != 0;
}

// Whole numbers only: "12.5" or a value beyond 32 bits fails to parse and gives 0, not the
// default. An attribute that may hold a fraction has to go through decimal() and truncated().
qint32 integer(const QDomElement& element, const char* name, const char* def)
{
    return text(element, name, def).toInt();
}

double decimal(const QDomElement& element, const char* name, const char* def)
{
    return text(element, name, def).toDouble();
}

// Toward zero, and within the integer range: a file's number may be anything.
qint32 truncated(double value)
{
    // NaN fails both range comparisons below, so it has to be caught first or it would reach the
    // cast, which is undefined for it.
    if (std::isnan(value))
        return 0;
    // Casting a double outside the integer range is undefined, so both ends are clamped
    // beforehand: 3e9 becomes 2147483647, and minus infinity becomes the minimum.
    if (value >= double(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    if (value <= double(std::numeric_limits<qint32>::min()))
        return std::numeric_limits<qint32>::min();
    // The cast drops the fraction: 4.9 gives 4 and -2.7 gives -2.
    return qint32(value);
}

// Null is tested first because the other two tests look into the object. Both readers use this
// before wrapping what they read as a TGraphicsGroup.
bool isPlainGroup(const TGraphicsPersistent& object)
{
    return !object.isNull() && object->objectType() == PlainGroupType
        && dynamic_cast<GraphicsGroupData*>(object.data()) != nullptr;
}

// Whether following the source links from `start` reaches `target`.
bool sourceChainReaches(const GraphicsData* start, const GraphicsData* target)
{
    // Links may already form a loop that does not contain `target`. Without the visited set the
    // walk would go round it for ever; with it, the second visit to an object ends the search with
    // false.
    QSet<const GraphicsData*> seen;
    for (const GraphicsData* at = start; at; ) {
        // Tested before the first step, so a start that is itself the target counts as reached.
        if (at == target)
            return true;
        if (seen.contains(at))
            return false;
        seen.insert(at);
        // The walk ends at an object that is not a template or has no source. With A linked to B
        // and B to C, starting at A reaches C but starting at C does not reach A.
        const auto* t = dynamic_cast<const StrokesTemplateData*>(at);
        at = t ? t->sourceTemplate.data() : nullptr;
    }
    return false;
}

void writePicture(QDomElement& element, QDomDocument& doc, StorageData* storage, const char* name,
                  const TPict& picture)
{
    // An empty picture leaves no element at all, and readPicture answers a missing element with
    // the picture the reading object already holds.
    if (picture.isNull())
        return;
    // With its id in the element, a picture held in two places is one picture again on reading.
    picture->objectId();
    QDomElement child = doc.createElement(QLatin1String(name));
    picture->writeData(child, doc, storage);
    element.appendChild(child);
}

// The picture of the child element `name`; the current one when there is no such element.
TPict readPicture(const QDomElement& element, StorageData* storage, const char* name,
                  const TPict& current)
{
    QDomElement child = element.firstChildElement(QLatin1String(name));
    if (child.isNull())
        return current;
    // Once the element exists, the current picture is no longer an option: content that cannot be
    // read, or is not a picture, gives an empty one.
    const TGraphicsPersistent read = vEnvironment::readObject(child, storage);
    if (read.isNull())
        return TPict();
    // The steps sample whatever is here as an image.
    if (!isPictureType(read->objectType())) {
        qWarning() << "StrokesTemplateData::readData: the element" << name << "holds no picture";
        return TPict();
    }
    return TPict(read);
}

} // namespace

// ----------------------------------------------------------------------- XML

void StrokesTemplateData::writeData(QDomElement& element, QDomDocument& doc,
                                    StorageData* storage) const
{
    // Done on the element itself whichever branch follows, because the first branch puts the
    // group's data in a child element instead.
    writeBasicData(element);
    // Two layouts are possible. With curves, the group's data goes into a "Rendered" child and the
    // source strokes beside it; without them, or without a storage, the group level is skipped and
    // only the base data is written on the element. readData tells the two apart by looking for a
    // non-empty "Rendered".
    if (storage && storage->writeTemplateCurves) {
        // The storage is shared with the rest of the save, so the caller's setting is kept and put
        // back straight after the rendered strokes. The source strokes written next already follow
        // the caller's choice again.
        const bool compress = storage->compressCurves;
        storage->compressCurves = true;
        QDomElement rendered = doc.createElement(QStringLiteral("Rendered"));
        GraphicsGroupData::writeData(rendered, doc, storage);
        element.appendChild(rendered);
        storage->compressCurves = compress;
        if (!source_curves.isNull())
            element.appendChild(
                source_curves->createDomElement(QStringLiteral("source_curves"), doc, storage));
    } else {
        GraphicsBaseData::writeData(element, doc, storage);
    }

    // The attribute and the "SourceStrokes" child are written together, and readData links a clone
    // only when it finds both.
    if (is_clone_strokes && !sourceTemplate.isNull()) {
        element.setAttribute(QStringLiteral("is_clone_strokes"), QStringLiteral("true"));
        // The source is written here in full; its id makes it one object with
        // the source written at its own place.
        sourceTemplate->objectId();
        QDomElement source = doc.createElement(QStringLiteral("SourceStrokes"));
        // If the source is itself a clone, its own source nests one level deeper. A loop of links
        // would make this recursion endless, and readData refuses a link that would lead back to
        // the object being read.
        sourceTemplate->writeData(source, doc, storage);
        element.appendChild(source);
    }

    setFlag(element, QStringLiteral("enbl_dotted"), enbl_dotted);
    setFlag(element, QStringLiteral("enbl_width"), enbl_width);
    setInt(element, QStringLiteral("color_mode"), color_mode);
    setUnsigned(element, QStringLiteral("channel_mask"), channel_mask);
    setFlag(element, QStringLiteral("channel_invert"), channel_invert);
    setInt(element, QStringLiteral("channel_mode"), channel_mode);
    setUnsigned(element, QStringLiteral("color"), color_argb);
    setInt(element, QStringLiteral("uplimit"), uplimit);
    setInt(element, QStringLiteral("downlimit"), downlimit);
    setFlag(element, QStringLiteral("invert_cont"), invert_cont);
    setFlag(element, QStringLiteral("invert_wdth"), invert_wdth);
    setFlag(element, QStringLiteral("invert_dotted"), invert_dotted);
    setDecimal(element, QStringLiteral("multiplier"), multiplier);
    setFlag(element, QStringLiteral("static_stroke"), static_stroke);
    setInt(element, QStringLiteral("curve_cup_front"), curve_cup_front);
    setInt(element, QStringLiteral("curve_cup_back"), curve_cup_back);
    setInt(element, QStringLiteral("thick_cup"), thick_cup);
    setInt(element, QStringLiteral("dashes_cup"), dashes_cup);
    // -1 marks a kind of template without this option. It is left out of the file, and readData
    // decides by the object's own field, not by the attribute.
    if (null_in_cut != -1)
        setInt(element, QStringLiteral("null_in_cut"), null_in_cut);
    setDecimal(element, QStringLiteral("base_width"), base_width);
    setDecimal(element, QStringLiteral("black_max_len"), black_max_len);
    setDecimal(element, QStringLiteral("black_min_constlen"), black_min_constlen);
    setDecimal(element, QStringLiteral("white_max_len"), white_max_len);
    setDecimal(element, QStringLiteral("white_min_const_len"), white_min_const_len);
    setInt(element, QStringLiteral("white_down_limit"), white_down_limit);
    // The rectangle is stored as four edges, not as a corner and a size; readData subtracts to get
    // the size back. As each edge is rounded by itself, width and height can change slightly over
    // a save.
    setDecimal(element, QStringLiteral("cb_t"), sourceRect.top());
    setDecimal(element, QStringLiteral("cb_l"), sourceRect.left());
    setDecimal(element, QStringLiteral("cb_b"), sourceRect.top() + sourceRect.height());
    setDecimal(element, QStringLiteral("cb_r"), sourceRect.left() + sourceRect.width());
    setDecimal(element, QStringLiteral("null_tails_count"), null_tails_count);
    setFlag(element, QStringLiteral("random_continuity"), random_continuity);
    setFlag(element, QStringLiteral("enbl_basrelief"), enbl_basrelief);
    setDecimal(element, QStringLiteral("bsrf_rise"), bsrf_rise);
    setInt(element, QStringLiteral("bsrf_smoothness"), bsrf_smoothness);
    setDecimal(element, QStringLiteral("bsrf_random"), bsrf_random);
    setInt(element, QStringLiteral("bsrf_front"), bsrf_front);
    setInt(element, QStringLiteral("width_mode"), width_mode);
    setInt(element, QStringLiteral("smooth_width"), smooth_width);
    setDecimal(element, QStringLiteral("min_length"), min_length);
    setFlag(element, QStringLiteral("is_edge"), is_edge);
    setFlag(element, QStringLiteral("edge_global"), edge_global);
    setFlag(element, QStringLiteral("edged_dashes"), edged_dashes);
    setFlag(element, QStringLiteral("edged_strokes"), edged_strokes);
    setInt(element, QStringLiteral("dashes_orientation"), dashes_orientation);
    setDecimal(element, QStringLiteral("edge_mul"), edge_mul);
    // 0 is also the default on reading, so leaving the attribute out loses nothing.
    if (page_b != 0)
        setInt(element, QStringLiteral("page_b"), page_b);

    // Without a storage, or when it does not ask for pictures, none are written, and a later
    // readData leaves the object's pictures as they are.
    if (storage && storage->writePictures) {
        writePicture(element, doc, storage, "continuity_pict", continuity_pict);
        writePicture(element, doc, storage, "thickness_pict", thickness_pict);
        writePicture(element, doc, storage, "dashes_pict", dashes_pict);
        writePicture(element, doc, storage, "basrelief_pict", basrelief_pict);
    }

    setInt(element, QStringLiteral("crossed_dir"), crossed_dir);
    setDecimal(element, QStringLiteral("length_black"), length_black);
    setDecimal(element, QStringLiteral("length_white"), length_white);
    setFlag(element, QStringLiteral("wrinkles_enbl"), wrinkles_enbl);
}

// Reads the geometry first, then the sources and the clone link, the settings, and last the
// pictures. A false return can leave the object partly changed, for instance with new strokes but
// old settings, so a caller must not go on using it as if it were read.
bool StrokesTemplateData::readData(const QDomElement& element, StorageData* storage)
{
    // Stands in when the caller gives no storage, so that the nested reads share one and
    // depthExceeded can be checked without a null test. It lasts only for this call.
    StorageData local;
    if (!storage)
        storage = &local;

    // A "Rendered" without children is treated like a missing one, and the base data is then
    // looked for on the element itself.
    const QDomElement rendered = element.firstChildElement(QStringLiteral("Rendered"));
    const bool based = !rendered.isNull() && rendered.hasChildNodes()
        ? GraphicsGroupData::readData(rendered, storage)
        : GraphicsBaseData::readData(element, storage);
    if (!based)
        return false;

    QDomElement sources = element.firstChildElement(QStringLiteral("source_curves"));
    if (!sources.isNull()) {
        const TGraphicsPersistent read = vEnvironment::readObject(sources, storage);
        // Anything but a plain group would be taken for one by the build.
        if (isPlainGroup(read))
            source_curves = TGraphicsGroup(read);
        else if (!read.isNull())
            qWarning("StrokesTemplateData::readData: the source strokes are no group");
    }

    QDomElement source = element.firstChildElement(QStringLiteral("SourceStrokes"));
    // Only the presence of the attribute counts, whatever its value.
    if (element.hasAttribute(QStringLiteral("is_clone_strokes")) && !source.isNull()) {
        const TGraphicsPersistent read = vEnvironment::readObject(source, storage);
        // A clone of no template, or of itself through its sources, is left
        // unlinked: it then builds its own lines.
        if (read.isNull() || !dynamic_cast<StrokesTemplateData*>(read.data())) {
            qWarning("StrokesTemplateData::readData: the source of a clone could not be read");
        } else if (sourceChainReaches(read.data(), this)) {
            qWarning("StrokesTemplateData::readData: a clone would be its own source");
        } else {
            is_clone_strokes = true;
            sourceTemplate = TGraphicsBase(read);
        }
    }
    // The nested reads above can set this. Stopping here leaves the settings untouched; the same
    // check follows the pictures, which are nested reads too.
    if (storage->depthExceeded)
        return false;

    // From here on a missing attribute sets its default, not the object's current value, unlike
    // the pictures further down. Not every default is zero: enbl_width, for one, is on when the
    // file does not mention it.
    enbl_dotted = flag(element, "enbl_dotted", "0");
    enbl_width = flag(element, "enbl_width", "1");
    color_mode = integer(element, "color_mode", "0");
    channel_mask = text(element, "channel_mask", "0").toUInt();
    channel_invert = flag(element, "channel_invert", "0");
    channel_mode = integer(element, "channel_mode", "1");
    color_argb = text(element, "color", "0").toUInt();
    uplimit = integer(element, "uplimit", "0");
    invert_cont = flag(element, "invert_cont", "0");
    invert_wdth = flag(element, "invert_wdth", "0");
    invert_dotted = flag(element, "invert_dotted", "0");
    multiplier = decimal(element, "multiplier", "1");
    static_stroke = flag(element, "static_stroke", "0");
    // A kind that does not offer the option keeps it off whatever the file says.
    if (null_in_cut != -1)
        null_in_cut = integer(element, "null_in_cut", "1");
    // writeData does not write this attribute, so a missing one counts as on and the count below
    // is taken as read. A file that holds "0" forces the count to 0, even beside a
    // null_tails_count of 3.
    const bool nullTails = flag(element, "null_tails", "1");
    base_width = decimal(element, "base_width", "0");
    black_max_len = decimal(element, "black_max_len", "0");
    black_min_constlen = decimal(element, "black_min_constlen", "0");
    white_max_len = decimal(element, "white_max_len", "0.1");
    white_min_const_len = decimal(element, "white_min_const_len", "0.1");
    white_down_limit = integer(element, "white_down_limit", "0");
    const double top = decimal(element, "cb_t", "");
    const double left = decimal(element, "cb_l", "");
    const double bottom = decimal(element, "cb_b", "");
    const double right = decimal(element, "cb_r", "");
    // Edges become corner and size: left 10 and right 25 give a width of 15. Missing edges parse
    // as 0, so a file with none of them gives an empty rectangle.
    sourceRect = QRectF(left, top, right - left, bottom - top);
    null_tails_count = nullTails ? decimal(element, "null_tails_count", "0") : 0.0;
    random_continuity = flag(element, "random_continuity", "0");
    enbl_basrelief = flag(element, "enbl_basrelief", "0");
    bsrf_rise = decimal(element, "bsrf_rise", "1");
    bsrf_smoothness = integer(element, "bsrf_smoothness", "4");
    bsrf_front = integer(element, "bsrf_front", "0");
    bsrf_random = decimal(element, "bsrf_random", "0");
    width_mode = integer(element, "width_mode", "0");
    smooth_width = integer(element, "smooth_width", "0");
    min_length = decimal(element, "min_length", "0");
    downlimit = integer(element, "downlimit", "0");
    is_edge = flag(element, "is_edge", "0");
    edge_global = flag(element, "edge_global", "1");
    edged_strokes = flag(element, "edged_strokes", "0");
    edged_dashes = flag(element, "edged_dashes", "0");
    // Read as a decimal and then cut, since the text may hold a fraction: "45.7" gives 45, where
    // integer() would give 0.
    dashes_orientation = truncated(decimal(element, "dashes_orientation", "0"));
    edge_mul = decimal(element, "edge_mul", "1");
    // The single curve_cup serves as the default for both ends. With curve_cup="2" and
    // curve_cup_back="1", the front gets 2 and the back 1; with neither end given, both get 2.
    const QString cup = text(element, "curve_cup", "0");
    curve_cup_front = element.attribute(QStringLiteral("curve_cup_front"), cup).toInt();
    curve_cup_back = element.attribute(QStringLiteral("curve_cup_back"), cup).toInt();
    thick_cup = integer(element, "thick_cup", "0");
    dashes_cup = integer(element, "dashes_cup", "1");

    // The rendered strokes read are shown until the next render rebuilds them.
    needSources = true;
    needContinuity = true;
    // Depends on the group's children, so it has to follow the reading of "Rendered" above.
    strokesFromFile = getChildsCount() > 0;
    setDisplayListDirty(true);

    page_b = integer(element, "page_b", "0");

    // The current picture is passed along so that a file saved without pictures does not clear it.
    continuity_pict = readPicture(element, storage, "continuity_pict", continuity_pict);
    thickness_pict = readPicture(element, storage, "thickness_pict", thickness_pict);
    dashes_pict = readPicture(element, storage, "dashes_pict", dashes_pict);
    basrelief_pict = readPicture(element, storage, "basrelief_pict", basrelief_pict);
    if (storage->depthExceeded)
        return false;

    crossed_dir = integer(element, "crossed_dir", "0");
    length_black = decimal(element, "length_black", "30");
    length_white = decimal(element, "length_white", "10");
    wrinkles_enbl = flag(element, "wrinkles_enbl", "1");

    // Comes after the last field is set, and is not reached on the failing returns.
    doChanged_s();
    return true;
}

// --------------------------------------------------------- the old stream

bool StrokesTemplateData::readFromStream(ObjStreamReader* reader)
{
    // The stream has no names, only values in a fixed order. Each read must take exactly its own
    // bytes, so even values with no field here are read into throwaway variables; leaving one out
    // or swapping two would shift all that follow. The first failed read ends the method with the
    // fields half filled.
    if (!GraphicsGroupData::readFromStream(reader))
        return false;

    // Streams up to this version hold neither the source strokes nor the two flags after them, so
    // nothing may be read for them.
    if (reader->version() > 104002) {
        // An index of 0 or more after the presence byte and the class id
        // refers to an object read before: an enclosing group, never sources
        // of this template's own.
        const QByteArray head = reader->device() ? reader->device()->peek(9) : QByteArray();
        // peek leaves the bytes in place for readObjectCh. One presence byte and a four-byte class
        // id put the little-endian index at offset 5, nine bytes in all: an index of 3 refers
        // back, -1 does not. With no device or fewer bytes, it counts as not referring back.
        const bool refersBack = head.size() == 9 && head.at(0) != 0
            && qFromLittleEndian<qint32>(head.constData() + 5) >= 0;
        TGraphicsPersistent sources;
        // Read even when it will be refused, because the stream has to move past it.
        if (!reader->readObjectCh(sources))
            return false;
        if (!refersBack && isPlainGroup(sources))
            source_curves = TGraphicsGroup(sources);
        else if (!sources.isNull())
            qWarning("StrokesTemplateData::readFromStream: skipped source strokes that are no group of their own");
        // These two only need to be consumed at this point: both are worked out afresh at the end.
        if (!reader->readBool(needSources) || !reader->readBool(needContinuity))
            return false;
    }

    qint32 number = 0;
    bool nullInCut = false;
    bool nullTails = false;
    double dropped = 0.0;
    if (!reader->readBool(enbl_dotted) || !reader->readBool(enbl_width)
        || !reader->readInt(color_mode) || !reader->readInt(number))
        return false;
    // The stream holds a signed number; the cast keeps its bits, so -1 becomes 0xffffffff. The
    // colour below is handled the same way.
    channel_mask = quint32(number);
    if (!reader->readBool(channel_invert) || !reader->readInt(channel_mode)
        || !reader->readInt(number))
        return false;
    color_argb = quint32(number);
    // The two flags for nulls go to local variables because they are applied later: one depends on
    // the kind of template, the other on a count that comes further on in the stream.
    if (!reader->readInt(uplimit) || !reader->readBool(invert_cont) || !reader->readBool(invert_wdth)
        || !reader->readBool(invert_dotted) || !reader->readExtended(multiplier)
        || !reader->readBool(static_stroke) || !reader->readBool(nullInCut)
        || !reader->readBool(nullTails) || !reader->readExtended(base_width)
        || !reader->readExtended(black_max_len) || !reader->readExtended(black_min_constlen)
        || !reader->readExtended(white_max_len) || !reader->readExtended(white_min_const_len)
        || !reader->readInt(white_down_limit) || !reader->readExtended(dropped)
        || !reader->readBorder(sourceRect))
        return false;
    // As in readData, a kind that holds -1 does not take the option from the file.
    if (null_in_cut != -1)
        null_in_cut = nullInCut ? 1 : 0;

    bool more = false;
    // The rest is a set of nested optional blocks. Each value read into `more` tells whether
    // another block follows, and fields of an absent block keep their values unless set below.
    if (!reader->readBool(more))
        return false;
    if (more) {
        if (!reader->readInt(number))
            return false;
        null_tails_count = number;
        if (!reader->readBool(more))
            return false;
        // Holds when this block is present but the flag itself is not. Without the block, the
        // field is left alone.
        random_continuity = true;
        if (more && !reader->readBool(random_continuity))
            return false;
        if (!reader->readBool(more))
            return false;
        if (more) {
            double value = 0.0;
            bool ignored = false;
            if (!reader->readBool(enbl_basrelief) || !reader->readExtended(value))
                return false;
            // The stream has the rise with the opposite sign and in the larger unit count: a value
            // of -2 * PointsPerMm gives 2.
            bsrf_rise = value / -PointsPerMm;
            if (!reader->readExtended(value))
                return false;
            bsrf_smoothness = truncated(value);
            if (!reader->readExtended(dropped) || !reader->readExtended(bsrf_random)
                || !reader->readBool(ignored) || !reader->readBool(more))
                return false;
            if (more) {
                if (!reader->readInt(width_mode) || !reader->readInt(bsrf_front)
                    || !reader->readInt(smooth_width) || !reader->readExtended(min_length)
                    || !reader->readExtended(dropped) || !reader->readBool(more))
                    return false;
                if (more) {
                    // The two numbers after the limit have no field here; `number` is only a place
                    // to drop them.
                    if (!reader->readInt(downlimit) || !reader->readInt(number)
                        || !reader->readInt(number))
                        return false;
                } else {
                    // A stream without the limit gets 255, whereas a missing attribute in the XML
                    // gives 0.
                    downlimit = 255;
                }
                // Follows whether or not the limit was there, so it must stay outside the inner
                // block.
                if (!reader->readBool(ignored))
                    return false;
            }
        }
    }
    // Has to wait until here: the flag comes early in the stream, but the count is read in the
    // optional part and would overwrite a 0 set sooner.
    if (!nullTails)
        null_tails_count = 0.0;

    // Present in the stream whichever optional blocks were there; reading them leaves the reader
    // past this part of the data.
    bool ignored = false;
    if (!reader->readBool(ignored) || !reader->readBool(ignored))
        return false;

    // Replaces the two flags read earlier. Strokes that came with the stream need neither step;
    // with none, continuity is needed, and sources only if no source group with children was read.
    // readData, by contrast, sets both.
    const bool rendered = itemsCount() > 0;
    needSources = !rendered && (source_curves.isNull() || source_curves->getChildsCount() == 0);
    needContinuity = !rendered;
    // Fills the top byte, the alpha of an ARGB colour, so 0x00123456 becomes 0xff123456. Colours
    // from the XML keep the alpha they were written with.
    color_argb |= 0xff000000u;
    return true;
}
