/*
 * Turns a DOM into UTF-8 bytes, refusing names that XML cannot carry but replacing such
 * characters. One Writer serves one document: its walk keeps its own stack of open elements,
 * writes start tags and other nodes through separate methods, and both of these send strings
 * through the same escaping and name checks. Bytes go straight into the caller's array as the walk
 * proceeds, so a failure midway leaves a partial result that the public function clears. Line
 * breaks and indentation stop inside an element that directly holds text, since there they would
 * become content.
 */
#include "model/XmlWriting.h"

#include <QDebug>
#include <QDomDocument>
#include <QHash>
#include <QXmlStreamReader>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

const char Replacement[] = "\xEF\xBF\xBD"; // U+FFFD in UTF-8

// Attribute escapes the ampersand, both angle brackets and the double quote; Text leaves the quote
// alone; Verbatim escapes nothing, because CDATA sections, comments and processing instructions
// know no escapes. Replacement of invalid characters applies to all three.
enum class Context { Attribute, Text, Verbatim };

// Expects a whole code point, with surrogate pairs already joined. U+20AC takes the three-byte
// branch and gives E2 82 AC: the top four bits, then six, then six.
void appendUtf8(QByteArray& out, uint code)
{
    if (code < 0x80) {
        out.append(char(code));
    } else if (code < 0x800) {
        out.append(char(0xC0 | (code >> 6)));
        out.append(char(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.append(char(0xE0 | (code >> 12)));
        out.append(char(0x80 | ((code >> 6) & 0x3F)));
        out.append(char(0x80 | (code & 0x3F)));
    } else {
        out.append(char(0xF0 | (code >> 18)));
        out.append(char(0x80 | ((code >> 12) & 0x3F)));
        out.append(char(0x80 | ((code >> 6) & 0x3F)));
        out.append(char(0x80 | (code & 0x3F)));
    }
}

class Writer
{
public:
    // A negative indent counts as 0; lines still break then, but start at the left edge.
    Writer(QByteArray& out, int indent) : _out(out), _indent(qMax(0, indent)) {}

    bool write(const QDomDocument& doc);

    // Set just before the writing gives up. Replacements do not set it; they are only counted, and
    // the writing goes on.
    QString error;
    int replaced = 0;
    QString firstReplacedIn;

private:
    // Where a replacement happened is only spelt out for the first one.
    struct Where
    {
        // Both pointers borrow strings of the calling method and hold only for the call. A null
        // tag means the node stands outside the root element, a null attribute means the text is
        // not an attribute value.
        const QString* tag;
        const QString* attribute;
    };
    void text(const QString& text, Context context, Where where);
    static QString describe(Where where);
    bool name(const QString& name, bool attribute);
    bool startElement(const QDomElement& element, bool& empty);
    bool other(const QDomNode& node, bool inlineContent, int depth);
    void indent(int depth) { _out.append(QByteArray(depth * _indent, ' ')); }

    QByteArray& _out;
    int _indent;
    // The verdict for each name met, shared by elements and attributes since both follow one rule.
    // A name beyond ASCII costs a run of the XML reader, so it is checked once per document.
    QHash<QString, bool> _checked_names;
};

// Appends the text as UTF-8, escaped for its context, with every character
// that XML 1.0 cannot carry replaced.
QString Writer::describe(Where where)
{
    if (!where.tag)
        return QStringLiteral("the document");
    if (!where.attribute)
        return QStringLiteral("text of <%1>").arg(*where.tag);
    return QStringLiteral("<%1> attribute \"%2\"").arg(*where.tag, *where.attribute);
}

// Goes through UTF-16 units: first 0x20 to 0x7F, then tab and line ends, then the rest, where
// surrogates are joined and invalid characters replaced. In the switch, a continue follows an
// escape already written, while a break leads to the plain append below.
void Writer::text(const QString& text, Context context, Where where)
{
    const QChar* p = text.constData();
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const ushort c = p[i].unicode();
        if (c >= 0x20 && c < 0x80) {
            switch (c) {
            case '&':
                if (context != Context::Verbatim) {
                    _out.append("&amp;");
                    continue;
                }
                break;
            case '<':
                if (context != Context::Verbatim) {
                    _out.append("&lt;");
                    continue;
                }
                break;
            // Text may not hold "]]>" outside a CDATA section; escaping each ">" rules that out
            // without looking back at the characters before it.
            case '>':
                if (context != Context::Verbatim) {
                    _out.append("&gt;");
                    continue;
                }
                break;
            // Values are always written between double quotes, so only this quote needs escaping
            // and the single one passes as it is.
            case '"':
                if (context == Context::Attribute) {
                    _out.append("&quot;");
                    continue;
                }
                break;
            default:
                break;
            }
            _out.append(char(c));
            continue;
        }
        if (c == '\t' || c == '\n' || c == '\r') {
            // Attribute values are normalised on reading (white space to
            // blanks); character references keep them. A bare carriage
            // return in text would come back as a line feed.
            if (context == Context::Attribute)
                _out.append(c == '\t' ? "&#9;" : c == '\n' ? "&#10;" : "&#13;");
            else if (context == Context::Text && c == '\r')
                _out.append("&#13;");
            else
                _out.append(char(c));
            continue;
        }
        uint code = c;
        // Tab, line feed and carriage return were dealt with above, so what is left below 0x20 is
        // a control character that XML 1.0 forbids.
        bool valid = c >= 0x20 && c != 0xFFFE && c != 0xFFFF;
        if (QChar::isHighSurrogate(c)) {
            // The units D83D DE00 join to U+1F600. Stepping past the low half matters: met on its
            // own in the next round, it would be replaced.
            if (i + 1 < n && p[i + 1].isLowSurrogate()) {
                code = QChar::surrogateToUcs4(c, p[i + 1].unicode());
                ++i;
            } else {
                valid = false;
            }
        } else if (QChar::isLowSurrogate(c)) {
            valid = false;
        }
        if (!valid) {
            // The count is tested before it grows, so the place is described for the first
            // replacement alone.
            if (replaced++ == 0)
                firstReplacedIn = describe(where);
            _out.append(Replacement);
            continue;
        }
        appendUtf8(_out, code);
    }
}

// The colon is absent, so a prefixed name fails here; isXmlName takes the prefix off first.
bool isNameStart(uint c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (c >= 0xC0 && c <= 0xD6)
        || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D)
        || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F)
        || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF)
        || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool isNameChar(uint c)
{
    return isNameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7
        || (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// A name without a colon: prefixes would need namespace declarations,
// which the files of this program never carry.
bool isLocalName(const QString& name)
{
    // Tested as code points, since the ranges go beyond U+FFFF and the two halves of a surrogate
    // pair lie in none of them.
    const QVector<uint> codes = name.toUcs4();
    if (codes.isEmpty() || !isNameStart(codes.first()))
        return false;
    for (uint c : codes) {
        if (!isNameChar(c))
            return false;
    }
    return true;
}

// Appends the name only if it passes. On failure the markup before it is already in the output,
// and the caller must stop and hand the false on.
bool Writer::name(const QString& name, bool attribute)
{
    const auto known = _checked_names.constFind(name);
    bool ok;
    if (known != _checked_names.constEnd()) {
        ok = known.value();
    } else {
        ok = isXmlName(name);
        _checked_names.insert(name, ok);
    }
    if (!ok) {
        error = attribute ? QStringLiteral("\"%1\" is no XML attribute name").arg(name)
                          : QStringLiteral("\"%1\" is no XML element name").arg(name);
        return false;
    }
    _out.append(name.toUtf8());
    return true;
}

// When this sets empty to false, the caller owes the closing tag; when true, the element is
// already complete. On failure empty is left as it was.
bool Writer::startElement(const QDomElement& element, bool& empty)
{
    const QString tag = element.tagName();
    _out.append('<');
    if (!name(tag, false))
        return false;
    const QDomNamedNodeMap map = element.attributes();
    const int count = map.count();
    std::vector<std::pair<QString, QString>> attributes;
    attributes.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const QDomAttr a = map.item(i).toAttr();
        attributes.emplace_back(a.name(), a.value());
    }
    // The DOM keeps attributes in a hash, whose order may differ between runs; sorting by name
    // makes the same tree give the same bytes.
    std::sort(attributes.begin(), attributes.end(),
              [](const std::pair<QString, QString>& a, const std::pair<QString, QString>& b) {
                  return a.first < b.first;
              });
    for (const auto& a : attributes) {
        _out.append(' ');
        if (!name(a.first, true))
            return false;
        _out.append("=\"");
        text(a.second, Context::Attribute, Where{&tag, &a.first});
        _out.append('"');
    }
    empty = !element.hasChildNodes();
    _out.append(empty ? "/>" : ">");
    return true;
}

// Nodes other than elements; text only ever stands inline.
bool Writer::other(const QDomNode& node, bool inlineContent, int depth)
{
    // The parent serves only to tell where a replacement happened. The tag is a local string
    // because the record points to it.
    const QDomNode parent = node.parentNode();
    const QString tag = parent.isElement() ? parent.toElement().tagName() : QString();
    const Where where{parent.isElement() ? &tag : nullptr, nullptr};
    switch (node.nodeType()) {
    // Text and CDATA return before the line break at the end of the method, which would otherwise
    // be added to the content.
    case QDomNode::TextNode:
        text(node.nodeValue(), Context::Text, where);
        return true;
    case QDomNode::CDATASectionNode: {
        // "]]>" cannot stand in one section: split it between two.
        const QString value = node.nodeValue();
        _out.append("<![CDATA[");
        int start = 0;
        // For "a]]>b" pos is 1: "a]]" goes into the first section, start becomes 3 and ">b" goes
        // into the second, so neither holds the end mark.
        for (int pos; (pos = value.indexOf(QLatin1String("]]>"), start)) >= 0; start = pos + 2) {
            text(value.mid(start, pos + 2 - start), Context::Verbatim, where);
            _out.append("]]><![CDATA[");
        }
        text(value.mid(start), Context::Verbatim, where);
        _out.append("]]>");
        return true;
    }
    case QDomNode::CommentNode: {
        // One pass is not enough: "---" first becomes "- --" and only then "- - -", which also
        // gets a blank at its end. Such a comment is not read back exactly as it was.
        QString value = node.nodeValue();
        // A comment may hold no "--" and may not end in "-".
        while (value.contains(QLatin1String("--")))
            value.replace(QLatin1String("--"), QLatin1String("- -"));
        if (value.endsWith(QLatin1Char('-')))
            value += QLatin1Char(' ');
        if (!inlineContent)
            indent(depth);
        _out.append("<!--");
        text(value, Context::Verbatim, where);
        _out.append("-->");
        break;
    }
    case QDomNode::ProcessingInstructionNode: {
        const QDomProcessingInstruction pi = node.toProcessingInstruction();
        // This mark would end the instruction early and has no escape here, so the document is
        // refused.
        if (pi.data().contains(QLatin1String("?>"))) {
            error = QStringLiteral("a processing instruction holds \"?>\"");
            return false;
        }
        if (!inlineContent)
            indent(depth);
        _out.append("<?");
        if (!name(pi.target(), false))
            return false;
        if (!pi.data().isEmpty()) {
            _out.append(' ');
            text(pi.data(), Context::Verbatim, where);
        }
        _out.append("?>");
        break;
    }
    default:
        // Entity references, document types and the like: the files of
        // this program hold none.
        return true;
    }
    if (!inlineContent)
        _out.append('\n');
    return true;
}

// Direct children alone count; text deeper down is found when its own element is opened. A text
// node of blanks counts too.
bool holdsText(const QDomNode& element)
{
    for (QDomNode n = element.firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (n.isText() || n.isCDATASection() || n.isEntityReference())
            return true;
    }
    return false;
}

// Walks the tree without recursion: object files nest thousands of levels.
bool Writer::write(const QDomDocument& doc)
{
    struct Open
    {
        // Kept to find the closing tag's name and the next sibling once the children are done.
        QDomElement element;
        // The inline state around the element, put back when it closes.
        bool parentInline;
    };
    std::vector<Open> open;
    bool inlineContent = false;
    int depth = 0;
    QDomNode current = doc.firstChild();
    // A null current means that the siblings of this level are used up: the innermost open element
    // is closed and the walk goes on with its next sibling. With nothing open, the walk is over.
    // The depth matches the number of open elements throughout.
    for (;;) {
        if (!current.isNull()) {
            if (!current.isElement()) {
                if (!other(current, inlineContent, depth))
                    return false;
                current = current.nextSibling();
                continue;
            }
            const QDomElement element = current.toElement();
            if (!inlineContent)
                indent(depth);
            bool empty = true;
            if (!startElement(element, empty))
                return false;
            if (empty) {
                if (!inlineContent)
                    _out.append('\n');
                current = current.nextSibling();
                continue;
            }
            // The state must be pushed before it changes. Once an element holds text, everything
            // below it stays inline, whether or not the inner elements hold text themselves.
            open.push_back({element, inlineContent});
            inlineContent = inlineContent || holdsText(element);
            if (!inlineContent)
                _out.append('\n');
            ++depth;
            current = element.firstChild();
            continue;
        }
        if (open.empty())
            break;
        const Open closing = open.back();
        open.pop_back();
        --depth;
        // The flag still describes the content of the element being closed. Only after it is
        // restored below does it tell whether a line break may follow the tag.
        if (!inlineContent)
            indent(depth);
        _out.append("</");
        // No check is needed here, as the name passed when the start tag was written.
        _out.append(closing.element.tagName().toUtf8());
        _out.append('>');
        inlineContent = closing.parentInline;
        if (!inlineContent)
            _out.append('\n');
        current = closing.element.nextSibling();
    }
    // Top-level comments may already have been written by now; without an element the result is
    // still refused.
    if (doc.documentElement().isNull()) {
        error = QStringLiteral("the document has no element");
        return false;
    }
    return true;
}

} // namespace

