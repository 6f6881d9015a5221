// The mask, fusion and form-edge operations of the controller on a shown
// view: invert, contract, expand and border of a form's raster mask against
// a disc erosion and dilation computed here, each one undo step that undoes
// exactly; the insert-edge test as one table; the fusion switch.

#include "DialogTestSupport.h"
#include "ProjectTestSupport.h"

#include "commands/MaskPicture.h"
#include "dialogs/MaskModifyDialog.h"
#include "model/TLayer.h"
#include "model/TLrSection.h"
#include "rendering/TFreeMesh.h"
#include "tools/vCurveControl.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPainterPath>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QUndoStack>

using namespace projecttest;

namespace {

// A page with one form over all of it whose raster mask is a rectangle
// joined to a disc, with a round hole, in the pixels of the page's picture.
class MaskScene : public ControllerFixture
{
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        vDocument document(QSizeF(60, 40), 72);
        model = TLrSection(document.model());
        size = document.documentPict().image().size();
        form = TFreeMesh(document->boundingRect());
        model->addChild(form);
        view->installDocument(document);
        view->resize(400, 300);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));

        QList<TGraphicsBase> objects;
        QPainterPath shape;
        shape.addRect(QRectF(20, 30, 70, 40));
        shape.addEllipse(QPointF(110, 60), 30, 30);
        MaskPicture::paint(objects, shape, QBrush(Qt::black));
        QPainterPath hole;
        hole.addEllipse(QPointF(45, 50), 8, 8);
        MaskPicture::paint(objects, hole, QBrush(Qt::white));
        form->maskObjects()->append(objects);
        form->setMaskObjects(form->maskObjects());
        form->setMaskEnabled(true);
        view->setSelection({form}, true);
    }

    QImage mask() const { return MaskPicture::render(form->maskObjects()->children(), size); }

    QStringList rows() const
    {
        QStringList out;
        for (int i = 0; i < view->undoStack()->count(); ++i)
            out << view->undoStack()->text(i);
        return out;
    }

    TLrSection model{vxGraphics()};
    TFreeMesh form{vxGraphics()};
    QSize size;
};

// Black pixels of a mask picture, row by row.
QVector<char> black(const QImage& image)
{
    QVector<char> out(image.width() * image.height());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            out[y * image.width() + x] = qGray(image.pixel(x, y)) < 128;
    return out;
}

// Brute force: whether any pixel of the picture within `r` (centre to
// centre) of (x, y) is black (`want` true) or white (`want` false).
bool anyWithin(const QVector<char>& plane, int w, int h, int x, int y, int r, bool want)
{
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
            if (dx * dx + dy * dy > r * r)
                continue;
            const int nx = x + dx;
            const int ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                continue;
            if (bool(plane[ny * w + nx]) == want)
                return true;
        }
    return false;
}

QVector<char> dilate(const QVector<char>& plane, int w, int h, int r)
{
    QVector<char> out(plane.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out[y * w + x] = anyWithin(plane, w, h, x, y, r, true);
    return out;
}

QVector<char> erode(const QVector<char>& plane, int w, int h, int r)
{
    QVector<char> out(plane.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out[y * w + x] = plane[y * w + x] && !anyWithin(plane, w, h, x, y, r, false);
    return out;
}

double agreement(const QVector<char>& a, const QVector<char>& b)
{
    int same = 0;
    for (int i = 0; i < a.size(); ++i)
        same += a[i] == b[i];
    return a.isEmpty() ? 0.0 : double(same) / a.size();
}

int count(const QVector<char>& plane)
{
    return int(std::count(plane.begin(), plane.end(), char(1)));
}

const unsigned int CurveControlType = 0x1001004u;

} // namespace

// Each operation changes the mask as the disc erosion or dilation says, as
// one named undo step; undo gives the mask back pixel for pixel, redo the
// changed one.
TEST_F(MaskScene, OperationsMatchDiscMorphologyAsOneUndoStepEach)
{
    struct Case
    {
        const char* text;
        int operation;
        int amount;
    };
    const Case cases[] = {
        {"invert mask", 1, -1}, {"contract mask", 2, 3}, {"contract mask", 2, 1},
        {"expand mask", 3, 4},  {"border mask", 4, 5},   {"border mask", 4, 2},
    };
    const QImage original = mask();
    const int w = original.width();
    const int h = original.height();
    const QVector<char> plane = black(original);
    ASSERT_GT(count(plane), 3000);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.amount));
        view->undoStack()->clear();
        switch (c.operation) {
        case 1: controller->maskInvert(); break;
        case 2: controller->maskContract(c.amount); break;
        case 3: controller->maskExpand(c.amount); break;
        default: controller->maskBorder(c.amount); break;
        }
        ASSERT_EQ(rows(), QStringList{QString::fromLatin1(c.text)});
        QVector<char> expected(plane.size());
        if (c.operation == 1) {
            for (int i = 0; i < plane.size(); ++i)
                expected[i] = !plane[i];
        } else if (c.operation == 2) {
            expected = erode(plane, w, h, c.amount);
        } else if (c.operation == 3) {
            expected = dilate(plane, w, h, c.amount);
        } else {
            // A band centred on the edge: the larger half outside.
            const QVector<char> outer = dilate(plane, w, h, c.amount - c.amount / 2);
            const QVector<char> inner = erode(plane, w, h, c.amount / 2);
            for (int i = 0; i < plane.size(); ++i)
                expected[i] = outer[i] && !inner[i];
        }
        const QImage changed = mask();
        const QVector<char> result = black(changed);
        EXPECT_GE(agreement(result, expected), 0.99);
        EXPECT_NE(count(result), count(plane));

        view->undo();
        EXPECT_EQ(mask(), original);
        view->redo();
        EXPECT_EQ(mask(), changed);
        view->undo();
        ASSERT_EQ(mask(), original);
    }
}

