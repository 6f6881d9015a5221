/*
 * Collects preference values in a per-thread map while at least one batch is open. Constructors
 * and destructors count the nesting, hold() fills the map and held() reads it. With no batch open
 * both return false and leave their arguments alone.
 */
#include "model/SettingsBatch.h"

#include <QMap>
#include <QSettings>

namespace {

struct Held
{
    int depth = 0;
    QMap<QString, QVariant> values;
};

thread_local Held held_values;

} // namespace

SettingsBatch::SettingsBatch()
{
    ++held_values.depth;
}

SettingsBatch::~SettingsBatch()
{
    if (--held_values.depth > 0 || held_values.values.isEmpty())
        return;
    const QMap<QString, QVariant> values = std::move(held_values.values);
    // The move leaves the map valid but with unspecified content, so it is emptied for the next
    // batch.
    held_values.values.clear();
    // A value the store already holds is not written again: rebuilding the
    // same page then leaves the store file alone.
    QSettings store(QStringLiteral("quillion_config"));
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const QVariant stored = store.value(it.key());
        if (!stored.isValid() || stored.toString() != it.value().toString())
            store.setValue(it.key(), it.value());
    }
}

bool SettingsBatch::hold(const QString& key, const QVariant& value)
{
    if (held_values.depth == 0)
        return false;
    // A later value for the same key replaces the earlier one, so just the last reaches the store.
    held_values.values.insert(key, value);
    return true;
}

bool SettingsBatch::held(const QString& key, QVariant& value)
{
    if (held_values.depth == 0)
        return false;
    auto it = held_values.values.constFind(key);
    if (it == held_values.values.constEnd())
        return false;
    value = it.value();
    return true;
}
