/*
 * Fills a frame with one read-only note and uses that form for the properties placeholder.
 * buildPlaceholderForm sets up the frame and returns the browser, so that a caller can adjust it
 * further, as the constructor below does to let the background show through.
 */
#include "legacy/PropertiesPlaceholder.h"

#include <QTextBrowser>
#include <QVBoxLayout>

QTextBrowser* buildPlaceholderForm(QFrame* frame, const PlaceholderForm& form)
{
    // A name the caller has already given the frame is kept.
    if (frame->objectName().isEmpty())
        frame->setObjectName(QLatin1String(form.name));
    frame->resize(form.size);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    frame->setStyleSheet(form.styleSheet);
    auto* layout = new QVBoxLayout(frame);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    auto* browser = new QTextBrowser(frame);
    browser->setObjectName(QStringLiteral("textBrowser"));
    // The two-argument arg() replaces both marks in one pass, so a %1 inside the note stays as it
    // is. Escaping makes the note plain text: "a < b" goes in as "a &lt; b". The colour goes in
    // unescaped and has to be a valid style value.
    browser->setHtml(
        QStringLiteral("<html><head><meta name=\"qrichtext\" content=\"1\" /><style type=\"text/css\">\n"
                       "p, li { white-space: pre-wrap; }\n</style></head>"
                       "<body style=\" font-size:13pt; font-weight:400; font-style:normal;\">\n"
                       "<p style=\" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; "
                       "-qt-block-indent:0; text-indent:0px;\"><span style=\" font-size:11pt; font-style:italic; "
                       "color:%1;\">%2</span></p></body></html>")
            .arg(form.colour, form.note.toHtmlEscaped()));
    layout->addWidget(browser);
    // The frame owns the browser, so the caller must not delete it.
    return browser;
}

PropertiesPlaceholder::PropertiesPlaceholder(QWidget* parent) : QFrame(parent)
{
    setWindowTitle(tr("Frame"));
    QTextBrowser* browser = buildPlaceholderForm(
        this, {"PropertiesPlaceholder", QSize(206, 279), QStringLiteral("QFrame\n{\nbackground: \"transparent\"\n}"),
               QStringLiteral("#dedede"),
               tr("There is will shown properties of selected objects. All properties will grouped by values. You "
                  "can click to every control and see backlight of selection in workspace. If no any selected "
                  "object in workspace - properties will defined for new strokes that can be created with strokes "
                  "tools.")});
    // A text browser paints its text on a separate viewport, so the fill is turned off for both.
    browser->setAutoFillBackground(false);
    browser->viewport()->setAutoFillBackground(false);
    browser->setStyleSheet(QString());
}

PropertiesPlaceholder::~PropertiesPlaceholder() = default;
