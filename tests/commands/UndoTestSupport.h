#pragma once

// Documents, probes and XML comparison shared by the undo tests.

#include "geometry/vCurve.h"
#include "model/StorageData.h"
#include "model/TLayer.h"
#include "model/TLrSection.h"
#include "model/vDocument.h"
#include "model/vEnvironment.h"
#include "rendering/TFreeMesh.h"
#include "templates/TLinearStrokesTemplate.h"

#include <QDomDocument>
#include <QMap>
#include <QObject>
#include <QPolygonF>
#include <QStringList>
#include <QUndoCommand>

#include <algorithm>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace undotest {

// The document written by its own writer, in a form where two saves of equal
// content read the same: attributes sorted by name, and object ids (which a
// re-read object gets afresh) numbered by first appearance, references
// following their object.
inline void canonical(const QDomNode& node, QMap<QString, int>& ids, QString& out, int depth)
{
    if (node.isElement()) {
        const QDomElement e = node.toElement();
        out += QString(depth * 2, QLatin1Char(' ')) + QLatin1Char('<') + e.tagName();
        const QDomNamedNodeMap attributes = e.attributes();
        QStringList names;
        for (int i = 0; i < attributes.count(); ++i)
            names << attributes.item(i).nodeName();
        std::sort(names.begin(), names.end());
        for (const QString& name : names) {
            QString value = e.attribute(name);
            if (name == QLatin1String("object_id") || name == QLatin1String("href_id")) {
                if (!ids.contains(value))
                    ids.insert(value, ids.size() + 1);
                value = QStringLiteral("#%1").arg(ids.value(value));
            }
            out += QStringLiteral(" %1=\"%2\"").arg(name, value);
        }
        out += QLatin1String(">\n");
        for (QDomNode child = e.firstChild(); !child.isNull(); child = child.nextSibling())
            canonical(child, ids, out, depth + 1);
        out += QString(depth * 2, QLatin1Char(' ')) + QLatin1String("</") + e.tagName() + QLatin1String(">\n");
    } else if (node.isText() || node.isCDATASection()) {
        out += QString(depth * 2, QLatin1Char(' ')) + node.nodeValue() + QLatin1Char('\n');
    }
}

inline QString savedXml(const vDocument& document)
{
    QDomDocument doc;
    StorageData storage;
    QDomElement element = doc.createElement(QStringLiteral("Document"));
    document->writeData(element, doc, &storage);
    doc.appendChild(element);
    QMap<QString, int> ids;
    QString out;
    canonical(element, ids, out, 0);
    return out;
}

inline vCurve polyline(std::initializer_list<QPointF> points, bool closed = false)
{
    QPolygonF polygon;
    for (const QPointF& p : points)
        polygon << p;
    return vCurve(polygon, closed);
}

// A small page whose model section holds two layers with curves and a form
// with one template.
struct SampleDocument
{
    vDocument document{QSizeF(20, 10), 72};
    TLrSection model{QStringLiteral("model")};
    TLayer first;
    TLayer second;
    TFreeMesh form{QRectF(0, 0, 40, 20)};
    TLinearStrokesTemplate strokes;

    SampleDocument()
    {
        first->setCaption(QStringLiteral("first"));
        second->setCaption(QStringLiteral("second"));
        first->addChild(polyline({{0, 0}, {10, 5}, {20, 0}}));
        second->addChild(polyline({{1, 1}, {5, 9}, {9, 1}}, true));
        form->addTemplate(strokes);
        model->addChild(first);
        model->addChild(second);
        model->addChild(form);
        document.setModel(model);
    }
};

// Records its runs into a shared log and can be told to merge.
class ProbeCommand : public QUndoCommand
{
public:
    ProbeCommand(const QString& text, QStringList* log, int id = -1, bool merges = false,
                 QUndoCommand* parent = nullptr)
        : QUndoCommand(text, parent), _log(log), _id(id), _merges(merges)
    {
    }
    void redo() override
    {
        *_log << QStringLiteral("redo ") + text();
        QUndoCommand::redo();
    }
    void undo() override
    {
        QUndoCommand::undo();
        *_log << QStringLiteral("undo ") + text();
    }
    int id() const override { return _id; }
    bool mergeWith(const QUndoCommand*) override { return _merges; }

private:
    QStringList* _log;
    int _id;
    bool _merges;
};

// Counts the hub signals the undo entry emits.
struct HubCounter
{
    QObject context;
    int commandExecuted = 0;
    int selectionChanged = 0;
    HubCounter()
    {
        vEnvironment* hub = vEnvironment::instance();
        QObject::connect(hub, &vEnvironment::commandExecuted, &context, [this] { ++commandExecuted; });
        QObject::connect(hub, &vEnvironment::selectionChanged, &context, [this] { ++selectionChanged; });
    }
};

} // namespace undotest
