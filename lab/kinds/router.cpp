// The router: a model and MIB version, flash cards in slots with their files, actions on
// them that take time (the command interpreter's copy and delete, a volume's directory
// refresh, compaction and format), and a TFTP service that serves the files only while
// kxTftpDisable allows. Keys of its section (docs/lab.md):
//   Model=psm  MibVersion=9.20  ActionMs=1500  TftpDisable=disabled  ProtoMap=94:08:...
//   Cards=1a 2097152, 1b 1048576 readonly, 2 4194304
//   Files.1a=boot.cfg 1200, router.cfg 5400
#include <algorithm>
#include <chrono>
#include <set>

#include "lab/device.h"
#include "lab/kinds/router_config.h"
#include "lab/kinds/router_flash.h"
#include "lab/tftp.h"
#include "platform/core/text.h"

namespace veltrx::lab {
namespace {

using router::Flash;
using Clock = std::chrono::steady_clock;
using snmp::ErrorStatus;

// check accepts the range from kNone to kFormat, so the numbers must stay contiguous, and a new
// action needs a place in that range as well as in applied and refresh.
enum FsAction : std::int32_t { kNone = 1, kDir = 2, kCompact = 3, kFormat = 4 };
constexpr std::int32_t kEnabled = 1;

// What a volume is doing, and until when.
struct Activity {
    // An idle volume needs no entry: activities_[id] makes one on first use, and it starts at
    // kNone.
    std::int32_t action = kNone;
    Clock::time_point start, end;
};

// The router's state between requests. No action runs in the background: applied notes what was
// asked and when it ends, refresh carries out what has come due, and publish rewrites the SNMP
// objects from the result. The flash therefore changes at the end of an action, not at its start.
class RouterState : public DeviceState {
  public:
    RouterState(const mib::Catalogue& c, Flash flash, int actionMs,
                std::unique_ptr<router::RouterConfig> config)
        : catalogue_(c),
          flash_(std::move(flash)),
          actionMs_(actionMs),
          config_(std::move(config)) {}

    // Holds 1 or 2. In spite of the name, 1 (kEnabled) is the value that opens the file service.
    std::int32_t tftpDisable = kEnabled;

    // Finishes whatever has come due. A command is run ahead of the volume actions, so a directory
    // refresh that ends in the same call already lists the files the command made or removed.
    void refresh(Device& d) override {
        auto now = Clock::now();
        if (rui_ && now >= ruiEnd_) {
            flash_.runCommand(*rui_);
            rui_.reset();
        }
        for (auto& [id, a] : activities_) {
            if (a.action == kNone || now < a.end) continue;
            if (a.action == kCompact) {
                flash_.compact(id);
                compacted_.insert(id);  // kxFsPercentDone stays at 100 until the next action
            }
            if (a.action == kFormat) flash_.format(id);
            // Every action ends with the router's own directory table brought up to date.
            snapshot_[id] = directoryOf(id);
            // Cleared only after the work is done, so the publish below shows the volume as idle
            // together with its new contents, and the next refresh does not repeat the action.
            a.action = kNone;
        }
        publish(d);
    }

    // Judges one variable of a set and starts nothing; the work begins in applied. The
    // configuration objects are asked first, and an empty result from there means the variable is
    // not one of theirs.
    ErrorStatus check(Device&, const snmp::VarBind& vb) override {
        if (auto e = config_->check(vb)) return *e;
        if (is(vb, "kxTiRuiAction")) {
            // One command at a time: rui_ stays filled until refresh has run the command.
            if (rui_) return ErrorStatus::GenErr;
            std::string command(vb.value.bytes.begin(), vb.value.bytes.end());
            return flash_.checkCommand(command).empty() ? ErrorStatus::NoError
                                                        : ErrorStatus::BadValue;
        }
        if (is(vb, "kxFsAction")) {
            // The last number of the name is the volume's id.
            std::uint16_t id = static_cast<std::uint16_t>(vb.name.back());
            const router::Card* c = flash_.card(id);
            auto action = vb.value.number;
            if (!c || action < kNone || action > kFormat) return ErrorStatus::BadValue;
            // A directory refresh gives way to what follows; a compaction or format does not.
            std::int32_t running = activities_[id].action;
            if (running == kCompact || running == kFormat) return ErrorStatus::GenErr;
            // A write-protected card still takes a directory refresh and kNone, since neither
            // changes its files.
            if (c->readOnly && action != kDir && action != kNone) return ErrorStatus::ReadOnly;
        }
        if (is(vb, "kxTftpDisable") && vb.value.number != 1 && vb.value.number != 2)
            return ErrorStatus::BadValue;
        return ErrorStatus::NoError;
    }

