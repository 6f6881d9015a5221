#include "model/FontSubstitutions.h"

#include <QStringList>

void FontSubstitutions::install()
{
    static const bool installed = [] {
        // Liberation Sans has the metrics of the sans-serif families the
        // forms were laid out with.
        const QString sans = QStringLiteral("Liberation Sans");
        for (const char* family : {"Arial", "Helvetica", "Tahoma"})
            QFont::insertSubstitution(QString::fromLatin1(family), sans);
        // The look's own family, a semibold face, is not shipped; the
        // semibold cut of Open Sans has its open, geometric shapes.
        QFont::insertSubstitution(QStringLiteral("Proxima Nova"), QStringLiteral("Open Sans Semibold"));
        return true;
    }();
    Q_UNUSED(installed);
}

QFont FontSubstitutions::font(const QString& family, int pointSize)
{
    install();
    QFont f(family);
    f.setPointSize(pointSize);
    return f;
}
