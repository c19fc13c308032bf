#include "router_files/settings.h"

#include "platform/core/home.h"
#include "platform/core/ini.h"

namespace veltrx::dravole {
namespace {

std::filesystem::path existing(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec) ? p : std::filesystem::path();
}

}  // namespace

std::string defaultCommunity() {
    std::string c = IniFile::load(homeFile(kSettingsFile))
                        .getString("Router", "DefaultCommunity", kShippedCommunity);
    return c.empty() ? std::string(kShippedCommunity) : c;
}

std::filesystem::path hostIniFile() {
    return existing(homeFile("FERNWIK.INI"));
}

std::filesystem::path hostProfile(const std::string& name) {
    return name.empty() ? std::filesystem::path() : existing(homeFile(name));
}

}  // namespace veltrx::dravole
