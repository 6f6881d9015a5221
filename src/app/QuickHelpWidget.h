#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

class QTextBrowser;
class ViewTimer;

// The content of the "Quick Help" dock: the help page of the control the
// pointer last rested on, in the user's help language, read from the
// documentation folder while the dock is shown.
class QuickHelpWidget : public QWidget
{
    Q_OBJECT

public:
    explicit QuickHelpWidget(QWidget* parent = nullptr);
    ~QuickHelpWidget() override;

    QString currentTag() const { return _current_tag; }
    // Kept equal to the dock's visibility by the main window: pages are read
    // only while someone can see them.
    void setQuickHelpVisible(bool visible) { _quick_help_visible = visible; }
    QTextBrowser* textBrowser() const { return _browser; }

    // The page's path inside the documentation folder for the language read last.
    QString _get_file_ext(const QString& name) const;
    static QString _get_file_name_by_tag(const QString& tag);

private slots:
    void _prefs_changed();
    void _update_current_doc();
    void _show_quick_help(QString tag, QRect global);

private:
    QString _current_tag;
    int _language = 0;
    bool _quick_help_visible = false;
    QTextBrowser* _browser = nullptr;
    // Single shots on the view's clock, so that tests drive the delays.
    ViewTimer* _start_timer = nullptr;
    ViewTimer* _language_timer = nullptr;
};
