// The groups that pop-ups and panel cells show, from CAVRIN.INI in the home: one
// [Group NAME] section a group (a name, or a number for activities and recorders), with
// its title and the objects it shows, by their catalogue names.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace veltrx::popups {

struct GroupObject {
    std::string object;  // the catalogue name
    std::string label;   // as shown; the object's name when the file gives none
};

struct Group {
    std::string name;
    std::string title;
    std::vector<GroupObject> objects;
};

// "Objects=ifInOctets In octets, ifOutOctets Out octets": a name, then its label.
std::optional<Group> findGroup(const std::string& name);

}  // namespace veltrx::popups
