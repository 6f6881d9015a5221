#pragma once

#include "legacy/PatternRec.h"

#include <QList>
#include <QString>
#include <QUuid>

class QDomDocument;
class QDomElement;

// A frame: a named set of patterns and the frame's settings, read from and
// written to its script, an XML text whose root element is "frame_data".
class FrameRec
{
public:
    // Patterns read from one script at most; the rest are left out.
    static constexpr int MaxPatterns = 10000;

    void setScript(const QString& script);
    void parseScript(const QString& script);
    void getXML(QDomDocument& doc, QDomElement& element) const;
    void setXML(QDomElement& element);

    PatternRec currentPattern() const;
    void selectPattern(QUuid uid);
    void removePattern(QUuid uid);
    bool containsPattern(const QUuid& uid) const;
    void updatePattern(QUuid uid, const TGraphicsBase& object);

    QString caption = QStringLiteral("Examples");
    QString script;
    bool basic = false;
    int frame_type = 0;
    double border = 10;
    double indent = 0;
    QUuid current_pattern;
    QList<PatternRec> patterns;
    int patterns_count = 7;
};
