#include "dialogs/TransformBar.h"

#include "commands/commBreakCurve.h"
#include "commands/commChangeTransform.h"
#include "commands/commCloseCurve.h"
#include "commands/commOpenCurve.h"
#include "commands/commSmoothNode.h"
#include "dialogs/YCenterSelector.h"
#include "dialogs/YSelector.h"
#include "geometry/GeometryUtils.h"
#include "geometry/LengthUnits.h"
#include "model/TGraphicsGroup.h"
#include "model/vDocument.h"
#include "model/vEnvironment.h"
#include "plugins/vPluginsManager.h"
#include "tools/vAbstractTool.h"
#include "tools/vCurveControl.h"
#include "view/ViewTimer.h"
#include "view/vGLWidget.h"

#include <QAction>
#include <QActionGroup>
#include <QButtonGroup>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>
#include <QToolTip>
#include <QUndoCommand>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

const unsigned int LayerSectionBits = 0x1000182u;
const unsigned int TemplateBits = 0x1001100u;
const unsigned int FreeMeshType = 0x1004101u;
const unsigned int CurveControlType = 0x1001004u;
const int PencilToolType = 4;
// Layer sections nest; a tree deeper than this is not walked further.
const int MaxSectionDepth = 256;

// The farthest from the origin any coordinate of the geometry may lie, and
// how many times the page's longer side a typed position or size may reach:
// beyond that a form is no drawing any more, only a render that never ends.
const double MaxCoordinate = 1e9;
const double PageMultiple = 256;
// The project dialogs offer pages up to 9999 mm a side; in points that is
// the longest number any display unit shows for a place on such a page.
const double LargestPageSidePoints = 9999.0 * LengthUnits::PointsPerMillimetre;
// The smallest side a typed size may leave a form with: a tenth of a
// millimetre is the least the fields show, and a form made smaller draws
// nothing a person could find again.
const double SmallestSidePoints = 0.1 * LengthUnits::PointsPerMillimetre;

const int AnchorBit = 1;
const int SmoothBit = 8;
const int SelectedBit = 0x10;

const char DarkStyleSheet[] =
    "QFrame { background: #444751; border: none; }\n"
    "QTabWidget::pane { border-top: 2px solid #44474e; position: absolute; top: -22px; }\n"
    "QWidget { background: #444751; }\n"
    "QToolButton { color: #dcdfe9; border: 2px solid #444751; border-radius: 6px;"
    " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #444751, stop:1 #444751); }\n"
    "QToolButton:pressed { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #2e3039, stop:1 #2e3039); }\n"
    "QToolButton:pressed:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #101010, stop:1 "
    "#1a1e26); }\n"
    "QToolButton:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #2d3139, stop:1 #383c44); }\n"
    "QToolButton:checked { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #0f111a, stop:1 #33343e); }\n";

bool isTemplate(const TGraphicsBase& object)
{
    return !object.isNull() && (object->objectType() & TemplateBits) == TemplateBits;
}

bool isFreeMesh(const TGraphicsBase& object)
{
    return !object.isNull() && object->objectType() == FreeMeshType;
}

