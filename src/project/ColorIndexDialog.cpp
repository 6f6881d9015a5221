/*
 * Splits the selected form into copies, one for each colour or grey band of the layer's source
 * picture, and gives each copy's strokes a further angle. The source is looked up when the dialog
 * opens, which decides between the two ways of splitting, and again on Start, which does the work.
 * With a colour table the copies get masks traced from the picture; without one they get band
 * pictures as stroke properties. Both ways gather the copies in a new section, which addSection()
 * puts into the document and whose children it selects.
 */
#include "project/ColorIndexDialog.h"

#include "commands/MaskPicture.h"
#include "commands/commAddToModel.h"
#include "model/TLayer.h"
#include "model/TObjects.h"
#include "model/vEnvironment.h"
#include "templates/TStrokesTemplate.h"
#include "view/vGLWidget.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

const unsigned int FreeMeshType = 0x1004101u;
const unsigned int PropAngle = 0x11000002u;
const unsigned int PropColorMode = 0x11000040u;
const unsigned int GroupColor = 0x2040000u;
const unsigned int PropMaskTransparent = 0x13080017u;
// The four picture properties take the same band in _render_coloured(); the last three are left
// alone when the original thickness is kept.
const unsigned int PropContinuityPict = 0x11000101u;
const unsigned int PropBasreliefPict = 0x11000102u;
const unsigned int PropThicknessPict = 0x11000103u;
const unsigned int PropDashesPict = 0x11000104u;
// Upper limit of the colour box once a source is found, with or without a colour table.
const int MaxColors = 255;

// Gives the code outside the dialog class, such as the Ui setupUi(), the "ColorIndexDialog"
// translation context.
QString tr(const char* text)
{
    return QCoreApplication::translate("ColorIndexDialog", text);
}

// Looks at direct children only and skips null ones. Callers change a copy through the handles
// returned here.
QList<TStrokesTemplate> templatesOf(const TFreeMesh& mesh)
{
    QList<TStrokesTemplate> list;
    for (const TGraphicsBase& child : mesh->GraphicsGroupData::children()) {
        if (!child.isNull() && TObjects::isStrokesTemplate(child->objectType()))
            list.append(TStrokesTemplate(child));
    }
    return list;
}

// A copy of the form, apart from the original and not selected. It holds
// none of the form's strokes: those lie at the form's angles over the whole
// form, and a copy shown or saved with them before its own build would cover
// the page once per copy. Its mask limits only itself: the copies lie one
// over another, and a copy whose mask hid the forms below would wipe out the
// parts of the picture its siblings draw (the form itself still hides what
// it hid).
TFreeMesh copyOf(const TFreeMesh& mesh)
{
    // May be null when cloning fails; both splitting loops test for that and go on with the next
    // colour or band.
    const TFreeMesh copy(mesh.clone());
    if (!copy.isNull()) {
        copy->setSelected(false);
        copy->clearRendered();
        copy->setPropertyBool(PropMaskTransparent, true);
    }
    return copy;
}

void setOwnColour(const TStrokesTemplate& t, QRgb colour)
{
    // The alpha byte is forced to full: 0x00336699 is stored as 0xff336699.
    t->setPropertyVariant(GroupColor, QVariant(uint(colour | 0xff000000u)));
    // The colour setting picks black or white for those colours: the copy
    // keeps its own colour whatever it is.
    t->setPropertyInt(PropColorMode, 2);
    t->doChanged_s();
}

} // namespace

