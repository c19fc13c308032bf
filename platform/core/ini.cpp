#include "platform/core/ini.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/core/files.h"
#include "platform/core/text.h"

namespace veltrx {

IniFile IniFile::parse(std::string_view text) {
    IniFile ini;
    std::string section;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string raw(text.substr(pos, end - pos));
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        pos = end + 1;

        Line line{raw, section};
        std::string_view t = trim(raw);
        if (t.size() >= 2 && t.front() == '[') {
            auto close = t.find(']');
            if (close != std::string_view::npos) {
                section = std::string(trim(t.substr(1, close - 1)));
                line.section = section;
                line.header = true;
            }
        } else if (!t.empty() && t.front() != ';' && t.front() != '#') {
            auto eq = t.find('=');
            if (eq != std::string_view::npos && eq > 0)
                line.key = std::string(trim(t.substr(0, eq)));
        }
        ini.lines_.push_back(std::move(line));
    }
    return ini;
}

IniFile IniFile::load(const std::filesystem::path& path) {
    auto text = readFileText(path);
    return text ? parse(*text) : IniFile{};
}

const IniFile::Line* IniFile::find(std::string_view section, std::string_view key) const {
    for (const Line& l : lines_)
        if (!l.header && !l.key.empty() && equalsNoCase(l.section, section) &&
            equalsNoCase(l.key, key))
            return &l;
    return nullptr;
}

std::optional<std::string> IniFile::get(std::string_view section, std::string_view key) const {
    const Line* l = find(section, key);
    if (!l) return std::nullopt;
    std::string_view raw = l->raw;
    return std::string(trim(raw.substr(raw.find('=') + 1)));
}

std::string IniFile::getString(std::string_view section, std::string_view key,
                               std::string_view fallback) const {
    auto v = get(section, key);
    return v ? *v : std::string(fallback);
}

long IniFile::getInt(std::string_view section, std::string_view key, long fallback) const {
    auto v = get(section, key);
    if (!v) return fallback;
    std::string_view t = trim(*v);
    bool negative = false;
    if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    long value = 0;
    std::size_t digits = 0;
    while (digits < t.size() && t[digits] >= '0' && t[digits] <= '9' && value < 100000000000L)
        value = value * 10 + (t[digits++] - '0');
    if (digits == 0) return fallback;
    return negative ? -value : value;
}

bool IniFile::hasSection(std::string_view section) const {
    for (const Line& l : lines_)
        if (l.header && equalsNoCase(l.section, section)) return true;
    return false;
}

std::vector<std::string> IniFile::sections() const {
    std::vector<std::string> out;
    for (const Line& l : lines_)
        if (l.header) out.push_back(l.section);
    return out;
}

std::vector<std::string> IniFile::keys(std::string_view section) const {
    std::vector<std::string> out;
    for (const Line& l : lines_)
        if (!l.header && !l.key.empty() && equalsNoCase(l.section, section)) out.push_back(l.key);
    return out;
}

void IniFile::set(std::string_view section, std::string_view key, std::string_view value) {
    std::string raw = std::string(key) + "=" + std::string(value);
    for (Line& l : lines_)
        if (!l.header && !l.key.empty() && equalsNoCase(l.section, section) &&
            equalsNoCase(l.key, key)) {
            l.raw = raw;
            return;
        }
    // After the last key line of the section, or a new section at the end.
    std::optional<std::size_t> last;
    std::string sectionName(section);
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (equalsNoCase(lines_[i].section, section) &&
            (lines_[i].header || !lines_[i].key.empty())) {
            last = i;
            sectionName = lines_[i].section;
        }
    Line line{raw, sectionName, false, std::string(key)};
    if (last) {
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(*last + 1), std::move(line));
        return;
    }
    if (!lines_.empty() && !trim(lines_.back().raw).empty())
        lines_.push_back(Line{"", lines_.back().section});
    lines_.push_back(Line{"[" + sectionName + "]", sectionName, true});
    lines_.push_back(std::move(line));
}

void IniFile::remove(std::string_view section, std::string_view key) {
    std::erase_if(lines_, [&](const Line& l) {
        return !l.header && !l.key.empty() && equalsNoCase(l.section, section) &&
               equalsNoCase(l.key, key);
    });
}

std::string IniFile::text() const {
    std::string out;
    for (const Line& l : lines_) {
        out += l.raw;
        out += '\n';
    }
    return out;
}

std::optional<std::string> IniFile::save(const std::filesystem::path& path) const {
    return writeFileAtomically(path, text(), 0600);
}

std::optional<std::string> IniFile::update(const std::filesystem::path& path,
                                           const std::function<void(IniFile&)>& change) {
    std::filesystem::path lockPath = path;
    lockPath += ".lock";
    int fd = -1;
    for (;;) {
        fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) return strprintf("Cannot lock %s: %s", path.c_str(), std::strerror(errno));
        while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
        // The holder before us removes the lock file as it finishes: a lock on a file that
        // is no longer the one at lockPath guards nothing, so take the one that is.
        struct stat held {
        }, named{};
        if (::fstat(fd, &held) == 0 && ::stat(lockPath.c_str(), &named) == 0 &&
            held.st_ino == named.st_ino && held.st_dev == named.st_dev)
            break;
        ::close(fd);
    }
    IniFile ini = load(path);
    change(ini);
    auto error = ini.save(path);
    ::unlink(lockPath.c_str());  // no lock file stays behind in the home
    ::close(fd);                 // releases the lock
    return error;
}

}  // namespace veltrx