// A number as a person types it into a place or size field: a plain
// decimal, a comma taken for the point; false for anything else (nothing,
// letters, an exponent), as the panels' number fields read it.
bool readTyped(const QLineEdit* edit, double& out)
{
    static const QRegularExpression plain(QStringLiteral("^[-+]?([0-9]+\\.?[0-9]*|\\.[0-9]+)$"));
    QString text = edit->text().trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = plain.match(text).hasMatch() ? text.toDouble(&ok) : 0;
    if (!ok || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

// What a refused field shows: its designed style with the text and frame in
// the panels' refusal colour.
const char RefusalStyle[] = "color: #ff6f61; border: 1px solid #ff6f61;";
// The property that marks a field holding a refused text.
const char RefusedProperty[] = "refused";
// The field's own style as designed, kept while a refusal replaces it.
const char DesignedStyleProperty[] = "designedStyle";

// A finite number read from a field; false for anything else.
bool readNumber(const QLineEdit* edit, double& out)
{
    bool ok = false;
    const double value = edit->text().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

QString oneDecimal(double value)
{
    return fmtValue(value, 1);
}

QSettings projectStore()
{
    return QSettings(QStringLiteral("quillion_config"), QStringLiteral("project_config"));
}

} // namespace

TransformBar::TransformBar(QWidget* parent)
    : QWidget(parent)
{
    setupUi(this);
    _width_units = new QActionGroup(this);
    _height_units = new QActionGroup(this);
    _cross_directions = new QActionGroup(this);
    _zmask_qualities = new QActionGroup(this);
    _refresh_timer = new ViewTimer(this);
    _refresh_timer->setInterval(100);
    _refresh_timer->setSingleShot(true);
    _zorder_timer = new ViewTimer(this);
    _zorder_timer->setInterval(300);
    _zorder_timer->setSingleShot(true);

    const auto fillUnits = [](QActionGroup* group, YSelector* selector) {
        group->setExclusive(true);
        QAction* mm = group->addAction(QStringLiteral("mm"));
        mm->setCheckable(true);
        mm->setData(false);
        mm->setChecked(true);
        QAction* percent = group->addAction(QStringLiteral("%"));
        percent->setCheckable(true);
        percent->setData(true);
        selector->addActions(group->actions());
        selector->setText(QStringLiteral("mm"));
    };
    fillUnits(_width_units, unitsW);
    fillUnits(_height_units, unitsH);
    // The looks give the labels different fonts: each font change fits them anew.
    for (YSelector* units : {unitsW, unitsH}) {
        units->installEventFilter(this);
        _fit_units_label(units);
    }
    for (QLineEdit* field : {editX, editY, editW, editH}) {
        field->installEventFilter(this);
        field->setProperty(DesignedStyleProperty, field->styleSheet());
        // A key typed into a refused text takes the mark away.
        connect(field, &QLineEdit::textEdited, this, [this, field] { _clear_refusal(field); });
    }
    for (QWidget* group : {widgetPosition, widgetSize})
        group->installEventFilter(this);
    _fit_fields();
    // The four values one after the other: the unit labels and the link
    // between them are no stops of the keyboard.
    setTabOrder(editX, editY);
    setTabOrder(editY, editW);
    setTabOrder(editW, editH);
    selectorCenter->setCenter(BottomLeft);

    connect(unitsW, &YSelector::actionActivated, this, &TransformBar::doUnitsW);
    connect(unitsH, &YSelector::actionActivated, this, &TransformBar::doUnitsH);
    connect(selectorCenter, &YCenterSelector::signalCenterSelected, this, &TransformBar::doSelectorCenter);
    connect(editX, &QLineEdit::editingFinished, this, &TransformBar::doEditX);
    connect(editY, &QLineEdit::editingFinished, this, &TransformBar::doEditY);
    connect(editW, &QLineEdit::editingFinished, this, &TransformBar::doEditW);
    connect(editH, &QLineEdit::editingFinished, this, &TransformBar::doEditH);
    connect(buttonMirrorH, &QToolButton::clicked, this, &TransformBar::doFlipH);
    connect(buttonMirrorV, &QToolButton::clicked, this, &TransformBar::doFlipV);
    connect(buttonOffset, &QToolButton::clicked, this, &TransformBar::doButtonOffset);
    vEnvironment* hub = vEnvironment::instance();
    connect(hub, &vEnvironment::selectionChanged, this, &TransformBar::_selection_changed);
    connect(hub, &vEnvironment::commandExecuted, this, &TransformBar::_selection_changed);
    connect(hub, &vEnvironment::controlsChanged, this, &TransformBar::_selection_changed);
    connect(hub, &vEnvironment::historyIndexChanged, this, &TransformBar::_selection_changed);
    // A lock switched in the panels makes no step and selects nothing, but
    // changes what the bar may move.
    connect(hub, &vEnvironment::updateUIRequest, this, &TransformBar::_selection_changed);
    // Another display unit: the values are shown in it and need other room.
    connect(hub, &vEnvironment::preferencesChanged, this, [this] {
        _fit_fields();
        _update_values();
    });
    connect(hub, &vEnvironment::transformChanged, this, &TransformBar::_update_values);
    connect(hub, &vEnvironment::transformActivated, this, &TransformBar::_transform_activated);
    connect(hub, &vEnvironment::nodeSelected, this, &TransformBar::_node_selected);
    // The program gives itself its palette once its window is built, and a
    // palette set later never reaches widgets under a style sheet: the
    // fields and labels would keep the text colours of the look before,
    // the same whether they take keys or not.
    if (qGuiApp)
        connect(qGuiApp, &QGuiApplication::paletteChanged, this, &TransformBar::_polish_anew);

    widgetLeft->hide();
    const auto fillMenu = [](QActionGroup* group, YSelector* selector, const QStringList& entries, int checked) {
        group->setExclusive(true);
        for (int i = 0; i < entries.size(); ++i) {
            QAction* entry = group->addAction(entries.at(i));
            entry->setCheckable(true);
            entry->setChecked(i == checked);
        }
        selector->addActions(group->actions());
    };
    fillMenu(_cross_directions, crossDir,
             {QStringLiteral("auto"), QStringLiteral("horz"), QStringLiteral("cw"), QStringLiteral("ccw")}, 2);
    fillMenu(_zmask_qualities, quality,
             {QStringLiteral("low"), QStringLiteral("norm"), QStringLiteral("high"), QStringLiteral("great")}, 2);
    connect(crossDir, &YSelector::actionActivated, this, &TransformBar::doDirAction);
    connect(quality, &YSelector::actionActivated, this, &TransformBar::doQualityAction);
    connect(hub, &vEnvironment::toolSelected, this, [this](const vAbstractTool& tool) {
        buttonPenContinue->setVisible(!tool.isNull() && int(tool->objectType()) == PencilToolType);
    });

    _on_timer_update_controls();
    connect(_refresh_timer, &ViewTimer::timeout, this, &TransformBar::_on_timer_update_controls);
    connect(_zorder_timer, &ViewTimer::timeout, this, &TransformBar::_zorder_timeout);

    _smooth_group = new QButtonGroup(this);
    _smooth_group->setExclusive(true);
    _smooth_group->addButton(nodeSmooth);
    _smooth_group->addButton(nodeUnsmooth);

    vGLWidget* view = vEnvironment::glWidget();
    const vAbstractTool tool = view ? view->tool() : vAbstractTool();
    buttonPenContinue->setVisible(!tool.isNull() && int(tool->objectType()) == PencilToolType);
    buttonPenContinue->setChecked(projectStore().value(QStringLiteral("continue_drawing"), false).toBool());

    insertRowAbove->hide();
    insertRowBelow->hide();
    insertRowLeft->hide();
    insertRowRight->hide();
}

TransformBar::~TransformBar() = default;

// ------------------------------------------------------------ look, buttons

void TransformBar::setDarkUI(bool dark)
{
    selectorCenter->setDarkUI(dark);
    _dark_ui = dark;
    _update_align();
    if (dark) {
        const QColor text(QStringLiteral("#dcdfe9"));
        const QColor background(QStringLiteral("#444751"));
        unitsH->setMenuStyleSheet(text, background);
        unitsW->setMenuStyleSheet(text, background);
        crossDir->setMenuStyleSheet(text, background);
        setStyleSheet(QString::fromLatin1(DarkStyleSheet));
    } else {
        setStyleSheet(QString());
    }
    // The sheet replaced, the widgets polished before still carry the
    // colours of the one they were polished with.
    _polish_anew();
}

void TransformBar::_polish_anew()
{
    // A widget not polished yet would still be polished by rules its style
    // remembers from the sheet before: every one is polished now, and then
    // freed of what its style remembers (unpolished) and polished again.
    ensurePolished();
    QList<QWidget*> widgets = findChildren<QWidget*>();
    widgets.prepend(this);
    for (QWidget* widget : qAsConst(widgets)) {
        QStyle* style = widget->style();
        style->unpolish(widget);
        style->polish(widget);
    }
}

bool TransformBar::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == unitsW || watched == unitsH)
        && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)) {
        _fit_units_label(static_cast<YSelector*>(watched));
    }
    // A group whose contents grew (a label's font, a field's width) is given
    // the room they need, or the layout would lay them over one another.
    if ((watched == widgetPosition || watched == widgetSize) && event->type() == QEvent::LayoutRequest) {
        auto* group = static_cast<QWidget*>(watched);
        const int designed = group == widgetPosition ? 190 : 200;
        if (QLayout* layout = group->layout()) {
            const int width = std::max(designed, layout->minimumSize().width());
            if (group->maximumWidth() != width)
                group->setMaximumWidth(width);
        }
    }
    const bool field = watched == editX || watched == editY || watched == editW || watched == editH;
    if (field && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange))
        _fit_fields();
    // The tool tip goes at the release of any key; a refusal's tip, shown
    // at the press of Return, is shown again once Return is let go.
    if (field && event->type() == QEvent::KeyRelease) {
        auto* edit = static_cast<QLineEdit*>(watched);
        const int key = static_cast<const QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && edit->property(RefusedProperty).toBool())
            QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), edit->toolTip(), edit);
    }
    // Escape abandons what was typed: the fields show the forms' values again,
    // so that leaving the field afterwards applies nothing. While a field
    // holds typing of its own, the key is the field's, not a shortcut's.
    if (field && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        auto* edit = static_cast<QLineEdit*>(watched);
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && edit->isModified()) {
            if (event->type() == QEvent::KeyPress) {
                _clear_refusal(edit);
                _update_values();
            }
            event->accept();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TransformBar::_fit_units_label(YSelector* selector)
{
    const QFontMetrics metrics = selector->fontMetrics();
    int widest = metrics.horizontalAdvance(selector->text());
    for (const QAction* entry : selector->actions())
        widest = std::max(widest, metrics.horizontalAdvance(entry->text()));
    const QMargins margins = selector->contentsMargins();
    // One pixel each side for the underline's antialiased ends.
    const int needed = widest + margins.left() + margins.right() + 2 * selector->margin() + 2;
    selector->setMinimumWidth(needed);
    selector->setMaximumWidth(std::max(needed, selector->maximumWidth()));
}

void TransformBar::_fit_fields()
{
    // Each field is at least as wide as designed, and as wide as the value of
    // a place on the largest page needs, sign and decimal included, in the
    // current font and display unit: a field that scrolls its text shows
    // "48.2" for 148.2 and hides a minus sign.
    const double largest = std::abs(vEnvironment::toCM(LargestPageSidePoints));
    const int digits = QString::number(std::floor(std::isfinite(largest) ? largest : 0), 'f', 0).size();
    const QString widest = QStringLiteral("-") + QString(digits, QLatin1Char('0')) + QStringLiteral(".0");
    const struct
    {
        QLineEdit* field;
        int least;
    } fields[] = {{editX, 30}, {editY, 30}, {editW, 40}, {editH, 40}};
    for (const auto& f : fields) {
        const QFontMetrics metrics = f.field->fontMetrics();
        // The room the current style leaves for text inside the frame, less
        // the line edit's own two pixels each side and its text margins.
        QStyleOptionFrame frame;
        frame.initFrom(f.field);
        frame.rect = QRect(0, 0, f.least, f.field->height());
        frame.lineWidth = f.field->hasFrame()
                              ? f.field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, f.field)
                              : 0;
        frame.midLineWidth = 0;
        frame.state |= QStyle::State_Sunken;
        const QRect contents = f.field->style()->subElementRect(QStyle::SE_LineEditContents, &frame, f.field);
        const QMargins text = f.field->textMargins();
        const int around = f.least - contents.width() + text.left() + text.right() + 2 * 2;
        const int needed = metrics.horizontalAdvance(widest) + around;
        const int width = std::max(f.least, needed);
        if (f.field->width() != width || f.field->minimumWidth() != width)
            f.field->setFixedWidth(width);
    }
    // The groups keep their designed widths as long as their contents fit.
    const struct
    {
        QWidget* group;
        int designed;
    } groups[] = {{widgetPosition, 190}, {widgetSize, 200}};
    for (const auto& g : groups) {
        if (QLayout* layout = g.group->layout()) {
            layout->invalidate();
            g.group->setMaximumWidth(std::max(g.designed, layout->minimumSize().width()));
        }
    }
}