void Ui::ColorIndexDialog::setupUi(QDialog* dialog)
{
    dialog->setObjectName(QStringLiteral("ColorIndexDialog"));
    dialog->resize(289, 263);
    verticalLayout = new QVBoxLayout(dialog);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));

    messageLabel = new QLabel(dialog);
    messageLabel->setObjectName(QStringLiteral("messageLabel"));
    messageLabel->setWordWrap(true);
    messageLabel->hide();
    verticalLayout->addWidget(messageLabel);

    formLayout = new QFormLayout;
    formLayout->setObjectName(QStringLiteral("formLayout"));
    // The labels line up at their right end, by the fields they name.
    formLayout->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label = new QLabel(dialog);
    label->setObjectName(QStringLiteral("label"));
    colorEdit = new QSpinBox(dialog);
    colorEdit->setObjectName(QStringLiteral("colorEdit"));
    // Provisional: init() lowers the upper end to what the picture allows, 255 at most.
    colorEdit->setRange(1, 256);
    formLayout->setWidget(0, QFormLayout::LabelRole, label);
    formLayout->setWidget(0, QFormLayout::FieldRole, colorEdit);
    label_2 = new QLabel(dialog);
    label_2->setObjectName(QStringLiteral("label_2"));
    overlapEdit = new QSpinBox(dialog);
    // This box and the angle box keep a spin box's default range of 0 to 99, so neither gives a
    // negative number.
    overlapEdit->setObjectName(QStringLiteral("overlapEdit"));
    formLayout->setWidget(1, QFormLayout::LabelRole, label_2);
    formLayout->setWidget(1, QFormLayout::FieldRole, overlapEdit);
    label_4 = new QLabel(dialog);
    label_4->setObjectName(QStringLiteral("label_4"));
    label_4->setMinimumWidth(120);
    label_4->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    angleEdit = new QSpinBox(dialog);
    angleEdit->setObjectName(QStringLiteral("angleEdit"));
    formLayout->setWidget(2, QFormLayout::LabelRole, label_4);
    formLayout->setWidget(2, QFormLayout::FieldRole, angleEdit);
    colouredBox = new QCheckBox(dialog);
    colouredBox->setObjectName(QStringLiteral("colouredBox"));
    formLayout->setWidget(3, QFormLayout::FieldRole, colouredBox);
    originalThick = new QCheckBox(dialog);
    originalThick->setObjectName(QStringLiteral("originalThick"));
    formLayout->setWidget(4, QFormLayout::FieldRole, originalThick);
    verticalLayout->addLayout(formLayout);

    horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    startButton = new QPushButton(dialog);
    startButton->setObjectName(QStringLiteral("startButton"));
    closeButton = new QPushButton(dialog);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    horizontalLayout->addWidget(startButton);
    horizontalLayout->addWidget(closeButton);
    verticalLayout->addLayout(horizontalLayout);

    dialog->setWindowTitle(tr("Indexed Color"));
    label->setText(tr("Colors:"));
    label_2->setText(tr("Overlap:"));
    label_4->setText(tr("Angle step:"));
    colouredBox->setText(tr("Coloured"));
    originalThick->setText(tr("Original thickness"));
    startButton->setText(tr("Start"));
    closeButton->setText(tr("Close"));
    // Binds the two button slots through the object names set above, so it stays after them.
    QMetaObject::connectSlotsByName(dialog);
}

ColorIndexDialog::ColorIndexDialog(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    QSettings settings(QStringLiteral("quillion_config"), QStringLiteral("project_config"));
    // Remembered choices go in first; init() runs last because a picture with a colour table
    // overrides the colour count.
    colorEdit->setValue(settings.value(QStringLiteral("index_colors"), 9).toInt());
    overlapEdit->setValue(settings.value(QStringLiteral("index_overlap"), 0).toInt());
    colouredBox->setChecked(settings.value(QStringLiteral("index_coloured"), 0).toInt() != 0);
    angleEdit->setValue(settings.value(QStringLiteral("angle_step"), 10).toInt());
    originalThick->setChecked(settings.value(QStringLiteral("orig_thick"), 0).toInt() != 0);
    init();
}

ColorIndexDialog::~ColorIndexDialog() = default;

// Fills the source step by step and stops at the first thing missing, with the reason in why.
// After false the source may be half filled, and the callers do not use it.
bool ColorIndexDialog::findSource(Source& source, QString& why) const
{
    source.view = vEnvironment::glWidget();
    if (!source.view || source.view->document().isNull()) {
        why = tr("There is no open document.");
        return false;
    }
    source.view->fetchSelection();
    const QList<TGraphicsBase> selected = source.view->selection(false)->children();
    // Only the first selected object counts; others selected with it are ignored.
    if (selected.isEmpty() || selected.first().isNull() || selected.first()->objectType() != FreeMeshType) {
        why = tr("Select the form to split first.");
        return false;
    }
    source.mesh = TFreeMesh(selected.first());
    TLayer active;
    TGraphicsBase section;
    // An active layer that is itself a section is used directly, otherwise its section is looked
    // up. The comma expression makes the plain assignment count as success, so both branches give
    // a bool.
    if (!source.view->getActiveLayer(active) || active.isNull()
        || !(TObjects::isSection(active->objectType()) ? (section = active, true)
                                                        : vEnvironment::getLrSection(active, section))) {
        why = tr("There is no active layer section to add the copies to.");
        return false;
    }
    source.layer = TLrSection(section);
    source.picture = source.layer.sourcePict(true);
    // A picture without pixels is still one: it is cut into grey bands.
    if (source.picture.isNull()) {
        why = tr("The layer has no source picture to split by.");
        return false;
    }
    return true;
}

