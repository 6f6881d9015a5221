/*
 * Builds a DOM from a pull parser's tokens in one loop, with an explicit stack of open nodes in
 * place of recursion. The bottom entry is the document itself; a new node is appended to the top
 * entry, and an end tag pops one. Both public overloads only wrap their input in a reader and
 * share that loop. Names and short values pass through a string table that lives for one parse.
 */
#include "model/XmlParsing.h"

#include <QDomDocument>
#include <QHash>
#include <QXmlStreamReader>

#include <deque>
#include <vector>

namespace {

// Names, and short values, repeat throughout an object file ("type",
// "caption", "0", "1"): each distinct one is made into a string once and
// shared by every node that carries it, which saves most of the
// allocations of building the DOM. The table is bounded, so that a file of
// ever new names costs no more than one without the table.
class SharedStrings
{
public:
    const QString& get(const QStringRef& text)
    {
        const auto it = _index.constFind(text);
        if (it != _index.constEnd())
            return _strings[size_t(it.value())];
        if (_strings.size() >= MaxStrings) {
            _spare = text.toString();
            return _spare;
        }
        _strings.push_back(text.toString());
        // The key views the table's own copy, so it is made after the push: the reader's text used
        // for the lookup does not outlast the reader's next step. The first string stored gets
        // index 0.
        _index.insert(QStringRef(&_strings.back()), int(_strings.size() - 1));
        return _strings.back();
    }

    // Counted in UTF-16 units: a value of 12 is looked up in the table, one of 13 is not and takes
    // up no entry.
    static constexpr int MaxShortValue = 12;

private:
    static constexpr size_t MaxStrings = 8192;
    // A deque never moves what it holds, so the keys' strings stay put.
    std::deque<QString> _strings;
    QHash<QStringRef, int> _index;
    QString _spare;
};

bool parse(QXmlStreamReader& reader, QDomDocument& doc, int maxDepth, QString* message, int* line, int* column)
{
    // A default-built document has no body until first used; the stack needs it now.
    doc = QDomDocument(QDomDocumentType());
    std::vector<QDomNode> stack;
    stack.reserve(64);
    SharedStrings shared;
    stack.push_back(doc);
    // Failures end here. The position is the reader's at that moment, and the half-built tree is
    // dropped, so the caller gets an empty document rather than part of one.
    auto fail = [&](const QString& text) {
        if (message)
            *message = text;
        if (line)
            *line = int(reader.lineNumber());
        if (column)
            *column = int(reader.columnNumber());
        doc = QDomDocument();
        return false;
    };
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            // The stack also holds the document, so its size is one more than the number of open
            // elements. With maxDepth 2 the second nested element sees size 2 and passes, the
            // third sees 3 and is refused.
            if (int(stack.size()) > maxDepth)
                return fail(QStringLiteral("elements nested deeper than %1 levels").arg(maxDepth));
            QDomElement element = reader.namespaceUri().isEmpty()
                                      ? doc.createElement(shared.get(reader.qualifiedName()))
                                      : doc.createElementNS(reader.namespaceUri().toString(),
                                                            reader.qualifiedName().toString());
            const QXmlStreamAttributes attributes = reader.attributes();
            for (const QXmlStreamAttribute& a : attributes) {
                if (a.namespaceUri().isEmpty())
                    element.setAttribute(shared.get(a.qualifiedName()),
                                         a.value().size() <= SharedStrings::MaxShortValue ? shared.get(a.value())
                                                                                           : a.value().toString());
                else
                    element.setAttributeNS(a.namespaceUri().toString(), a.qualifiedName().toString(),
                                           a.value().toString());
            }
            // A DOM node is a handle to shared data: the copy pushed is the node now in the tree,
            // so children added through the stack land there.
            stack.back().appendChild(element);
            stack.push_back(element);
            break;
        }
        // The reader reports an end only for a start it has reported, also for an empty-element
        // tag, so the document at the bottom is never popped.
        case QXmlStreamReader::EndElement:
            stack.pop_back();
            break;
        case QXmlStreamReader::Characters:
            // Characters outside the root element are dropped. Inside it, runs of white space
            // alone are dropped too, so indentation makes no nodes, but a CDATA section is kept
            // even when blank.
            if (stack.size() > 1) {
                if (reader.isCDATA())
                    stack.back().appendChild(doc.createCDATASection(reader.text().toString()));
                else if (!reader.isWhitespace())
                    stack.back().appendChild(doc.createTextNode(reader.text().toString()));
            }
            break;
        case QXmlStreamReader::Comment:
            stack.back().appendChild(doc.createComment(reader.text().toString()));
            break;
        case QXmlStreamReader::ProcessingInstruction:
            stack.back().appendChild(doc.createProcessingInstruction(reader.processingInstructionTarget().toString(),
                                                                     reader.processingInstructionData().toString()));
            break;
        default:
            break;
        }
    }
    // The reader is also at its end after an error, so leaving the loop does not yet mean success.
    if (reader.hasError())
        return fail(reader.errorString());
    if (doc.documentElement().isNull())
        return fail(QStringLiteral("no document element"));
    return true;
}

} // namespace

bool parseXmlDocument(QIODevice* device, QDomDocument& doc, int maxDepth, QString* message, int* line, int* column)
{
    QXmlStreamReader reader(device);
    return parse(reader, doc, maxDepth, message, line, column);
}

bool parseXmlDocument(const QByteArray& bytes, QDomDocument& doc, int maxDepth, QString* message, int* line,
                      int* column)
{
    QXmlStreamReader reader(bytes);
    return parse(reader, doc, maxDepth, message, line, column);
}
