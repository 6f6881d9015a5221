#pragma once

#include <QString>

class QDomDocument;
class QIODevice;

// Object files nest one element level per object and one per "Objects"
// list, plus a few leaf elements.
constexpr int MaxXmlElementDepth = 2 * 4000 + 16;

// Parses XML into a DOM without recursion, refusing documents nested deeper
// than maxDepth elements, so that a hostile file cannot exhaust the stack
// (the DOM's own parser recurses once per level). Bytes are decoded as the
// document declares, UTF-8 when it declares nothing. On failure the message,
// line and column say why and where.
bool parseXmlDocument(QIODevice* device, QDomDocument& doc, int maxDepth, QString* message = nullptr,
                      int* line = nullptr, int* column = nullptr);
bool parseXmlDocument(const QByteArray& bytes, QDomDocument& doc, int maxDepth, QString* message = nullptr,
                      int* line = nullptr, int* column = nullptr);
