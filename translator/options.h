// What differs between the programs that carry the translator: a small record that the
// program passes when it opens the translator.
#pragma once

#include <bitset>
#include <cstdint>
#include <initializer_list>

namespace veltrx::xltr {

struct TranslatorOptions {
    // Value types the binder and the store know (1 up to this one).
    std::uint16_t highestValueType = 20;
    // Index types the instance builder and reader know.
    std::bitset<21> indexTypes = typesOf({1, 3, 4, 5, 6, 7, 8, 9, 11, 13, 16, 20});
    // The router configuration editor's build: an Opaque reply is stored as its raw bytes
    // (a wrong tag gives 31), the self-describing store has no Opaque row, and a set of
    // an Opaque value is refused with status 8.
    bool rawOpaque = false;
    // The 400 ms timer runs through the PASKOVEN timer service.
    bool paskovenTimer = false;

    static std::bitset<21> typesOf(std::initializer_list<int> types) {
        std::bitset<21> b;
        for (int t : types) b.set(static_cast<std::size_t>(t));
        return b;
    }

    static TranslatorOptions topologyServer() { return {}; }
    static TranslatorOptions nodeSecurity() {
        TranslatorOptions o;
        o.paskovenTimer = true;
        return o;
    }
    static TranslatorOptions routerFiles() {
        TranslatorOptions o;
        o.highestValueType = 18;
        o.indexTypes = typesOf({1, 3, 4, 5, 6, 8, 9, 13, 16});
        return o;
    }
    static TranslatorOptions routerConfig() {
        TranslatorOptions o;
        o.highestValueType = 18;
        o.indexTypes = typesOf({1, 3, 5, 6, 8, 9, 13, 16});
        o.rawOpaque = true;
        o.paskovenTimer = true;
        return o;
    }
};

}  // namespace veltrx::xltr
