#pragma once

// Shorthands over the shared stream builder for the kinds of the document
// tree, whose records are a group part followed by their own fields.

#include "model/TGraphicsPersistent.h"
#include "support/ObjStreamBuilder.h"

#include <functional>

namespace oldstream {

class Builder : public testsupport::StreamBuilder
{
public:
    explicit Builder(int version) { versionText = "VR" + QByteArray::number(version); }

    // Registers a class name under the file's own id.
    Builder& cls(const QByteArray& name, qint32 id)
    {
        classes.append({name, id});
        return *this;
    }
    Builder& u8(quint8 v)
    {
        StreamBuilder::u8(v);
        return *this;
    }
    Builder& i32(qint32 v)
    {
        StreamBuilder::i32(v);
        return *this;
    }
    Builder& u32(quint32 v)
    {
        StreamBuilder::u32(v);
        return *this;
    }
    Builder& ext(double v)
    {
        StreamBuilder::ext(v);
        return *this;
    }
    Builder& str(const QByteArray& s)
    {
        StreamBuilder::str(s);
        return *this;
    }
    Builder& boolean(bool v)
    {
        u8(v ? 1 : 0);
        return *this;
    }
    Builder& record(qint32 classId, qint32 index = -1)
    {
        StreamBuilder::record(classId, index);
        return *this;
    }
    // The common part of every graphic object.
    Builder& base(const QByteArray& caption)
    {
        if (version() > 104000) {
            str(caption);
            if (version() > 104003)
                str("dropped");
        }
        return *this;
    }
    // The group part after the record: base, child count, children, caption again.
    Builder& groupPart(const QByteArray& caption, int count, const std::function<void()>& children = {})
    {
        base(caption);
        i32(count);
        if (children)
            children();
        if (version() > 104000)
            str(caption);
        return *this;
    }
};

// Reads the root object of the bytes; false when the file or the object
// could not be read.
inline bool readRoot(const QByteArray& bytes, TGraphicsPersistent& root)
{
    testsupport::TempFiles files;
    testsupport::OpenReader open(files.write(bytes));
    return open.valid && open.reader.readObject(root);
}

} // namespace oldstream
