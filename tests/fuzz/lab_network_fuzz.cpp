// Fuzz target: the lab's network description, read against the shipped catalogue.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "lab/network.h"
#include "services/mib/catalogue.h"

using namespace veltrx;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const mib::Catalogue catalogue = [] {
        std::string error;
        auto c = mib::Catalogue::load(TRELLANOR_CATALOGUE, &error);
        if (!error.empty()) std::abort();  // every input must meet the real catalogue
        return c;
    }();
    std::string error;
    auto network = lab::parseNetwork(std::string_view(reinterpret_cast<const char*>(data), size),
                                     "LAB.INI", catalogue, &error);
    for (const auto& d : network.devices) (void)network.find(d->name);
    return 0;
}
