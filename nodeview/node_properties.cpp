// The texts of a node's properties and the orders of two nodes by one property. The
// orders read the records in place and make no text, so that sorting stays cheap.
#include <cctype>
#include <cstring>

#include "nodeview/node_table.h"
#include "platform/core/text.h"
#include "services/nodes/salvekt.h"

namespace veltrx::nodeview {
namespace {

constexpr int kLocationLimit = 40;
constexpr int kHubLocationLimit = 19;

int sign(int v) {
    return (v > 0) - (v < 0);
}

int compareBytes(const void* a, const void* b, std::size_t n) {
    return sign(std::memcmp(a, b, n));
}

int compareText(std::string_view a, std::string_view b) {
    int c = a.compare(b);
    return sign(c);
}

int compareNoCase(std::string_view a, std::string_view b) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t k = 0; k < n; ++k) {
        int x = std::tolower(static_cast<unsigned char>(a[k]));
        int y = std::tolower(static_cast<unsigned char>(b[k]));
        if (x != y) return sign(x - y);
    }
    return sign(static_cast<int>(a.size()) - static_cast<int>(b.size()));
}

// The code-3 text of a record without making it: its MAC display text, or the MAC's 12
// hex digits, which a small buffer holds.
struct MacKey {
    char hex[12];
    std::string_view text;
    explicit MacKey(const stTOPO_RECORD& t) {
        std::string_view shown = t.macText.view();
        if (!shown.empty()) {
            text = shown;
            return;
        }
        static const char kDigits[] = "0123456789ABCDEF";
        for (int k = 0; k < 6; ++k) {
            hex[2 * k] = kDigits[t.nodeMac[k] >> 4];
            hex[2 * k + 1] = kDigits[t.nodeMac[k] & 0xF];
        }
        text = {hex, 12};
    }
};

std::string code3(const stTOPO_RECORD& t) {
    return std::string(MacKey(t).text);
}

// The best label without allocation: alias, name, the first address's text, the code-3.
struct LabelKey {
    char buffer[kNetAddressTextSize];
    MacKey mac;
    std::string_view text;
    LabelKey(const stTOPO_RECORD& t, std::span<const NETADDRESS> addresses) : mac(t) {
        if (!t.alias.view().empty()) {
            text = t.alias.view();
        } else if (!t.name.view().empty()) {
            text = t.name.view();
        } else if (!addresses.empty() && !bIsNetAddressNull(&addresses[0])) {
            vFormatNetAddress(&addresses[0], buffer);
            text = buffer;
        } else {
            text = mac.text;
        }
    }
};

const NETADDRESS* firstOfType(std::span<const NETADDRESS> addresses, std::uint8_t type) {
    for (const auto& a : addresses)
        if (a.type == type) return bIsNetAddressNull(&a) ? nullptr : &a;
    return nullptr;
}

std::string addressText(const NETADDRESS* a) {
    if (!a || bIsNetAddressNull(a)) return {};
    char text[kNetAddressTextSize];
    vFormatNetAddress(a, text);
    return text;
}

// Missing ones last; else the bytes.
int compareAddresses(const NETADDRESS* a, const NETADDRESS* b) {
    if (!a || !b) return (a == nullptr) - (b == nullptr);
    return compareBytes(a, b, sizeof(NETADDRESS));
}

std::string formatted(std::uint16_t formatter, nodes::FieldKind kind, int widthClass,
                      unsigned value, int limit) {
    char text[64] = {};
    vFormatFieldValue(formatter, static_cast<int>(kind), widthClass, value, 0, limit, text);
    return text;
}

}  // namespace

