#include "legacy/ComboPropertyPerformer.h"

#include "model/vEnvironment.h"
#include "templates/TStrokesTemplate.h"
#include "view/ViewTimer.h"

#include <QComboBox>
#include <QMetaMethod>
#include <QSignalBlocker>

ComboPropertyPerformer::ComboPropertyPerformer(QComboBox* box, uint prop_id, const TGraphicsBase& object)
    : QObject(box), _prop_id(prop_id), _template(object), _box(box)
{
    connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ComboPropertyPerformer::propertyChanged);
}

ComboPropertyPerformer::~ComboPropertyPerformer() = default;

void ComboPropertyPerformer::propertyChanged(int index)
{
    if (isSignalConnected(QMetaMethod::fromSignal(&ComboPropertyPerformer::valueChanged))) {
        emit valueChanged(_prop_id, index);
    } else if (auto* t = dynamic_cast<StrokesTemplateData*>(_template.data())) {
        t->setPropertyInt(_prop_id, index);
    }
    emit editingFinished(_prop_id, _box);
    // The panels rebuild for the new choice once this edit is over, never
    // under the box that reports it.
    auto* notice = new ViewTimer(this);
    notice->setSingleShot(true);
    notice->setInterval(SelectionNoticeDelay);
    connect(notice, &ViewTimer::timeout, this, [notice]() {
        notice->deleteLater();
        emit vEnvironment::instance()->selectionChanged();
    });
    notice->start();
}

void ComboPropertyPerformer::halftoneItemsChanged()
{
    auto* t = dynamic_cast<StrokesTemplateData*>(_template.data());
    if (t && t->getPropertyBool(ItemsAlikeProperty, false)) {
        _box->setEnabled(true);
        return;
    }
    // Items that do not blend leave only the sharp choice; showing it writes nothing.
    const QSignalBlocker block(_box);
    _box->setCurrentIndex(0);
    _box->setEnabled(false);
}
