/*
 * Follows the selection and shows the editors of one property id at a time.
 * _selection_group_changed stores the group and, unless it is null or a lone template, refills the
 * combo box with the ids from _collect_properties and builds a page for the chosen one. Page 0 of
 * the stack is blank; a page of editors goes in at index 1, in place of what was there. _page_id
 * keeps the id across selections and lets the combo box slot tell a new choice from a refill.
 */
#include "legacy/PropertiesWidget.h"

#include "commands/vProperties.h"
#include "legacy/AggregatedPropertiesWidget.h"
#include "model/vEnvironment.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A template has all three of these bits, and one of them is ContainerBit: 0x1001100 & 0x100 gives
// 0x100. A type must therefore be tested for a template before it is tested for a container.
const unsigned int TemplateBits = 0x1001100u;
const unsigned int ContainerBit = 0x100u;

// The groups that have a page of editors: line break, thickness, line style,
// colour, dashed line and emboss.
bool hasPage(unsigned int id)
{
    // The low 16 bits must be zero: 0x2030000 has a page, 0x2030001 and 0x2070000 have none.
    return id >= 0x2010000u && id <= 0x2060000u && (id & 0xffffu) == 0;
}

} // namespace

PropertiesWidget::PropertiesWidget(QWidget* parent) : QWidget(parent), _group(vxGraphics())
{
    _build_form();
    _stack->setCurrentIndex(0);
    connect(vEnvironment::instance(), &vEnvironment::selectionGroupChanged, this,
            &PropertiesWidget::_selection_group_changed);
}

PropertiesWidget::~PropertiesWidget() = default;

void PropertiesWidget::_build_form()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("PropertiesWidget"));
    resize(320, 272);
    setWindowTitle(tr("Form"));

    _layout = new QVBoxLayout(this);
    _layout->setObjectName(QStringLiteral("verticalLayout"));
    _layout->setSpacing(2);
    _layout->setContentsMargins(2, 2, 2, 2);

    auto* bar = new QHBoxLayout();
    bar->setObjectName(QStringLiteral("horizontalLayout"));
    bar->setSpacing(2);
    bar->setContentsMargins(2, 2, 2, 2);

    _buttons = new QWidget(this);
    _buttons->setObjectName(QStringLiteral("propertiesButtons"));
    auto* buttons = new QHBoxLayout(_buttons);
    buttons->setObjectName(QStringLiteral("horizontalLayout_2"));
    const QMargins defaults = buttons->contentsMargins();
    buttons->setContentsMargins(defaults.left(), 2, defaults.right(), 2);

    _combo = new QComboBox(_buttons);
    _combo->setObjectName(QStringLiteral("propertiesCombo"));
    QFont font = _combo->font();
    font.setPointSize(10);
    _combo->setFont(font);
    buttons->addWidget(_combo);

    _refresh = new QToolButton(_buttons);
    _refresh->setObjectName(QStringLiteral("toolButton"));
    _refresh->setText(tr("refresh"));
    buttons->addWidget(_refresh);

    bar->addWidget(_buttons);
    _layout->addLayout(bar);

    _stack = new QStackedWidget(this);
    _stack->setObjectName(QStringLiteral("stackedWidget"));

    _properties_page = new QWidget();
    _properties_page->setObjectName(QStringLiteral("propertiesPage"));
    auto* page = new QVBoxLayout(_properties_page);
    page->setObjectName(QStringLiteral("verticalLayout_3"));
    page->setSpacing(2);
    page->setContentsMargins(2, 2, 2, 2);
    auto* empty = new QHBoxLayout();
    empty->setObjectName(QStringLiteral("horizontalLayout_3"));
    const QMargins emptyDefaults = empty->contentsMargins();
    empty->setContentsMargins(emptyDefaults.left(), 0, emptyDefaults.right(), emptyDefaults.bottom());
    page->addLayout(empty);
    _stack->addWidget(_properties_page);

    _hide_page = new QWidget();
    _hide_page->setObjectName(QStringLiteral("hidePage"));
    _stack->addWidget(_hide_page);

    _layout->addWidget(_stack);

    // Connects on_propertiesCombo_currentIndexChanged and on_toolButton_clicked through the object
    // names set above; renaming either child would break its connection without a compile error.
    QMetaObject::connectSlotsByName(this);
}

