#pragma once

#include "model/TGraphicsBase.h"

#include <QList>
#include <QVector>
#include <QUndoCommand>
#include <QVariant>

class vGLWidget;

// Sets one numeric or variant property on a list of objects; undo gives each
// object back its own old value.
class commSetProperty : public QUndoCommand
{
public:
    enum Kind : qint32 { KindDouble = 1, KindInt = 2, KindVariant = 3, KindBool = 4 };

    // One object's value of the property; only the field of its kind counts.
    struct Value
    {
        TGraphicsBase object;
        unsigned int id = 0;
        qint32 kind = KindDouble;
        double d = 0.0;
        qint32 i = 0;
        bool b = false;
        QVariant v;
        // A template's colour mode and own colour, which the colour and
        // colour-mode setters change together: kept with the old values so
        // that undo gives both back.
        bool hasColor = false;
        qint32 colorMode = 0;
        quint32 colorArgb = 0;
    };

    commSetProperty(const QString& text, long long key, unsigned int id, double value,
                    const QList<TGraphicsBase>& objects, vGLWidget* view, bool select,
                    QUndoCommand* parent = nullptr);
    commSetProperty(const QString& text, long long key, unsigned int id, int value,
                    const QList<TGraphicsBase>& objects, vGLWidget* view, bool select,
                    QUndoCommand* parent = nullptr);
    commSetProperty(const QString& text, long long key, unsigned int id, const QVariant& value,
                    const QList<TGraphicsBase>& objects, vGLWidget* view, bool select,
                    QUndoCommand* parent = nullptr);
    commSetProperty(const QString& text, long long key, unsigned int id, bool value,
                    const QList<TGraphicsBase>& objects, vGLWidget* view, bool select,
                    QUndoCommand* parent = nullptr);
    ~commSetProperty() override;

    // One gesture of a panel (a slider drag, a row applied) may write several
    // properties; the commands made between its start and its end become one
    // step of the history, which restores everything the gesture wrote.
    static void beginGesture();
    static void endGesture();
    static int currentGesture() { return _current_gesture; }

    void undo() override;
    void redo() override;
    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;

    long long key() const { return _key; }
    const QVector<Value>& oldValues() const { return _old; }

    // Whether a run would change any object. A setter may round the value
    // (a brightness limit is a whole level) or refuse it (an interval that is
    // not positive), so each object is tried and put back; trying stops at
    // the first that changes.
    bool changesAnything() const;

private:
    void _init(const QList<TGraphicsBase>& objects, const Value& prototype);
    static Value _read(const TGraphicsBase& object, const Value& like);
    static void _write(const Value& value);
    static bool _same(const Value& a, const Value& b);

    vGLWidget* _view;
    QList<TGraphicsBase> _objects;
    long long _key;
    QList<TGraphicsBase> _selection;
    // Records by value in one block each: a request may cover tens of
    // thousands of templates.
    QVector<Value> _old;
    QVector<Value> _new;
    bool _first_run = true;
    bool _select;
    int _gesture = 0;

    static int _current_gesture;
    static int _last_gesture;
};
