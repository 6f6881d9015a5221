#pragma once

#include <QFrame>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QRectF>
#include <QSize>

class PreviewProcessor;
class QComboBox;
class QHBoxLayout;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSizeGrip;
class QSlider;
class QVBoxLayout;
class TGraphicsBase;
class ViewTimer;
class vDocument;
class vProjectReader;

// The content of the "Preview" dock: the whole page of the current document
// rendered small, the bookmarked areas of the page as thumbnails under it,
// and a click on the preview that takes the main view to the current one.
class PreviewForm : public QFrame
{
    Q_OBJECT

public:
    explicit PreviewForm(QWidget* parent = nullptr);
    ~PreviewForm() override;

    // A render follows 200 ms after the last call.
    void startPreview();

    const QImage& previewImage() const { return _preview; }
    // The page area the viewport shows; empty for the whole page.
    const QRectF& shownArea() const { return _shown_area; }
    PreviewProcessor* processor() const { return _processor; }

    // The bookmark a click on the preview zooms to: the current one when it
    // names a bookmark of the document, else -1.
    static int validAreaIndex(const vDocument& document);

public slots:
    void _project_changed();
    void _rendering_finished(bool success);
    void _parameters_changed(int id);
    void _reading_started(vProjectReader* reader);
    void _document_readed(vProjectReader* reader);
    // Another document in the window's view (a new project, one read): the
    // last page and its bookmarks go at once, not when the next picture comes.
    void _document_installed(const TGraphicsBase& document);
    void _start_rendering();
    void _update_preview(const QImage& image);
    void _update_areas_list();
    void _update_areas_list_widget();
    void _bookmark_workspace();
    void on_slider_valueChanged(int value);
    void on_areasCombo_editTextChanged(const QString& text);
    void on_areasCombo_currentIndexChanged(int index);
    void on_closeBookmark_clicked();
    void on_areasList_currentItemChanged(QListWidgetItem* current, QListWidgetItem* previous);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupUi();
    void layoutViewport();
    void paintViewport();
    // Where the picture scaled for the viewport goes (scaled first when the
    // picture, area or size changed); false when there is nothing to show.
    bool placeScaledPreview(QRectF& placed);
    // Bookmarks changed here reach the file with the next save only when the
    // project knows it has unsaved changes.
    void markModified();

    QVBoxLayout* verticalLayout = nullptr;
    QWidget* widget = nullptr;
    QWidget* viewport = nullptr;
    QPushButton* closeBookmark = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    QListWidget* areasList = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QSlider* slider = nullptr;
    QComboBox* areasCombo = nullptr;
    QSizeGrip* sizeGrip = nullptr;

    PreviewProcessor* _processor = nullptr;
    QImage _preview;
    QRectF _shown_area;
    bool _pressed = false;
    ViewTimer* _render_timer = nullptr;

    // The viewport's picture, scaled from the large preview once per new
    // picture, area or size rather than on every paint.
    QPixmap _scaled;
    qint64 _scaled_key = 0;
    QRect _scaled_source;
    QSize _scaled_size;
};