// The main window's Contract: the mask-modify dialog asks for the amount,
// typed by the person, and its value reaches the controller; Cancel leaves
// the mask and the history alone.
TEST_F(MaskScene, ContractTakesTheAmountTypedIntoTheDialog)
{
    const QImage original = mask();
    auto run = [this](bool accept) {
        MaskModifyDialog dialog(MaskModifyDialog::Contract);
        QTimer::singleShot(0, &dialog, [&dialog, accept] {
            auto* shown = qobject_cast<MaskModifyDialog*>(QApplication::activeModalWidget());
            ASSERT_EQ(shown, &dialog);
            auto* label = shown->findChild<QLabel*>(QStringLiteral("modifyLabel"));
            auto* edit = shown->findChild<QSpinBox*>(QStringLiteral("modifyEdit"));
            auto* buttons = shown->findChild<QDialogButtonBox*>();
            ASSERT_TRUE(label && edit && buttons);
            EXPECT_EQ(shown->windowTitle(), QStringLiteral("Modify Mask"));
            EXPECT_EQ(label->text(), QStringLiteral("Contract by:"));
            EXPECT_EQ(edit->suffix(), QStringLiteral(" px"));
            EXPECT_EQ(edit->minimum(), 1);
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, QStringLiteral("4"));
            QTest::mouseClick(buttons->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel),
                              Qt::LeftButton);
        });
        if (dialog.exec() == QDialog::Accepted)
            controller->maskContract(dialog.value());
    };
    run(false);
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_EQ(mask(), original);
    run(true);
    ASSERT_EQ(rows(), QStringList{QStringLiteral("contract mask")});
    const QVector<char> plane = black(original);
    const QVector<char> expected = erode(plane, original.width(), original.height(), 4);
    EXPECT_GE(agreement(black(mask()), expected), 0.99);
}

// With nothing selected, or a form whose mask is off, the commands change
// no mask, leave no history and start no render.
TEST_F(MaskScene, NothingToChangeLeavesNoStep)
{
    int renders = 0;
    QObject::connect(vEnvironment::instance(), &vEnvironment::startRender, view.get(), [&renders] { ++renders; });
    const QImage original = mask();
    view->setSelection({}, true);
    controller->maskExpand(3);
    EXPECT_EQ(renders, 0);
    view->setSelection({form}, true);
    form->setMaskEnabled(false);
    controller->maskInvert();
    EXPECT_EQ(renders, 0);
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_EQ(mask(), original);
}

// The fusion switch acts on one selected section only.
TEST_F(MaskScene, FusionOfTemplatesSwitchesTheOneSelectedSection)
{
    TLrSection section(QStringLiteral("Layer"));
    model->addChild(section);
    view->setSelection({form}, true);
    controller->setFusionOfTemplates(true);
    EXPECT_FALSE(section->isFusionOfTemplates());
    view->setSelection({section, form}, true);
    controller->setFusionOfTemplates(true);
    EXPECT_FALSE(section->isFusionOfTemplates());
    view->setSelection({section}, true);
    controller->setFusionOfTemplates(true);
    EXPECT_TRUE(section->isFusionOfTemplates());
    controller->setFusionOfTemplates(false);
    EXPECT_FALSE(section->isFusionOfTemplates());
    EXPECT_TRUE(rows().isEmpty());
}

