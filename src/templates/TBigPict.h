#pragma once

#include "templates/TPict.h"

#include <QOpenGLContext>
#include <QPointer>
#include <QSize>

class QOpenGLFunctions_2_1;

// A large picture, drawn on the canvas as one OpenGL texture.
class BigPictData : public PictData
{
public:
    BigPictData() = default;
    BigPictData(const QImage& image, double hResolution, double vResolution, bool useDisplayList);
    ~BigPictData() override;

    unsigned int objectType() const override;
    // A large picture again (drawn through a display list), so that a copy
    // keeps drawing on the canvas.
    GraphicsData* createData() const override;
    bool readFromStream(ObjStreamReader* reader) override;
    // Also lets go of the old stream's extra object, which may hold the
    // picture back.
    void clearAll() override;
    void paintGl(PaintParams* params) override;
    // The large picture is never hit by the pointer.
    bool getHitObject(const QPointF& point, ObjectInfo& info) override;
    void applyTransform(const QTransform& transform) override;
    TPict clone(const QRectF& rect) override;

    bool useDisplayList() const { return _use_display_list; }
    unsigned int displayList() const { return _display_list; }

    // Display lists of destroyed pictures still to be deleted in a GL
    // context: destruction may happen where no context is current.
    static QList<unsigned int> trash();

private:
    void uploadTexture(QOpenGLFunctions_2_1* gl);
    void drawQuad(QOpenGLFunctions_2_1* gl);
    static void emptyTrash(QOpenGLFunctions_2_1* gl);
    // Hands the picture's GL names to the trash of the group that made them.
    void releaseGlNames();

    TGraphicsPersistent _child;
    QString _stream_text;
    bool _stream_flag = false;
    unsigned int _display_list = 0;
    bool _use_display_list = false;
    // The context group the display list and texture were made in.
    QPointer<QOpenGLContextGroup> _gl_group;
};

class TBigPict : public TPict
{
public:
    TBigPict() noexcept = default;
    TBigPict(const vxGraphics& other) : TPict(other) {}
    explicit TBigPict(BigPictData* data) : TPict(data) {}
    TBigPict(const QImage& image, double hResolution, double vResolution, bool useDisplayList);
    // A white image of the size, each dimension rounded to whole pixels.
    TBigPict(const QSizeF& size, QImage::Format format, double hResolution, double vResolution,
             bool useDisplayList);
    TBigPict(const QSize& size, QImage::Format format, double hResolution, double vResolution,
             bool useDisplayList);

    static TBigPict createInstance();

    BigPictData* data() const { return static_cast<BigPictData*>(_d); }
    BigPictData* operator->() const { return data(); }
};

Q_DECLARE_METATYPE(TBigPict)