    // Only the configuration objects need this. The kx objects that can be set are put into the
    // device by publish.
    std::optional<Entry> settable(Device&, const ObjectId& oid) override {
        return config_->settable(oid);
    }
    bool holdReply(Device&, const snmp::Message& response, const Send& send) override {
        return config_->holdReply(response, send);
    }
    std::optional<std::string> command(Device&, const std::string& verb,
                                       const std::vector<std::string>& words) override {
        return config_->command(verb, words);
    }

    // Carries out the variables in the order of the set, all timed from one reading of the clock.
    void applied(Device& d, const std::vector<snmp::VarBind>& set) override {
        config_->applied(set);
        auto now = Clock::now();
        auto ms = [&](int n) { return now + std::chrono::milliseconds(n); };
        for (const auto& vb : set) {
            if (is(vb, "kxTiRuiAction")) {
                // Only kept here; the first refresh at or after ruiEnd_ runs it.
                rui_ = std::string(vb.value.bytes.begin(), vb.value.bytes.end());
                ruiEnd_ = ms(actionMs_);
            } else if (is(vb, "kxFsAction")) {
                auto id = static_cast<std::uint16_t>(vb.name.back());
                Activity& a = activities_[id];
                // The new action replaces a directory refresh that is still running, so its result
                // is taken now; otherwise the refresh that was asked for would be lost.
                if (a.action == kDir) snapshot_[id] = directoryOf(id);
                // The 100 percent of an earlier compaction ends here, and kxFsPercentDone starts
                // again from 0.
                compacted_.erase(id);
                a.action = static_cast<std::int32_t>(vb.value.number);
                a.start = now;
                // With ActionMs=1500 a compaction takes 7500 ms, a format 4500 and a directory
                // refresh 500, which is also its upper limit. kNone ends at once.
                a.end = a.action == kCompact  ? ms(actionMs_ * 5)
                        : a.action == kFormat ? ms(actionMs_ * 3)
                        : a.action == kDir    ? ms(std::min(actionMs_ / 3, 500))
                                              : now;
            } else if (is(vb, "kxTftpDisable")) {
                tftpDisable = static_cast<std::int32_t>(vb.value.number);
            }
        }
        // Published at once, so a read that follows the set sees the new action and its busy state
        // without waiting for a refresh.
        publish(d);
    }

