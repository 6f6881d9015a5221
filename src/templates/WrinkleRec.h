#pragma once

class QDomDocument;
class QDomElement;
class QString;
class StorageData;

// How one side of a fold bends the strokes it cuts: over `smooth` millimetres
// of the stroke next to the wrinkle the stroke is pulled `shift` millimetres
// along the wrinkle. A wrinkle curve keeps two of them as texts in its
// variant properties: the side where strokes begin and the side where they end.
class WrinkleRec
{
public:
    // Variant property ids of the two records on a wrinkle curve.
    enum : unsigned int { SideAProperty = 1001, SideBProperty = 1002 };

    WrinkleRec();

    // The text kept in a curve property: an XML document with one "wrinkle" element.
    void writeData(QString& text) const;
    // Always true: text that does not parse, is oversized or lacks the element
    // gives smooth 10, shift 1, inactive; a value that is not a finite number
    // keeps its default.
    bool readData(const QString& text);

    void writeData(QDomElement& element, QDomDocument& doc, StorageData* storage) const;
    bool readData(const QDomElement& element, StorageData* storage);

    // A record is a few dozen characters; anything far longer is no record.
    static const int MaxTextLength = 64 * 1024;

    // Millimetres.
    double smooth = 10.0;
    double shift = 1.0;
    bool active = true;
};
