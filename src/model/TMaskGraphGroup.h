#pragma once

#include "model/TGraphicsGroup.h"

// Container of a strokes group's mask objects. The picture and the four mask
// settings come only from the old object stream; in XML a mask group is a
// plain group of its children.
class MaskGraphGroupData : public GraphicsGroupData
{
public:
    MaskGraphGroupData();
    ~MaskGraphGroupData() override;

    unsigned int objectType() const override;
    GraphicsData* createData() const override;
    int getPropertyInt(unsigned int id, int def) override;
    bool getPropertyBool(unsigned int id, bool def) override;
    bool readFromStream(ObjStreamReader* reader) override;
    bool isTransparentForHit() const override;

    const TGraphicsBase& picture() const { return _picture; }

private:
    TGraphicsBase _picture;
    bool _inverted = false;
    qint32 _tolerance = 0;
    bool _transparent = false;
    qint32 _transparency = 0;
};

class TMaskGraphGroup : public TGraphicsGroup
{
public:
    // A new mask group: no children, no picture.
    TMaskGraphGroup();
    TMaskGraphGroup(const vxGraphics& other) : TGraphicsGroup(other) {}
    explicit TMaskGraphGroup(MaskGraphGroupData* data);

    inline MaskGraphGroupData* data() const;
    MaskGraphGroupData* operator->() const { return data(); }
};

Q_DECLARE_METATYPE(TMaskGraphGroup)

inline TMaskGraphGroup::TMaskGraphGroup(MaskGraphGroupData* data) : TGraphicsGroup(data) {}
inline MaskGraphGroupData* TMaskGraphGroup::data() const { return static_cast<MaskGraphGroupData*>(_d); }
