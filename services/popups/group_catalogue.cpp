/*
 * Reads CAVRIN.INI afresh on each lookup and cuts the group's Objects list into names and labels.
 */
#include "services/popups/group_catalogue.h"

#include "platform/core/home.h"
#include "platform/core/ini.h"
#include "platform/core/text.h"

namespace veltrx::popups {

std::optional<Group> findGroup(const std::string& name) {
    if (name.empty()) return std::nullopt;
    IniFile ini = IniFile::load(homeFile("CAVRIN.INI"));
    std::string section = "Group " + name;
    if (!ini.hasSection(section)) return std::nullopt;
    Group g;
    g.name = name;
    g.title = ini.getString(section, "Title", name);
    for (const std::string& item : splitTokens(ini.getString(section, "Objects"), ",")) {
        std::string_view t = trim(item);
        auto blank = t.find(' ');
        GroupObject o;
        o.object = std::string(t.substr(0, blank));
        o.label =
            blank == std::string_view::npos ? o.object : std::string(trim(t.substr(blank + 1)));
        // A blank item between commas is skipped.
        if (!o.object.empty()) g.objects.push_back(o);
    }
    // GroupPoller reports once its last object is dealt with, so a group without objects counts as
    // not found.
    if (g.objects.empty()) return std::nullopt;
    return g;
}

}  // namespace veltrx::popups