QToolButton* TransformBar::getButton(Button which) const
{
    switch (which) {
    case PanelHistory: return panelHistory;
    case PanelLayers: return panelLayers;
    case PanelProperties: return panelProperties;
    case PanelPreview: return panelPreview;
    case InsertRowLeft: return insertRowLeft;
    case InsertRowRight: return insertRowRight;
    case InsertRowAbove: return insertRowAbove;
    case InsertRowBelow: return insertRowBelow;
    }
    return nullptr;
}

void TransformBar::appendAction(unsigned int type, QToolButton* button)
{
    if (!button)
        return;
    QAction* action = vPluginsManager::instance()->actionAt(type);
    if (!action) {
        button->hide();
        return;
    }
    button->show();
    connect(action, &QAction::triggered, button, [button](bool checked) { button->setChecked(checked); });
    // The button's state follows the action's trigger, which reaches back
    // here with the state the button already has: no second trigger.
    connect(button, &QToolButton::toggled, action, [action](bool checked) {
        if (checked != action->isChecked())
            action->activate(QAction::Trigger);
    });
}

QTransform TransformBar::getTransform(double sx, double sy) const
{
    return QTransform::fromTranslate(-_anchor_point.x(), -_anchor_point.y()) * QTransform::fromScale(sx, sy) *
           QTransform::fromTranslate(_anchor_point.x(), _anchor_point.y());
}

QPixmap TransformBar::getPixmap(const QString& fileName) const
{
    QImage picture(fileName);
    if (_dark_ui)
        picture.invertPixels(QImage::InvertRgb);
    return QPixmap::fromImage(picture);
}

void TransformBar::performNotify(const QString&) {}

void TransformBar::performUpdate(const QRectF&) {}

void TransformBar::_set_position(const QPointF& point)
{
    editX->setText(oneDecimal(point.x()));
    editY->setText(oneDecimal(point.y()));
}

void TransformBar::_mark_modified()
{
    if (vGLWidget* view = vEnvironment::glWidget())
        view->setHasChanges(true);
}

// ------------------------------------------------------------ collection

