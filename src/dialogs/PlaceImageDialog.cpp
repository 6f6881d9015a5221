/*
 * Offers three exclusive choices, disables those the caller rules out and reports the one picked
 * as an Action code. The constructor checks an open choice in advance, so pressing OK at once
 * already gives a usable answer. Whether the user pressed OK or Cancel is known only from the
 * dialog's result, not from action().
 */
#include "dialogs/PlaceImageDialog.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QSpacerItem>
#include <QVBoxLayout>

// The flags come in another order than the buttons on screen, with Replace Current before New
// Layer. Being three bools, they can be swapped in a call without the compiler noticing.
PlaceImageDialog::PlaceImageDialog(bool new_project, bool replace_current, bool new_layer, QWidget* parent)
    : QDialog(parent)
    , _new_project(new QRadioButton(tr("New Project"), this))
    , _create_layer(new QRadioButton(tr("New Layer"), this))
    , _replace_current(new QRadioButton(tr("Replace Current"), this))
    , _group(new QButtonGroup(this))
{
    setWindowTitle(tr("Place Image"));
    resize(262, 154);
    _new_project->setObjectName(QStringLiteral("newProject"));
    _create_layer->setObjectName(QStringLiteral("createLayer"));
    _replace_current->setObjectName(QStringLiteral("replaceCurrent"));
    _group->setObjectName(QStringLiteral("buttonGroup"));
    _group->setExclusive(true);
    // This order is the one shown from top to bottom and the one in which a substitute for New
    // Project is sought. The table in action() follows it too.
    const QList<QRadioButton*> choices = {_new_project, _create_layer, _replace_current};
    for (QRadioButton* choice : choices)
        _group->addButton(choice);
    _new_project->setEnabled(new_project);
    _create_layer->setEnabled(new_layer);
    _replace_current->setEnabled(replace_current);
    // What shows checked is what OK hands back: a ruled-out New Project
    // gives the check to the first choice that is open.
    QRadioButton* checked = _new_project;
    // With New Project ruled out and the other two open, New Layer gets the check and action()
    // gives 3. With all three ruled out, the check stays on the disabled New Project and action()
    // gives NoAction.
    if (!checked->isEnabled()) {
        for (QRadioButton* choice : choices) {
            if (choice->isEnabled()) {
                checked = choice;
                break;
            }
        }
    }
    checked->setChecked(true);

    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    outer->setContentsMargins(12, 12, 12, 6);
    auto* column = new QVBoxLayout();
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(14);
    for (QRadioButton* choice : choices)
        column->addWidget(choice);
    outer->addLayout(column);
    outer->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    buttons->setOrientation(Qt::Horizontal);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* row = new QHBoxLayout();
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setContentsMargins(0, 12, 0, 12);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row->addWidget(buttons);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    outer->addLayout(row);
}

PlaceImageDialog::~PlaceImageDialog() = default;

int PlaceImageDialog::action() const
{
    // Pairs each button with its code in screen order, which is not the numeric order of the
    // codes: 1, 3, 2.
    const struct
    {
        QRadioButton* button;
        Action code;
    } choices[] = {{_new_project, NewProject}, {_create_layer, NewLayer}, {_replace_current, ReplaceCurrent}};
    // Being checked is not enough, since a disabled radio button can still hold the check.
    for (const auto& choice : choices)
        if (choice.button->isChecked() && choice.button->isEnabled())
            return choice.code;
    for (const auto& choice : choices)
        if (choice.button->isEnabled())
            return choice.code;
    return NoAction;
}
