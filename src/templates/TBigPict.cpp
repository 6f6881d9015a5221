#include "templates/TBigPict.h"

#include "geometry/GlFunctions.h"
#include "model/ObjStreamReader.h"
#include "templates/PictImageCodec.h"
#include "view/PaintParams.h"

#include <QColor>
#include <QMutex>
#include <QMutexLocker>
#include <QOpenGLContext>
#include <QOpenGLFunctions_2_1>
#include <QPainter>
#include <QPointer>

#include <cmath>

namespace {

// Pictures die on any thread; their GL names wait here for the GUI thread's next paint.
// A GL name is a name only within the contexts that share the group it was
// made in: deleting it in another context would delete whatever that context
// holds under the same number.
struct GlName
{
    unsigned int name = 0;
    QPointer<QOpenGLContextGroup> group;
};

struct GlTrash
{
    QMutex mutex;
    QList<GlName> lists;
    QList<GlName> textures;
};

QOpenGLContextGroup* currentGroup()
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    return context ? context->shareGroup() : nullptr;
}

// Never destroyed: a picture held by another static may die after this file's
// statics, and its GL names must still have somewhere to go.
GlTrash& glTrash()
{
    static GlTrash* const trash = new GlTrash;
    return *trash;
}

double usableResolution(double value)
{
    return std::isfinite(value) && value > 0 ? value : 1.0;
}

} // namespace

BigPictData::BigPictData(const QImage& image, double hResolution, double vResolution, bool useDisplayList)
    : PictData(image, hResolution, vResolution), _use_display_list(useDisplayList)
{
}

BigPictData::~BigPictData()
{
    releaseGlNames();
}

void BigPictData::releaseGlNames()
{
    if (_display_list == 0 && _texture == 0)
        return;
    // Names of a group that is gone died with it.
    if (!_gl_group.isNull()) {
        GlTrash& trash = glTrash();
        QMutexLocker lock(&trash.mutex);
        if (_display_list != 0)
            trash.lists.append(GlName{_display_list, _gl_group});
        if (_texture != 0)
            trash.textures.append(GlName{_texture, _gl_group});
    }
    _display_list = 0;
    _texture = 0;
    setTextureDirty();
}

unsigned int BigPictData::objectType() const
{
    return 0x1000201u;
}

GraphicsData* BigPictData::createData() const
{
    return new BigPictData(QImage(), 1.0, 1.0, true);
}

void BigPictData::clearAll()
{
    PictData::clearAll();
    _child = TGraphicsPersistent();
}

bool BigPictData::readFromStream(ObjStreamReader* reader)
{
    if (!GraphicsBaseData::readFromStream(reader) || !readStreamOffset(reader))
        return false;
    float h = 0;
    float v = 0;
    float width = 0;
    float height = 0;
    if (!reader->readSingle(h) || !reader->readSingle(v) || !reader->readSingle(width) || !reader->readSingle(height))
        return false;
    _h_resolution = usableResolution(h);
    _v_resolution = usableResolution(v);
    _width = std::isfinite(width) ? width : 0;
    _height = std::isfinite(height) ? height : 0;
    if (!reader->readString(_stream_text))
        return false;
    if (!reader->readObjectCh(_child))
        return false;
    // The stream's extra object is kept, never used: one that reaches a
    // record still being read (this picture, say) would hold it forever.
    if (reader->reachesOpenRecord(_child.data())) {
        qWarning("picture: skipped an extra object that encloses the picture");
        _child = TGraphicsPersistent();
    }
    bool dropped = false;
    qint32 size = 0;
    if (!reader->readBool(_stream_flag) || !reader->readBool(dropped) || !reader->readInt(size))
        return false;
    if (size < 0 || !reader->fits(size, 1))
        return false;
    QImage image;
    if (size > 0) {
        QByteArray bytes(size, Qt::Uninitialized);
        if (!reader->readBuffer(bytes.data(), size))
            return false;
        if (!PictImageCodec::decode(bytes, "BMP", image)) {
            qWarning("picture: the old stream holds no readable bitmap");
            return false;
        }
    }
    takeImage(image);
    _is_white = -1;
    return true;
}

void BigPictData::emptyTrash(QOpenGLFunctions_2_1* gl)
{
    QOpenGLContextGroup* const group = currentGroup();
    QList<unsigned int> textures;
    unsigned int list = 0;
    {
        GlTrash& trash = glTrash();
        QMutexLocker lock(&trash.mutex);
        // Names of other groups wait for a paint there; those of groups that
        // are gone are dropped.
        for (int i = 0; i < trash.lists.size();) {
            const GlName& entry = trash.lists.at(i);
            if (entry.group.isNull()) {
                trash.lists.removeAt(i);
            } else if (list == 0 && entry.group == group) {
                list = entry.name;
                trash.lists.removeAt(i);
            } else {
                ++i;
            }
        }
        for (int i = 0; i < trash.textures.size();) {
            const GlName& entry = trash.textures.at(i);
            if (entry.group.isNull() || entry.group == group) {
                if (!entry.group.isNull())
                    textures.append(entry.name);
                trash.textures.removeAt(i);
            } else {
                ++i;
            }
        }
    }
    if (list != 0)
        gl->glDeleteLists(list, 1);
    for (unsigned int texture : textures)
        gl->glDeleteTextures(1, &texture);
}

