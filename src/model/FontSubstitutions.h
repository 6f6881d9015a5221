#pragma once

#include <QFont>
#include <QString>

// The one place where the font families the forms and style sheets name are
// mapped to the free families installed with the program.
class FontSubstitutions
{
public:
    // Registers the substitutions once per process; later calls do nothing.
    static void install();
    // A font of the named family at the given point size, with the
    // substitutions in force.
    static QFont font(const QString& family, int pointSize);
};