void TransformBar::_selection_changed()
{
    const auto gatheredIds = [this] {
        QVector<unsigned int> ids;
        for (const TFreeMesh& mesh : _collected_meshes)
            ids.append(mesh->objectId());
        return ids;
    };
    const QVector<unsigned int> before = gatheredIds();
    _collected_meshes.clear();
    _locked_meshes.clear();
    vGLWidget* view = vEnvironment::glWidget();
    // Asking for the single object brings the view's selection up to date
    // with the objects' own flags: ask first, so the forms gathered and the
    // single form shown come from the same selection.
    const bool single = view && view->hasSelectedObject();
    const TGraphicsGroup selection = view ? view->selection(false) : TGraphicsGroup();
    if (!selection.isNull()) {
        _collected_meshes.reserve(selection->children().size());
        _collect_selected(selection->children(), 0);
        _drop_repeated_meshes();
    }
    _collected_meshes_rect = _shown_bounds();
    _collected_meshes_rect_fresh = true;
    _collected_rect = _collected_meshes_rect;
    if (_collected_meshes.size() + _locked_meshes.size() == 1 && view && !view->document().isNull())
        _collected_rect |= view->document()->boundingRect();
    _current_rect = _collected_rect;

    // A refused text was typed for the forms gathered before: other forms
    // show their own values.
    if (gatheredIds() != before) {
        for (QLineEdit* field : {editX, editY, editW, editH})
            _clear_refusal(field);
    }

    _current_mesh = TFreeMesh();
    if (single && !selection.isNull() && !selection->children().isEmpty()) {
        const TGraphicsBase first = selection->children().first();
        if (isFreeMesh(first))
            _current_mesh = TFreeMesh(first);
    }
    _refresh_timer->stop();
    _refresh_timer->start();
}

void TransformBar::_collect_selected(const QList<TGraphicsBase>& objects, int depth)
{
    for (const TGraphicsBase& object : objects) {
        if (object.isNull())
            continue;
        const unsigned int type = object->objectType();
        if ((type & LayerSectionBits) == LayerSectionBits) {
            if (depth < MaxSectionDepth)
                _collect_selected(TGraphicsGroup(object)->children(), depth + 1);
            continue;
        }
        TGraphicsBase candidate = object;
        if ((type & TemplateBits) == TemplateBits) {
            candidate = object->owner();
            if (candidate.isNull())
                continue;
        }
        if (!isFreeMesh(candidate))
            continue;
        // A locked form, or one in a locked layer, takes no edits from the
        // bar; its place and size are still shown.
        if (candidate->isLockedSibling()) {
            _locked_meshes.append(TFreeMesh(candidate));
            continue;
        }
        _collected_meshes.append(TFreeMesh(candidate));
    }
}

void TransformBar::_drop_repeated_meshes()
{
    // A form reached itself and through one of its templates is still one
    // form: every edit must move it once. Such a selection is rare, so the
    // repeats are looked for among the sorted addresses first, and only a
    // list that has some is filtered.
    if (_collected_meshes.size() < 2)
        return;
    std::vector<const void*> addresses;
    addresses.reserve(size_t(_collected_meshes.size()));
    for (const TFreeMesh& mesh : qAsConst(_collected_meshes))
        addresses.push_back(mesh.data());
    std::sort(addresses.begin(), addresses.end());
    if (std::adjacent_find(addresses.begin(), addresses.end()) == addresses.end())
        return;
    QSet<const void*> seen;
    seen.reserve(_collected_meshes.size());
    QVector<TFreeMesh> once;
    once.reserve(_collected_meshes.size());
    for (const TFreeMesh& mesh : qAsConst(_collected_meshes)) {
        if (seen.contains(mesh.data()))
            continue;
        seen.insert(mesh.data());
        once.append(mesh);
    }
    _collected_meshes.swap(once);
}

QRectF TransformBar::_meshes_bounds() const
{
    QRectF bounds;
    for (const TFreeMesh& mesh : _collected_meshes)
        bounds |= mesh->transform().mapRect(mesh->boundingRect());
    return bounds;
}

QRectF TransformBar::_shown_bounds() const
{
    // The forms the bar edits; with none of them, the locked forms of the
    // selection, whose fields stay disabled.
    if (!_collected_meshes.isEmpty())
        return _meshes_bounds();
    QRectF bounds;
    for (const TFreeMesh& mesh : _locked_meshes)
        bounds |= mesh->transform().mapRect(mesh->boundingRect());
    return bounds;
}

void TransformBar::_update_controls()
{
    _collected_meshes_rect_fresh = false;
    _refresh_timer->stop();
    _refresh_timer->start();
}

void TransformBar::_update_align()
{
    const bool any = !_collected_meshes.isEmpty();
    for (QToolButton* button : {buttonMirrorV, buttonMirrorH, buttonAlignLeft, buttonAlignH, buttonAlignRight,
                                buttonAlignTop, buttonAlignV, buttonAlignBottom})
        button->setVisible(any);
}

void TransformBar::_transform_activated() {}

void TransformBar::_node_selected(const vCurve& curve, int)
{
    _current_curve = curve;
    _update_controls();
}

// ------------------------------------------------------------ refresh

void TransformBar::_on_timer_update_controls()
{
    ++_refresh_count;
    const bool any = !_collected_meshes.isEmpty();
    for (QWidget* widget : std::initializer_list<QWidget*>{buttonAlignH, buttonAlignV, buttonMirrorH, buttonMirrorV,
                                                           editX, editY, editW, editH, selectorCenter, buttonOffset,
                                                           unitsH, unitsW, labelX, labelY, labelW, labelH})
        widget->setEnabled(any);
    buttonLink->setVisible(any);

    for (QToolButton* button : {buttonCrossedStrokes, buttonCrossStrokes, buttonLocalStrokes}) {
        button->setEnabled(false);
        button->setChecked(false);
    }
    nodeSmooth->hide();
    nodeUnsmooth->hide();

    vGLWidget* view = vEnvironment::glWidget();
    const TGraphicsGroup selection = view ? view->selection(false) : TGraphicsGroup();
    const TGraphicsBase first =
        selection.isNull() || selection->children().isEmpty() ? TGraphicsBase() : selection->children().first();
    if (isTemplate(first)) {
        const TStrokesTemplate strokes(first);
        widgetCrossStrokes->setVisible(strokes.style() == 1);
        widgetAlign->hide();
        _update_template_controls(strokes);
    } else {
        widgetCrossStrokes->hide();
        widgetAlign->show();
        widgetStrokedParams->hide();
    }

    // Showing the selected form's state is no change of it: the buttons
    // speak to the form only when the user presses them.
    const QSignalBlocker block3d(button3d);
    const QSignalBlocker blockMask(maskByForm);
    const QSignalBlocker blockOrder(zOrder);
    if (!_current_mesh.isNull()) {
        button3d->show();
        button3d->setChecked(_current_mesh.isZMaskEnbl());
        widget3d->setVisible(_current_mesh.isZMaskEnbl());
        _set_selector_entry(quality, _zmask_qualities,
                            _current_mesh.zMaskQuality() >= 0 ? _current_mesh.zMaskQuality() / 3 : -1);
        if (quality->text().isEmpty())
            quality->setText(QString::number(_current_mesh.zMaskQuality()));
        zOrder->setValue(_current_mesh.zOrder());
        maskByForm->show();
        maskByForm->setChecked(_current_mesh.maskByForm());
    } else {
        button3d->setChecked(false);
        button3d->hide();
        widget3d->hide();
        maskByForm->setChecked(false);
        maskByForm->hide();
    }

    // Right after a collection the forms' bounds are those it measured;
    // a refresh for any other reason measures them again.
    if (_collected_meshes_rect_fresh)
        _show_values(_collected_meshes_rect);
    else
        _update_values();
    _collected_meshes_rect_fresh = false;
    _update_node_controls();

    for (QToolButton* button : {insertRowAbove, insertRowBelow, insertRowLeft, insertRowRight})
        button->setVisible(button->isEnabled());
    closeButton->hide();
    openButton->setVisible(openButton->isEnabled());

    if (!_plugins_bound) {
        _plugins_bound = true;
        appendAction(0x01001111u, guillochePlugin);
        appendAction(0x01001113u, textPlugin);
        appendAction(0x80000002u, rosettePlugin);
        appendAction(0x80000003u, formulaPlugin);
    }
    update();
}