    // Opens the sockets. The functions given to the store hold this object and the device by
    // reference, so both must outlive the endpoint.
    std::string start(Device& d, ServicePorts& ports) override {
        config_->start(ports);
        tftp_ = std::make_unique<tftp::Endpoint>(d.address);
        tftp::Store store;
        // Asked through a function instead of copied, so a set of kxTftpDisable takes effect
        // without a restart of the service.
        store.open = [this] { return tftpDisable == kEnabled; };
        store.read = [this](const std::string& name, tftp::ErrorCode& code,
                            std::string& why) -> std::optional<std::vector<std::uint8_t>> {
            // A name that does not parse and a file that is not there give the client the same
            // answer.
            auto path = router::parsePath(name);
            const router::FlashFile* f = path ? flash_.read(*path) : nullptr;
            if (!f) return code = tftp::ErrorCode::NotFound, why = "no such file", std::nullopt;
            return f->bytes;
        };
        store.mayWrite = [this](const std::string& name, tftp::ErrorCode& code, std::string& why) {
            auto path = router::parsePath(name);
            const router::Card* c = path ? flash_.card(path->volume) : nullptr;
            // The code is filled in even when the write is allowed; the empty text in why is what
            // decides.
            code = tftp::ErrorCode::AccessViolation;
            why = !c ? "no such volume" : c->readOnly ? "write-protected" : "";
            return why.empty();
        };
        store.written = [this, &d](const std::string& name, std::vector<std::uint8_t> bytes) {
            // The file counts in the volume's free size and number of files at once, but the
            // directory rows come from snapshot_ and list it only after the next action on that
            // volume ends.
            if (auto path = router::parsePath(name)) flash_.write(*path, std::move(bytes));
            publish(d);
        };
        std::string why = tftp_->serve(ports.tftp, std::move(store));
        // Hands back the port the endpoint really has, for the caller to use from here on.
        if (why.empty()) ports.tftp = tftp_->port();
        return why;
    }
    // The TFTP endpoint exists only after start, the configuration's from construction; hence the
    // test on the one and not on the other.
    void descriptors(std::vector<int>& out) const override {
        if (tftp_) tftp_->descriptors(out);
        config_->endpoint().descriptors(out);
    }
    void ready(int fd) override {
        // Each endpoint reads only its own sockets: a read takes the datagram.
        std::vector<int> served;
        if (tftp_) tftp_->descriptors(served);
        if (std::find(served.begin(), served.end(), fd) != served.end())
            tftp_->ready(fd);
        else
            config_->endpoint().ready(fd);
    }
    // The earlier of the two deadlines. If only one endpoint waits for something, its time is
    // returned; if neither does, the result is empty.
    std::optional<Clock::time_point> due() const override {
        auto a = tftp_ ? tftp_->due() : std::nullopt;
        auto b = config_->endpoint().due();
        if (!a || (b && *b < *a)) return b;
        return a;
    }
    void tick(Clock::time_point now) override {
        if (tftp_) tftp_->tick(now);
        config_->endpoint().tick(now);
    }

    // Fills the directory tables for the first time. Later each volume's table changes only when
    // an action on it ends or gives way to another.
    void takeSnapshots() {
        for (const auto& [id, card] : flash_.cards()) snapshot_[id] = directoryOf(id);
    }

  private:
    // A copy of what the directory showed, not a reference to the file, so a row can outlast the
    // file it describes.
    struct DirEntry {
        std::string name;
        std::uint32_t size;
        std::tm created;
    };

    // True if the variable is an instance of the named object: its name must begin with the
    // object's id and go on beyond it. A name that the catalogue lacks matches nothing.
    bool is(const snmp::VarBind& vb, std::string_view name) const {
        const mib::MibObject* o = catalogue_.find(name);
        return o && vb.name.size() > o->oid.size() &&
               std::equal(o->oid.begin(), o->oid.end(), vb.name.begin());
    }
    // The name must be in the catalogue, as the result of find is used unchecked.
    ObjectId oidOf(std::string_view name, std::uint32_t instance) const {
        ObjectId oid = catalogue_.find(name)->oid;
        oid.push_back(instance);
        return oid;
    }
    // Files marked as deleted are left out; a volume that does not exist gives an empty list.
    std::vector<DirEntry> directoryOf(std::uint16_t id) {
        std::vector<DirEntry> out;
        if (const router::Card* c = flash_.card(id))
            for (const auto& f : c->files)
                if (!f.deleted)
                    out.push_back({f.name, static_cast<std::uint32_t>(f.bytes.size()), f.created});
        return out;
    }

