/*
 * Keeps flash volumes in memory as lists of files to which writes only append. Deleting or
 * replacing a file just marks the old entry, so its bytes count against the room for new writes
 * until compact drops it or format clears the card. Commands go through checkCommand, which
 * changes nothing and returns an empty text when the command can run; runCommand repeats that
 * check and then relies on it. The cards and their first files come from short texts, and a wrong
 * text is refused before anything is stored.
 */
#include "lab/kinds/router_flash.h"

#include <fnmatch.h>
#include <algorithm>
#include <charconv>

#include "platform/core/text.h"

namespace veltrx::lab::router {
namespace {

std::tm now() {
    std::time_t t = std::time(nullptr);
    std::tm out{};
    localtime_r(&t, &out);
    return out;
}

// The whole text must be a decimal number that fits 32 bits: an empty text, "12k" and "4294967296"
// all give nullopt.
std::optional<std::uint32_t> number(std::string_view t) {
    std::uint32_t v = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc{} || end != t.data() + t.size()) return std::nullopt;
    return v;
}

// What a configuration file of that size holds: lines a router would write.
std::vector<std::uint8_t> contents(const std::string& name, std::uint32_t size) {
    std::string text;
    for (int line = 1; text.size() < size; ++line)
        text += strprintf("! %s line %d\ninterface ethernet %d\n", name.c_str(), line, line % 8);
    // The loop stops at or past the size, so the last line is cut to hit it exactly.
    text.resize(size);
    return {text.begin(), text.end()};
}

}  // namespace

// A slot digit from 1 to 4 and an optional a or b: "3b" gives 300 + 1 = 301, "3c" gives 0, which
// callers take as no volume.
std::uint16_t volumeId(std::string_view name) {
    if (name.size() < 1 || name.size() > 2 || name[0] < '1' || name[0] > '4') return 0;
    std::uint16_t base = static_cast<std::uint16_t>((name[0] - '0') * 100);
    if (name.size() == 1 || name[1] == 'a') return base;
    return name[1] == 'b' ? static_cast<std::uint16_t>(base + 1) : 0;
}

std::uint32_t Card::written() const {
    std::uint32_t n = 0;
    for (const auto& f : files) n += static_cast<std::uint32_t>(f.bytes.size());
    return n;
}
std::uint32_t Card::freeSize() const {
    std::uint32_t live = 0;
    for (const auto& f : files)
        if (!f.deleted) live += static_cast<std::uint32_t>(f.bytes.size());
    return size - std::min(live, size);
}
// Deleted files count here but not in freeSize: 1000 bytes with 600 live and 300 deleted leave 100
// now and 400 after a compaction. The min keeps the unsigned subtraction from wrapping.
std::uint32_t Card::contigFree() const {
    return size - std::min(written(), size);
}
std::uint32_t Card::liveFiles() const {
    return static_cast<std::uint32_t>(
        std::count_if(files.begin(), files.end(), [](const auto& f) { return !f.deleted; }));
}
const FlashFile* Card::find(std::string_view name) const {
    for (const auto& f : files)
        if (!f.deleted && f.name == name) return &f;
    return nullptr;
}

std::optional<FilePath> parsePath(std::string_view text) {
    auto colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    FilePath p{volumeId(text.substr(0, colon)), std::string(text.substr(colon + 1))};
    if (!p.volume || p.file.empty() || p.file.find_first_of("/ \t") != std::string::npos)
        return std::nullopt;
    return p;
}

bool Flash::addCard(std::string_view text) {
    auto words = splitTokens(text, " \t");
    if (words.size() < 2 || words.size() > 3) return false;
    std::uint16_t id = volumeId(words[0]);
    auto size = number(words[1]);
    if (!id || !size || cards_.count(id)) return false;
    if (words.size() == 3 && words[2] != "readonly") return false;
    cards_[id] = Card{id, *size, words.size() == 3, {}};
    return true;
}