void TransformBar::_set_selector_entry(YSelector* selector, QActionGroup* group, int index)
{
    const QList<QAction*> entries = group->actions();
    if (index >= 0 && index < entries.size()) {
        entries.at(index)->setChecked(true);
        selector->setText(entries.at(index)->text());
        return;
    }
    // A stored value outside the menu: no entry is chosen and the label
    // shows the stored number, so nothing reads past the menu.
    if (QAction* checked = group->checkedAction()) {
        group->setExclusive(false);
        checked->setChecked(false);
        group->setExclusive(true);
    }
    selector->setText(QString());
}

void TransformBar::_update_node_controls()
{
    vGLWidget* view = vEnvironment::glWidget();
    vCurveControl found;
    bool anchorOn = false;
    if (view) {
        for (const TGraphicsBase& control : view->controls(0)) {
            if (control.isNull() || control->objectType() != CurveControlType)
                continue;
            const vCurveControl c(control);
            found = c;
            const vCurve curve = c.curve();
            const int ix = c.selectedNodeIx();
            const int last = curve.isNull() ? -1 : curve->nodes().size() - 1;
            if (!curve.isNull() && (curve->isClosed() || (ix != 0 && ix != last))) {
                anchorOn = anchorOn || c.isSelectedNodeOn();
                if (anchorOn)
                    break;
            }
        }
    }
    if (found.isNull()) {
        widgetNodes->hide();
        return;
    }
    _current_curve = found.curve();
    widgetNodes->show();
    const bool formCurve = !_current_curve.isNull() && isFreeMesh(_current_curve->owner());
    if (formCurve || !anchorOn || _current_curve.isNull()) {
        openButton->setEnabled(false);
    } else {
        openButton->setEnabled(true);
        openButton->setToolTip(_current_curve->isClosed() ? tr("Open curve") : tr("Break curve"));
    }
    if (!_current_curve.isNull() && found.hasSelectedNodeOn()) {
        if (found.allSelectedNodeIsSmooth())
            nodeSmooth->setChecked(true);
        else
            nodeUnsmooth->setChecked(true);
        nodeSmooth->show();
        nodeUnsmooth->show();
    }
}

void TransformBar::_update_template_controls(const TStrokesTemplate& strokes)
{
    _current_template = strokes;
    StrokesTemplateData* t = strokes.data();
    const bool lines = strokes.style() == 1;
    buttonCrossStrokes->setEnabled(true);
    buttonCrossedStrokes->setEnabled(true);
    buttonLocalStrokes->setEnabled(t->is_edge);
    buttonCrossStrokes->setChecked(t->is_edge);
    buttonLocalStrokes->setChecked(t->is_edge && !(lines && t->edge_global));
    buttonCrossedStrokes->setChecked(lines && t->edged_strokes);
    crossDir->setEnabled(lines && t->edged_strokes);
    if (lines && t->edged_strokes) {
        widgetStrokedParams->show();
        editS->setText(oneDecimal(t->length_white));
        editB->setText(oneDecimal(t->length_black));
    } else {
        widgetStrokedParams->hide();
    }
    const QList<QAction*> entries = _cross_directions->actions();
    if (t->crossed_dir >= 0 && t->crossed_dir < entries.size()) {
        entries.at(t->crossed_dir)->setChecked(true);
        crossDir->doItemTriggered(entries.at(t->crossed_dir));
    } else {
        _set_selector_entry(crossDir, _cross_directions, -1);
        crossDir->setText(QString::number(t->crossed_dir));
    }
}

// ------------------------------------------------------------ values

void TransformBar::_update_values()
{
    _collected_meshes_rect_fresh = false;
    _show_values(_shown_bounds());
}

void TransformBar::_show_values(const QRectF& bounds)
{
    _current_rect = bounds;
    const auto share = [](double current, double reference) {
        // No reference size, no share: the field stays empty.
        return reference > 0 ? oneDecimal(current * 100 / reference) : QString();
    };
    // A field holding a refused text keeps it for the person to put right.
    const auto show = [](QLineEdit* field, const QString& text) {
        if (!field->property(RefusedProperty).toBool())
            field->setText(text);
    };
    show(editH, _height_in_percent ? share(_current_rect.height(), _collected_rect.height())
                                   : oneDecimal(vEnvironment::toCM(_current_rect.height())));
    show(editW, _width_in_percent ? share(_current_rect.width(), _collected_rect.width())
                                  : oneDecimal(vEnvironment::toCM(_current_rect.width())));
    _anchor_point = YCenterSelector::location(_current_rect, selectorCenter->center(), false);
    if (buttonOffset->isChecked()) {
        show(editX, QStringLiteral("0"));
        show(editY, QStringLiteral("0"));
    } else {
        show(editX, oneDecimal(vEnvironment::toCM(_anchor_point.x())));
        show(editY, oneDecimal(vEnvironment::toCM(_anchor_point.y())));
    }
    _update_align();
}

void TransformBar::doUnitsW(QAction* action)
{
    if (!action)
        return;
    _width_in_percent = action->data().toBool();
    _update_values();
}

void TransformBar::doUnitsH(QAction* action)
{
    if (!action)
        return;
    _height_in_percent = action->data().toBool();
    _update_values();
}