    // The kx objects, made anew from the state.
    void publish(Device& d) {
        for (const char* column : {"kxFsVolID", "kxFsDirVolID"}) {
            const mib::MibObject* o = catalogue_.find(column);
            // Dropping the last two numbers of a column's id leaves the id of its table. All that
            // lies under it is erased first, or rows would linger when the new table is shorter,
            // as after a format.
            ObjectId table(o->oid.begin(), o->oid.end() - 2);
            // The objects are sorted by id, so a table is one unbroken run that begins at
            // lower_bound.
            auto first = d.objects.lower_bound(table);
            auto last = first;
            while (last != d.objects.end() && last->first.size() > table.size() &&
                   std::equal(table.begin(), table.end(), last->first.begin()))
                ++last;
            d.objects.erase(first, last);
        }
        auto now = Clock::now();
        for (const auto& [id, card] : flash_.cards()) {
            const Activity& a = activities_[id];
            std::int32_t percent = compacted_.count(id) ? 100 : 0;
            if (a.action == kCompact) {
                // Four fifths of the time moving files, the last fifth updating the tables.
                auto total = (a.end - a.start) * 4 / 5;
                auto done = now - a.start;
                percent =
                    total.count() <= 0
                        ? 100
                        : static_cast<std::int32_t>(std::min<long long>(100, done * 100 / total));
            }
            auto gauge = [](std::uint32_t v) {
                return snmp::Value::unsignedOf(snmp::tag::kGauge, v);
            };
            d.put(oidOf("kxFsVolID", id), snmp::Value::integer(id));
            d.put(oidOf("kxFsSize", id), gauge(card.size));
            d.put(oidOf("kxFsFreeSize", id), gauge(card.freeSize()));
            d.put(oidOf("kxFsContigFree", id), gauge(card.contigFree()));
            d.put(oidOf("kxFsNumFiles", id), gauge(card.liveFiles()));
            // The objects put with true, here and at the end, are the three that applied acts on.
            d.put(oidOf("kxFsAction", id), snmp::Value::integer(a.action), true);
            d.put(oidOf("kxFsAccess", id), snmp::Value::integer(card.readOnly ? 2 : 1));
            d.put(oidOf("kxFsPercentDone", id), snmp::Value::integer(percent));
            d.put(oidOf("kxFsState", id), snmp::Value::integer(a.action == kNone ? 1 : 2));
        }
        // Rows are numbered through all volumes: if the first lists two files, the second begins
        // at row 3. A row number is thus no lasting name for a file.
        std::uint32_t row = 0;
        for (const auto& [id, entries] : snapshot_) {
            for (const auto& e : entries) {
                ++row;
                // Seven bytes, the year first with its high byte leading: 2024 becomes 7 and 232.
                // tm_year counts from 1900 and tm_mon from 0, hence the two additions.
                int year = e.created.tm_year + 1900;
                std::vector<std::uint8_t> created = {
                    static_cast<std::uint8_t>(year >> 8),
                    static_cast<std::uint8_t>(year & 0xFF),
                    static_cast<std::uint8_t>(e.created.tm_mon + 1),
                    static_cast<std::uint8_t>(e.created.tm_mday),
                    static_cast<std::uint8_t>(e.created.tm_hour),
                    static_cast<std::uint8_t>(e.created.tm_min),
                    static_cast<std::uint8_t>(e.created.tm_sec)};
                d.put(oidOf("kxFsDirVolID", row), snmp::Value::integer(id));
                d.put(oidOf("kxFsDirFileName", row), snmp::Value::text(e.name));
                d.put(oidOf("kxFsDirCreated", row), snmp::Value::octets(std::move(created)));
                d.put(oidOf("kxFsDirFileSize", row),
                      snmp::Value::unsignedOf(snmp::tag::kGauge, e.size));
            }
        }
        // 2 while a command waits for its end, 1 otherwise. The command's text is shown below for
        // just as long.
        d.put(oidOf("kxTiRuiState", 0), snmp::Value::integer(rui_ ? 2 : 1));
        d.put(oidOf("kxTftpDisable", 0), snmp::Value::integer(tftpDisable), true);
        d.put(oidOf("kxTiRuiAction", 0), snmp::Value::text(rui_.value_or("")), true);
    }