// Whether an edge may be inserted beside the edge under edit, for first,
// middle and last row and column edges, the two flags, an only edge, and
// operations out of range. The grid's middle edges come from the
// controller's own insert commands.
TEST_F(MaskScene, EdgeInsertionIsAllowedAsTheEdgeAndFlagsSay)
{
    EXPECT_FALSE(controller->canEdgeInsertTo(0));
    auto edit = [this](const vCurve& edge) {
        view->clearControls(CurveControlType);
        vCurveControl control(view.get());
        control.setCurve(edge, QTransform());
        view->appendControl(control);
    };
    edit(form.rowsEdges().first());
    controller->insertEdgeUnder();
    edit(form.colsEdges().last());
    controller->insertEdgeToLeft();
    ASSERT_EQ(rows(), (QStringList{QStringLiteral("insert edge under"), QStringLiteral("insert edge to left")}));
    const QList<vCurve> r = form.rowsEdges();
    const QList<vCurve> c = form.colsEdges();
    ASSERT_EQ(r.size(), 3);
    ASSERT_EQ(c.size(), 3);

    struct Case
    {
        const char* name;
        vCurve edge;
        int flags;
        // above, under, left, right
        bool allowed[4];
    };
    const Case cases[] = {
        {"first row", r[0], 0, {false, true, false, false}},
        {"middle row", r[1], 0, {true, true, false, false}},
        {"last row", r[2], 0, {true, false, false, false}},
        {"first column", c[0], 0, {false, false, false, true}},
        {"middle column", c[1], 0, {false, false, true, true}},
        {"last column", c[2], 0, {false, false, true, false}},
        {"middle row, no row inserts", r[1], 2, {false, false, false, false}},
        {"middle row, no column inserts", r[1], 4, {true, true, false, false}},
        {"middle column, no column inserts", c[1], 4, {false, false, false, false}},
        {"middle column, no row inserts", c[1], 2, {false, false, true, true}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        form.setFlag(TFreeMesh::NoRowInsert, k.flags & 2);
        form.setFlag(TFreeMesh::NoColInsert, k.flags & 4);
        edit(k.edge);
        for (int op = 0; op < 4; ++op)
            EXPECT_EQ(controller->canEdgeInsertTo(op), k.allowed[op]) << "operation " << op;
        EXPECT_FALSE(controller->canEdgeInsertTo(4));
        EXPECT_FALSE(controller->canEdgeInsertTo(-1));
    }
    form.setFlag(TFreeMesh::NoRowInsert, false);
    form.setFlag(TFreeMesh::NoColInsert, false);

    // An only column edge allows both sides, an only row edge neither.
    form->columnEdges() = {c[1]};
    edit(c[1]);
    EXPECT_TRUE(controller->canEdgeInsertTo(2));
    EXPECT_TRUE(controller->canEdgeInsertTo(3));
    form->rowEdges() = {r[1]};
    edit(r[1]);
    EXPECT_FALSE(controller->canEdgeInsertTo(0));
    EXPECT_FALSE(controller->canEdgeInsertTo(1));
    form->rowEdges() = r;
    form->columnEdges() = c;

    // A curve under edit that is no grid edge allows nothing, and inserts nothing.
    edit(vCurve(QRectF(0, 0, 10, 10)));
    for (int op = 0; op < 4; ++op)
        EXPECT_FALSE(controller->canEdgeInsertTo(op));
    controller->insertEdgeAbove();
    EXPECT_EQ(rows().size(), 2);
    view->clearControls(CurveControlType);
}

// A form asked for through the hub lands in the section given, movable, as
// one undo step; an object that is no section gets none.
TEST_F(MaskScene, FormsAreMadeOnRequestInASectionOnly)
{
    vEnvironment* hub = vEnvironment::instance();
    TGraphicsBase made;
    emit hub->createFormRequested(form, QRectF(10, 10, 50, 30), true, made);
    EXPECT_TRUE(made.isNull());
    TLayer layer;
    model->addChild(layer);
    emit hub->createFormRequested(layer, QRectF(10, 10, 50, 30), true, made);
    EXPECT_TRUE(made.isNull());
    EXPECT_TRUE(rows().isEmpty());

    emit hub->createFormRequested(model, QRectF(10, 10, 50, 30), true, made);
    ASSERT_FALSE(made.isNull());
    EXPECT_EQ(made->objectType(), 0x1004101u);
    EXPECT_EQ(made->owner(), TGraphicsBase(model));
    EXPECT_TRUE(TFreeMesh(made)->enbl_move);
    EXPECT_EQ(rows(), QStringList{QStringLiteral("create layer")});
}
