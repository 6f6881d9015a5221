#pragma once

#include "model/TGraphicsBase.h"

#include <QList>
#include <QMap>
#include <QString>

// Registry of object kinds: type codes to new objects, element names and
// captions, and the class names of the old object stream. Subsystems above
// the model register the constructors of their own kinds.
class TObjects
{
public:
    using Creator = TGraphicsPersistent (*)();

    static TGraphicsPersistent createObject(unsigned int type);
    static QString typeToStr(unsigned int type);
    static QString typeToCaption(unsigned int type);
    // The object for a person to find: its kind and caption (Form "Layer"),
    // and where it lies when it has no caption (Curve in Form "Layer").
    static QString nameOf(const GraphicsBaseData* object);
    static TGraphicsBase duplicate(const TGraphicsBase& object);
    // Kinds that are QObjects (free and curl meshes, plug-in templates,
    // tools) have a thread; one that a reader made on a worker thread goes
    // to the GUI thread, which drives its timers and queued calls. Called on
    // the thread that made the object.
    static void moveToGuiThread(const vxGraphics& object);
    static void init();
    static TGraphicsPersistent _create_persistent(int classIndex);

    // Kind checks by bit mask.
    static bool isContainer(unsigned int type) { return (type & 0x100u) != 0; }
    static bool isLayer(unsigned int type) { return (type & 0x1000180u) == 0x1000180u; }
    static bool isSection(unsigned int type) { return (type & 0x1000182u) == 0x1000182u; }
    // A curl mesh is a free mesh whose code lacks the strokes-group bits.
    static bool isStrokesGroup(unsigned int type) { return (type & 0x1004100u) == 0x1004100u || type == 0x1000102u; }
    static bool isFreeMesh(unsigned int type) { return type == 0x1004101u || type == 0x1000102u; }
    static bool isStrokesTemplate(unsigned int type) { return (type & 0x1001100u) == 0x1001100u; }

    // Registration; returns true so that it can initialise a static registrar.
    static bool registerCreator(unsigned int type, Creator creator);
    static bool registerLegacyCreator(int classIndex, Creator creator);

    // The plug-in host answers every code the registry does not know.
    struct PluginHost
    {
        TGraphicsPersistent (*createObject)(unsigned int type) = nullptr;
        QString (*typeToStr)(unsigned int type) = nullptr;
        QString (*typeToCaption)(unsigned int type) = nullptr;
    };
    static bool registerPluginHost(const PluginHost& host);

    static QList<QString> _classes;
    static bool _initialized;
};
