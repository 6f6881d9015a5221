#include "app/QuickHelpWidget.h"

#include "model/DebugLog.h"
#include "model/vEnvironment.h"
#include "view/ViewTimer.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

QuickHelpWidget::QuickHelpWidget(QWidget* parent)
    : QWidget(parent)
    , _current_tag(QStringLiteral("index"))
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("QuickHelpWidget"));
    resize(400, 300);
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    _browser = new QTextBrowser(this);
    _browser->setObjectName(QStringLiteral("textBrowser"));
    layout->addWidget(_browser);
    setWindowTitle(QCoreApplication::translate("QuickHelpWidget", "Form"));

    _language_timer = new ViewTimer(this);
    _language_timer->setSingleShot(true);
    _language_timer->setInterval(500);
    connect(_language_timer, &ViewTimer::timeout, this, &QuickHelpWidget::_update_current_doc);
    _prefs_changed();

    _start_timer = new ViewTimer(this);
    _start_timer->setSingleShot(true);
    _start_timer->setInterval(500);
    connect(_start_timer, &ViewTimer::timeout, this, [this] {
        _prefs_changed();
        _update_current_doc();
    });
    _start_timer->start();

    vEnvironment* hub = vEnvironment::instance();
    connect(hub, &vEnvironment::preferencesChanged, this, &QuickHelpWidget::_prefs_changed);
    connect(hub, &vEnvironment::refreshQuickHelp, this, &QuickHelpWidget::_update_current_doc);
    connect(hub, &vEnvironment::showQuickHelp, this, &QuickHelpWidget::_show_quick_help);
}

QuickHelpWidget::~QuickHelpWidget() = default;

QString QuickHelpWidget::_get_file_ext(const QString& name) const
{
    return (_language == 2 ? QStringLiteral("ru/") : QStringLiteral("en/")) + name + QStringLiteral(".html");
}

QString QuickHelpWidget::_get_file_name_by_tag(const QString& tag)
{
    return tag.isEmpty() ? QStringLiteral("index") : tag;
}

void QuickHelpWidget::_prefs_changed()
{
    const int language = vEnvironment::language();
    if (language == _language)
        return;
    _language = language;
    _language_timer->start();
}

void QuickHelpWidget::_show_quick_help(QString tag, QRect)
{
    if (tag == _current_tag)
        return;
    _current_tag = tag;
    _update_current_doc();
}

void QuickHelpWidget::_update_current_doc()
{
    if (!_quick_help_visible)
        return;
    const QDir docs = vEnvironment::instance()->getDocumentsDir();
    const QString path = docs.absoluteFilePath(_get_file_ext(_get_file_name_by_tag(_current_tag)));
    qCDebug(debugLog).noquote() << QStringLiteral("help_path:") << path;
    QFile file(path);
    // A missing page leaves the last one shown.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    const QString language = _language == 1 ? QStringLiteral("en") : _language == 2 ? QStringLiteral("ru") : QString();
    _browser->setSearchPaths({docs.absolutePath(), docs.absoluteFilePath(QStringLiteral("images")),
                              language.isEmpty() ? docs.absolutePath() : docs.absoluteFilePath(language)});
    QByteArray bytes = file.readAll();
    const int end = bytes.indexOf('\0');
    if (end >= 0)
        bytes.truncate(end);
    const QString text = QString::fromUtf8(bytes);
    if (Qt::mightBeRichText(text))
        _browser->setHtml(text);
    else
        _browser->setPlainText(text);
}
