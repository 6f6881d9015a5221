/*
 * Keeps a template's whole description as one text and parses it again on each createPaths call,
 * so no cached paths can go stale. The first line selects the behaviour by the words it holds, and
 * the lines after it are strokes. Text arrives silently through setObjectData or, through edit,
 * with the changed flag raised and the notifier told; applyChanges lowers that flag. The owner
 * handed to setOwner matters only to states that mention it.
 */
#include "SampleTemplateData.h"

#include "plugins/PluginNotifier.h"

#include <QStringList>

SampleTemplateData::SampleTemplateData()
    : _state(QStringLiteral("mode=1\nM 0 0.5 L 1 0.5")), _notifier(new PluginNotifier)
{
}

SampleTemplateData::~SampleTemplateData()
{
    delete _notifier;
}

QString SampleTemplateData::objectData() const
{
    return _state;
}

void SampleTemplateData::setObjectData(const QString& data)
{
    _state = data;
}

QList<QPainterPath> SampleTemplateData::createPaths(const QRectF& rect)
{
    QList<QPainterPath> paths;
    const QStringList lines = _state.split(QLatin1Char('\n'));
    const bool fixed = !lines.isEmpty() && lines.first().contains(QLatin1String("fixed"));
    // A state whose first line holds "owner" draws one line across for each
    // child of the owner it sees while generating, and nothing without one.
    if (!lines.isEmpty() && lines.first().contains(QLatin1String("owner"))) {
        const int count = _owner.isNull() ? 0 : _owner->getChildsCount();
        for (int i = 0; i < count; ++i) {
            const double y = rect.y() + rect.height() * (i + 1) / (count + 1);
            QPainterPath path(QPointF(rect.x(), y));
            path.lineTo(rect.right(), y);
            paths.append(path);
        }
        return paths;
    }
    // Starts at 1 to skip the mode line; a blank line still adds an empty path.
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList words = lines.at(i).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QPainterPath path;
        // Words are taken in threes and an incomplete last group is dropped. In the rectangle (10,
        // 20, 100, 50), "M 0 0.5 L 1 0.5" runs from (10, 45) to (110, 45).
        for (int w = 0; w + 2 < words.size(); w += 3) {
            double x = words.at(w + 1).toDouble();
            double y = words.at(w + 2).toDouble();
            if (!fixed) {
                x = rect.x() + x * rect.width();
                y = rect.y() + y * rect.height();
            }
            if (words.at(w) == QLatin1String("M"))
                path.moveTo(x, y);
            else
                path.lineTo(x, y);
        }
        paths.append(path);
    }
    return paths;
}

QObject* SampleTemplateData::notifierObject() const
{
    return _notifier;
}

bool SampleTemplateData::isChanged() const
{
    return _changed;
}

void SampleTemplateData::applyChanges()
{
    _changed = false;
}

void SampleTemplateData::reserved() {}

int SampleTemplateData::templateMode() const
{
    return _state.startsWith(QLatin1String("mode=1")) ? 1 : 2;
}

void SampleTemplateData::setOwner(const TGraphicsBase& owner)
{
    _owner = owner;
}

TGraphicsBase SampleTemplateData::sourceTemplate() const
{
    // A state that starts "reuse" takes the strokes of its owner's first child.
    if (!_state.startsWith(QLatin1String("reuse")) || _owner.isNull())
        return TGraphicsBase();
    return _owner->childAt(0);
}

void SampleTemplateData::edit(const QString& state)
{
    _state = state;
    // Text and flag are set before the notifier is told, so a listener that reads back at once
    // sees the new state.
    _changed = true;
    _notifier->templateChanged();
}
