#pragma once

#include "model/TGraphicsBase.h"
#include "model/vxObjectAcceptor.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QObject>
#include <QRectF>
#include <QSize>
#include <QTransform>

#include <atomic>
#include <functional>
#include <memory>

class QPainter;
class QThread;
class RenderParameters;
class RenderingNotifications;
class TGraphicsGroup;
class TLrSection;
class TStrokesGroup;
class vDocument;

// Paints the whole page of the current view's document into one large
// picture and hands it out when it is finished.
//
// The picture takes seconds at its size, so it is painted on a thread of its
// own from a copy of the document taken when the painting starts: the window
// answers meanwhile, and edits made in the meantime never reach the objects
// being painted. A render asked for while one is painting stops that one (at
// its next object) and starts again from a new copy, so the picture handed
// out last is always that of the latest document.
class PreviewProcessor : public QObject, public vxObjectAcceptor
{
    Q_OBJECT

public:
    // The longer side of every preview picture, whatever the page.
    static constexpr int LongSide = 8000;

    explicit PreviewProcessor(QObject* parent = nullptr);
    ~PreviewProcessor() override;

    // The picture size for a page (scene units) at the given pixels per
    // millimetre: the longer side is LongSide, the shorter one keeps the
    // page's proportion and at least one pixel. Empty for a page without
    // area or a resolution that gives none.
    static QSize imageSize(const QRectF& page, double pixelsPerMM);
    // Scene units onto the pixels of a picture of `image` size.
    static QTransform pageTransform(const QRectF& page, double pixelsPerMM, const QSize& image);

    // Starts painting the current view's document, or restarts a painting under way.
    void render();
    // The same for a given document on a page of the given colour.
    void render(const vDocument& document, const QColor& pageColor);
    // Ends a painting under way and drops its picture, and a render asked
    // for after it: the document it was painting is no longer the window's.
    void cancel();
    bool acceptObject(vxGraphics& object) override;

    // True from a render until its picture is handed out (or it ends without one).
    bool isPainting() const { return _running != nullptr; }

    // The whole page painted from `model`, on the calling thread, the way
    // the preview paints it; a null picture when `stop` turned true (read
    // between objects) or a running main render ended it early.
    // `renderer` is whose main renders end it; the hub's when null (then
    // called on the GUI thread).
    static QImage paintPage(const TGraphicsBase& model, const QRectF& page, double pixelsPerMM,
                            const QColor& pageColor, const std::atomic<bool>* stop = nullptr,
                            const RenderingNotifications* renderer = nullptr);

    const QImage& image() const { return _image; }

signals:
    void updatePreview(QImage image);

private:
    struct Job;

    void _start(const vDocument& document, const QColor& pageColor);
    void _finished();

    // False when `stop` or a running main render ended the painting.
    struct Stops;
    static bool _render_section(TLrSection section, QPainter* painter, RenderParameters* params, const Stops& stops);
    static bool _render_group(TGraphicsGroup group, QPainter* painter, RenderParameters* params, const Stops& stops);

    TGraphicsBase _model;
    QList<TStrokesGroup> _groups;
    QImage _image;
    // The painting under way and its thread; null when idle.
    std::shared_ptr<Job> _job;
    QThread* _running = nullptr;
    // A render asked for while one was painting, started once that has ended.
    std::function<void()> _again;
    // The painting under way was cancelled: what it paints is handed out to nobody.
    bool _discard = false;
};
