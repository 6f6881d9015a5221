/*
 * Joins the drawing view to the rest of the program: the constructor ties signals of the
 * vEnvironment hub to one object, which starts renders, changes the selection and the source
 * display, and relays progress. Ordinary render requests go through a timer to doStartRendering,
 * which gathers strokes groups and gives them to the processor; a request arriving meanwhile is
 * kept for another pass. Selection changes are made by small visitors run over the view's model.
 * Shortcuts are loaded and stored through one flat list of actions. Call init first, since
 * projectHandler and unselectAll use the instance it creates.
 */
#include "project/vProjectHandler.h"

#include "model/TObjects.h"
#include "model/vEnvironment.h"
#include "model/vxObjectAcceptor.h"
#include "project/vCrashSnapshot.h"
#include "rendering/TStrokesGroup.h"
#include "templates/TPict.h"
#include "templates/TStrokesTemplate.h"
#include "view/ViewTimer.h"
#include "view/vGLWidget.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QKeySequence>
#include <QMenu>
#include <QMessageBox>
#include <QQuickItem>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QSet>
#include <QSettings>

vProjectHandler* vProjectHandler::_instance = nullptr;

// Defined beside the controller so that the object model reaches the
// controller through its singleton pointer without including its header.
vProjectHandler* vEnvironment::projectHandler()
{
    // Null until init has finished, and again once the handler is destroyed, so callers have to
    // test it.
    return vProjectHandler::_instance;
}

QObject* vEnvironment::projectHandlerObject()
{
    // Handed out as a plain QObject, so a caller can read a dynamic property or connect by name
    // without knowing the class.
    return vProjectHandler::_instance;
}

namespace {

const unsigned int TemplateSelectedProperty = 0x11000021;

// The strokes groups a render takes: every group met, and the group of every
// template met whose group was not met yet, when that first template of the
// group needs rendering.
class StrokesFounder : public vxObjectAcceptor
{
public:
    bool acceptObject(vxGraphics& object) override
    {
        if (object.isNull())
            return false;
        const unsigned int id = object->objectId();
        // Keeps a group from being rendered twice when it is met both by itself and through one of
        // its templates.
        if (ids.contains(id))
            return false;
        const unsigned int type = object->objectType();
        if (TObjects::isStrokesGroup(type)) {
            strokes_list.append(TStrokesGroup(object));
            ids.insert(id);
        } else if (TObjects::isStrokesTemplate(type)) {
            auto* strokesTemplate = dynamic_cast<StrokesTemplateData*>(object.data());
            const TGraphicsBase group = strokesTemplate ? strokesTemplate->owner() : TGraphicsBase();
            if (!group.isNull() && TObjects::isStrokesGroup(group->objectType())) {
                const unsigned int groupId = group->objectId();
                if (!ids.contains(groupId)) {
                    if (TStrokesTemplate(object).isNeedRender())
                        strokes_list.append(TStrokesGroup(group));
                    // Noted even when the group is not taken, so the first template met answers
                    // for the group. If templates 8 and 9 belong to group 7, meeting 8 settles
                    // group 7 and 9 is not asked.
                    ids.insert(groupId);
                }
            }
        }
        return false;
    }

