// A switch for snmpd's pass_persist: 24 ports on interfaces 100001 to 100024, 500 stations
// in its forwarding table and its ARP table, and nothing else of a bridge's MIB. Port 13
// names no interface, the last station has no ARP entry, and the octets of interface
// 100024 run at 1,000,000 a second and go round 2^32 2.5 seconds after their first reading. Under
// the documentation enterprise it also keeps a three-row table whose instances are two sub-ids
// longer than one integer.
//
// The pass_persist exchange on stdin and stdout: "PING" is answered "PONG"; "get" or
// "getnext" and an identifier are answered with the identifier, the type and the value,
// or "NONE"; a "set" is refused. The one argument is the subtree that snmpd gave it, which
// its answers stay in.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Oid = std::vector<std::uint32_t>;

struct Value {
    std::string type;
    std::function<std::string()> text;
};

constexpr int kPorts = 24;
constexpr int kStations = 500;
constexpr std::uint32_t kFirstInterface = 100001;
constexpr int kPortWithoutInterface = 13;
constexpr std::uint32_t kWrappingInterface = 100024;

const auto kStart = std::chrono::steady_clock::now();

double seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - kStart).count();
}

Oid parse(const std::string& text) {
    Oid out;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, '.'))
        if (!part.empty()) out.push_back(static_cast<std::uint32_t>(std::stoul(part)));
    return out;
}

std::string format(const Oid& oid) {
    std::string out;
    for (auto v : oid) out += "." + std::to_string(v);
    return out;
}

Oid operator+(Oid a, const Oid& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::string hex(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    char b[4];
    for (auto v : bytes) {
        std::snprintf(b, sizeof b, "%02X ", v);
        out += b;
    }
    return out;
}

Value constant(const std::string& type, const std::string& text) {
    return {type, [text] { return text; }};
}

// A counter that runs at rate a second from start, modulo 2^32; a lazy one from its first
// reading on.
Value counter(std::uint64_t start, std::uint64_t rate, bool lazy = false) {
    auto first = std::make_shared<std::optional<double>>();
    return {"counter", [start, rate, lazy, first] {
                double now = seconds();
                if (!*first) *first = lazy ? now : 0.0;
                auto v = static_cast<std::uint64_t>(start + rate * (now - **first));
                return std::to_string(v % (std::uint64_t{1} << 32));
            }};
}

std::vector<std::uint8_t> stationMac(int k) {
    return {0x02,
            0x00,
            0x00,
            0x01,
            static_cast<std::uint8_t>(k >> 8),
            static_cast<std::uint8_t>(k & 0xFF)};
}

std::map<Oid, Value> build() {
    std::map<Oid, Value> m;
    const Oid ifEntry = parse("1.3.6.1.2.1.2.2.1");
    m[parse("1.3.6.1.2.1.2.1.0")] = constant("integer", std::to_string(kPorts));
    for (int p = 1; p <= kPorts; ++p) {
        std::uint32_t i = kFirstInterface + static_cast<std::uint32_t>(p) - 1;
        Oid at{i};
        m[ifEntry + Oid{1} + at] = constant("integer", std::to_string(i));
        m[ifEntry + Oid{2} + at] = constant("string", "port " + std::to_string(p));
        m[ifEntry + Oid{3} + at] = constant("integer", "6");
        m[ifEntry + Oid{5} + at] = constant("gauge", "100000000");
        m[ifEntry + Oid{6} + at] =
            constant("octet", hex({0x02, 0x00, 0x00, 0x00, 0x00, static_cast<std::uint8_t>(p)}));
        std::uint64_t base =
            i == kWrappingInterface ? (std::uint64_t{1} << 32) - 2500000 : 1000u * p;
        bool wraps = i == kWrappingInterface;
        m[ifEntry + Oid{10} + at] = counter(base, wraps ? 1000000 : 1000u * p, wraps);
        m[ifEntry + Oid{11} + at] = counter(100u * p, 10u * p);
        m[ifEntry + Oid{12} + at] = counter(10u * p, 1);
        m[ifEntry + Oid{16} + at] = counter(2000u * p, 500u * p);
        if (p != kPortWithoutInterface)
            m[parse("1.3.6.1.2.1.17.1.4.1.2") + Oid{static_cast<std::uint32_t>(p)}] =
                constant("integer", std::to_string(i));
    }
    for (int k = 0; k < kStations; ++k) {
        auto mac = stationMac(k);
        Oid index(mac.begin(), mac.end());
        int port = k % kPorts + 1;
        m[parse("1.3.6.1.2.1.17.4.3.1.1") + index] = constant("octet", hex(mac));
        m[parse("1.3.6.1.2.1.17.4.3.1.2") + index] = constant("integer", std::to_string(port));
        m[parse("1.3.6.1.2.1.17.4.3.1.3") + index] = constant("integer", "3");  // learned
        if (k == kStations - 1) continue;  // a station that the ARP table does not know
        Oid ip{10, 1, static_cast<std::uint32_t>(k / 250), static_cast<std::uint32_t>(k % 250 + 1)};
        Oid arp = Oid{kFirstInterface} + ip;
        std::string dotted = std::to_string(ip[0]) + "." + std::to_string(ip[1]) + "." +
                             std::to_string(ip[2]) + "." + std::to_string(ip[3]);
        m[parse("1.3.6.1.2.1.4.22.1.1") + arp] =
            constant("integer", std::to_string(kFirstInterface));
        m[parse("1.3.6.1.2.1.4.22.1.2") + arp] = constant("octet", hex(mac));
        m[parse("1.3.6.1.2.1.4.22.1.3") + arp] = constant("ipaddress", dotted);
        m[parse("1.3.6.1.2.1.4.22.1.4") + arp] = constant("integer", "3");
    }
    for (std::uint32_t r = 1; r <= 3; ++r)
        m[parse("1.3.6.1.4.1.32473.7.1") + Oid{r, 7, 7}] =
            constant("integer", std::to_string(10 * r));
    return m;
}

void answer(const Oid& oid, const Value& v) {
    std::cout << format(oid) << "\n" << v.type << "\n" << v.text() << "\n" << std::flush;
}

bool within(const Oid& oid, const Oid& subtree) {
    return oid.size() >= subtree.size() && std::equal(subtree.begin(), subtree.end(), oid.begin());
}

}  // namespace

int main(int argc, char** argv) {
    const Oid subtree = argc > 1 ? parse(argv[1]) : Oid{};
    const std::map<Oid, Value> mib = build();
    for (std::string command; std::getline(std::cin, command);) {
        if (command == "PING") {
            std::cout << "PONG\n" << std::flush;
            continue;
        }
        std::string name;
        if (!std::getline(std::cin, name)) break;
        Oid oid = parse(name);
        if (command == "get") {
            auto it = mib.find(oid);
            if (it == mib.end() || !within(oid, subtree))
                std::cout << "NONE\n" << std::flush;
            else
                answer(it->first, it->second);
        } else if (command == "getnext") {
            auto it = mib.upper_bound(oid);
            if (it == mib.end() || !within(it->first, subtree))
                std::cout << "NONE\n" << std::flush;
            else
                answer(it->first, it->second);
        } else if (command == "set") {
            std::string type, value;
            std::getline(std::cin, type);
            std::getline(std::cin, value);
            std::cout << "not-writable\n" << std::flush;
        }
    }
    return 0;
}
