#pragma once

#include <QtGlobal>

#include <memory>

// Gives each distinct list of settings a key of its own: equal lists get the
// same key, different lists different keys, for as long as the process runs.
// The grouping keys of the property pages come from here, so that templates
// share a page exactly when their settings are equal.
class PropertiesKeyTable
{
public:
    static constexpr int MaxSettings = 12;

    // Settings as they are compared: doubles, with integers and flags
    // converted exactly.
    struct Settings
    {
        double values[MaxSettings] = {};
        int count = 0;
        Settings& operator<<(double value)
        {
            if (count < MaxSettings)
                values[count++] = value;
            return *this;
        }
    };

    PropertiesKeyTable();
    ~PropertiesKeyTable();
    PropertiesKeyTable(const PropertiesKeyTable&) = delete;
    PropertiesKeyTable& operator=(const PropertiesKeyTable&) = delete;

    // The key of the settings: 1 for the first list seen, then counting up.
    qint64 key(const Settings& settings);

private:
    struct Table;
    std::unique_ptr<Table> _table;
};
