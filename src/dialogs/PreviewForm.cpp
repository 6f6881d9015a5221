/*
 * Shows a scaled picture of the current document with its bookmarks, the saved areas of the page.
 * Signals from the environment restart a short timer; when it fires, the processor paints the page
 * and hands back an image, from which both the viewport and the bookmark thumbnails are cut. The
 * selected bookmark lives in the combo box, the document's current index and _shown_area, and the
 * combo's slot keeps them in step. The viewport is a plain widget whose painting and mouse events
 * are handled in eventFilter(). Code that adds or removes bookmarks must rebuild the list and
 * combo, whose items follow the bookmarks' indexes.
 */
#include "dialogs/PreviewForm.h"

#include "dialogs/PreviewProcessor.h"
#include "geometry/GeometryUtils.h"
#include "model/vDocument.h"
#include "model/vEnvironment.h"
#include "project/vProjectHandler.h"
#include "project/vProjectReader.h"
#include "view/ViewTimer.h"
#include "view/vGLWidget.h"

#include <QComboBox>
#include <QEvent>
#include <QGraphicsBlurEffect>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSizeGrip>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const int RenderDelayMs = 200;
// Holds an item's index into the document's bookmarks; it lies above Qt::UserRole (256), clear of
// the roles Qt uses itself.
const int AreaIndexRole = 1234;
const QSize ThumbnailBox(40, 40);
// The form's own colour, around the preview and behind the viewport.
const QColor ViewportBackground(0x43, 0x46, 0x50);

vDocument currentDocument()
{
    vGLWidget* view = vEnvironment::glWidget();
    return view ? view->document() : vDocument();
}

QRectF pageRect(const vDocument& document)
{
    return document.isNull() ? QRectF() : document->boundingRect();
}

// The page onto the preview picture; false when either has no area.
bool pageToImage(const QRectF& page, const QImage& image, QTransform& map)
{
    if (!(page.width() > 0 && page.height() > 0) || image.isNull())
        return false;
    // With Qt's row vectors the left factor works first: move the page's corner to the origin,
    // then scale. For a page at (10, 20) of 200 by 100 and a picture of 400 by 200, the point
    // (110, 70) becomes (100, 50) and then (200, 100).
    map = QTransform::fromTranslate(-page.x(), -page.y())
        * QTransform::fromScale(image.width() / page.width(), image.height() / page.height());
    return true;
}

// The whole pixels under a rectangle of the picture.
QRect pixelRect(const QRectF& rect)
{
    // Both edges are rounded, not the width, so neighbouring rectangles share no pixel and leave
    // no gap. The -1 is there because a QRect made from two corners includes the second one: left
    // 0.4 and width 10.3 end at 10.7, which rounds to 11, so pixels 0 to 10 are covered.
    const int left = qRound(rect.left());
    const int top = qRound(rect.top());
    return QRect(QPoint(left, top), QPoint(qRound(rect.left() + rect.width()) - 1, qRound(rect.top() + rect.height()) - 1));
}

QSize roundedSize(const QSizeF& size)
{
    return QSize(qRound(size.width()), qRound(size.height()));
}

// The picture's pixels under `rect` (clipped to the picture), sharing the
// picture when that is all of it.
QImage pixelsUnder(const QImage& image, const QRect& rect)
{
    const QRect clipped = rect.intersected(image.rect());
    if (clipped == image.rect())
        return image;
    // copy() takes a null rectangle to mean the whole picture, so callers first make sure that
    // something of the picture lies under theirs.
    return image.copy(clipped);
}

} // namespace

PreviewForm::PreviewForm(QWidget* parent) : QFrame(parent)
{
    setupUi();
    viewport->installEventFilter(this);
    // Every pixel of the viewport is painted by its own paint.
    viewport->setAttribute(Qt::WA_OpaquePaintEvent);
    areasCombo->installEventFilter(this);
    widget->installEventFilter(this);

    _processor = new PreviewProcessor(this);
    _render_timer = new ViewTimer(this);
    _render_timer->setObjectName(QStringLiteral("renderTimer"));
    _render_timer->setSingleShot(true);
    _render_timer->setInterval(RenderDelayMs);

    vEnvironment* hub = vEnvironment::instance();
    connect(_processor, &PreviewProcessor::updatePreview, this, &PreviewForm::_update_preview);
    connect(hub, &vEnvironment::previewStart, _render_timer, &ViewTimer::start);
    connect(hub, &vEnvironment::bookmarkWorkspace, this, &PreviewForm::_bookmark_workspace);
    connect(hub, &vEnvironment::visibleChanged, this, &PreviewForm::_project_changed);
    connect(hub, &vEnvironment::parameterChanged, this, &PreviewForm::_parameters_changed);
    connect(hub, &vEnvironment::documentInstalled, this, &PreviewForm::_document_installed);
    // Only a handler that exists by now is connected; without one the form gets no news of project
    // reading.
    if (vProjectHandler* handler = vProjectHandler::_instance) {
        connect(handler, &vProjectHandler::readingStarted, this, &PreviewForm::_reading_started);
        connect(handler, &vProjectHandler::documentReaded, this, &PreviewForm::_document_readed);
    }
    connect(_render_timer, &ViewTimer::timeout, this, &PreviewForm::_start_rendering);

    setFrameStyle(QFrame::Box | QFrame::Sunken);
    closeBookmark->hide();
    // The combo box works unseen: its current item is the selected bookmark and its slots pass a
    // selection on.
    areasCombo->hide();
}

