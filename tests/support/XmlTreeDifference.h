#pragma once

// The first difference between two saved XML trees, with object ids
// compared by the order they first appear in: each save numbers its objects
// afresh.

#include <QDomElement>
#include <QDomNamedNodeMap>
#include <QMap>
#include <QString>

namespace testsupport {

// Object ids differ from one save to the next: each tree numbers them by first appearance.
struct IdNumbers
{
    QMap<QString, QString> numbers;
    QString of(const QString& id)
    {
        if (!numbers.contains(id))
            numbers.insert(id, QString::number(numbers.size() + 1));
        return numbers.value(id);
    }
};

inline QMap<QString, QString> attributesOf(const QDomElement& e, IdNumbers& ids)
{
    QMap<QString, QString> out;
    const QDomNamedNodeMap map = e.attributes();
    for (int i = 0; i < map.count(); ++i) {
        const QDomAttr a = map.item(i).toAttr();
        const bool id = a.name() == QLatin1String("object_id") || a.name() == QLatin1String("href_id");
        out.insert(a.name(), id ? ids.of(a.value()) : a.value());
    }
    return out;
}

// The first place where the trees differ in tags, attribute sets, texts or
// the order of children; empty when they are the same.
inline QString difference(const QDomElement& a, const QDomElement& b, IdNumbers& ia, IdNumbers& ib,
                          const QString& path = QString())
{
    const QString here = path + QLatin1Char('/') + a.tagName();
    if (a.tagName() != b.tagName())
        return here + QStringLiteral(": tag ") + b.tagName();
    const QMap<QString, QString> aa = attributesOf(a, ia), ab = attributesOf(b, ib);
    for (const QString& name : aa.keys() + ab.keys()) {
        if (aa.value(name, QStringLiteral("<none>")) != ab.value(name, QStringLiteral("<none>")))
            return here + QLatin1Char('@') + name + QStringLiteral(": ") + aa.value(name, QStringLiteral("<none>"))
                + QStringLiteral(" / ") + ab.value(name, QStringLiteral("<none>"));
    }
    QDomNode na = a.firstChild(), nb = b.firstChild();
    for (; !na.isNull() && !nb.isNull(); na = na.nextSibling(), nb = nb.nextSibling()) {
        if (na.isElement() != nb.isElement())
            return here + QStringLiteral(": node kinds");
        if (na.isElement()) {
            const QString d = difference(na.toElement(), nb.toElement(), ia, ib, here);
            if (!d.isEmpty())
                return d;
        } else if (na.nodeValue() != nb.nodeValue()) {
            return here + QStringLiteral(": text");
        }
    }
    if (!na.isNull() || !nb.isNull())
        return here + QStringLiteral(": number of children");
    return QString();
}

inline QString difference(const QDomElement& a, const QDomElement& b)
{
    IdNumbers ia, ib;
    return difference(a, b, ia, ib);
}

} // namespace testsupport
