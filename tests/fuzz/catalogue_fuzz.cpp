// Fuzz target: the MIB catalogue file of the home, read and looked up by name, identifier
// and sysObjectID.
#include <cstdint>
#include <string>
#include <string_view>

#include "services/mib/catalogue.h"

using veltrx::mib::Catalogue;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    Catalogue c = Catalogue::parse(std::string_view(reinterpret_cast<const char*>(data), size),
                                   "MIBCAT.TSV", &error);
    for (const auto& object : c.objects()) {
        (void)c.find(object.name);
        (void)c.findByOid(object.oid);
        for (const auto& label : object.labels) (void)object.label(label.name);
    }
    for (const auto& profile : c.profiles()) {
        (void)c.family(profile.family);
        (void)c.identify(profile.sysObjectId, profile.descrText);
    }
    (void)c.genericProfile();
    return 0;
}