QList<unsigned int> BigPictData::trash()
{
    GlTrash& trash = glTrash();
    QMutexLocker lock(&trash.mutex);
    QList<unsigned int> names;
    for (const GlName& entry : trash.lists)
        names.append(entry.name);
    return names;
}

void BigPictData::uploadTexture(QOpenGLFunctions_2_1* gl)
{
    if (_texture == 0)
        gl->glGenTextures(1, &_texture);
    QImage pixels = _image.convertToFormat(QImage::Format_ARGB32);
    // A picture beyond what the card takes is drawn from a smaller copy rather than not at all.
    GLint maxSize = 0;
    gl->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (maxSize > 0 && (pixels.width() > maxSize || pixels.height() > maxSize))
        pixels = pixels.scaled(qMin(pixels.width(), int(maxSize)), qMin(pixels.height(), int(maxSize)),
                               Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    gl->glBindTexture(GL_TEXTURE_2D, _texture);
    gl->glTexImage2D(GL_TEXTURE_2D, 0, 4, pixels.width(), pixels.height(), 0, GL_BGRA, GL_UNSIGNED_BYTE,
                     pixels.constBits());
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl->glBindTexture(GL_TEXTURE_2D, 0);
}

void BigPictData::drawQuad(QOpenGLFunctions_2_1* gl)
{
    const QRectF r = boundingRect();
    gl->glEnable(GL_TEXTURE_2D);
    gl->glEnable(GL_BLEND);
    gl->glEnable(GL_ALPHA_TEST);
    gl->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl->glColor4d(1, 1, 1, _opacity);
    gl->glBindTexture(GL_TEXTURE_2D, _texture);
    gl->glBegin(GL_QUADS);
    gl->glTexCoord2d(0, 1);
    gl->glVertex2d(r.left(), r.top() + r.height());
    gl->glTexCoord2d(1, 1);
    gl->glVertex2d(r.left() + r.width(), r.top() + r.height());
    gl->glTexCoord2d(1, 0);
    gl->glVertex2d(r.left() + r.width(), r.top());
    gl->glTexCoord2d(0, 0);
    gl->glVertex2d(r.left(), r.top());
    gl->glEnd();
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    gl->glDisable(GL_ALPHA_TEST);
    gl->glDisable(GL_TEXTURE_2D);
    textureUploaded();
}

void BigPictData::paintGl(PaintParams* params)
{
    // Only where the given context is the current one: anywhere else a GL
    // call would reach no context or the wrong one.
    if (!params || !params->painter || !params->context || params->context != QOpenGLContext::currentContext())
        return;
    QOpenGLFunctions_2_1* gl = glFunctionsOf(params->context);
    if (!gl)
        return;
    QPainter* painter = params->painter;
    painter->beginNativePainting();

    // The painter's transform already holds the zoom; only device pixels remain.
    const double ratio = params->devicePixelRatio > 0 ? params->devicePixelRatio : 1;
    const QTransform m = painter->transform() * QTransform::fromScale(ratio, ratio);
    GLdouble matrix[16];
    glColumnMatrix(m, matrix);
    gl->glPushMatrix();
    gl->glLoadMatrixd(matrix);
    emptyTrash(gl);
    // Names made in another group mean nothing here: they go back to it, and
    // this group gets names of its own.
    QOpenGLContextGroup* const group = currentGroup();
    if (_gl_group != group) {
        releaseGlNames();
        _gl_group = group;
    }

    if (!_image.isNull()) {
        if (_use_display_list) {
            if (_display_list != 0 && !textureDirty()) {
                gl->glCallList(_display_list);
            } else {
                if (textureDirty())
                    uploadTexture(gl);
                if (_display_list == 0)
                    _display_list = gl->glGenLists(1);
                if (_display_list != 0) {
                    gl->glNewList(_display_list, GL_COMPILE);
                    drawQuad(gl);
                    gl->glEndList();
                    gl->glCallList(_display_list);
                } else {
                    drawQuad(gl);
                }
            }
        } else {
            if (textureDirty())
                uploadTexture(gl);
            drawQuad(gl);
        }
    }

    gl->glPopMatrix();
    painter->endNativePainting();
}

bool BigPictData::getHitObject(const QPointF&, ObjectInfo&)
{
    return false;
}

void BigPictData::applyTransform(const QTransform& t)
{
    setTransform(t);
}

TPict BigPictData::clone(const QRectF& rect)
{
    return TBigPict(new BigPictData(copyPixels(rect), _h_resolution, _v_resolution, true));
}

// ---------------------------------------------------------------- TBigPict

TBigPict::TBigPict(const QImage& image, double hResolution, double vResolution, bool useDisplayList)
    : TPict(new BigPictData(image, hResolution, vResolution, useDisplayList))
{
}

TBigPict::TBigPict(const QSizeF& size, QImage::Format format, double hResolution, double vResolution,
                   bool useDisplayList)
    : TBigPict(QSize(int(std::lround(size.width())), int(std::lround(size.height()))), format, hResolution,
               vResolution, useDisplayList)
{
}

TBigPict::TBigPict(const QSize& size, QImage::Format format, double hResolution, double vResolution,
                   bool useDisplayList)
    : TPict(new BigPictData(QImage(size, format), hResolution, vResolution, useDisplayList))
{
    data()->image().fill(Qt::white);
}

TBigPict TBigPict::createInstance()
{
    return TBigPict(new BigPictData(QImage(), 1.0, 1.0, true));
}
