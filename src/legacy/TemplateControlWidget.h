#pragma once

#include "model/TGraphicsBase.h"

#include <QFrame>
#include <QList>

class QHBoxLayout;
class QToolButton;
class QVBoxLayout;

// The frame around one editor of the properties panel: an eye button before
// the editor shows how many templates the editor changes and, while checked,
// selects them in the view so the user sees which lines an edit will touch.
// It never reads or writes a setting and records no undo.
class TemplateControlWidget : public QFrame
{
    Q_OBJECT

public:
    TemplateControlWidget(const QList<TGraphicsBase>& objects, QWidget* parent);
    ~TemplateControlWidget() override;

    // Sets the selected flag of every listed object; nothing is repainted.
    void showSelected(bool selected);

    const QList<TGraphicsBase>& objects() const { return _objects; }
    QHBoxLayout* horizontalLayout() const { return _horizontal; }
    QToolButton* previewButton() const { return _preview; }

private slots:
    void _preview_clicked(bool checked);
    void _clear_preview_selection();

private:
    void _build_form();
    void _paint_count_badge();

    QList<TGraphicsBase> _objects;
    QHBoxLayout* _horizontal = nullptr;
    QVBoxLayout* _vertical = nullptr;
    QToolButton* _preview = nullptr;
};
