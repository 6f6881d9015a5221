// Hours of editing do not grow memory: a mesh added, rendered, deleted and
// brought back through the undo stack a thousand times leaves no object
// behind once the stack is cleared.
#include "UndoTestSupport.h"

#include "commands/commAddToModel.h"
#include "commands/commChangeObject.h"
#include "rendering/vStrokesProcessor.h"
#include "view/vGLWidget.h"

#include <gtest/gtest.h>

#include <QUndoStack>

using namespace undotest;

namespace {

int meshesIn(const TGraphicsGroup& model)
{
    int count = 0;
    for (const TGraphicsBase& child : model->children()) {
        if (dynamic_cast<FreeMeshData*>(child.vxGraphics::data()))
            ++count;
    }
    return count;
}

} // namespace

TEST(LiveObjectRounds, AThousandRoundsOfAddRenderDeleteUndoRedoLeaveNothingOnceTheStackIsCleared)
{
    SampleDocument sample;
    vGLWidget view;
    view.installDocument(sample.document);
    vStrokesProcessor renderer;
    const int meshesBefore = meshesIn(sample.model);

    int rendered = 0;
    auto round = [&] {
        TFreeMesh mesh(QRectF(0, 0, 30, 20));
        TLinearStrokesTemplate lines;
        lines->interval = 5.0;
        mesh->addTemplate(lines);
        view.execute(new commAddToModel(QStringLiteral("Add Form"), sample.model, mesh, &view), true);
        renderer.init(sample.model, false, false, true, false);
        renderer.run(true);
        rendered = lines->getChildsCount();

        auto* deletion = new commChangeObject(QStringLiteral("Delete"), sample.model, &view);
        sample.model->removeChild(mesh);
        deletion->endTransaction();
        view.execute(deletion, true);
        view.undo();
        EXPECT_EQ(meshesIn(sample.model), meshesBefore + 1);
        view.redo();
        EXPECT_EQ(meshesIn(sample.model), meshesBefore);
    };

    // The first round makes what lives as long as the process does.
    round();
    ASSERT_GT(rendered, 0);
    view.undoStack()->clear();
    renderer.init(TGraphicsGroup(vxGraphics()), false, false, true, false);
    const qint64 start = GraphicsData::liveObjectCount();

    qint64 grown = start;
    for (int i = 0; i < 1000; ++i) {
        round();
        if (i == 0)
            grown = GraphicsData::liveObjectCount();
        if (HasFailure())
            break;
    }
    // While the stack holds the rounds, their objects are alive.
    EXPECT_GT(grown, start);
    view.undoStack()->clear();
    renderer.init(TGraphicsGroup(vxGraphics()), false, false, true, false);
    EXPECT_EQ(meshesIn(sample.model), meshesBefore);
    EXPECT_EQ(GraphicsData::liveObjectCount(), start);
}
