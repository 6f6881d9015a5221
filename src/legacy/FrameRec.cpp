/*
 * Turns a frame's XML script into settings and a list of patterns, writes them back as attributes
 * and child elements, and finds patterns by uid. Reading runs from setScript through parseScript
 * to setXML, which overwrites the settings and replaces the list, so neither survives from an
 * earlier script. The script member holds the text last given to setScript; edits to the other
 * fields do not alter it.
 */
#include "legacy/FrameRec.h"

#include <QDomDocument>
#include <QDomElement>

#include <cmath>

namespace {

// Numbers of a script: text that is no number, or no finite one, reads as 0.
double realAttribute(const QDomElement& element, const QString& name, double def)
{
    // Only a missing attribute gives the default: without "border" the frame gets 10, while
    // border="abc" gives 0.
    if (!element.hasAttribute(name))
        return def;
    bool ok = false;
    const double value = element.attribute(name).toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

int intAttribute(const QDomElement& element, const QString& name, int def)
{
    if (!element.hasAttribute(name))
        return def;
    // toInt yields 0 for text that is no whole decimal number, so "12.5" reads as 0, not 12.
    return element.attribute(name).toInt(nullptr, 10);
}

} // namespace

void FrameRec::setScript(const QString& text)
{
    script = text;
    parseScript(text);
}

void FrameRec::parseScript(const QString& text)
{
    QDomDocument doc;
    // Text that does not parse, or whose root has another name, ends as a null element, which
    // setXML reads as a frame of defaults without patterns.
    if (!doc.setContent(text))
        doc = QDomDocument();
    QDomElement root = doc.documentElement();
    if (root.tagName() != QLatin1String("frame_data"))
        root = QDomElement();
    setXML(root);
}

void FrameRec::getXML(QDomDocument& doc, QDomElement& element) const
{
    element.setAttribute(QStringLiteral("caption"), caption);
    // Reading tests only whether this attribute is present, not its value, so a frame that is not
    // basic must leave it out.
    if (basic)
        element.setAttribute(QStringLiteral("basic"), QStringLiteral("true"));
    element.setAttribute(QStringLiteral("border"), border);
    element.setAttribute(QStringLiteral("indent"), indent);
    element.setAttribute(QStringLiteral("pattern_uid"), current_pattern.toString());
    element.setAttribute(QStringLiteral("frame_type"), QString::number(frame_type));
    element.setAttribute(QStringLiteral("patterns_count"), QString::number(patterns_count));
    QDomElement list = doc.createElement(QStringLiteral("patterns"));
    for (const PatternRec& pattern : patterns) {
        QDomElement item = doc.createElement(QStringLiteral("pattern"));
        pattern.getXML(doc, item);
        list.appendChild(item);
    }
    element.appendChild(list);
}

void FrameRec::setXML(QDomElement& element)
{
    caption = element.attribute(QStringLiteral("caption"), QStringLiteral("Examples"));
    basic = element.hasAttribute(QStringLiteral("basic"));
    border = realAttribute(element, QStringLiteral("border"), 10);
    indent = realAttribute(element, QStringLiteral("indent"), 0);
    current_pattern = QUuid(element.attribute(QStringLiteral("pattern_uid")));
    frame_type = intAttribute(element, QStringLiteral("frame_type"), 0);
    patterns_count = intAttribute(element, QStringLiteral("patterns_count"), 7);
    patterns.clear();
    const QDomElement list = element.firstChildElement(QStringLiteral("patterns"));
    int read = 0;
    // Each child element counts as a pattern whatever its tag, and reading stops after MaxPatterns
    // of them.
    for (QDomElement item = list.firstChildElement(); !item.isNull() && read < MaxPatterns;
         item = item.nextSiblingElement(), ++read) {
        PatternRec pattern;
        pattern.setXML(item);
        patterns.append(pattern);
    }
}

// Returns a copy, so changes to it do not reach the list. A null or unmatched current_pattern
// gives a default PatternRec.
PatternRec FrameRec::currentPattern() const
{
    if (!current_pattern.isNull()) {
        for (const PatternRec& pattern : patterns) {
            if (pattern.uid == current_pattern)
                return pattern;
        }
    }
    return PatternRec();
}

// Each pattern's flag is set anew, which also deselects the previous one. current_pattern moves
// only on a match, so it is never pointed at a uid the list lacks.
void FrameRec::selectPattern(QUuid uid)
{
    bool found = false;
    for (PatternRec& pattern : patterns) {
        pattern.selected = pattern.uid == uid;
        found = found || pattern.selected;
    }
    if (found)
        current_pattern = uid;
}

// Returning right after the removal matters: the indexes behind it have shifted. Only the first
// pattern with this uid goes.
void FrameRec::removePattern(QUuid uid)
{
    for (int i = 0; i < patterns.size(); ++i) {
        if (patterns.at(i).uid == uid) {
            patterns.removeAt(i);
            return;
        }
    }
}

bool FrameRec::containsPattern(const QUuid& uid) const
{
    for (const PatternRec& pattern : patterns) {
        if (pattern.uid == uid)
            return true;
    }
    return false;
}

void FrameRec::updatePattern(QUuid uid, const TGraphicsBase& object)
{
    // The loop needs a reference, as a copy would lose the change. An unknown uid changes nothing.
    for (PatternRec& pattern : patterns) {
        if (pattern.uid == uid) {
            // The icon stays: the host makes the preview anew when it wants.
            const QImage icon = pattern.icon;
            pattern.setObject(object);
            pattern.icon = icon;
            return;
        }
    }
}
