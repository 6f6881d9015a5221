/*
 * Numbers distinct settings lists through a hash map that lives as long as the table. Hash and
 * Equal both read values through bitsOf, so lists that compare equal also hash alike, which the
 * map requires. Entries are added but not removed, and a key once given stays valid.
 */
#include "commands/PropertiesKeyTable.h"

#include <cstring>
#include <unordered_map>

namespace {

using Settings = PropertiesKeyTable::Settings;

// Equal values compare equal whatever their bits: -0 and 0 are one setting,
// and a NaN read from a damaged file is one setting too.
quint64 bitsOf(double value)
{
    // The test holds for -0 as well, and the assignment then drops the sign bit.
    if (value == 0.0)
        value = 0.0;
    else if (value != value)
        return 0x7ff8000000000000ull;
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

struct Hash
{
    size_t operator()(const Settings& s) const
    {
        quint64 h = 0xcbf29ce484222325ull ^ quint64(s.count);
        for (int i = 0; i < s.count; ++i) {
            h ^= bitsOf(s.values[i]);
            h *= 0x100000001b3ull;
            h ^= h >> 29;
        }
        return size_t(h);
    }
};

struct Equal
{
    bool operator()(const Settings& a, const Settings& b) const
    {
        if (a.count != b.count)
            return false;
        for (int i = 0; i < a.count; ++i) {
            // Comparing the doubles directly would make a NaN differ from itself, and each lookup
            // of such a list would add a new entry.
            if (bitsOf(a.values[i]) != bitsOf(b.values[i]))
                return false;
        }
        return true;
    }
};

} // namespace

struct PropertiesKeyTable::Table
{
    std::unordered_map<Settings, qint64, Hash, Equal> keys;
};

PropertiesKeyTable::PropertiesKeyTable() : _table(new Table) {}

PropertiesKeyTable::~PropertiesKeyTable() = default;

qint64 PropertiesKeyTable::key(const Settings& settings)
{
    const auto found = _table->keys.find(settings);
    if (found != _table->keys.end())
        return found->second;
    // As nothing is erased, the size plus one is unused: the third distinct list gets 3. 0 is not
    // handed out, which leaves it to callers for objects without settings.
    const qint64 key = qint64(_table->keys.size()) + 1;
    _table->keys.emplace(settings, key);
    return key;
}
