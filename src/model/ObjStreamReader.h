#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QVector>

class QFile;
class GraphicsData;
class QIODevice;
class TGraphicsPersistent;

// Reader of the old "ACSTREAM" object stream (read only).
//
// Every primitive has a failure path: a read past the end of the file, or a
// size that does not fit in the bytes left, raises a sticky error flag
// (`failed()`), after which every further read fails at once. The
// value-returning primitives then give 0/empty, and `readObject` fails the
// record that was being read, so a truncated file never reads as zeros (index
// 0 is a valid back-reference). The bool overloads report the same failure
// directly. Readers of counts must bound them with `readCount` or `fits`
// before they allocate.
//
// The class-id -> legacy class index map belongs to this reader alone, so two
// old files read one after the other, or at once, never mix their classes.
class ObjStreamReader : public QObject
{
    Q_OBJECT

public:
    // Deepest nesting of object records accepted: far above what a real
    // project holds, far below what would exhaust a reader thread's stack.
    static const int MaxObjectDepth = 4000;

    // The file must be open for reading; it is not owned.
    explicit ObjStreamReader(QFile* file, QObject* parent = nullptr);
    ~ObjStreamReader() override;

    bool validateHeader();
    bool readClassesTable();

    // Decimal number from the version text of the header, 0 when it is none.
    int version() const;

    QFile* file() const;
    QIODevice* device() const;

    bool failed() const;
    qint64 bytesLeft() const;
    // Whether `count` items of at least `minItemBytes` bytes each can still
    // be in the stream; raises the error flag when they cannot.
    bool fits(qint64 count, qint64 minItemBytes);

    bool readBool();
    quint8 readByte();
    qint32 readInt();
    quint32 readUInt32();
    quint16 readUInt16();
    float readSingle();
    double readExtended();
    QRectF readBorder();
    QString readString();
    QString readAsciiString();

    bool readBool(bool& value);
    bool readByte(quint8& value);
    bool readInt(qint32& value);
    bool readUInt32(quint32& value);
    bool readUInt16(quint16& value);
    bool readSingle(float& value);
    bool readExtended(double& value);
    bool readBorder(QRectF& value);
    bool readString(QString& value);
    bool readAsciiString(QString& value);

    // A 32-bit count that must be >= 0 and leave room for that many items of
    // at least `minItemBytes` bytes (an object record takes 8).
    bool readCount(qint32& count, qint64 minItemBytes);

    bool readBuffer(char* buffer, long long size);

    bool readObject(TGraphicsPersistent& object);
    bool readObjectCh(TGraphicsPersistent& object);
    // Class id mapped to its legacy class index (0 when the id is unknown)
    // and the 32-bit value that follows it.
    bool readObjectDefs(int& classIndex, int& value);
    // Enters an object whose record a kind reads by itself after
    // readObjectDefs, so that later back-references still count it; a null
    // entry fails any reference to it.
    void appendObject(const TGraphicsPersistent& object);

    // Class name of a file class id, empty when the classes table lacks it.
    QString className(int classId) const;
    // Legacy class index of a file class id: -1 for a name the legacy table
    // does not hold, 0 for an id the classes table never named.
    int classIndex(int classId) const;
    int objectsCount() const;
    // Whether the object's own record is still being read: it encloses the
    // record at hand, so holding on to it from there would close a cycle.
    bool isBeingRead(const GraphicsData* object) const;
    // Whether the object, or anything inside it, is an object whose own record
    // is still open: a record that held on to it would close a cycle no owner
    // ever breaks.
    bool reachesOpenRecord(GraphicsData* object) const;

signals:
    void readerProgress(ObjStreamReader* reader, int percent);

private:
    int parseVersion() const;
    bool readRaw(char* buffer, qint64 size);
    void fail();
    // Ends the outermost object record; a failed one frees what it built.
    void endRead(bool succeeded);
    void reportProgress();

    QFile* _file;
    // Taken once: asking the file for its size is a system call, and the
    // reader needs it for every primitive and every record.
    qint64 _size = 0;
    QByteArray _head;
    QByteArray _header;
    QMap<int, QString> _class_names;
    QMap<int, int> _class_indices;
    QList<TGraphicsPersistent> _objects;
    QVector<const GraphicsData*> _open;
    int _version = 0;
    // Every object the running outermost record has built.
    QList<TGraphicsPersistent> _made;
    int _last_progress = 0;
    int _depth = 0;
    bool _failed = false;
    bool _failure_named = false;
};
