#pragma once

#include "model/TGraphicsPersistent.h"
#include "rendering/TFreeMesh.h"

#include <QObject>
#include <QPointF>
#include <QString>

class IFormGeneratorPlugin;
class commChangeObject;

// Connects one form generator to the document: setting changes reshape the
// free mesh in hand or create a new rosette, the generator's own edits become
// undo steps, and selecting a mesh hands the generator the settings stored on
// it. Works on the environment's current view, on the GUI thread.
class FormCreatorHandler : public QObject
{
    Q_OBJECT

public:
    explicit FormCreatorHandler(IFormGeneratorPlugin* generator);
    ~FormCreatorHandler() override;

    IFormGeneratorPlugin* generator() const { return _generator; }
    const TFreeMesh& mesh() const { return _mesh; }
    const QPointF& center() const { return _center; }
    bool transactionRunning() const { return _command != nullptr; }

private slots:
    void _transaction_begin(void* object, const QString& text);
    void _transaction_end();
    void _editing_finished();
    void _parameters_changed();
    void _selection_changed();

private:
    IFormGeneratorPlugin* _generator;
    TFreeMesh _mesh{static_cast<FreeMeshData*>(nullptr)};
    QPointF _center;
    TGraphicsPersistent _transaction_object;
    commChangeObject* _command = nullptr;
};
