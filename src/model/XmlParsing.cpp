#include "model/XmlParsing.h"

#include <QDomDocument>
#include <QXmlStreamReader>

#include <vector>

namespace {

bool parse(QXmlStreamReader& reader, QDomDocument& doc, int maxDepth, QString* message, int* line, int* column)
{
    // A default-built document has no body until first used; the stack needs it now.
    doc = QDomDocument(QDomDocumentType());
    std::vector<QDomNode> stack;
    stack.reserve(64);
    stack.push_back(doc);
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
            if (int(stack.size()) > maxDepth)
                return fail(QStringLiteral("elements nested deeper than %1 levels").arg(maxDepth));
            QDomElement element = reader.namespaceUri().isEmpty()
                                      ? doc.createElement(reader.qualifiedName().toString())
                                      : doc.createElementNS(reader.namespaceUri().toString(),
                                                            reader.qualifiedName().toString());
            const QXmlStreamAttributes attributes = reader.attributes();
            for (const QXmlStreamAttribute& a : attributes) {
                if (a.namespaceUri().isEmpty())
                    element.setAttribute(a.qualifiedName().toString(), a.value().toString());
                else
                    element.setAttributeNS(a.namespaceUri().toString(), a.qualifiedName().toString(),
                                           a.value().toString());
            }
            stack.back().appendChild(element);
            stack.push_back(element);
            break;
        }
        case QXmlStreamReader::EndElement:
            stack.pop_back();
            break;
        case QXmlStreamReader::Characters:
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
