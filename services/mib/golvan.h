// GOLVAN, the MIB service: object names resolved for an agent profile into varbind
// lists, and the families and profiles of the catalogue. Every lookup lies between
// vEnterMibDb and vLeaveMibDb. Handle 0 stands for the home's catalogue as well.
#pragma once

#include <cstdint>

#include "platform/messaging/handles.h"
#include "services/mib/catalogue.h"
#include "services/mib/records.h"

// Error codes of the name service; a builder hands them to its caller unchanged.
enum GolvanError : int {
    MIB_ERR_NOTOPEN = 120,  // no such database handle
    MIB_ERR_UNKNOWN = 121,  // a name the catalogue does not have for that profile
    MIB_ERR_COUNT = 122,    // the names are not as many as the caller said, or none
    MIB_ERR_NOMEM = 123,    // the list cannot be allocated
    MIB_ERR_TOOLONG = 124,  // an identifier longer than a description holds
};

std::int32_t lOpenMibDb();
void vCloseMibDb(std::int32_t handle);
void vEnterMibDb(std::int32_t handle, int reserved = 0);
void vLeaveMibDb(std::int32_t handle);

int iResolveObjectNames(std::int32_t handle, const PROFILEDESC* profile, const char* names,
                        int reserved1, int reserved2, veltrx::HGLOBAL* list);
int iResolveObjectNamesEx(std::int32_t handle, std::uint32_t profileId, const char* names,
                          int reserved, int count, veltrx::HGLOBAL* list);
void vFreeVarBindList(veltrx::HGLOBAL list);

std::int32_t lFindDeviceFamily(std::int32_t handle, const char* family);
std::int32_t lFindAgentProfile(std::int32_t handle, const char* familyKey, const char* version);
int iGetProfileDesc(std::int32_t handle, std::int32_t profileId, AGENTDESC* desc);
// Nonzero when the profile does not pass: value is a family id that it must belong to.
int iQueryAgentProfile(std::int32_t handle, std::int32_t profileId, std::uint32_t value);

namespace veltrx::mib {

// The catalogue behind a handle; nullptr when the handle is not open.
const Catalogue* catalogueOf(std::int32_t handle);
// Fills a description from an object; the row offset is the caller's.
bool describeObject(const MibObject& object, stOBJECTDESC& desc);
// The translator value type and field size of an object's values.
std::uint16_t valueTypeOf(const MibObject& object);
std::uint16_t fieldSizeOf(const MibObject& object);

}  // namespace veltrx::mib