    QList<TStrokesGroup> strokes_list;
    QSet<unsigned int> ids;
};

// Selects whole strokes groups through the view and does not go down into them, so their templates
// are not selected one by one. A group already selected is left as it is.
class phSelector : public vxObjectAcceptor
{
public:
    explicit phSelector(vGLWidget* view) : _view(view) {}
    bool acceptObject(vxGraphics& object) override
    {
        if (!object.isNull() && TObjects::isStrokesGroup(object->objectType())) {
            if (!object->isSelected())
                _view->setSelected(object, true, false);
            skipChildren = true;
        }
        return false;
    }

private:
    vGLWidget* _view;
};

// Clears the selected flag wherever it is set and tells listeners object by object; an object that
// was not selected causes no signal.
class phUnselector : public vxObjectAcceptor
{
public:
    bool acceptObject(vxGraphics& object) override
    {
        if (!object.isNull() && object->isSelected()) {
            object.setSelected(false);
            emit vEnvironment::instance()->objectSelectionChanged(object->objectId());
        }
        return false;
    }
};

// Clears both marks a template can carry, the ordinary selected flag and the template property. It
// sends no signal itself, unlike phUnselector.
class phUnselectorPreview : public vxObjectAcceptor
{
public:
    bool acceptObject(vxGraphics& object) override
    {
        if (!object.isNull() && TObjects::isStrokesTemplate(object->objectType())) {
            object.setSelected(false);
            object->setPropertyBool(TemplateSelectedProperty, false);
            skipChildren = true;
        }
        return false;
    }
};

// Every visible action that is not a separator, has a text and is not the
// recent-files menu.
bool isListed(const QAction* action)
{
    // The text is lowered before comparing, so "Recent Files" is left out as well. Separators and
    // empty texts are not tested here; fetchActions drops those for actions without a menu.
    return action && action->isVisible()
           && action->text().toLower() != QLatin1String("recent files");
}

// Actions that share a text share its stored shortcut: only the first of
// them, in menu order, reads and writes it. A later one keeps its own.
QList<QAction*> firstOfEachText(const QList<QAction*>& actions)
{
    // Keeps the order of the list: Copy, Paste, Copy gives the first Copy and Paste. Texts are
    // compared exactly, so a difference in case makes two entries.
    QList<QAction*> first;
    QSet<QString> seen;
    for (QAction* action : actions) {
        if (!seen.contains(action->text())) {
            seen.insert(action->text());
            first.append(action);
        }
    }
    return first;
}

QString portableKey(const QKeySequence& key)
{
    // The portable form does not change with platform or language, so it serves as a lookup key in
    // initActions. An empty sequence gives an empty string.
    return key.toString(QKeySequence::PortableText);
}

void setShortcutTip(QAction* action)
{
    // Gives, for example, "Save (Ctrl+S)". Callers make sure there is a shortcut first, or the
    // brackets would be empty.
    action->setToolTip(QStringLiteral("%1 (%2)").arg(action->text(), portableKey(action->shortcut())));
}

} // namespace

void vProjectHandler::init(vGLWidget* view)
{
    // A later call is ignored, even with another view: the handler keeps the view it was first
    // given.
    if (_instance)
        return;
    _instance = new vProjectHandler(view);
}