bool Flash::addFile(std::uint16_t volume, std::string_view text) {
    auto words = splitTokens(text, " \t");
    Card* c = card(volume);
    if (!c || words.size() != 2) return false;
    auto size = number(words[1]);
    // Write protection is not tested here, so a readonly card can still be given its files.
    if (!size || *size > c->contigFree()) return false;
    c->files.push_back({words[0], contents(words[0], *size), now(), false});
    return true;
}

Card* Flash::card(std::uint16_t id) {
    auto it = cards_.find(id);
    return it == cards_.end() ? nullptr : &it->second;
}

bool Flash::twoCards(int slot) const {
    return cards_.count(static_cast<std::uint16_t>(slot * 100)) &&
           cards_.count(static_cast<std::uint16_t>(slot * 100 + 1));
}

std::string Flash::checkCommand(std::string_view command) const {
    auto words = splitTokens(command, " \t");
    auto cardOf = [&](const FilePath& p) -> const Card* {
        auto it = cards_.find(p.volume);
        return it == cards_.end() ? nullptr : &it->second;
    };
    if (words.size() == 3 && words[0] == "copy") {
        auto from = parsePath(words[1]), to = parsePath(words[2]);
        if (!from || !to) return "bad path";
        const Card *a = cardOf(*from), *b = cardOf(*to);
        if (!a || !b) return "no such volume";
        const FlashFile* f = a->find(from->file);
        if (!f) return "no such file";
        if (b->readOnly) return "write-protected";
        // A file being replaced keeps its bytes, so overwriting 400 bytes with 400 others needs
        // 400 free.
        if (f->bytes.size() > b->contigFree()) return "no room";
        return {};
    }
    if (words.size() == 2 && words[0] == "delete") {
        auto p = parsePath(words[1]);
        if (!p) return "bad path";
        const Card* c = cardOf(*p);
        if (!c) return "no such volume";
        if (c->readOnly) return "write-protected";
        // The name may be a pattern: "*.cfg" needs only one live match here, while runCommand
        // marks every match.
        for (const auto& f : c->files)
            if (!f.deleted && fnmatch(p->file.c_str(), f.name.c_str(), 0) == 0) return {};
        return "no such file";
    }
    return "unknown command";
}

void Flash::runCommand(std::string_view command) {
    // After this check the paths parse, and the card and the source file exist, so the results
    // below are used without a test.
    if (!checkCommand(command).empty()) return;
    auto words = splitTokens(command, " \t");
    if (words[0] == "copy") {
        auto from = parsePath(words[1]), to = parsePath(words[2]);
        // The bytes are copied first because write may append to the card being read, and a
        // growing vector moves its files.
        std::vector<std::uint8_t> bytes = card(from->volume)->find(from->file)->bytes;
        write(*to, std::move(bytes));
        return;
    }
    auto p = parsePath(words[1]);
    for (auto& f : card(p->volume)->files)
        if (!f.deleted && fnmatch(p->file.c_str(), f.name.c_str(), 0) == 0) f.deleted = true;
}

std::string Flash::write(const FilePath& path, std::vector<std::uint8_t> bytes) {
    Card* c = card(path.volume);
    // All refusals come before the old file is marked, so a failed write leaves it readable.
    if (!c) return "no such volume";
    if (c->readOnly) return "write-protected";
    if (bytes.size() > c->contigFree()) return "no room";
    for (auto& f : c->files)
        if (!f.deleted && f.name == path.file) f.deleted = true;
    c->files.push_back({path.file, std::move(bytes), now(), false});
    return {};
}

const FlashFile* Flash::read(const FilePath& path) const {
    auto it = cards_.find(path.volume);
    return it == cards_.end() ? nullptr : it->second.find(path.file);
}

void Flash::compact(std::uint16_t id) {
    if (Card* c = card(id)) std::erase_if(c->files, [](const auto& f) { return f.deleted; });
}

void Flash::format(std::uint16_t id) {
    if (Card* c = card(id)) c->files.clear();
}

}  // namespace veltrx::lab::router