void TransformBar::doSelectorCenter(TransformFrameControl) { _update_values(); }

void TransformBar::doButtonOffset(bool) { _update_values(); }

// ------------------------------------------------------------ geometry edits

void TransformBar::doEditX() { _edit_position(editX, true); }

void TransformBar::doEditY() { _edit_position(editY, false); }

void TransformBar::_edit_position(QLineEdit* edit, bool horizontal)
{
    // A field left as it was shown changes nothing and adds no step.
    if (!_edits_enabled || _collected_meshes.isEmpty() || !edit->isModified())
        return;
    // The places the forms may take, as the field counts them: their
    // bounds stay within the limit about the origin.
    const QRectF bounds = _meshes_bounds();
    const double limit = _coordinate_limit();
    const double low = horizontal ? -limit - bounds.left() : -limit - bounds.top();
    const double high = horizontal ? limit - bounds.right() : limit - bounds.bottom();
    const double from = buttonOffset->isChecked() ? 0 : horizontal ? _anchor_point.x() : _anchor_point.y();
    const QString unit = vEnvironment::currentMeasurementLabel();
    double number = 0;
    if (!readTyped(edit, number)) {
        _refuse(edit, vEnvironment::toCM(from + low), vEnvironment::toCM(from + high), unit);
        return;
    }
    double v = vEnvironment::fromCM(number);
    if (!buttonOffset->isChecked())
        v -= horizontal ? _anchor_point.x() : _anchor_point.y();
    const QTransform shift = horizontal ? QTransform::fromTranslate(v, 0) : QTransform::fromTranslate(0, v);
    if (!_within_limits(shift)) {
        _refuse(edit, vEnvironment::toCM(from + low), vEnvironment::toCM(from + high), unit);
        return;
    }
    _edits_enabled = false;
    edit->clearFocus();
    performTransform(horizontal ? tr("Edit X") : tr("Edit Y"), shift);
    _edits_enabled = true;
    _update_values();
}

double TransformBar::_coordinate_limit() const
{
    vGLWidget* view = vEnvironment::glWidget();
    const vDocument document = view ? view->document() : vDocument();
    const QRectF page = document.isNull() ? QRectF() : document->boundingRect();
    const double side = std::max(page.width(), page.height());
    if (!(side > 0) || !std::isfinite(side))
        return MaxCoordinate;
    return std::min(MaxCoordinate, PageMultiple * side);
}

bool TransformBar::_within_limits(const QTransform& transform) const
{
    const QRectF moved = transform.mapRect(_meshes_bounds());
    const double limit = _coordinate_limit();
    for (const double edge : {moved.left(), moved.right(), moved.top(), moved.bottom()}) {
        if (!std::isfinite(edge) || std::abs(edge) > limit)
            return false;
    }
    return true;
}

void TransformBar::doEditW() { _edit_size(true); }

void TransformBar::doEditH() { _edit_size(false); }

void TransformBar::_edit_size(bool width)
{
    const double current = width ? _current_rect.width() : _current_rect.height();
    QLineEdit* edit = width ? editW : editH;
    if (!_edits_enabled || _collected_meshes.isEmpty() || !edit->isModified())
        return;
    if (!(current > 0)) {
        // Nothing to scale: the field shows the size again.
        _update_values();
        return;
    }
    const bool percent = width ? _width_in_percent : _height_in_percent;
    const bool linked = buttonLink->isChecked();
    const double lowFactor = _least_factor(width, linked);
    const double highFactor = _greatest_factor(width, linked);
    // The range as the field counts: a share of the current size, or a size.
    const auto counted = [&](double factor) {
        return percent ? factor * 100 : vEnvironment::toCM(factor * current);
    };
    const QString unit = percent ? QStringLiteral("%") : vEnvironment::currentMeasurementLabel();
    double number = 0;
    // A size of zero or below has no inverse: undo could not give it back.
    const bool readable = readTyped(edit, number) && number > 0;
    const double factor = !readable ? 0 : percent ? number / 100 : vEnvironment::fromCM(number) / current;
    double sx = width ? factor : 1;
    double sy = width ? 1 : factor;
    if (buttonLink->isChecked()) {
        sx = factor;
        sy = factor;
    }
    const QTransform scale = getTransform(sx, sy);
    // No side shrinks below the least; one already smaller may keep its size or grow.
    const auto shrinksAway = [](double side, double s) { return s < 1 && side * s < SmallestSidePoints && side > 0; };
    const bool tooSmall = shrinksAway(_current_rect.width(), sx) || shrinksAway(_current_rect.height(), sy);
    if (!(factor > 0) || !std::isfinite(factor) || tooSmall || !_within_limits(scale)) {
        _refuse(edit, counted(lowFactor), counted(highFactor), unit);
        return;
    }
    _edits_enabled = false;
    edit->clearFocus();
    performTransform(width ? tr("Edit width") : tr("Edit height"), scale);
    _edits_enabled = true;
    // The other field follows at once, the link's share included.
    _update_values();
}

double TransformBar::_least_factor(bool width, bool linked) const
{
    // A side already below the least may keep its size; no side shrinks
    // below it.
    double least = 0;
    const auto side = [&least](double length) {
        if (length > 0)
            least = std::max(least, std::min(1.0, SmallestSidePoints / length));
    };
    if (width || linked)
        side(_current_rect.width());
    if (!width || linked)
        side(_current_rect.height());
    return least;
}

double TransformBar::_greatest_factor(bool width, bool linked) const
{
    // Scaled about the anchor, each edge of the forms' bounds keeps within
    // the limit about the origin.
    const QRectF bounds = _meshes_bounds();
    const double limit = _coordinate_limit();
    double greatest = std::numeric_limits<double>::infinity();
    const auto edge = [&](double anchor, double at) {
        const double reach = at - anchor;
        if (reach > 0)
            greatest = std::min(greatest, (limit - anchor) / reach);
        else if (reach < 0)
            greatest = std::min(greatest, (limit + anchor) / -reach);
    };
    if (width || linked) {
        edge(_anchor_point.x(), bounds.left());
        edge(_anchor_point.x(), bounds.right());
    }
    if (!width || linked) {
        edge(_anchor_point.y(), bounds.top());
        edge(_anchor_point.y(), bounds.bottom());
    }
    return std::max(0.0, greatest);
}

