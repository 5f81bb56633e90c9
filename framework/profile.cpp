/*
 * Holds the pointer to the installed settings store, and implements a store that keeps its entries
 * in a map.
 */
#include "framework/profile.h"

#include <utility>

namespace fw {
namespace {
ProfileStore* g_store = nullptr;
}

ProfileStore* SetProfileStore(ProfileStore* store)
{
    return std::exchange(g_store, store);
}

ProfileStore* CurrentProfileStore()
{
    return g_store;
}

std::optional<std::string> MemoryProfileStore::Read(const ProfileKey& key)
{
    auto it = values.find(key);
    if (it == values.end()) return std::nullopt;
    return it->second;
}

bool MemoryProfileStore::Write(const ProfileKey& key, const std::string* value)
{
    // An empty text is kept as an entry; only null removes one, and removing an absent entry also
    // succeeds.
    if (value)
        values[key] = *value;
    else
        values.erase(key);
    return true;
}

}  // namespace fw
