/*
 * Turns a wrinkle record into a small XML text and back. The text versions wrap the element
 * versions, which hold the attribute names, so both forms stay alike. Reading is lenient: whatever
 * cannot be used falls back to a default instead of failing.
 */
#include "templates/WrinkleRec.h"

#include <QDomDocument>
#include <QDomElement>
#include <QString>

#include <cmath>

namespace {

const double DefaultSmooth = 10.0;
const double DefaultShift = 1.0;

double finiteNumber(const QString& text, double fallback)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? value : fallback;
}

} // namespace

WrinkleRec::WrinkleRec() = default;

void WrinkleRec::writeData(QString& text) const
{
    QDomDocument doc;
    QDomElement element = doc.createElement(QStringLiteral("wrinkle"));
    doc.appendChild(element);
    writeData(element, doc, nullptr);
    text = doc.toString(1);
}

bool WrinkleRec::readData(const QString& text)
{
    // Reset first, so that an early return leaves defaults and not the values of an earlier read.
    // Inactive here differs from a newly constructed record, which is active.
    smooth = DefaultSmooth;
    shift = DefaultShift;
    active = false;
    if (text.isEmpty() || text.size() > MaxTextLength)
        return true;
    QDomDocument doc(QStringLiteral("data"));
    if (!doc.setContent(text))
        return true;
    const QDomElement element = doc.firstChildElement(QStringLiteral("wrinkle"));
    if (element.isNull())
        return true;
    return readData(element, nullptr);
}

void WrinkleRec::writeData(QDomElement& element, QDomDocument&, StorageData*) const
{
    element.setAttribute(QStringLiteral("smooth"), smooth);
    element.setAttribute(QStringLiteral("shift"), shift);
    element.setAttribute(QStringLiteral("active"), qlonglong(active ? 1 : 0));
}

bool WrinkleRec::readData(const QDomElement& element, StorageData*)
{
    smooth = finiteNumber(element.attribute(QStringLiteral("smooth"), QStringLiteral("10")), DefaultSmooth);
    shift = finiteNumber(element.attribute(QStringLiteral("shift"), QStringLiteral("1")), DefaultShift);
    // Text that is no integer converts to 0 and so reads as inactive.
    active = element.attribute(QStringLiteral("active"), QStringLiteral("0")).toInt() != 0;
    return true;
}
