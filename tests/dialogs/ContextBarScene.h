#pragma once

// A view with an A4 page and the context bar on the test clock, the bar's
// fields reached by name, and the saved document in canonical form.

#include "dialogs/TransformBar.h"
#include "model/StorageData.h"
#include "model/TLrSection.h"
#include "model/vDocument.h"
#include "model/vEnvironment.h"
#include "rendering/TFreeMesh.h"
#include "support/CanonicalXml.h"
#include "view/ViewClock.h"
#include "view/vGLWidget.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDomDocument>
#include <QLineEdit>
#include <QTest>
#include <QUndoStack>

#include <memory>

namespace contextbar {

// The display unit: the page's millimetre, 72 / 25.4 points.
constexpr double PointsPerMm = 72.0 / 25.4;

inline QRectF meshBounds(const TGraphicsBase& mesh)
{
    return mesh->transform().mapRect(mesh->boundingRect());
}

inline QString shown(double value)
{
    // One decimal, rounded half away from zero, no trailing zero.
    const double r = std::round(value * 10) / 10;
    return QString::number(r == 0 ? 0.0 : r, 'g', 12);
}

struct Scene
{
    vDocument document{QSizeF(210, 297), 72};
    TLrSection model{QStringLiteral("model")};
    vGLWidget view;
    std::unique_ptr<TransformBar> bar;

    Scene()
    {
        ViewClock::setManual(true);
        document.setModel(model);
        view.installDocument(document);
        vEnvironment::setCurrentGLWidget(&view);
        bar = std::make_unique<TransformBar>();
        bar->resize(1457, 34);
        bar->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
    }
    ~Scene()
    {
        bar.reset();
        vEnvironment::setCurrentGLWidget(nullptr);
        ViewClock::setManual(false);
    }

    QRectF page() const { return document->boundingRect(); }

    TFreeMesh addMesh(const QRectF& rect)
    {
        TFreeMesh mesh(rect);
        model->addChild(mesh);
        return mesh;
    }

    // Selects the objects as the canvas does and lets the bar's refresh run.
    void select(const QList<TGraphicsBase>& objects)
    {
        view.setSelection(objects, true);
        settle();
    }
    void settle()
    {
        QCoreApplication::processEvents();
        ViewClock::advance(150);
        QCoreApplication::processEvents();
    }

    QLineEdit* field(const char* name) const { return bar->findChild<QLineEdit*>(QString::fromLatin1(name)); }

    // Types the text into the field and finishes the edit with Return.
    void type(const char* name, const QString& text)
    {
        QLineEdit* edit = field(name);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        settle();
    }

    QByteArray saved() const
    {
        QDomDocument doc;
        StorageData storage;
        QDomElement element = doc.createElement(QStringLiteral("Document"));
        document->writeData(element, doc, &storage);
        doc.appendChild(element);
        return testsupport::renumberedIds(testsupport::canonicalXml(doc.toByteArray()));
    }

    int entries() const { return view.undoStack()->count(); }
    QString lastEntry() const { return view.undoStack()->text(view.undoStack()->count() - 1); }
};

} // namespace contextbar