vProjectHandler::vProjectHandler(vGLWidget* view)
    : QObject(nullptr)
    , _processor(nullptr)
    , _view(view)
    , _render_timer(new ViewTimer(this))
    , _unselect_timer(new ViewTimer(this))
    , _crash_snapshot_timer(new ViewTimer(this))
{
    // The connections by SIGNAL and SLOT text are matched at run time. Renaming a signal or slot,
    // or changing its parameters, still compiles and then leaves that link dead with only a
    // warning, so change both sides together.
    vEnvironment* hub = vEnvironment::instance();
    connect(hub, SIGNAL(renderingBegin(QString)), this, SIGNAL(renderingBegin(QString)));
    connect(hub, SIGNAL(renderingProgress(QString,int)), this, SLOT(_rendering_progress(QString,int)));
    connect(hub, SIGNAL(renderingFinished(bool)), this, SIGNAL(renderingFinished(bool)));
    connect(hub, SIGNAL(unselectAllPreview()), this, SLOT(_unselect_all_preview()));
    connect(hub, SIGNAL(updateCompositions()), this, SLOT(_update_composition()));
    connect(hub, SIGNAL(showWelcomeRequest()), this, SLOT(_show_welcome()));
    connect(hub, SIGNAL(showWorkspaceRequest()), this, SLOT(_show_workspace()));
    connect(hub, SIGNAL(startRender()), this, SLOT(startRender()));
    // Goes straight to doStartRendering, past the timer and the auto-render switch that
    // startRender obeys.
    connect(hub, SIGNAL(hotStartRender(bool)), this, SLOT(doStartRendering(bool)));
    connect(hub, SIGNAL(breakRender()), this, SLOT(breakRender()));
    connect(hub, SIGNAL(setAutoRender(bool)), this, SLOT(_set_auto_render(bool)));
    if (_view) {
        // The view is given as the context object, so the connection ends with it and the captured
        // pointer is not used after the view is gone.
        connect(hub, &vEnvironment::editPropertiesFinished, _view, [view = _view] {
            // A value left by a click into the next field ends its edit when
            // that field has already taken the keyboard: it keeps it, and
            // what the person types next is that field's, not the canvas's.
            // An edit whose end is handled while a button is still held in
            // the panel leaves the keyboard there too: taking it would cancel
            // that click, and the field it aimed at would never take the keys.
            if (auto* panel = qobject_cast<QQuickWidget*>(QApplication::focusWidget())) {
                if (QGuiApplication::mouseButtons() != Qt::NoButton)
                    return;
                const QQuickItem* item = panel->quickWindow() ? panel->quickWindow()->activeFocusItem() : nullptr;
                if (item && item->inherits("QQuickTextInput"))
                    return;
            }
            view->setFocus();
        });
    }
    connect(hub, SIGNAL(changePropertyDoubleRequest(qlonglong,uint,double,QList<TGraphicsBase>)), this,
            SLOT(_change_property_double_request(qlonglong,uint,double,QList<TGraphicsBase>)));
    connect(hub, SIGNAL(changePropertyIntRequest(qlonglong,uint,int,QList<TGraphicsBase>)), this,
            SLOT(_change_property_int_request(qlonglong,uint,int,QList<TGraphicsBase>)));
    connect(hub, SIGNAL(lockSelectedRequest(bool)), this, SLOT(_lock_selected_request(bool)));
    connect(hub, SIGNAL(pinSelectedRequest(bool)), this, SLOT(_pin_selected_request(bool)));
    connect(hub, SIGNAL(maskTransparentRequest(bool)), this, SLOT(_mask_transparent_request(bool)));
    connect(hub, SIGNAL(addLayer()), this, SLOT(_add_layer()));
    connect(hub, SIGNAL(addForm()), this, SLOT(_add_form()));
    connect(hub, SIGNAL(addTemplate()), this, SLOT(_add_template()));
    connect(hub, SIGNAL(sourcePictChanged()), this, SLOT(_update_background_images()));
    connect(hub, SIGNAL(recentMenuRequst(QMenu*)), this, SLOT(buildRecentFilesMenu(QMenu*)));
    // The last argument is a reference to the caller's own object, so this has to stay a direct
    // connection; a queued one could not carry it.
    connect(hub, SIGNAL(createFormRequested(TGraphicsBase,QRectF,bool,TGraphicsBase&)), this,
            SLOT(_create_form_requested(TGraphicsBase,QRectF,bool,TGraphicsBase&)));
    connect(hub, SIGNAL(addHalftoneItemToRequest(int,TGraphicsBase)), this, SLOT(addHalftoneItemTo(int,TGraphicsBase)));

    // Every sign that the document changed brings the crash copy up to date.
    connect(hub, SIGNAL(commandExecuted()), this, SLOT(_document_changed()));
    connect(hub, SIGNAL(setHasChanges()), this, SLOT(_document_changed()));
    connect(hub, SIGNAL(historyIndexChanged()), this, SLOT(_document_changed()));
    connect(hub, SIGNAL(transactionFinished()), this, SLOT(_document_changed()));
    connect(hub, SIGNAL(objectChanged(TGraphicsBase,QString)), this, SLOT(_document_changed()));
    connect(hub, SIGNAL(documentInstalled(TGraphicsBase)), this, SLOT(_document_changed()));
    _crash_snapshot_timer->setSingleShot(true);
    connect(_crash_snapshot_timer, SIGNAL(timeout()), this, SLOT(_refresh_crash_snapshot()));
    // The handler is created without a parent, so no parent's end runs its destructor at exit.
    // This disarms the copy when the application quits; the destructor covers a handler deleted
    // earlier.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, SIGNAL(aboutToQuit()), this, SLOT(_disarm_crash_snapshot()));

    // Read by the free meshes' form mask while the view drags.
    setProperty("_dsbl_slow_update", false);
    _drops_active = true;
    _workspace_shown = false;
    _source_mode = 3;
    // _instance is not set until the constructor returns, so code reached from these calls still
    // gets null from projectHandler.
    vEnvironment::setSourceVisible(true);
    vEnvironment::setCurrentGLWidget(_view);
    // Single shot together with the restart in startRender: requests at 0, 40 and 90 ms lead to
    // one render, about 190 ms after the first.
    _render_timer->setInterval(100);
    _render_timer->setSingleShot(true);
    connect(_render_timer, SIGNAL(timeout()), this, SLOT(_start_rendering()));
    connect(this, SIGNAL(strokesProcessorStartRendering(bool)), &_processor, SLOT(onStartRendering(bool)));
    _init_vparams();
    _unselect_timer->setInterval(1000);
    _unselect_timer->setSingleShot(true);
    connect(_unselect_timer, SIGNAL(timeout()), this, SLOT(_unselect_all()));
    _connect_drops_and_selection();
}

