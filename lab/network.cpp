/*
 * Turns a network description into devices ready to answer. loadNetwork reads the file and passes
 * its text to parseNetwork, which makes a Device for each section named "Device NAME" and has the
 * builder of its kind fill it. The first error yields an empty Network and a text in error;
 * success clears error, which main tests.
 */
#include "lab/network.h"

#include "platform/core/files.h"
#include "platform/core/netaddress.h"
#include "platform/core/text.h"

namespace veltrx::lab {

Device* Network::find(std::string_view key) {
    for (auto& d : devices)
        if (equalsNoCase(d->name, key) || d->addressText() == key) return d.get();
    return nullptr;
}

Network parseNetwork(std::string_view text, std::string_view fileName,
                     const mib::Catalogue& catalogue, std::string* error) {
    Network net;
    IniFile ini = IniFile::parse(text);
    auto fail = [&](const std::string& section, const std::string& why) {
        if (error)
            *error = strprintf("%s: [%s]: %s", std::string(fileName).c_str(), section.c_str(),
                               why.c_str());
        return Network{};
    };
    for (const std::string& section : ini.sections()) {
        std::string_view s(section);
        if (s.size() < 7 || !equalsNoCase(s.substr(0, 7), "Device ")) continue;
        auto d = std::make_unique<Device>();
        d->name = std::string(trim(s.substr(7)));
        NETADDRESS a{};
        std::string address = ini.getString(section, "Address");
        if (!parseAddress(address, a) || a.type != 1 || a.value[0] != 127)
            return fail(section, "Address must be a 127.x.y.z address");
        std::copy(a.value, a.value + 4, d->address.begin());
        // The new device joins net only at the end of the loop, so this search cannot find the
        // device itself.
        if (net.find(address)) return fail(section, "Address is used twice");
        d->kind = ini.getString(section, "Kind", "generic");
        d->readCommunity = ini.getString(section, "ReadCommunity", "public");
        d->writeCommunity = ini.getString(section, "WriteCommunity", "private");
        const DeviceKind* kind = findDeviceKind(d->kind);
        if (!kind) return fail(section, "unknown Kind " + d->kind);
        // Name, address and communities must be set before this call, since builders read them:
        // the Token Ring hub puts the name into sysName and the last address byte into its
        // stations' addresses.
        if (std::string why = kind->build(*d, ini, section, catalogue); !why.empty())
            return fail(section, why);
        net.devices.push_back(std::move(d));
    }
    if (net.devices.empty()) return fail("", "no [Device NAME] section");
    if (error) error->clear();
    return net;
}

Network loadNetwork(const std::filesystem::path& file, const mib::Catalogue& catalogue,
                    std::string* error) {
    auto text = readFileText(file);
    if (!text) {
        if (error) *error = file.string() + ": cannot be read";
        return {};
    }
    return parseNetwork(*text, file.string(), catalogue, error);
}

}  // namespace veltrx::lab
