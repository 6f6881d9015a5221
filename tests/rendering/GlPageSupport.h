#pragma once

// A context of its own with a framebuffer of the test square at 300 dpi,
// painted as the view paints: a QPainter on the framebuffer whose transform
// maps points to pixels, and the object's paintGl inside it.

#include "PaintTestSupport.h"

#include "model/TGraphicsBase.h"
#include "view/PaintParams.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions_2_1>
#include <QOpenGLPaintDevice>
#include <QPainter>

#include <cmath>
#include <functional>
#include <memory>

namespace painttest {

const double GlDpi = 300.0;

class GlPage
{
public:
    bool make()
    {
        surface.create();
        if (!context.create() || !makeCurrent())
            return false;
        f = context.versionFunctions<QOpenGLFunctions_2_1>();
        if (!f || !f->initializeOpenGLFunctions())
            return false;
        QOpenGLFramebufferObjectFormat format;
        format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
        fbo.reset(new QOpenGLFramebufferObject(QSize(size, size), format));
        return fbo->isValid();
    }
    bool makeCurrent() { return context.makeCurrent(&surface); }

    // `given` stands in for the context named to the object (the page's own
    // when null); `adjust` sets what else the paint asks for.
    QImage paint(const TGraphicsBase& object, QOpenGLContext* given = nullptr,
                 const std::function<void(PaintParams&)>& adjust = nullptr)
    {
        makeCurrent();
        fbo->bind();
        f->glViewport(0, 0, size, size);
        f->glClearColor(1, 1, 1, 1);
        f->glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        {
            QOpenGLPaintDevice device(size, size);
            QPainter painter(&device);
            painter.scale(pixelsPerPoint(GlDpi), pixelsPerPoint(GlDpi));
            PaintParams params;
            params.context = given ? given : &context;
            params.painter = &painter;
            if (adjust)
                adjust(params);
            object->paintGl(&params);
        }
        f->glFinish();
        fbo->release();
        return fbo->toImage();
    }

    const int size = int(std::lround(Side * pixelsPerPoint(GlDpi)));
    QOffscreenSurface surface;
    QOpenGLContext context;
    QOpenGLFunctions_2_1* f = nullptr;
    std::unique_ptr<QOpenGLFramebufferObject> fbo;
};

} // namespace painttest
