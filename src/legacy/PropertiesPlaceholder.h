#pragma once

#include <QFrame>

class QTextBrowser;

// What the placeholders of the panels have in common: a transparent frame
// holding one italic note in a text browser.
struct PlaceholderForm
{
    const char* name;
    QSize size;
    QString styleSheet;
    QString colour;
    QString note;
};
QTextBrowser* buildPlaceholderForm(QFrame* frame, const PlaceholderForm& form);

// Stands where the properties panel would, with a note on what it shows.
class PropertiesPlaceholder : public QFrame
{
    Q_OBJECT

public:
    explicit PropertiesPlaceholder(QWidget* parent);
    ~PropertiesPlaceholder() override;
};
