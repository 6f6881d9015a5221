#pragma once

#include "model/TGraphicsBase.h"

#include <QFrame>
#include <QIcon>
#include <QPixmap>

class FreeMeshData;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMouseEvent;
class QPushButton;
class QSpacerItem;
class StrokesGroupData;
class StrokesTemplateData;

// One row of the layer list: the object's preview, caption and state, with
// buttons that expand, show, lock, pin the mask, forbid moving and switch a
// template's z-mask page. Every button writes the object directly; nothing
// here records an undo step.
class ListRowWidget : public QFrame
{
    Q_OBJECT

public:
    static constexpr int IndentStep = 20;

    ListRowWidget(const TGraphicsBase& object, QWidget* parent);
    ~ListRowWidget() override;

    const TGraphicsBase& object() const { return _object; }

    void setLabel(const QString& text);
    void setIndent(int depth);
    int indent() const { return _depth; }
    bool isSelected() const;
    void resetPreview();
    void mouseClick(QMouseEvent* event);

    // How many times the row's look was actually redone; a rebuild that finds
    // nothing changed leaves it as it was.
    int restyleCount() const { return _restyles; }

    // Everything the row's look is made from; a row is redone only when it
    // differs from what was shown last.
    struct Look
    {
        bool hasOwner = false;
        bool hidden = false;
        bool locked = false;
        bool selected = false;
        bool expanded = false;
        bool moveOff = false;
        bool maskPinned = false;
        bool zMask = false;
        int page = 0;
        QString caption;
        bool operator==(const Look& other) const;
        bool operator!=(const Look& other) const { return !(*this == other); }
        // Everything but the caption alike.
        bool sameState(const Look& other) const;
    };

    // What the rows of an owner's children inherit from it: the owner and
    // whether it or one of its own owners is hidden or locked.
    struct OwnerLook
    {
        const GraphicsBaseData* owner = nullptr;
        bool hidden = false;
        bool locked = false;
    };

    // The free mesh last found holding a template, kept by handle so that a
    // new owner at the same address is never taken for it.
    struct MeshCache
    {
        TGraphicsBase owner;
        const FreeMeshData* mesh = nullptr;
    };
    // The look a row of `object` shows, read from the object and its owners
    // only; `group` and `templ` are the object seen as a strokes group or a
    // template (null when it is not one).
    static Look lookOf(GraphicsBaseData* object, const StrokesGroupData* group,
                       const StrokesTemplateData* templ, MeshCache& mesh);
    // The same look without its caption. When `owners` describes the
    // object's owner, its state stands for the walk up the chain of owners
    // (a list building rows top down knows it already).
    static void stateOf(GraphicsBaseData* object, const OwnerLook* owners, const StrokesGroupData* group,
                        const StrokesTemplateData* templ, MeshCache& mesh, Look& out);
    StrokesGroupData* groupData() const { return _group; }
    StrokesTemplateData* templateData() const { return _template; }
    // Counts every change to any row's look or preview; a list that finds
    // it moved since its last rebuild checks every row again.
    static quint64 lookGeneration();

public slots:
    void updateStyle();

signals:
    void rowSelected(ListRowWidget* row, Qt::KeyboardModifiers modifiers);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private slots:
    void _object_rendered(uint id);
    void _object_selection_changed(uint id);
    void _invert_expanded();
    void on_visibleButton_clicked(bool checked);
    void on_lockedButton_clicked(bool checked);
    void on_expandButton_clicked();
    void on_edit_editingFinished();
    void on_linkMaskButton_clicked(bool checked);
    void on_tmplPage_clicked();
    void on_moveButton_clicked(bool checked);

private:
    void _build_form();
    Look _current_look() const;
    void _apply_look(const Look& look);
    void _load_preview();
    bool _is_visible_owners() const;
    bool _is_locked_owners() const;
    static void _set_locked(const TGraphicsBase& object, bool locked);
    static void _document_modified();

    TGraphicsBase _object;
    unsigned int _type = 0;
    // The object seen as a strokes group or as a template (null when it is
    // not one), and the free mesh last found holding the template: looked up
    // once, not on every rebuild. The handle keeps the mesh it was found
    // in alive, so a new owner at the same address is never taken for it.
    StrokesGroupData* _group = nullptr;
    StrokesTemplateData* _template = nullptr;
    mutable MeshCache _mesh;
    bool _pressed = false;
    bool _moved = false;
    bool _cancelled = false;
    QPixmap _preview;
    QIcon _page_icons[3];
    int _depth = -1;
    bool _styled = false;
    Look _look;
    int _restyles = 0;

    QHBoxLayout* _layout = nullptr;
    QSpacerItem* _indent = nullptr;
    QPushButton* _expand_button = nullptr;
    QLabel* _preview_label = nullptr;
    QPushButton* _link_mask_button = nullptr;
    QLabel* _mask_label = nullptr;
    QLabel* _label = nullptr;
    QLineEdit* _edit = nullptr;
    QPushButton* _tmpl_page = nullptr;
    QPushButton* _move_button = nullptr;
    QPushButton* _visible_button = nullptr;
    QPushButton* _locked_button = nullptr;
};
