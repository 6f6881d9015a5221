#pragma once

// The application's look (style, palette and the tool tips' palette), kept
// when the scope opens and put back when it closes, so that a test may give
// the application the program's own look without leaving it to the others.

#include <QApplication>
#include <QPalette>
#include <QString>
#include <QStyle>
#include <QToolTip>

namespace testsupport {

class LookScope
{
public:
    LookScope()
        : _style(QApplication::style()->objectName())
        , _palette(QApplication::palette())
        , _tips(QToolTip::palette())
    {
    }
    ~LookScope()
    {
        QToolTip::hideText();
        QApplication::setStyle(_style);
        QApplication::setPalette(_palette);
        QToolTip::setPalette(_tips);
    }
    LookScope(const LookScope&) = delete;
    LookScope& operator=(const LookScope&) = delete;

private:
    QString _style;
    QPalette _palette;
    QPalette _tips;
};

} // namespace testsupport