int CMvNodeTable::iGetNodeProperty(int i, int code, std::string& out) const {
    const stNODE_RECORD* r = peek(i);
    if (!r) return -1;
    const stTOPO_RECORD& t = r->topo;
    const stNODE_RECORD* hub = r->hubIndex >= 0 ? peek(r->hubIndex) : nullptr;
    auto list = addresses(i);
    switch (code) {
        case kPropName:
            out = std::string(t.name.view());
            if (nodes::isBoxRecord(t)) out = out.substr(0, nodes::kBoxNameLimit);
            break;
        case kPropAddress:
            out = list.empty() ? std::string() : addressText(&list[0]);
            break;
        case kPropMac:
            out = code3(t);
            break;
        case kPropLocation:
            out.clear();
            if (!hub) break;
            if (t.slot == 0 && t.port == 0) {
                out = "Slot ? Port ?";
            } else if (hub->topo.formatter != 0) {
                out = formatted(hub->topo.formatter, nodes::FieldKind::Slot, nodes::kLongForm,
                                t.slot, kLocationLimit);
                if (t.port != 0)
                    out += " " + formatted(hub->topo.formatter, nodes::FieldKind::Port,
                                           nodes::kLongForm, t.port,
                                           kLocationLimit - static_cast<int>(out.size()) - 1);
            } else {
                out = strprintf("Slot %u Port %u", t.slot, t.port);
            }
            break;
        case kPropHubLocation:
            out.clear();
            if (!hub) break;
            out = code3(hub->topo);
            if (t.slot == 0 && t.port == 0) {
                out += " S? P?";
            } else if (hub->topo.formatter != 0) {
                std::string slot = formatted(hub->topo.formatter, nodes::FieldKind::Slot,
                                             nodes::kShortForm, t.slot, kHubLocationLimit);
                out += " " + slot;
                if (t.port != 0)
                    out += " " + formatted(hub->topo.formatter, nodes::FieldKind::Port,
                                           nodes::kShortForm, t.port,
                                           kHubLocationLimit - static_cast<int>(slot.size()) - 1);
            } else {
                out += strprintf(" S%d P%d", t.slot, t.port);
            }
            break;
        case kPropHubLabel:
            out.clear();
            if (hub) out = std::string(LabelKey(hub->topo, addresses(r->hubIndex)).text);
            break;
        case kPropAlias:
            out = t.nodeKind != nodes::kKindAgent ? std::string(t.alias.view()) : std::string();
            break;
        case kPropBestLabel: {
            LabelKey key(t, list);
            out = std::string(key.text);
            if (nodes::isBoxRecord(t) && key.text.data() == t.name.bytes)
                out = out.substr(0, nodes::kBoxNameLimit);
            break;
        }
        case kPropUpstream: {
            const stNODE_RECORD* before = peek(i == 0 ? count_ - 1 : i - 1);
            out = before ? code3(before->topo) : std::string();
            break;
        }
        case kPropPercent:
            if (r->stat.color.collectionId != -1 && r->stat.summary.familyId != -1 &&
                t.nodeKind != nodes::kKindAgent && bMeasured(r->stat.summary))
                out = strprintf("%.2f%%", r->stat.summary.percent.get());
            else
                out = "-- ";
            break;
        case kPropIpAddress:
            out = addressText(firstOfType(list, 1));
            break;
        case kPropIpxAddress:
            out = addressText(firstOfType(list, 2));
            break;
        default:
            break;
    }
    return 0;
}

int CMvNodeTable::iCompareNodes(int i, int j, int code) const {
    const stNODE_RECORD* a = peek(i);
    const stNODE_RECORD* b = peek(j);
    if (!a || !b) return 0;
    const stTOPO_RECORD& x = a->topo;
    const stTOPO_RECORD& y = b->topo;
    auto hubOf = [&](const stNODE_RECORD* r) {
        return r->hubIndex >= 0 ? peek(r->hubIndex) : nullptr;
    };
    auto location = [&] {
        if (x.slot != y.slot) return x.slot < y.slot ? -1 : 1;
        if (x.port != y.port) return x.port < y.port ? -1 : 1;
        return 0;
    };
    auto percent = [&] {
        auto has = [](const stNODE_RECORD* r) {
            return r->stat.color.collectionId != -1 && r->stat.summary.familyId != -1 &&
                   r->topo.nodeKind != nodes::kKindAgent && bMeasured(r->stat.summary);
        };
        bool ha = has(a), hb = has(b);
        if (!ha || !hb) return static_cast<int>(!ha) - static_cast<int>(!hb);
        double pa = a->stat.summary.percent, pb = b->stat.summary.percent;
        return pa > pb ? -1 : pa < pb ? 1 : 0;
    };
    switch (code) {
        case kPropName:
            return compareText(x.name.view(), y.name.view());
        case kPropAddress: {
            auto la = addresses(i), lb = addresses(j);
            const NETADDRESS* pa = la.empty() || bIsNetAddressNull(&la[0]) ? nullptr : &la[0];
            const NETADDRESS* pb = lb.empty() || bIsNetAddressNull(&lb[0]) ? nullptr : &lb[0];
            return compareAddresses(pa, pb);
        }
        case kPropMac:
            return compareNoCase(MacKey(x).text, MacKey(y).text);
        case kPropLocation:
            return location();
        case kPropHubLocation: {
            const stNODE_RECORD* ha = hubOf(a);
            const stNODE_RECORD* hb = hubOf(b);
            if (!ha || !hb) return (ha == nullptr) - (hb == nullptr);
            int c = compareNoCase(MacKey(ha->topo).text, MacKey(hb->topo).text);
            return c != 0 ? c : location();
        }
        case kPropHubLabel: {
            if (a->hubIndex < 0 || b->hubIndex < 0) return (a->hubIndex < 0) - (b->hubIndex < 0);
            return iCompareNodes(a->hubIndex, b->hubIndex, kPropBestLabel);
        }
        case kPropTraffic:
        case kPropPercent:
            return percent();
        case kPropAlias:
            return compareText(x.alias.view(), y.alias.view());
        case kPropBestLabel:
            return compareNoCase(LabelKey(x, addresses(i)).text, LabelKey(y, addresses(j)).text);
        case kPropUpstream: {
            const stNODE_RECORD* pa = peek(i == 0 ? count_ - 1 : i - 1);
            const stNODE_RECORD* pb = peek(j == 0 ? count_ - 1 : j - 1);
            if (!pa || !pb) return 0;
            return compareNoCase(MacKey(pa->topo).text, MacKey(pb->topo).text);
        }
        case kPropRingOrder:
            return sign(i - j);
        case kPropIpAddress:
        case kPropIpxAddress: {
            std::uint8_t type = code == kPropIpAddress ? 1 : 2;
            return compareAddresses(firstOfType(addresses(i), type),
                                    firstOfType(addresses(j), type));
        }
        default:
            return 0;
    }
}

}  // namespace veltrx::nodeview