PreviewForm::~PreviewForm() = default;

void PreviewForm::setupUi()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("PreviewForm"));
    setWindowTitle(QStringLiteral("Form"));
    resize(636, 569);

    verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);

    widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    viewport = new QWidget(widget);
    viewport->setObjectName(QStringLiteral("viewport"));
    viewport->setGeometry(0, 10, 636, 491);
    closeBookmark = new QPushButton(widget);
    closeBookmark->setObjectName(QStringLiteral("closeBookmark"));
    closeBookmark->setGeometry(550, 10, 26, 22);
    closeBookmark->setFocusPolicy(Qt::NoFocus);
    closeBookmark->setFlat(true);
    closeBookmark->setIcon(QIcon(QStringLiteral(":/images/resources/close_bookmark.png")));
    verticalLayout->addWidget(widget, 1);

    verticalLayout_2 = new QVBoxLayout();
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setSpacing(2);
    const QMargins margins = verticalLayout_2->contentsMargins();
    verticalLayout_2->setContentsMargins(0, 0, margins.right(), margins.bottom());

    areasList = new QListWidget(this);
    areasList->setObjectName(QStringLiteral("areasList"));
    areasList->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    areasList->setMaximumHeight(50);
    areasList->setFrameShape(QFrame::NoFrame);
    areasList->setLineWidth(0);
    areasList->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    areasList->setDropIndicatorShown(false);
    areasList->setIconSize(ThumbnailBox);
    areasList->setFlow(QListView::LeftToRight);
    areasList->setViewMode(QListView::IconMode);
    verticalLayout_2->addWidget(areasList);

    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setContentsMargins(12, 6, 0, 0);
    slider = new QSlider(Qt::Horizontal, this);
    slider->setObjectName(QStringLiteral("slider"));
    slider->setRange(0, 100);
    slider->setAutoFillBackground(false);
    horizontalLayout->addWidget(slider);
    areasCombo = new QComboBox(this);
    areasCombo->setObjectName(QStringLiteral("areasCombo"));
    areasCombo->setMinimumWidth(100);
    areasCombo->setFocusPolicy(Qt::NoFocus);
    areasCombo->setEditable(true);
    // Return in the edit field must not add an item; on_areasCombo_editTextChanged() renames the
    // current bookmark instead.
    areasCombo->setInsertPolicy(QComboBox::NoInsert);
    horizontalLayout->addWidget(areasCombo);
    sizeGrip = new QSizeGrip(this);
    sizeGrip->setObjectName(QStringLiteral("sizeGrip"));
    sizeGrip->setMinimumSize(6, 24);
    sizeGrip->setMaximumSize(24, 24);
    horizontalLayout->addWidget(sizeGrip);
    verticalLayout_2->addLayout(horizontalLayout);
    verticalLayout->addLayout(verticalLayout_2);

    // Finds the slots by the object names set above, so it has to come after the last named child
    // is made.
    QMetaObject::connectSlotsByName(this);
    // The list starts empty: nothing to show until the first bookmark.
    areasList->hide();
}

// ------------------------------------------------------------ scheduling

void PreviewForm::startPreview()
{
    // Each call starts the wait over, so a burst of changes costs one render: calls at 0, 100 and
    // 150 ms render once, at about 350 ms.
    _render_timer->stop();
    _render_timer->start();
}

void PreviewForm::_project_changed()
{
    startPreview();
}

void PreviewForm::_rendering_finished(bool)
{
    startPreview();
}

void PreviewForm::_parameters_changed(int) {}

void PreviewForm::_start_rendering()
{
    if (!isVisible())
        return;
    // The page is painted on a thread of its own: the window stays usable
    // and the last finished picture stays shown meanwhile.
    _processor->render();
}

// ------------------------------------------------------------ pictures

