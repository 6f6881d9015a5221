#pragma once

#include <QColor>
#include <QLabel>
#include <QPointer>
#include <QVariant>

class QAction;
class QMenu;

// A text label that opens a drop-down of the actions added to it and
// reports the chosen one. With one action a press chooses it at once; with
// none the label is a plain button.
class YSelector : public QLabel
{
    Q_OBJECT

public:
    explicit YSelector(QWidget* parent = nullptr);
    ~YSelector() override;

    // Stores both colours for the menus and puts the menu style on the label.
    void setMenuStyleSheet(const QColor& text, const QColor& background);
    static QString getMenuStyleSheet(const QColor& text, const QColor& background);

    const QVariant& data() const { return _data; }
    bool isUnderlined() const { return _underlined; }
    QColor menuTextColor() const { return _menu_text; }
    QColor menuBackgroundColor() const { return _menu_background; }
    // Where the underline of the text lies, in label coordinates; an empty
    // line when none is drawn.
    QLineF underline() const;

public slots:
    void setData(const QVariant& data);
    void setMenu(QMenu* menu);
    void updateLabel();
    void clearActions();
    void setAutoLabel(bool on);
    void setCloseButton(bool on);
    void setUnderlined(bool on);
    void setEnabled(bool on);
    void setColorBg(const QColor& color);
    void doItemTriggered(QAction* action);

signals:
    void actionActivated(QAction* action);
    void closed(const QVariant& data);
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private slots:
    void doItemHovered(QAction* action);

private:
    QRect textRect() const;

    QVariant _data;
    bool _underlined = true;
    bool _auto_label = true;
    bool _close_button = false;
    QPointer<QMenu> _menu;
    // The set menu whose signals reach this label already.
    QPointer<QMenu> _connected_menu;
    QColor _menu_text;
    QColor _menu_background;
};