vProjectHandler::~vProjectHandler()
{
    _disarm_crash_snapshot();
    // Cleared so that projectHandler gives null afterwards instead of a pointer to a dead object.
    if (_instance == this)
        _instance = nullptr;
}

vProjectHandler::Prompts vProjectHandler::defaultPrompts()
{
    Prompts defaults;
    defaults.warning = [](const QString& title, const QString& text) {
        QMessageBox::warning(nullptr, title, text, QMessageBox::Ok);
    };
    defaults.saveFileName = [](QWidget* parent, const QString& title, const QString& filter, const QString& start) {
        QFileDialog dialog(parent, title, QString(), filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // Without a start the dialog would open wherever a dialog was last.
        const QFileInfo at(start.isEmpty() ? QDir::homePath() : start);
        // An existing folder is just opened. Another path is split: for /work/plan.txt, which need
        // not exist yet, the dialog opens in /work with plan.txt filled in.
        if (at.isDir()) {
            dialog.setDirectory(at.absoluteFilePath());
        } else {
            dialog.setDirectory(at.absolutePath());
            dialog.selectFile(at.fileName());
        }
        // An empty string is how a cancelled dialog is reported to the caller.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().first();
    };
    return defaults;
}

vProjectHandler::Prompts& vProjectHandler::prompts()
{
    // Built at the first call and shared from then on; it is returned by reference so that
    // setPrompts can change it in place.
    static Prompts current = defaultPrompts();
    return current;
}

void vProjectHandler::setPrompts(const Prompts& replacement)
{
    const Prompts defaults = defaultPrompts();
    // A function left empty in the replacement falls back to the default, so both can be called
    // without a test, as _show_warning does. Passing an empty Prompts therefore restores the
    // defaults.
    prompts().warning = replacement.warning ? replacement.warning : defaults.warning;
    prompts().saveFileName = replacement.saveFileName ? replacement.saveFileName : defaults.saveFileName;
}

void vProjectHandler::_show_warning(const QString& title, const QString& text)
{
    prompts().warning(title, text);
}

// ------------------------------------------------------------ action shortcuts

void vProjectHandler::fetchActions(const QList<QAction*>& actions, QList<QAction*>& out)
{
    // Plain actions of a level come first, then each submenu's own action followed by its
    // contents. A menu of Cut, Find (holding Next) and Copy gives Cut, Copy, Find, Next. This
    // order decides which of two equal texts or equal keys comes first, so loading and storing
    // both depend on it.
    for (QAction* action : actions) {
        if (isListed(action) && !action->text().isEmpty() && !action->isSeparator() && !action->menu())
            out.append(action);
    }
    for (QAction* action : actions) {
        if (isListed(action) && action->menu()) {
            out.append(action);
            fetchActions(action->menu()->actions(), out);
        }
    }
}

void vProjectHandler::initActions(const QList<QAction*>& actions)
{
    QList<QAction*> flat;
    fetchActions(actions, flat);
    QHash<QAction*, QKeySequence> ownKey;
    QHash<QAction*, QString> ownTip;
    for (QAction* action : flat) {
        // Taken before the stored shortcuts are loaded, because the fallback below needs the keys
        // the actions came with. A second call takes the keys in place at that time as their own.
        ownKey.insert(action, action->shortcut());
        ownTip.insert(action, action->toolTip());
    }
    const QList<QAction*> first = firstOfEachText(flat);
    QSettings store(QStringLiteral("actions"), QStringLiteral("default_actions"));
    vEnvironment::restoreActions(first, store);
    for (QAction* action : flat) {
        if (!first.contains(action) && !action->shortcut().isEmpty())
            setShortcutTip(action);
    }

    // A key on two shown actions reaches neither. The first in menu order
    // keeps it; a later one goes back to its own key while that is free, or
    // has none.
    QHash<QString, QAction*> holder;
    // Every key in use gets its holder before any action is moved, so a fallback below cannot take
    // a key that an action further down the list already has.
    for (QAction* action : flat) {
        const QString key = portableKey(action->shortcut());
        if (!key.isEmpty() && !holder.contains(key))
            holder.insert(key, action);
    }
    // If a stored key puts Ctrl+O on both Open and a later Save, Open keeps it. Save returns to
    // its own Ctrl+S when nobody holds that, and the key is then marked as taken for those that
    // follow.
    for (QAction* action : flat) {
        const QString key = portableKey(action->shortcut());
        if (key.isEmpty() || holder.value(key) == action)
            continue;
        const QKeySequence own = ownKey.value(action);
        if (!own.isEmpty() && !holder.contains(portableKey(own))) {
            action->setShortcut(own);
            holder.insert(portableKey(own), action);
            setShortcutTip(action);
        } else {
            action->setShortcut(QKeySequence());
            // The tip may still name the key just taken away, so the text from before loading is
            // put back.
            action->setToolTip(ownTip.value(action));
        }
    }
}

void vProjectHandler::storeActions(const QList<QAction*>& actions)
{
    QList<QAction*> flat;
    fetchActions(actions, flat);
    QSettings store(QStringLiteral("actions"), QStringLiteral("default_actions"));
    // The same flat list and the same choice of first action as in initActions, so a shortcut is
    // written by the action that will read it back.
    vEnvironment::storeActions(firstOfEachText(flat), store);
}

// ------------------------------------------------------------ rendering

void vProjectHandler::startRender()
{
    if (!_auto_render)
        return;
    // Starting the wait over at each request lets a quick run of changes end in one render after
    // the last of them.
    _render_timer->stop();
    _render_timer->start();
}

void vProjectHandler::_set_auto_render(bool on)
{
    _auto_render = on;
}

void vProjectHandler::_start_rendering()
{
    doStartRendering(false, false);
}

void vProjectHandler::doStartRendering(bool ignoreMask, bool render_all)
{
    // The renderer lets events in while it works; a request among them waits
    // for the render under way instead of nesting inside it.
    if (_rendering) {
        // Requests made during a render merge into one further pass. The mask choice of the latest
        // wins, but a wish to render all is kept: (false, true) followed by (true, false) runs as
        // (true, true).
        _render_pending = true;
        _pending_ignore_mask = ignoreMask;
        _pending_render_all = _pending_render_all || render_all;
        return;
    }
    // Cleared only after the loop. A return from inside it would leave the flag set, and later
    // requests would wait for a render that never ends.
    _rendering = true;
    for (;;) {
        // Pending edits and the model are brought up to date before the strokes are gathered, so
        // that the search sees the current state.
        emit vEnvironment::instance()->applyChanges();
        if (_view)
            _view->updateModel();
        _ignore_mask = ignoreMask;
        if (render_all) {
            _processor.run(true);
        } else {
            StrokesFounder founder;
            TGraphicsBase start;
            // With a selection the search is limited to it; without one it covers the whole model.
            if (_view)
                start = _view->fetchSelection() ? TGraphicsBase(_view->selection(false)) : _view->model();
            if (!start.isNull())
                start->iterate(&founder);
            if (!founder.strokes_list.isEmpty()) {
                vEnvironment::log(QStringLiteral("sf.strokes_list.count()) %1").arg(founder.strokes_list.count()));
                _processor.setStrokesToRender(founder.strokes_list);
                _processor.run(false);
            }
        }
        if (!_render_pending)
            break;
        ignoreMask = _pending_ignore_mask;
        render_all = _pending_render_all;
        // Cleared before the next pass begins, so that a request arriving during that pass is
        // noticed in its turn.
        _render_pending = false;
        _pending_render_all = false;
    }
    _rendering = false;
}

void vProjectHandler::_update_composition()
{
    QSettings settings(QStringLiteral("quillion_config"), QStringLiteral("project_config"));
    // The setting is read afresh at each call and counts as off when nothing is stored. The mask
    // choice passed on is the one doStartRendering last kept.
    if (settings.value(QStringLiteral("001"), false).toBool())
        emit strokesProcessorStartRendering(_ignore_mask);
}

void vProjectHandler::_rendering_progress(const QString& caption, int progress)
{
    vEnvironment::log(QStringLiteral("%1%").arg(progress));
    emit renderingProgress(caption, progress);
}

void vProjectHandler::breakRender()
{
    // Acts only while the view itself has the keyboard, so a call made while a panel or dialog has
    // it changes nothing.
    if (!_view || QApplication::focusWidget() != _view)
        return;
    _view->updateModel();
    vEnvironment* hub = vEnvironment::instance();
    emit hub->updateWorkspace();
    // Also comes back to this object, since the constructor ties transactionFinished to
    // _document_changed.
    emit hub->transactionFinished();
}

// ------------------------------------------------------------ selection

void vProjectHandler::selectAll()
{
    if (!_view)
        return;
    const TGraphicsBase model = _view->model();
    if (!model.isNull()) {
        phSelector selector(_view);
        model->iterate(&selector);
    }
    emit vEnvironment::instance()->updateWorkspace();
    // Sent once after the walk, so listeners get the finished selection; this happens for an empty
    // model too.
    vEnvironment::notifySelectionChanged(_view->selection(false), true);
}

void vProjectHandler::unselectAll(bool notify)
{
    // Goes through the instance, so a call before init, or without a view, quietly does nothing.
    if (!_instance || !_instance->_view)
        return;
    const TGraphicsBase model = _instance->_view->model();
    if (!model.isNull()) {
        phUnselector unselector;
        model->iterate(&unselector);
    }
    // The flag governs just this closing notice with an empty group; phUnselector has already
    // signalled each object it cleared.
    if (notify)
        vEnvironment::notifySelectionChanged(TGraphicsGroup(), false);
}

void vProjectHandler::_unselect_all()
{
    // Reached from the one-second timer set up in the constructor, and uses the view's own
    // unselectAll, not the static one above.
    if (_view)
        _view->unselectAll(true);
}

void vProjectHandler::_unselect_all_preview()
{
    if (!_view)
        return;
    const TGraphicsBase model = _view->model();
    if (model.isNull())
        return;
    phUnselectorPreview unselector;
    model->iterate(&unselector);
}

// ------------------------------------------------------------ workspace

void vProjectHandler::showStrongSource()
{
    const TGraphicsBase model = _view ? _view->model() : TGraphicsBase();
    if (!model.isNull()) {
        model->setVisible(true);
        model->doChanged_s();
    }
    // The opacity is set only on a change of mode, so a value altered while the mode is already 3
    // stays as it is. Visibility is switched on each time.
    if (_source_mode != 3) {
        _source_mode = 3;
        vEnvironment::setSourceOpacity(0.9);
    }
    vEnvironment::setSourceVisible(true);
}

void vProjectHandler::emitUpdateWorkspace()
{
    emit vEnvironment::instance()->updateWorkspace();
}

void vProjectHandler::_show_welcome()
{
    _workspace_shown = false;
}

void vProjectHandler::_show_workspace()
{
    _workspace_shown = true;
}

bool vProjectHandler::hasUnsavedChanges() const
{
    // Without a view there is no document to lose, so the answer is false.
    return _view && _view->hasChanges();
}
