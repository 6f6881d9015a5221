#pragma once

// The controller on a shown canvas over a page of 200 x 120 points whose
// model is a layer section, with the undo history and the project file as
// the controller would save it (ids renumbered, canonical XML).

#include "view/InputTestSupport.h"

#include "model/vEnvironment.h"
#include "project/vProjectHandler.h"
#include "support/CanonicalXml.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QUndoStack>

struct CanvasControllerScene : ::testing::Test
{
    CanvasControllerScene() { vProjectHandler::init(&canvas.view); }
    ~CanvasControllerScene() override
    {
        delete vProjectHandler::_instance;
        vProjectHandler::_instance = nullptr;
    }

    QUndoStack* history() { return canvas.view.undoStack(); }
    TGraphicsGroup root() { return TGraphicsGroup(canvas.root); }
    QByteArray saved() const
    {
        QByteArray bytes;
        if (!vProjectHandler::projectFileBytes(canvas.document, QColor(Qt::white), bytes))
            return QByteArray();
        return testsupport::renumberedIds(testsupport::canonicalXml(bytes));
    }
    vEnvironment* hub() { return vEnvironment::instance(); }

    inputtest::CanvasView canvas{1.0};
};
