#pragma once

#include <QByteArray>
#include <QString>

class QDomDocument;

// Serialises a DOM as UTF-8 text that any XML 1.0 parser reads back, the
// same bytes for the same tree in every run:
// - attributes are written sorted by name (the DOM keeps them in a hash
//   whose order changes from one process to the next);
// - characters that XML 1.0 cannot carry (control characters other than
//   tab, line feed and carriage return, U+FFFE, U+FFFF, lone surrogates) are
//   written as U+FFFD, and the debug log says how many and where;
// - an element or attribute name that is no XML name, or a comment or
//   processing instruction that cannot be written, fails the whole write
//   (false, with the reason in `error`), since no parser would read it back.
// Elements are indented by `indent` spaces a level; an element holding text
// keeps its content exactly, on one line. No XML declaration is added.
bool writeXmlDocument(const QDomDocument& doc, QByteArray& out, int indent = 1, QString* error = nullptr);

// Whether the text is an XML 1.0 name.
bool isXmlName(const QString& name);