void TransformBar::_refuse(QLineEdit* edit, double low, double high, const QString& unit)
{
    // The ends as the field shows values, one decimal, rounded inwards so
    // that every value the tip names is taken.
    const double first = std::ceil(low * 10 - 1e-6) / 10;
    const double last = std::floor(high * 10 + 1e-6) / 10;
    const QString tip = tr("Type a number from %1 to %2 %3").arg(oneDecimal(first), oneDecimal(last), unit).trimmed();
    if (!edit->property(RefusedProperty).toBool()) {
        edit->setProperty(RefusedProperty, true);
        edit->setStyleSheet(edit->property(DesignedStyleProperty).toString() + QString::fromLatin1(RefusalStyle));
    }
    edit->setToolTip(tip);
    if (edit->isVisible())
        QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), tip, edit);
    if (edit->hasFocus())
        edit->selectAll();
}

void TransformBar::_clear_refusal(QLineEdit* edit)
{
    if (!edit->property(RefusedProperty).toBool())
        return;
    edit->setProperty(RefusedProperty, false);
    edit->setStyleSheet(edit->property(DesignedStyleProperty).toString());
    edit->setToolTip(QString());
    if (QToolTip::isVisible())
        QToolTip::hideText();
}

void TransformBar::on_buttonLink_clicked(bool checked)
{
    if (!checked || _collected_meshes.isEmpty())
        return;
    for (const TFreeMesh& mesh : _collected_meshes) {
        if (!mesh->enbl_move)
            return;
    }
    doEditH();
}

void TransformBar::performTransform(const QString& text, const QTransform& transform)
{
    vGLWidget* view = vEnvironment::glWidget();
    if (!view || _collected_meshes.isEmpty())
        return;
    QList<TGraphicsBase> objects;
    for (const TFreeMesh& mesh : _collected_meshes) {
        // Locked since the bar gathered it: it stays where it is.
        if (!mesh->isLockedSibling())
            objects.append(mesh);
    }
    if (objects.isEmpty())
        return;
    for (const TGraphicsBase& object : objects)
        object->setTransform(object->transform() * transform);
    view->execute(new commChangeTransform(text, objects, transform, view, true), true);
}

void TransformBar::doFlipH()
{
    const QRectF r = _current_rect;
    performTransform(tr("Horizontal flip"), QTransform(-1, 0, 0, 1, 2 * r.x() + r.width(), 0));
}

void TransformBar::doFlipV()
{
    const QRectF r = _current_rect;
    performTransform(tr("Vertical flip"), QTransform(1, 0, 0, -1, 0, 2 * r.y() + r.height()));
}

void TransformBar::on_buttonAlignLeft_clicked() { doAlignH(QList<TGraphicsBase>(), LeftEdge, tr("Align Left")); }

void TransformBar::on_buttonAlignH_clicked() { doAlignH(QList<TGraphicsBase>(), 0x20, tr("Align H Center")); }

void TransformBar::on_buttonAlignRight_clicked() { doAlignH(QList<TGraphicsBase>(), RightEdge, tr("Align Right")); }

void TransformBar::on_buttonAlignTop_clicked() { doAlignV(QList<TGraphicsBase>(), TopEdge, tr("Align Top")); }

void TransformBar::on_buttonAlignV_clicked() { doAlignV(QList<TGraphicsBase>(), 2, tr("Align V Center")); }

void TransformBar::on_buttonAlignBottom_clicked() { doAlignV(QList<TGraphicsBase>(), BottomEdge, tr("Align Bottom")); }

void TransformBar::doAlignH(const QList<TGraphicsBase>& objects, int control, const QString& title)
{
    _align(objects, control, title, true);
}

void TransformBar::doAlignV(const QList<TGraphicsBase>& objects, int control, const QString& title)
{
    _align(objects, control, title, false);
}

void TransformBar::_align(const QList<TGraphicsBase>& given, int control, const QString& title, bool horizontal)
{
    vGLWidget* view = vEnvironment::glWidget();
    if (!view)
        return;
    QList<TGraphicsBase> objects = given;
    if (objects.isEmpty()) {
        const TGraphicsGroup selection = view->selection(false);
        if (!selection.isNull())
            objects = selection->children();
    }
    if (objects.isEmpty())
        return;
    QRectF r = _current_rect;
    if (objects.size() == 1 && !view->document().isNull())
        r |= view->document()->boundingRect();
    auto* parent = new QUndoCommand(title);
    for (const TGraphicsBase& object : objects) {
        if (object.isNull() || object->isLockedSibling())
            continue;
        const QRectF m = object->transform().mapRect(object->boundingRect());
        double d = 0;
        if (horizontal) {
            if (control == RightEdge)
                d = (r.x() + r.width()) - (m.x() + m.width());
            else if (control == 0x20)
                d = (r.x() + r.width() / 2) - (m.x() + m.width() / 2);
            else if (control == LeftEdge)
                d = r.x() - m.x();
        } else {
            if (control == BottomEdge)
                d = (r.y() + r.height()) - (m.y() + m.height());
            else if (control == 2)
                d = (r.y() + r.height() / 2) - (m.y() + m.height() / 2);
            else if (control == TopEdge)
                d = r.y() - m.y();
        }
        const QTransform shift = horizontal ? QTransform::fromTranslate(d, 0) : QTransform::fromTranslate(0, d);
        // Applied after the object's own transform, as the command repeats
        // it, so the object moves by exactly the distance measured above.
        object->setTransform(object->transform() * shift);
        new commChangeTransform(QString(), object, shift, view, false, parent);
    }
    // Nothing that may move is no step.
    if (parent->childCount() == 0) {
        delete parent;
        return;
    }
    view->execute(parent, true);
}

// ------------------------------------------------------------ nodes

void TransformBar::on_nodeSmooth_clicked(bool) { _smooth_nodes(true); }

void TransformBar::on_nodeUnsmooth_clicked(bool) { _smooth_nodes(false); }

void TransformBar::_smooth_nodes(bool smooth)
{
    vGLWidget* view = vEnvironment::glWidget();
    if (_current_curve.isNull() || !view)
        return;
    auto* parent = new QUndoCommand(smooth ? tr("Smooth node") : tr("Unsmooth node"));
    const QVector<vNode>& nodes = _current_curve->nodes();
    for (int i = 0; i < nodes.size(); ++i) {
        const int state = nodes.at(i).state;
        if (!(state & AnchorBit) || !(state & SelectedBit))
            continue;
        if (bool(state & SmoothBit) == smooth)
            continue;
        new commSmoothNode(QString(), _current_curve, i, smooth, view, parent);
    }
    // Nothing to change is no history entry.
    if (parent->childCount() == 0) {
        delete parent;
        _update_controls();
        return;
    }
    view->execute(parent, true);
    _update_controls();
    vEnvironment* hub = vEnvironment::instance();
    emit hub->updateWorkspace();
    emit hub->transactionFinished();
    emit hub->startRender();
}

