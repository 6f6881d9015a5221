#pragma once

#include <QFrame>
#include <QModelIndex>
#include <QRect>

class QKeyEvent;
class QLabel;
class QListWidget;
class QPoint;
class QToolButton;

// The chooser of a template kind: the nine built-in kinds, then one per
// loaded template plug-in. It only reports the choice; making or converting
// templates is its users' work.
class TemplatesList : public QFrame
{
    Q_OBJECT

public:
    // Where each item keeps its kind's type code.
    static constexpr int TypeRole = 1000;
    // The chooser's popup size and the margin it keeps from the screen's edges.
    static constexpr int PopupSize = 300;
    static constexpr int PopupMargin = 10;

    explicit TemplatesList(QWidget* parent = nullptr);
    ~TemplatesList() override;

    void unselectItems();
    // The first item of the kind becomes current; no item is when none is of it.
    void setSelected(unsigned int type);

    // The popup's rectangle for a top-left corner at `globalTopLeft`, moved
    // inside `available` to keep the margin when it would reach past an edge.
    static QRect popupGeometry(const QPoint& globalTopLeft, const QRect& available);
    // Opens a chooser in a popup window placed by popupGeometry on the
    // primary screen's available area and returns its list. The popup deletes
    // itself however it closes: a kind chosen, a cancel, or a click elsewhere.
    static TemplatesList* showPopup(const QPoint& globalTopLeft);

signals:
    void templateSelected(uint type);
    void templatesCanceled();

protected:
    void keyReleaseEvent(QKeyEvent* event) override;

private slots:
    void on_listWidget_clicked(QModelIndex index);
    void on_toolButton_clicked();

private:
    void _build_form();
    void _fill_items();

    QToolButton* _close_button = nullptr;
    QLabel* _label = nullptr;
    QListWidget* _list = nullptr;
};
