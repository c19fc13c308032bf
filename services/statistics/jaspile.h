// JASPILE, the node families: what a collection of a node reads. A family is a definition
// ("AlvorColor", "BexilTraffic", "RMONHostEntry" ...) bound to where the node's counters
// are (a repeater port, a switch port, a ring station, a device's interface, the segment);
// it maps each sample position to a standard object, and turns samples into a utilisation.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/messaging/handles.h"
#include "services/statistics/collection_records.h"

namespace veltrx::stats {

enum class Definition { Color, Traffic, FrameSizeProto, RmonHost };
enum class Source { RepeaterPort, BridgePort, RingStation, Interface, Segment };

// How a sample position's counter is found: the object and how its instance is made of
// the collection parameters.
enum class InstanceFrom { None, Scalar, Interface, SlotPort, InterfaceMac, SequenceMac, One };
struct Position {
    std::string object;  // empty: the family has no counter here
    InstanceFrom instance = InstanceFrom::None;
};

struct Family {
    Definition definition = Definition::Color;
    bool bexil = false;  // the second family of definitions
    Source source = Source::Interface;
    std::uint16_t segmentType = 2;
    std::uint16_t speedCode = 0;
    // By sample position; families of one kind share one table.
    std::shared_ptr<const std::vector<Position>> positions;
    // The utilisation of a summary family: set by iFamilyQueryB.
    std::optional<double> percent;
};

// The family of an id, or null.
const Family* findFamily(int familyId);
// The utilisation of two readings apart: octets and frames as line bits over the time and
// the speed in bits a second, in percent.
double utilisation(double octets, double frames, double seconds, double bitsPerSecond);

}  // namespace veltrx::stats

// A family set of a window; 0 on failure.
long lOpenFamilySet(veltrx::HWND window);
void vCloseFamilySet(long familySet);
// A family for a node's port: key the device record's (or its box's) key, key2 the
// counter source (services/nodes/topo_records.h), key3 and key4 further words of the
// topology record. The family id, -1 on failure.
int iAddPortFamily(long familySet, veltrx::HWND window, std::uint32_t key, std::uint32_t key2,
                   std::uint32_t key3, std::uint32_t key4, const char* definition);
// A family for a station of a ring that hangs on no hub.
int iAddSegmentFamily(long familySet, veltrx::HWND window, std::uint32_t key4,
                      const char* definition);
// A family for the segment or ring itself.
int iAddBoardFamily(long familySet, veltrx::HWND window, std::uint16_t segmentType,
                    std::uint16_t speedCode, const char* definition);
long lGetFamilyHandle(long familySet, int familyId);
// A summary family reads a colour collection's samples; then gives the utilisation.
int iFamilyQueryB(int summaryFamily, int count, const veltrx::stats::stSAMPLE* samples);
int iFamilyQueryA(int summaryFamily, double* percent);
void vReleaseFamily(int familyId);
void vCloseFamilyView(veltrx::HWND frame);
