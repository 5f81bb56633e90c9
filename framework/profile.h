// Where the application's settings live: a store of texts by organisation, application, section
// and entry. The window layer installs one over QSettings; without one nothing is stored.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <tuple>

namespace fw {

struct ProfileKey {
    std::string organisation;
    std::string application;
    std::string section;
    std::string entry;
    auto operator<=>(const ProfileKey&) const = default;
};

class ProfileStore {
public:
    virtual ~ProfileStore() = default;
    virtual std::optional<std::string> Read(const ProfileKey& key) = 0;
    // Null removes the entry. False when it could not be stored.
    virtual bool Write(const ProfileKey& key, const std::string* value) = 0;
};

// Installs a store (not owned) and returns the previous one; null goes back to none.
ProfileStore* SetProfileStore(ProfileStore* store);
ProfileStore* CurrentProfileStore();

// Settings that last as long as the object (tests, programs without a screen).
class MemoryProfileStore : public ProfileStore {
public:
    std::optional<std::string> Read(const ProfileKey& key) override;
    bool Write(const ProfileKey& key, const std::string* value) override;

    std::map<ProfileKey, std::string> values;
};

}  // namespace fw