// "xml:space" passes and "a:b" does not. A second colon fails as well, since the part after the
// first must be a local name.
bool isXmlName(const QString& name)
{
    const int colon = name.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        // Only the reserved prefixes are bound without a declaration.
        const QString prefix = name.left(colon);
        if ((prefix != QLatin1String("xml") && prefix != QLatin1String("xmlns")) || !isLocalName(name.mid(colon + 1)))
            return false;
    } else if (!isLocalName(name)) {
        return false;
    }
    // A pure ASCII name is settled by the rules above and spares the reader run.
    bool ascii = true;
    for (QChar c : name)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii)
        return true;
    // Beyond ASCII the reader's own idea of a name decides as well, so that
    // whatever is written is read back.
    QXmlStreamReader reader(QStringLiteral("<%1/>").arg(colon >= 0 ? name.mid(colon + 1) : name));
    // An error also puts the reader at its end, so the loop stops for a bad name too.
    while (!reader.atEnd())
        reader.readNext();
    return !reader.hasError();
}

// The output is emptied first and is empty again after a failure, so no partial document gets out.
// The error string is written on failure only and may be null.
bool writeXmlDocument(const QDomDocument& doc, QByteArray& out, int indent, QString* error)
{
    out.clear();
    Writer writer(out, indent);
    const bool ok = writer.write(doc);
    if (!ok) {
        out.clear();
        qWarning().noquote() << QStringLiteral("XML not written: %1").arg(writer.error);
        if (error)
            *error = writer.error;
        return false;
    }
    // Replaced characters are no failure: the bytes stay and the caller gets true, so the log is
    // the one place that tells of the change.
    if (writer.replaced > 0)
        qWarning().noquote() << QStringLiteral("XML written with %1 character(s) that XML 1.0 cannot carry "
                                               "replaced by U+FFFD (first in %2)")
                                    .arg(writer.replaced)
                                    .arg(writer.firstReplacedIn);
    return true;
}