void PreviewForm::_update_preview(const QImage& image)
{
    _preview = image;
    _update_areas_list_widget();
    viewport->repaint();
}

void PreviewForm::_reading_started(vProjectReader*)
{
    if (!_preview.isNull())
        viewport->repaint();
}

void PreviewForm::_document_readed(vProjectReader* reader)
{
    const QRectF page = reader ? pageRect(reader->document()) : QRectF();
    // White until the first render, of the page's proportion at the size it
    // is shown: a pixel per point of a large page would ask for gigabytes.
    _preview = QImage();
    if (page.width() > 0 && page.height() > 0) {
        const QRectF box(QPointF(0, 0), QSizeF(std::max(1, viewport->width()), std::max(1, viewport->height())));
        const QSizeF fitted = fitRectToRect(page, box).size();
        const QSize size(std::max(1, qRound(fitted.width())), std::max(1, qRound(fitted.height())));
        _preview = QImage(size, QImage::Format_ARGB32);
        // A new QImage holds undefined pixels until it is filled.
        _preview.fill(Qt::white);
    }
    _update_areas_list();
    repaint();
}

void PreviewForm::_document_installed(const TGraphicsBase& document)
{
    // Every view announces its installs on the hub; the preview shows the
    // window's own.
    if (document.isNull() || document.data() != currentDocument().data())
        return;
    // The last page's picture and bookmarks go at once, and a picture of it
    // still being painted is never shown: the preview is empty until the new
    // document's first picture (a project read puts its white page next).
    _processor->cancel();
    _shown_area = QRectF();
    _preview = QImage();
    _update_areas_list();
    repaint();
    viewport->repaint();
}

void PreviewForm::_update_areas_list_widget()
{
    areasList->clear();
    const vDocument document = currentDocument();
    QTransform map;
    if (!document.isNull() && pageToImage(pageRect(document), _preview, map)) {
        const QVector<ViewArea>& areas = document.areas();
        for (int i = 0; i < areas.size(); ++i) {
            const QRectF inImage = map.mapRect(areas[i].rect);
            QImage thumbnail;
            // A bookmark without area (an old file may hold one) gets an empty icon.
            if (inImage.width() > 0 && inImage.height() > 0) {
                const QSize size =
                    roundedSize(fitRectToRect(inImage, QRectF(QPointF(0, 0), QSizeF(ThumbnailBox))).size());
                const QRect under = pixelRect(inImage).intersected(_preview.rect());
                if (!under.isEmpty() && !size.isEmpty())
                    thumbnail = pixelsUnder(_preview, under).scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            }
            auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(thumbnail)), QString());
            item->setData(Qt::DisplayRole, areas[i].rect);
            item->setData(AreaIndexRole, i);
            areasList->addItem(item);
        }
    }
    // Without a picture no items are made, so the list stays hidden until there is one, even if
    // the document has bookmarks.
    areasList->setVisible(areasList->count() > 0);
    // The button closes the current bookmark: with none, there is nothing to close.
    closeBookmark->setVisible(!document.isNull() && !document.areas().isEmpty());
}

// ------------------------------------------------------------ bookmarks

int PreviewForm::validAreaIndex(const vDocument& document)
{
    if (document.isNull())
        return -1;
    // The document's index can be out of step with its list: 2 with two bookmarks left gives -1,
    // so callers can index the list with any result that is not negative.
    const int index = document.currentAreaIx();
    return index >= 0 && index < document.areas().size() ? index : -1;
}

void PreviewForm::markModified()
{
    emit vEnvironment::instance()->setHasChanges();
}

void PreviewForm::_update_areas_list()
{
    // Keeps the refill from running on_areasList_currentItemChanged(), which could select a
    // bookmark in the combo box halfway through.
    const QSignalBlocker blocker(areasList);
    const vDocument document = currentDocument();
    const int remembered = document.isNull() ? -1 : document.currentAreaIx();
    // A copy, since the combo box's slots reach into the document while it is emptied and filled.
    const QVector<ViewArea> areas = document.isNull() ? QVector<ViewArea>() : document.areas();
    // Clearing and filling move the combo's current item, and with it the
    // document's current bookmark; the remembered one is selected last.
    areasCombo->clear();
    for (const ViewArea& area : areas)
        areasCombo->addItem(area.title, area.rect);
    // Filling an empty combo selects entry 0, so this brings back the real choice. An index past
    // the end selects nothing: after the last of three bookmarks is closed, 2 is remembered but
    // only 0 and 1 exist, and the whole page is shown. After the middle one is closed, 1 selects
    // the former third.
    if (remembered >= 0)
        areasCombo->setCurrentIndex(remembered);
    areasCombo->hide();
    _update_areas_list_widget();
}