    // A reference, so the catalogue must outlive the router.
    const mib::Catalogue& catalogue_;
    Flash flash_;
    int actionMs_;
    std::map<std::uint16_t, Activity> activities_;
    std::map<std::uint16_t, std::vector<DirEntry>> snapshot_;
    // Volumes whose last action was a compaction that has ended; publish shows them at 100
    // percent.
    std::set<std::uint16_t> compacted_;
    std::optional<std::string> rui_;
    // Has a meaning only while rui_ is filled.
    Clock::time_point ruiEnd_;
    // Declared after flash_ and so destroyed before it, which matters because the store's
    // functions use flash_.
    std::unique_ptr<tftp::Endpoint> tftp_;
    std::unique_ptr<router::RouterConfig> config_;
};

// Checks the whole section before it makes the state, so a wrong key returns its error text and
// leaves d.state untouched.
std::string buildRouter(Device& d, const IniFile& ini, const std::string& section,
                        const mib::Catalogue& c) {
    auto need = [&](std::string_view name, std::string_view text) {
        return d.putText(c, name, {}, text);
    };
    for (const char* name :
         {"kxHwBpIdOpt", "kxFsVolID", "kxFsDirVolID", "kxTiRuiState", "kxTftpDisable", "sysDescr"})
        if (!c.find(name)) return std::string("the catalogue lacks ") + name;
    std::string version = ini.getString(section, "MibVersion", "9.20");
    if (!need("sysDescr", "Trellanor lab router " + d.name + ", MIB " + version) ||
        !need("sysObjectID", "1.3.6.1.4.1.32473.3.1") || !need("sysUpTime", "0") ||
        !need("sysName", d.name) || !need("sysContact", "") || !need("sysLocation", "lab"))
        return "the catalogue lacks the system group";
    if (!need("kxHwBpIdOpt", ini.getString(section, "Model", "psm")))
        return "Model must be a kxHwBpIdOpt label or number";
    if (!need("kxSysMibVersion", version)) return "MibVersion is too long";
    if (auto map = ini.get(section, "ProtoMap")) {
        std::vector<std::uint8_t> bytes;
        // Each part is read as hexadecimal: 94:08 gives the bytes 148 and 8.
        for (const auto& b : splitTokens(*map, ": "))
            bytes.push_back(static_cast<std::uint8_t>(std::strtoul(b.c_str(), nullptr, 16)));
        ObjectId oid = c.find("kxNodeProtoMap")->oid;
        oid.push_back(0);
        d.put(oid, snmp::Value::octets(std::move(bytes)));
    }
    Flash flash;
    // Without the key the router has one card, in slot 1. Cards come before files, because a file
    // is added to a volume by its id.
    for (const auto& card : splitTokens(ini.get(section, "Cards").value_or("1 2097152"), ","))
        if (!flash.addCard(trim(card))) return "a wrong card in Cards: " + card;
    for (const auto& key : ini.keys(section)) {
        // At least one character must follow the six of "Files.": in "Files.1a" the volume is 1a.
        if (key.size() < 7 || !equalsNoCase(std::string_view(key).substr(0, 6), "Files.")) continue;
        std::uint16_t id = router::volumeId(std::string_view(key).substr(6));
        for (const auto& file : splitTokens(ini.getString(section, key), ","))
            if (!flash.addFile(id, trim(file))) return "a wrong file in " + key + ": " + file;
    }
    long ms = ini.getInt(section, "ActionMs", 1500);
    // The upper limit also keeps the longest action, five times ActionMs, well within an int.
    if (ms < 1 || ms > 600000) return "ActionMs must be 1 to 600000";
    std::string why;
    auto config = router::RouterConfig::fromSection(d, ini, section, c, why);
    if (!config) return why;
    auto state =
        std::make_unique<RouterState>(c, std::move(flash), static_cast<int>(ms), std::move(config));
    // Anything but "enabled", in whatever case, counts as 2 and keeps the file service shut.
    state->tftpDisable =
        equalsNoCase(ini.getString(section, "TftpDisable", "disabled"), "enabled") ? kEnabled : 2;
    // Comes before refresh, whose publish would otherwise show an empty directory for every
    // volume.
    state->takeSnapshots();
    state->refresh(d);
    d.state = std::move(state);
    return {};
}

const KindRegistration kRouter{
    {"router", "a router with flash volumes, file actions and TFTP", buildRouter}};

}  // namespace
}  // namespace veltrx::lab
