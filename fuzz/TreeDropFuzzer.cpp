// Fuzz target of the project tree's drop (`vProjectTreeModel::dropMimeData`)
// as it reads the tree-objects payload of a drag, which may come from any
// program. The input picks the drop's target row, its row argument and its
// action, and the rest is the payload. Whatever the drop then asks the hub
// to reorder must be objects of the shown tree that the target takes, each
// once, none holding the target.

#include "FuzzSupport.h"

#include "legacy/vProjectTreeModel.h"
#include "model/TLrSection.h"
#include "model/TObjects.h"
#include "model/vEnvironment.h"
#include "rendering/TFreeMesh.h"
#include "rendering/TStrokesGroup.h"
#include "templates/TStrokesTemplate.h"

#include <QDataStream>
#include <QMimeData>
#include <QSet>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr unsigned int LinearKind = 0x1001101u;
constexpr unsigned int WorkingLayerType = 0x1000181u;
constexpr unsigned int SectionBits = 0x1000182u;
constexpr unsigned int StrokesGroupBits = 0x1004100u;
constexpr unsigned int TemplateBits = 0x1001100u;
constexpr unsigned int FreeMeshType = 0x1004101u;
// Target row, row argument and action come before the payload.
constexpr int HeaderSize = 3;

bool hasBits(unsigned int type, unsigned int bits)
{
    return (type & bits) == bits;
}

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "tree_drop: %s\n", what);
    std::abort();
}

TStrokesTemplate makeTemplate(const QString& caption)
{
    TStrokesTemplate t(TObjects::createObject(LinearKind));
    t->setCaption(caption);
    return t;
}

void giveIds(const TGraphicsBase& object)
{
    object->objectId();
    const int count = object->getChildsCount();
    for (int i = 0; i < count; ++i)
        giveIds(object->childAt(i));
}

// A small document tree with every kind a drop meets: nested sections,
// a strokes group, free meshes with templates and a working layer. It is
// built the same way, in the same order, by the seed writer and by the
// fuzzing run, so that the ids in the seeds name the same objects.
struct Scene
{
    Scene()
    {
        root = TLrSection(QString());
        TLrSection inner(QStringLiteral("inner"));
        TStrokesGroup group;
        group->addChild(makeTemplate(QStringLiteral("t1")));
        TFreeMesh mesh(QRectF(0, 0, 100, 80));
        mesh->setCaption(QStringLiteral("M"));
        mesh->addChild(makeTemplate(QStringLiteral("a")));
        mesh->addChild(makeTemplate(QStringLiteral("b")));
        inner->addChild(group);
        inner->addChild(mesh);
        TLrSection deep(QStringLiteral("deep"));
        TLrSection deeper(QStringLiteral("deeper"));
        TFreeMesh lower(QRectF(0, 0, 40, 40));
        lower->addChild(makeTemplate(QStringLiteral("c")));
        deeper->addChild(lower);
        deep->addChild(deeper);
        root->addChild(inner);
        root->addChild(TGraphicsBase(TObjects::createObject(WorkingLayerType)));
        root->addChild(TStrokesGroup());
        root->addChild(deep);
        giveIds(root);

        // Objects a drag may name that the model must not find: one of
        // another tree, and one that is gone.
        other = TLrSection(QStringLiteral("other"));
        other->addChild(makeTemplate(QStringLiteral("elsewhere")));
        giveIds(other);
        goneId = makeTemplate(QStringLiteral("gone"))->objectId();

        model = std::make_unique<vProjectTreeModel>(root);
        collectRows(QModelIndex());
        QObject::connect(vEnvironment::instance(), &vEnvironment::requestReorder, model.get(),
                         [this](const TGraphicsBase& target, const QList<TGraphicsBase>& objects, int,
                                const QString&) { asked.append({target, objects}); });
    }

    void collectRows(const QModelIndex& parent)
    {
        for (int r = 0; r < model->rowCount(parent); ++r) {
            const QModelIndex index = model->index(r, 0, parent);
            rows.append(QPersistentModelIndex(index));
            collectRows(index);
        }
    }

    // The drop's parent for a header byte: every row of the tree, and the
    // space outside it.
    QModelIndex target(uint8_t pick) const
    {
        const int at = pick % (rows.size() + 1);
        return at == rows.size() ? QModelIndex() : QModelIndex(rows.at(at));
    }

    TLrSection root;
    TLrSection other;
    quint32 goneId = 0;
    std::unique_ptr<vProjectTreeModel> model;
    QList<QPersistentModelIndex> rows;
    struct Request
    {
        TGraphicsBase target;
        QList<TGraphicsBase> objects;
    };
    QList<Request> asked;
};

Scene& scene()
{
    static Scene* shared = new Scene;
    return *shared;
}

Qt::DropAction actionOf(uint8_t byte)
{
    switch (byte % 4) {
    case 1:
        return Qt::IgnoreAction;
    case 2:
        return Qt::CopyAction;
    default:
        return Qt::MoveAction;
    }
}

QByteArray header(int targetRow, int row, uint8_t action)
{
    QByteArray bytes(HeaderSize, '\0');
    bytes[0] = char(targetRow);
    bytes[1] = char(qint8(row));
    bytes[2] = char(action);
    return bytes;
}