void PropertiesWidget::_selection_group_changed(const TGraphicsGroup& group)
{
    _group = group;
    if (_group.isNull()) {
        _hide_pages();
        return;
    }
    if (_group->getChildsCount() == 1) {
        const TGraphicsBase child = _group->childAt(0);
        if (!child.isNull() && (child->objectType() & TemplateBits) == TemplateBits) {
            _template = TStrokesTemplate(child);
            _buttons->hide();
            return;
        }
    }
    _template = TStrokesTemplate();
    _build_properties_combo_box();
    _buttons->show();
}

void PropertiesWidget::_build_properties_combo_box()
{
    // Clearing a filled box reports index -1, which the slot ignores, so _page_id still holds the
    // last id for the search below.
    _combo->clear();
    _hide_pages();

    QSet<unsigned int> collected;
    if (!_collect_properties(_group, collected))
        return;

    setEnabled(false);
    const unsigned int shown = _page_id;
    // The first addItem makes index 0 current; unblocked, that would run the slot, which could
    // build a page too early and overwrite _page_id.
    _combo->blockSignals(true);
    // The set has no order of its own; ascending ids keep the list the same
    // for the same selection.
    QList<unsigned int> ids = collected.values();
    std::sort(ids.begin(), ids.end());
    // With ids 0x2010000 and 0x2030000, and 0x2030000 shown last, chosen becomes 1. If the last id
    // is gone it stays 0.
    int chosen = 0;
    for (unsigned int id : qAsConst(ids)) {
        if (id == shown)
            chosen = _combo->count();
        _combo->addItem(vProperties::caption(id), QVariant(id));
    }
    _combo->blockSignals(false);
    // Emits only when chosen is not 0, and then the id equals _page_id, so the slot returns at
    // once and the page is built just once, by the call below.
    _combo->setCurrentIndex(chosen);
    setEnabled(true);

    _build_properties_page(_combo->itemData(chosen).toUInt());
    _show_properties_page();
}

// Gathers the ids of templates at any depth of nested containers; the set merges duplicates. False
// means a null or empty group, or no id found.
bool PropertiesWidget::_collect_properties(const TGraphicsGroup& group, QSet<unsigned int>& ids)
{
    if (group.isNull() || group->getChildsCount() == 0)
        return false;
    const QList<TGraphicsBase> children = group->children();
    for (const TGraphicsBase& child : children) {
        if (child.isNull())
            continue;
        const unsigned int type = child->objectType();
        if ((type & TemplateBits) == TemplateBits) {
            const QList<unsigned int> list = child->getPropertiesList();
            for (unsigned int id : list)
                ids.insert(id);
        } else if (type & ContainerBit) {
            // The result is ignored because ids is shared by all levels and may already hold
            // entries from an earlier sibling.
            _collect_properties(TGraphicsGroup(child), ids);
        }
    }
    return !ids.isEmpty();
}

void PropertiesWidget::_build_properties_page(unsigned int id)
{
    _page_id = id;
    _hide_pages();
    if (!hasPage(id))
        return;
    _insert_properties_widget(new AggregatedPropertiesWidget(_group, id, this));
}

void PropertiesWidget::on_propertiesCombo_currentIndexChanged(int index)
{
    if (index < 0)
        return;
    const unsigned int id = _combo->itemData(index).toUInt();
    if (id == _page_id)
        return;
    _build_properties_page(id);
    emit vEnvironment::instance()->clearPreviewSelection();
}

void PropertiesWidget::on_toolButton_clicked()
{
    // Sends the held group through the selection path again, as if it had just been selected.
    _selection_group_changed(_group);
}

void PropertiesWidget::_line_control_editing_started(LineControl*)
{
    emit vEnvironment::instance()->breakRender();
}

void PropertiesWidget::_line_control_editing_finished(LineControl*)
{
    emit vEnvironment::instance()->startRender();
}

void PropertiesWidget::_hide_pages()
{
    _stack->setCurrentIndex(0);
}

void PropertiesWidget::_show_properties_page()
{
    _stack->setCurrentIndex(1);
}

void PropertiesWidget::_insert_properties_widget(QWidget* widget)
{
    // Taken first, because insertWidget moves the old page to index 2. The new page becomes
    // current before the old one is removed, so the stack need not pick another page in between.
    QWidget* old = _stack->widget(1);
    _stack->insertWidget(1, widget);
    _stack->setCurrentIndex(1);
    if (old) {
        _stack->removeWidget(old);
        // The old page may hold the editor whose own signal led to this
        // rebuild: it goes once control has left it.
        old->hide();
        old->deleteLater();
    }
}
