// The flash file system of the lab's router: cards in slots, each a volume of files that
// are written one after another. A deleted file keeps its space until the volume is
// compacted; a write-protected card refuses every change.
#pragma once

#include <cstdint>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrx::lab::router {

// "1" and "1a" are 100, "1b" 101, ... "4b" 401; anything else 0.
std::uint16_t volumeId(std::string_view name);

struct FlashFile {
    std::string name;
    std::vector<std::uint8_t> bytes;
    std::tm created{};
    bool deleted = false;
};

struct Card {
    std::uint16_t id = 0;
    std::uint32_t size = 0;
    bool readOnly = false;
    std::vector<FlashFile> files;  // in the order written, deleted ones included

    std::uint32_t written() const;     // bytes of every file, deleted ones too
    std::uint32_t freeSize() const;    // what a compaction would leave free
    std::uint32_t contigFree() const;  // what can be written now
    std::uint32_t liveFiles() const;
    const FlashFile* find(std::string_view name) const;
};

// A volume and file named as the router's commands name them: "1a:router.cfg".
struct FilePath {
    std::uint16_t volume = 0;
    std::string file;
};
std::optional<FilePath> parsePath(std::string_view text);

class Flash {
  public:
    // "1a 2097152" or "2 4194304 readonly"; false for a wrong text or a second card of
    // one volume.
    bool addCard(std::string_view text);
    // Files written now: "boot.cfg 1200".
    bool addFile(std::uint16_t volume, std::string_view text);

    Card* card(std::uint16_t id);
    const std::map<std::uint16_t, Card>& cards() const { return cards_; }
    bool twoCards(int slot) const;

    // The router's commands. An error text when the command cannot run (nothing changes).
    std::string checkCommand(std::string_view command) const;
    void runCommand(std::string_view command);
    // A file of that path, written whole; an error text when it cannot be.
    std::string write(const FilePath& path, std::vector<std::uint8_t> bytes);
    const FlashFile* read(const FilePath& path) const;
    void compact(std::uint16_t id);
    void format(std::uint16_t id);

  private:
    std::map<std::uint16_t, Card> cards_;
};

}  // namespace veltrx::lab::router
