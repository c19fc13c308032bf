// CMvToolMenu: the node context menus, made of fixed items and of the items that
// MIRVEL.INI names under each menu title ("&Fault,Alvor" ...), whose launch templates
// VELTRX.INI [Command Line] gives under the same key. Configured commands get ids from
// 32900 on; running one expands its template.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "nodeview/launch_template.h"
#include "platform/core/bytes.h"
#include "platform/core/ini.h"

namespace veltrx::nodeview {

constexpr int kFirstToolCommand = 32900;

struct stTOOL_COMMAND {
    LeUint16 command;  // 0 = a free entry
    FixedText<30> key;
    FixedText<120> line;
};
static_assert(sizeof(stTOOL_COMMAND) == 152 && alignof(stTOOL_COMMAND) == 1);

// A menu: items with a command, or popups with items of their own.
struct MenuItem {
    int command = 0;
    std::string text;
    std::vector<MenuItem> items;  // a popup when not empty
};
using Menu = std::vector<MenuItem>;

enum class MenuKind { Segment = 0, Hub = 1, Station = 2 };

class CMvToolMenu {
  public:
    // (Re)builds the per-family menus for the segment type and the segment menu for the
    // hub family; false when the command table could not grow (items stop there).
    bool bBuildToolMenus(std::uint16_t segmentType, int hubFamily, const IniFile& mirvel,
                         const IniFile& veltrx);
    // The menu of a kind of object (the segment's for kind 0); null when it has none.
    const Menu* menuFor(MenuKind kind, int hubFamily) const;
    // The entry of a command id; null when none.
    const stTOOL_COMMAND* command(int id) const;
    // Runs a configured command's template; false with "MV-006 : No such command!".
    bool bRunToolCommand(int id, const LaunchValues& values) const;
    std::size_t capacity() const { return table_.size(); }
    std::size_t count() const { return count_; }

  private:
    bool appendConfigured(Menu& popup, const std::string& title, bool bexil, const IniFile& mirvel,
                          const IniFile& veltrx);
    bool buildCell(Menu& menu, const std::vector<std::pair<int, int>>& pairs, bool bexil,
                   const IniFile& mirvel, const IniFile& veltrx);
    int findKey(std::string_view key) const;

    Menu segment_;
    std::array<std::array<Menu, 2>, 4> families_;
    std::vector<stTOOL_COMMAND> table_;
    std::size_t count_ = 0;
    int next_ = kFirstToolCommand;
};

// The fixed items of a menu resource (4 ... 25); empty for an unknown one.
Menu menuResource(int id);

}  // namespace veltrx::nodeview