void TransformBar::on_openButton_clicked()
{
    vGLWidget* view = vEnvironment::glWidget();
    TGraphicsBase control;
    if (!view || !view->getControl(CurveControlType, control))
        return;
    const vCurveControl c(control);
    const vCurve curve = c.curve();
    if (curve.isNull() || isFreeMesh(curve->owner()))
        return;
    const int i = c.selectedNodeIx();
    const int count = curve->nodes().size();
    // An open curve breaks only between its ends.
    if (i < 0 || i >= count || (!curve->isClosed() && (i == 0 || i == count - 1)))
        return;
    if (curve->isClosed())
        view->execute(new commOpenCurve(tr("Open curve"), curve, i, view), true);
    else
        view->execute(new commBreakCurve(tr("Break curve"), curve, i, view), true);
    emit vEnvironment::instance()->updateWorkspace();
}

void TransformBar::on_closeButton_clicked()
{
    vGLWidget* view = vEnvironment::glWidget();
    TGraphicsBase control;
    if (!view || !view->getControl(CurveControlType, control))
        return;
    const vCurve curve = vCurveControl(control).curve();
    if (curve.isNull() || isFreeMesh(curve->owner()) || curve->isClosed())
        return;
    view->execute(new commCloseCurve(tr("Close"), curve, view), true);
}

// ------------------------------------------------------------ stroke options

void TransformBar::on_buttonCrossStrokes_clicked(bool on)
{
    if (!_current_template.isNull() && _current_template->is_edge != on) {
        _current_template->is_edge = on;
        _current_template.setNeedRender(RenderAll);
        _current_template->doChanged_s();
        _mark_modified();
    }
    _update_controls();
}

void TransformBar::on_buttonLocalStrokes_clicked(bool on)
{
    if (_current_template.isNull())
        return;
    StrokesTemplateData* t = _current_template.data();
    // Only the first style cuts its strokes at the edges: for the others
    // the switch changes nothing the user sees, and the project stays as
    // unmodified as it was.
    if (_current_template.style() != 1) {
        t->edge_global = false;
        return;
    }
    if (t->edge_global != !on) {
        t->edge_global = !on;
        t->needContinuity = true;
        t->doChanged_s();
        _mark_modified();
    }
}

void TransformBar::on_buttonCrossedStrokes_clicked(bool on)
{
    if (!_current_template.isNull()) {
        StrokesTemplateData* t = _current_template.data();
        // Only the first style crosses its strokes: for the others the
        // switch shows no change, and the project stays as it was marked.
        if (_current_template.style() != 1) {
            t->edged_strokes = false;
        } else if (t->edged_strokes != on) {
            t->edged_strokes = on;
            _current_template.setNeedRender(RenderAll);
            t->doChanged_s();
            _mark_modified();
        }
    }
    _update_controls();
}

void TransformBar::on_editS_editingFinished() { _edit_length(editS, true); }

void TransformBar::on_editS_returnPressed() { _edit_length(editS, true); }

void TransformBar::on_editB_editingFinished() { _edit_length(editB, false); }

void TransformBar::on_editB_returnPressed() { _edit_length(editB, false); }

void TransformBar::_edit_length(QLineEdit* edit, bool white)
{
    if (_current_template.isNull())
        return;
    double value = 0;
    // Fractions are lengths too; text that is no number leaves the stored
    // length alone.
    if (readNumber(edit, value) && value >= 0) {
        double& stored = white ? _current_template->length_white : _current_template->length_black;
        if (stored != value) {
            stored = value;
            _current_template.setNeedRender(RenderAll);
            _current_template->doChanged_s();
            _mark_modified();
        }
    }
    edit->clearFocus();
}

void TransformBar::doDirAction(QAction* action)
{
    const int index = _cross_directions->actions().indexOf(action);
    if (index < 0 || _current_template.isNull())
        return;
    if (_current_template->crossed_dir != index) {
        _current_template->crossed_dir = index;
        _current_template.setNeedRender(RenderAll);
        _current_template->doChanged_s();
        _mark_modified();
    }
}

// ------------------------------------------------------------ form options

void TransformBar::doQualityAction(QAction* action)
{
    const int index = _zmask_qualities->actions().indexOf(action);
    if (index < 0 || _current_mesh.isNull())
        return;
    _current_mesh.createZMask(zOrder->value(), 3 * index);
    _mark_modified();
    if (vGLWidget* view = vEnvironment::glWidget()) {
        view->updateModel();
        view->update();
    }
}

void TransformBar::on_button3d_toggled(bool on)
{
    widget3d->setVisible(on);
    if (_current_mesh.isNull() || _current_mesh.isZMaskEnbl() == on)
        return;
    _current_mesh.setZMaskEnbl(on);
    if (on)
        _current_mesh.createZMask(zOrder->value(), _current_mesh.zMaskQuality());
    _z_mask_changed();
}

void TransformBar::_z_mask_changed()
{
    _mark_modified();
    if (vGLWidget* view = vEnvironment::glWidget()) {
        view->updateModel();
        view->update();
    }
    emit vEnvironment::instance()->objectGatherChanged(_current_mesh);
    emit vEnvironment::instance()->startRender();
}

void TransformBar::on_zOrder_sliderMoved(int value)
{
    if (_current_mesh.isNull() || value == _current_mesh.zOrder())
        return;
    _zorder_timer->stop();
    _zorder_timer->start();
}

void TransformBar::_zorder_timeout()
{
    if (_current_mesh.isNull())
        return;
    _current_mesh.createZMask(zOrder->value(), _current_mesh.zMaskQuality());
    _z_mask_changed();
}

void TransformBar::on_maskByForm_toggled(bool on)
{
    if (_current_mesh.isNull() || _current_mesh.maskByForm() == on)
        return;
    _current_mesh.setMaskByForm(on);
    _mark_modified();
}

void TransformBar::on_buttonPenContinue_clicked(bool on)
{
    projectStore().setValue(QStringLiteral("continue_drawing"), on);
    emit vEnvironment::instance()->preferencesChanged();
}