void PreviewForm::on_areasCombo_currentIndexChanged(int index)
{
    const QVariant data = index >= 0 ? areasCombo->itemData(index) : QVariant();
    // An emptied combo box sends -1, which gives an empty rectangle, and placeScaledPreview() then
    // shows the whole page.
    _shown_area = data.isValid() ? data.toRectF() : QRectF();
    const vDocument document = currentDocument();
    if (!document.isNull())
        document.setCurrentAreaIx(index);
    update();
    viewport->update();
}

void PreviewForm::on_areasCombo_editTextChanged(const QString& text)
{
    const vDocument document = currentDocument();
    const int index = areasCombo->currentIndex();
    if (document.isNull() || index < 0 || index >= document.areas().size())
        return;
    ViewArea& area = document.areas()[index];
    // Selecting another entry changes the edit text too, but to the title its bookmark already
    // has; without this test a mere selection would mark the project as changed.
    if (area.title == text)
        return;
    area.title = text;
    // Keeps the entry equal to the title. With the old text left in it, selecting the entry again
    // would put that text into the edit field and write it back over the new title.
    areasCombo->setItemText(index, text);
    markModified();
}

void PreviewForm::on_closeBookmark_clicked()
{
    const vDocument document = currentDocument();
    const int index = areasCombo->currentIndex();
    if (document.isNull() || index < 0 || index >= document.areas().size())
        return;
    // areas() gives the document's own list, so this changes the document; every later bookmark
    // moves down by one, and the rebuild below renews the indexes held by the items.
    document.areas().remove(index);
    markModified();
    _update_areas_list();
}

void PreviewForm::on_areasList_currentItemChanged(QListWidgetItem* current, QListWidgetItem*)
{
    // Nothing is current any more when the list is cleared for a rebuild, and the selected
    // bookmark must survive that.
    if (!current)
        return;
    const int index = current->data(AreaIndexRole).toInt();
    // Runs on_areasCombo_currentIndexChanged() only if the index differs from the current one; the
    // lines below set the document and the area in either case.
    areasCombo->setCurrentIndex(index);
    const vDocument document = currentDocument();
    if (!document.isNull())
        document.setCurrentAreaIx(index);
    _shown_area = current->data(Qt::DisplayRole).toRectF();
    update();
    viewport->update();
}

void PreviewForm::_bookmark_workspace()
{
    vGLWidget* view = vEnvironment::glWidget();
    const vDocument document = currentDocument();
    if (!view || document.isNull())
        return;
    const QRectF area = view->sceneRect().intersected(pageRect(document));
    // A view that shows nothing of the page has nothing to keep.
    if (!(area.width() > 0 && area.height() > 0))
        return;
    _shown_area = area;
    QVector<ViewArea>& areas = document.areas();
    ViewArea bookmark;
    // Titles are not unique: after the first of three bookmarks is closed, the next new one is
    // "area 3" again. Bookmarks are told apart by index.
    bookmark.title = QStringLiteral("area %1").arg(areas.size() + 1);
    bookmark.rect = area;
    areas.append(bookmark);
    // Set before the rebuild, which reads this index as the bookmark to select; the combo box then
    // ends on the new one.
    document.setCurrentAreaIx(areas.size() - 1);
    markModified();
    _update_areas_list();
}

// ------------------------------------------------------------ blur

void PreviewForm::on_slider_valueChanged(int value)
{
    if (value < 1) {
        // Back at zero the preview is sharp again.
        viewport->setGraphicsEffect(nullptr);
        return;
    }
    // The widget owns its effect and deletes the previous one when it gets a new one, so nothing
    // is freed here.
    auto* blur = new QGraphicsBlurEffect(viewport);
    // The slider's 0 to 100 become a radius of up to 10; 25 gives 2.5.
    blur->setBlurRadius(value / 10.0);
    viewport->setGraphicsEffect(blur);
}

// ------------------------------------------------------------ painting and input

void PreviewForm::layoutViewport()
{
    viewport->setGeometry(0, 0, widget->width(), widget->height());
    closeBookmark->move(widget->width() - closeBookmark->width() - 2, 2);
}

void PreviewForm::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    layoutViewport();
}

void PreviewForm::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), ViewportBackground);
    // Drawn last, as the fill covers the whole form including the frame.
    drawFrame(&painter);
}

