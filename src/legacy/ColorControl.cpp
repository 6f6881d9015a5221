/*
 * Shows a template's colour mode in a box with a colour button and writes the user's choice back
 * to the templates held through PropertiesBasics. updateControls loads the form and remembers what
 * it showed. A change of the box or button goes through _commit to valuesChanged, which compares
 * the form with that memory and writes only on a difference. _written carries the outcome back to
 * _commit, which then closes the edit and emits colorChanged.
 */
#include "legacy/ColorControl.h"

#include "dialogs/QtColorPicker.h"
#include "model/vEnvironment.h"
#include "templates/TStrokesTemplate.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// The code of a colour edit among the editors' undo steps.
const int UndoCode = 12;
// Both the index of the Palette item and the color_mode value stored for it, so the items must
// stay in the order Black 0, White 1, Palette 2.
const int PaletteMode = 2;

// Guards the TStrokesTemplate conversions below: null objects and other object types are skipped.
bool isTemplate(const TGraphicsBase& object)
{
    return !object.isNull() && StrokesTemplateData::isTemplateType(object->objectType());
}

} // namespace

ColorControl::ColorControl(QWidget* parent) : QWidget(parent), PropertiesBasics(this)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ColorControl"));
    resize(259, 29);
    setMinimumSize(0, 0);
    setMaximumHeight(29);
    setBaseSize(0, 26);
    setWindowTitle(tr("Form"));

    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout"));
    outer->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout();
    row->setObjectName(QStringLiteral("horizontalLayout"));
    outer->addLayout(row);

    _mode_box = new QComboBox(this);
    _mode_box->setObjectName(QStringLiteral("colorMode"));
    _mode_box->setMinimumHeight(26);
    _mode_box->setMaximumHeight(26);
    _mode_box->addItem(QIcon(QStringLiteral(":/images/resources/black.png")), tr("Black"));
    _mode_box->addItem(QIcon(QStringLiteral(":/images/resources/white.png")), tr("White"));
    _mode_box->addItem(QIcon(QStringLiteral(":/images/resources/palette.png")), tr("Palette"));
    row->addWidget(_mode_box);

    _picker = new QtColorPicker(this, 16, true);
    _picker->setObjectName(QStringLiteral("colorPicker"));
    _picker->setFixedSize(20, 20);
    _picker->setIconSize(QSize(22, 22));
    _picker->setAutoRaise(true);
    _picker->setText(tr("..."));
    row->addWidget(_picker);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    _picker->setPhotoshopColors();
    // The box shows black until a template is shown, and black needs no button.
    _picker->hide();
    // Runs after the items are added, so the box's move from no item to Black writes nothing. The
    // slot is matched by the object name colorMode.
    QMetaObject::connectSlotsByName(this);
    connect(_picker, &QtColorPicker::colorChanged, this, &ColorControl::_color_picker_changed);
    connect(vEnvironment::instance(), &vEnvironment::changedTemplate, this, &ColorControl::_changed_object);
}

ColorControl::~ColorControl() = default;

void ColorControl::updateControls(const TGraphicsBase& object)
{
    if (!isTemplate(object))
        return;
    StrokesTemplateData* t = TStrokesTemplate(object).data();
    // The slot listens to currentIndexChanged, which also fires for changes made by code;
    // unblocked, loading a template would start an edit.
    const QSignalBlocker blocker(_mode_box);
    switch (t->color_mode) {
    case 0:
    case 1:
        _mode_box->setCurrentIndex(t->color_mode);
        _picker->hide();
        break;
    case PaletteMode: {
        _mode_box->setCurrentIndex(PaletteMode);
        QColor colour = QColor::fromRgba(t->color());
        colour.setAlpha(255);
        // Showing a colour is no edit: the button must not announce it.
        _picker->showColor(colour);
        _picker->show();
        break;
    }
    case 3:
        // The box offers no item for this mode: it shows none.
        _mode_box->setCurrentIndex(3);
        _picker->hide();
        break;
    default:
        // Another mode leaves the form and its memory as they were.
        return;
    }
    _shown_mode = t->color_mode;
    _shown_color = t->color_argb;
}

void ColorControl::valuesChanged()
{
    _written = false;
    const int mode = _mode_box->currentIndex();
    // No item is selected while mode 3 is shown, so there is nothing to write.
    if (mode < 0)
        return;
    const QRgb colour = _picker->currentColor().rgba();
    const bool modeChanged = mode != _shown_mode;
    // Black and White ignore the button. Going from Black to Palette with a button colour that
    // differs from the remembered one sets both flags, and mode and colour are written in one
    // step.
    const bool colourChanged = mode == PaletteMode && colour != _shown_color;
    if (!modeChanged && !colourChanged)
        return;
    _shown_mode = mode;
    if (colourChanged)
        _shown_color = colour;
    // Called once, before the first template changes, so one step covers them all.
    storeUndo(tr("Edit color"), UndoCode);
    for (const TGraphicsBase& object : objects()) {
        if (!isTemplate(object))
            continue;
        StrokesTemplateData* t = TStrokesTemplate(object).data();
        t->color_mode = mode;
        if (colourChanged)
            t->color_argb = colour;
        t->needColors = true;
        t->doChanged_s();
    }
    _written = true;
}

void ColorControl::_commit()
{
    valuesChanged();
    if (!_written)
        return;
    editingFinished();
    emit vEnvironment::instance()->colorChanged();
}

void ColorControl::on_colorMode_currentIndexChanged(int index)
{
    if (index < 0 || index > PaletteMode)
        return;
    _picker->setVisible(index == PaletteMode);
    _commit();
}

void ColorControl::_color_picker_changed(const QColor&)
{
    // The button's colour is what is written, whatever the signal carried.
    _commit();
}

void ColorControl::_changed_object(const TGraphicsBase& oldObject, const TGraphicsBase& newObject)
{
    changeObject(oldObject, newObject);
}
