#pragma once

#include <QString>
#include <QVariant>

// While one lives on a thread, the preferences stored by numeric id on that
// thread are held in memory and written to the settings store in one pass
// when the outermost batch ends: a page of editors that each remember their
// values writes the store once instead of once per editor, and every write
// of the store is a synchronous file replacement. Reads on the same thread
// see the held values.
class SettingsBatch
{
public:
    SettingsBatch();
    ~SettingsBatch();
    SettingsBatch(const SettingsBatch&) = delete;
    SettingsBatch& operator=(const SettingsBatch&) = delete;

    // True when a batch of this thread took the value.
    static bool hold(const QString& key, const QVariant& value);
    // True, with the value, when a batch of this thread holds the key.
    static bool held(const QString& key, QVariant& value);
};