QByteArray records(const QList<QPair<quint32, quint32>>& typeAndId)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    for (const auto& record : typeAndId)
        stream << qint32(record.first) << qint32(record.second);
    return bytes;
}

// Drags as the model writes them, onto every row, plus payloads naming
// objects the drop must not find.
bool writeSeeds(const QString& dir)
{
    Scene& s = scene();
    bool ok = true;
    QByteArray dictionary;
    for (int from = 0; from < s.rows.size(); ++from) {
        const QModelIndex dragged(s.rows.at(from));
        const std::unique_ptr<QMimeData> data(s.model->mimeData({dragged, dragged.sibling(dragged.row(), 3)}));
        const QByteArray payload = data->data(vProjectTreeModel::MimeType);
        ok &= !payload.isEmpty();
        dictionary += fuzzsupport::dictionaryEntry(payload);
        for (int onto = 0; onto <= s.rows.size(); ++onto) {
            ok &= fuzzsupport::writeSeed(dir, QStringLiteral("row%1-onto%2.bin").arg(from).arg(onto),
                                         header(onto, -1, 0) + payload);
        }
    }
    QModelIndexList all;
    for (const QPersistentModelIndex& row : qAsConst(s.rows))
        all.append(row);
    const std::unique_ptr<QMimeData> everything(s.model->mimeData(all));
    for (int onto = 0; onto <= s.rows.size(); ++onto) {
        ok &= fuzzsupport::writeSeed(dir, QStringLiteral("all-onto%1-row1.bin").arg(onto),
                                     header(onto, 1, 0) + everything->data(vProjectTreeModel::MimeType));
    }
    const TGraphicsBase elsewhere = s.other->childAt(0);
    ok &= fuzzsupport::writeSeed(dir, QStringLiteral("other-tree.bin"),
                                 header(0, -1, 0) + records({{elsewhere->objectType(), elsewhere->objectId()},
                                                             {s.other->objectType(), s.other->objectId()}}));
    ok &= fuzzsupport::writeSeed(dir, QStringLiteral("gone.bin"),
                                 header(0, 0, 0) + records({{LinearKind, s.goneId}}));
    ok &= fuzzsupport::writeSeed(dir, QStringLiteral("ignore.bin"),
                                 header(1, -1, 1) + everything->data(vProjectTreeModel::MimeType));
    return ok && fuzzsupport::writeDictionary(dir, dictionary);
}

// Is `object` the target or one of its owners?
bool holds(const GraphicsBaseData* object, const TGraphicsBase& target)
{
    for (const GraphicsBaseData* at = target.data(); at; at = at->ownerData()) {
        if (at == object)
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::initialize();
    scene();
    fuzzsupport::writeSeedsIfAsked(*argc, *argv, &writeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < size_t(HeaderSize))
        return 0;
    Scene& s = scene();
    s.asked.clear();
    const QModelIndex parent = s.target(data[0]);
    const int row = int(qint8(data[1]));
    const QByteArray payload(reinterpret_cast<const char*>(data) + HeaderSize, int(size) - HeaderSize);
    QMimeData mime;
    mime.setData(vProjectTreeModel::MimeType, payload);
    const bool accepted = s.model->dropMimeData(&mime, actionOf(data[2]), row, 0, parent);

    if (s.asked.isEmpty())
        return 0;
    if (!accepted)
        fail("a refused drop asked for a reorder");
    if (s.asked.size() != 1)
        fail("one drop asked for more than one reorder");
    if (payload.size() % 8 != 0)
        fail("a payload of broken records was read");

    // The records of the payload, read independently of the model. An id
    // may come more than once, with different types.
    QSet<QPair<quint32, quint32>> named;
    QDataStream stream(payload);
    while (!stream.atEnd()) {
        qint32 type = 0;
        qint32 id = 0;
        stream >> type >> id;
        named.insert(qMakePair(quint32(id), quint32(type)));
    }

    const Scene::Request& request = s.asked.first();
    const TGraphicsBase& target = request.target;
    if (target.isNull() || !s.model->indexOfObject(target).isValid())
        fail("a reorder onto an object outside the shown tree");
    const unsigned int targetType = target->objectType();
    const bool toSection = hasBits(targetType, SectionBits);
    const bool toMesh = targetType == FreeMeshType;
    if (!toSection && !toMesh)
        fail("a reorder onto an object that takes no drop");
    QSet<const GraphicsData*> seen;
    for (const TGraphicsBase& object : request.objects) {
        if (object.isNull())
            fail("a null object in a reorder");
        if (seen.contains(object.data()))
            fail("an object twice in one reorder");
        seen.insert(object.data());
        if (!object->hasObjectId() || !named.contains(qMakePair(object->objectId(), object->objectType())))
            fail("an object the payload does not name");
        if (!s.model->indexOfObject(object).isValid())
            fail("an object outside the shown tree");
        if (holds(object.data(), target))
            fail("a reorder that makes a cycle");
        const unsigned int type = object->objectType();
        const bool fits = toSection ? hasBits(type, SectionBits) || hasBits(type, StrokesGroupBits)
                                    : hasBits(type, TemplateBits);
        if (!fits)
            fail("an object the target does not take");
    }
    return 0;
}