void ColorIndexDialog::init()
{
    Source source;
    if (!findSource(source, _problem)) {
        // Nothing to split: the dialog says why rather than closing as if done.
        messageLabel->setText(_problem);
        messageLabel->show();
        startButton->setEnabled(false);
        return;
    }
    // The count decides the mode. With 16 colours the box is set to 16 and cannot go higher; with
    // 300 it stops at 255, and pixels of the remaining colours go to the nearest one kept. With
    // none, the remembered count stays and grey bands are used.
    const int n = source.picture.colorsCount();
    _colors_count = std::min(n, MaxColors);
    if (n >= 1) {
        colorEdit->setMaximum(_colors_count);
        colorEdit->setValue(_colors_count);
        _indexed = true;
    } else {
        _indexed = false;
        colouredBox->setEnabled(true);
        colorEdit->setMaximum(MaxColors);
    }
}

void ColorIndexDialog::on_startButton_clicked()
{
    // Both buttons go off before events are processed, so a waiting click can neither start a
    // second split nor close the dialog halfway. Processing the events also lets the disabled
    // state be painted.
    startButton->setEnabled(false);
    closeButton->setEnabled(false);
    QCoreApplication::processEvents();

    QSettings settings(QStringLiteral("quillion_config"), QStringLiteral("project_config"));
    settings.setValue(QStringLiteral("index_colors"), colorEdit->value());
    settings.setValue(QStringLiteral("index_overlap"), overlapEdit->value());
    settings.setValue(QStringLiteral("index_coloured"), colouredBox->isChecked() ? 1 : 0);
    settings.setValue(QStringLiteral("angle_step"), angleEdit->value());
    settings.setValue(QStringLiteral("orig_thick"), originalThick->isChecked() ? 1 : 0);

    // Found afresh rather than kept from the opening, since the handles have to fit the document
    // and selection as they are now.
    Source source;
    QString why;
    if (!findSource(source, why)) {
        messageLabel->setText(why);
        messageLabel->show();
        // Start stays off after a failure; closing is all that is left to do.
        closeButton->setEnabled(true);
        return;
    }
    if (_indexed)
        _render_indexed(source);
    else
        _render_coloured(source);

    // Sent after the copies are in the document and selected, so the render asked for last finds
    // them.
    vEnvironment* hub = vEnvironment::instance();
    emit hub->commandExecuted();
    emit hub->updateWorkspace();
    emit hub->updateUIRequest();
    emit hub->startRender();
    accept();
}

void ColorIndexDialog::on_closeButton_clicked()
{
    accept();
}

