#include "rendering/TFreeMesh.h"

#include "view/PaintParams.h"

#include <gtest/gtest.h>

#include <QVector>

namespace {

// A template stand-in that counts its paints.
class CountingData : public GraphicsGroupData
{
public:
    void paintGl(PaintParams*) override { ++paints; }
    int paints = 0;
};

} // namespace

TEST(FreeMesh, PaintsOneTemplatePerLevel)
{
    struct Case {
        int level;
        QVector<int> expected;
    };
    const Case cases[] = {{-1, {1, 1, 1}}, {0, {1, 0, 0}}, {2, {0, 0, 1}}, {3, {0, 0, 0}}};
    for (const Case& c : cases) {
        TFreeMesh mesh(QRectF(0, 0, 100, 100));
        QVector<CountingData*> templates;
        for (int i = 0; i < 3; ++i) {
            templates.append(new CountingData);
            mesh->addChild(TGraphicsBase(templates.last()));
        }
        PaintParams params;
        params.levelIndex = c.level;
        mesh->paintGl(&params);
        QVector<int> painted;
        for (CountingData* t : templates)
            painted.append(t->paints);
        EXPECT_EQ(painted, c.expected) << c.level;
        EXPECT_EQ(mesh->outline(), QRectF(0, 0, 100, 100));
    }
}