void PreviewForm::paintViewport()
{
    // The viewport paints every pixel itself (no background is filled for
    // it first): the picture, and around it the colour of the form behind.
    QPainter painter(viewport);
    const QRect area = viewport->rect();
    QRectF placed;
    if (!placeScaledPreview(placed)) {
        painter.fillRect(area, ViewportBackground);
        return;
    }
    // The picture lands on whole pixels; the margins reach a pixel into it,
    // so that rounding leaves no pixel unpainted.
    const QRect covered = QRect(placed.topLeft().toPoint(), _scaled.size()).adjusted(1, 1, -1, -1).intersected(area);
    if (covered.isEmpty()) {
        painter.fillRect(area, ViewportBackground);
    } else {
        // Four strips around the picture: full width above and below, the rest at the sides. In a
        // viewport of 100 by 80 with columns 20 to 79 covered over the full height, the upper and
        // lower strips are empty and the sides fill 0 to 19 and 80 to 99.
        const QRect margins[] = {
            QRect(QPoint(area.left(), area.top()), QPoint(area.right(), covered.top() - 1)),
            QRect(QPoint(area.left(), covered.bottom() + 1), QPoint(area.right(), area.bottom())),
            QRect(QPoint(area.left(), covered.top()), QPoint(covered.left() - 1, covered.bottom())),
            QRect(QPoint(covered.right() + 1, covered.top()), QPoint(area.right(), covered.bottom())),
        };
        for (const QRect& margin : margins)
            if (!margin.isEmpty())
                painter.fillRect(margin, ViewportBackground);
    }
    painter.drawPixmap(placed.topLeft(), _scaled);
}

bool PreviewForm::placeScaledPreview(QRectF& placed)
{
    if (_preview.isNull())
        return false;
    QTransform map;
    const bool mapped = pageToImage(pageRect(currentDocument()), _preview, map);
    QRectF source(0, 0, _preview.width(), _preview.height());
    QRect pixels = _preview.rect();
    if (mapped && _shown_area.width() > 0 && _shown_area.height() > 0) {
        // The exact area sets the proportions, while the pixels actually cut out are whole ones on
        // the picture.
        source = map.mapRect(_shown_area);
        pixels = pixelRect(source).intersected(_preview.rect());
    }
    if (pixels.isEmpty())
        return false;
    const QRectF target = QRectF(viewport->rect()).adjusted(-2, -2, 2, 2);
    const QRectF fitted = fitRectToRect(source, target);
    const QSize size = roundedSize(fitted.size());
    if (size.width() < 1 || size.height() < 1)
        return false;
    if (_scaled.isNull() || _scaled_key != _preview.cacheKey() || _scaled_source != pixels || _scaled_size != size) {
        // Made once per picture, area or size, as a pixmap in the screen's
        // own format (an opaque picture loses its alpha channel), so that a
        // paint is a plain copy.
        _scaled = QPixmap::fromImage(
            pixelsUnder(_preview, pixels).scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        _scaled_key = _preview.cacheKey();
        _scaled_source = pixels;
        _scaled_size = size;
    }
    // Centred by the fitted size: with a viewport 600 wide and a fitted width of 604 the left edge
    // is at 300 - 302 = -2.
    placed = QRectF(QPointF(viewport->width() / 2.0 - fitted.width() / 2, viewport->height() / 2.0 - fitted.height() / 2),
                    QSizeF(_scaled.size()));
    return !_scaled.isNull();
}

bool PreviewForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == widget) {
        // The widget also changes size without the form, for example when the bookmark list
        // appears or hides, and then resizeEvent() is not called.
        if (event->type() == QEvent::Resize)
            layoutViewport();
        return false;
    }
    if (watched == areasCombo) {
        if (event->type() == QEvent::KeyRelease) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
                // The title is stored with each edit, so these keys only give the keyboard back to
                // the view; Escape does not restore the old title.
                if (vGLWidget* view = vEnvironment::glWidget())
                    view->setFocus();
            }
        }
        return false;
    }
    if (watched != viewport)
        return QFrame::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Paint:
        // The event is consumed, so the viewport's own painting does not run; a painter on it is
        // allowed here because its paint event is being delivered.
        paintViewport();
        return true;
    case QEvent::MouseButtonPress:
        _pressed = true;
        return true;
    case QEvent::MouseMove:
        // A press followed by a move is a drag, and its release must not zoom the main view.
        _pressed = false;
        return false;
    case QEvent::MouseButtonRelease: {
        if (!_pressed)
            return false;
        const vDocument document = currentDocument();
        const int index = validAreaIndex(document);
        vGLWidget* view = vEnvironment::glWidget();
        if (index >= 0 && view) {
            view->zoomToRect(document.areas().at(index).rect);
            emit vEnvironment::instance()->updateWorkspace();
        }
        return true;
    }
    default:
        return false;
    }
}