void ColorIndexDialog::_render_indexed(const Source& source)
{
    const QList<unsigned int> table = source.picture.colorsTable();
    // Bounded by the table as well as the box: 9 asked for with a table of 4 gives 4 copies. The
    // first entries of the table are the ones used.
    const int count = std::min(colorEdit->value(), int(table.size()));
    const int overlap = overlapEdit->value();
    const double step = angleEdit->value();
    QVector<QRgb> colours;
    for (int i = 0; i < count; ++i)
        colours.append(table.at(i));
    // Every colour's mask from one pass over the picture. With fewer copies
    // than the picture has colours, a pixel goes to the copy of the nearest
    // colour: the copies together cover the picture once, as the form did.
    const QVector<QList<TGraphicsBase>> masks = MaskPicture::traceNearestColours(source.picture.image(), colours);
    const QSize size = source.picture.image().size();

    // Stands apart from the document while it is being filled; addSection() brings it in as a
    // whole.
    TLrSection section;
    double angle = 0.0;
    for (int i = 0; i < count; ++i) {
        const TFreeMesh copy = copyOf(source.mesh);
        // The angle moves on only after a copy is made, so a failed clone leaves no gap in the
        // sequence of angles.
        if (copy.isNull())
            continue;
        copy->setMaskEnabled(true);
        section->addChild(copy);
        copy->setOwner(section);

        const TGraphicsGroup& mask = copy->maskObjects();
        if (!mask.isNull()) {
            // The clone may bring mask objects of the form along; they are dropped so that the
            // outlines of this colour alone remain. The index into the masks is the index into the
            // colours.
            mask->clear();
            mask->append(masks.at(i));
            copy->setMaskObjects(mask);
        }
        // No map image is given, just the picture's area in pixels: a picture of 800 by 600 gives
        // a rectangle from 0, 0 with that size.
        copy->setMaskMapImage(QImage(), QRectF(0, 0, size.width(), size.height()));
        // The overlap serves as the mask's tolerance here, while _render_coloured() uses the same
        // box as the blur of its bands.
        copy->setTolerance(overlap);
        copy->setMaskChanged(true);
        copy->setNeedRender(RenderContinuity);

        for (const TStrokesTemplate& t : templatesOf(copy)) {
            // With the box unticked the templates keep the colours they had in the form.
            if (colouredBox->isChecked())
                setOwnColour(t, colours.at(i));
            // The angle replaces the template's own instead of adding to it: with a step of 10 the
            // copies stand at 0, 10, 20 and so on, and all templates of one copy share the value.
            t->setPropertyDouble(PropAngle, angle);
        }
        angle += step;
    }
    addSection(source, section);
}

void ColorIndexDialog::_render_coloured(const Source& source)
{
    const int count = colorEdit->value();
    // Held at 0 or above before the cast, as a negative number would turn into a huge unsigned
    // one.
    const unsigned int blur = unsigned(std::max(0, overlapEdit->value()));
    const double step = angleEdit->value();
    TLrSection section;
    // Guards the division below; with no bands an empty section is passed on.
    if (count >= 1) {
        const int width = 256 / count;
        double angle = 0.0;
        for (int k = 1; k <= count; ++k) {
            // With 4 bands the width is 64 and the bands are 0 to 64, 64 to 128, 128 to 192 and
            // 192 to 255, the last end cut from 256. Neighbours share their border value.
            int lo = int(width * (k - 1));
            if (lo < 1)
                lo = 0;
            int hi = int(width * k);
            if (hi > 254)
                hi = 255;
            const TFreeMesh copy = copyOf(source.mesh);
            if (copy.isNull())
                continue;
            // Made once per copy and given to all its templates.
            const TPict band = source.picture.indexed(unsigned(lo), unsigned(hi), blur);
            for (const TStrokesTemplate& t : templatesOf(copy)) {
                if (colouredBox->isChecked()) {
                    // The grey moves from near the lower end of the band to its upper end as k
                    // grows. With 4 bands the first gets 0.25 * 64 + 0.75 * 0 = 16, the second 96,
                    // the third 176 and the last 255.
                    const double share = double(k) / count;
                    const int grey = int(share * hi + (1.0 - share) * lo);
                    setOwnColour(t, qRgb(grey, grey, grey));
                    t->setVisible(true);
                }
                t->setPropertyDouble(PropAngle, angle);
                // Continuity follows the band in either case, since that is what confines the
                // copy's strokes to its tones; thickness, relief and dashes follow it only when
                // the form's own are not wanted.
                if (!originalThick->isChecked()) {
                    t->setPropertyObject(PropThicknessPict, band);
                    t->setPropertyObject(PropBasreliefPict, band);
                    t->setPropertyObject(PropDashesPict, band);
                }
                t->setPropertyObject(PropContinuityPict, band);
            }
            // Shown even if the form it was cloned from is hidden.
            copy->setVisible(true);
            copy->doChanged_s();
            section->addChild(copy);
            copy->setOwner(section);
            angle += step;
        }
    }
    addSection(source, section);
}

void ColorIndexDialog::addSection(const Source& source, const TLrSection& section)
{
    // The target is the layer's section found by findSource(), and the new section goes in whole,
    // so a single command covers all copies.
    source.view->execute(new commAddToModel(tr("Index Image"), TGraphicsGroup(source.layer), section, source.view),
                         true);
    // The copies are what was made: they become the selection, which the
    // render that Start asks for next builds, so they show on the page at once.
    const QList<TGraphicsBase> copies = section->children();
    // With no copy made, the selection stays as it was.
    if (!copies.isEmpty())
        source.view->setSelection(copies, true);
}
