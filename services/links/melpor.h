// MELPOR, the device-connection service: a text for an object identifier value. The
// catalogue names it: an object (with the instance that follows its identifier, as
// "ifDescr.3"), else an agent profile whose identifier it is ("TokenRingHub 2.1"); else it
// stays its dotted text. A handle is positive while the service is open, and one caller
// at a time holds its lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

std::int32_t lOpenLinkDb();
int bLockLinkDb(std::int32_t handle);
void vCommitLinkDb(std::int32_t handle);
void vCloseLinkDb(std::int32_t handle);
// The text of an identifier into out (outSize bytes, cut to fit).
void vOidValueToText(std::int32_t handle, std::span<const std::uint32_t> oid, char* out,
                     std::size_t outSize);

namespace veltrx::links {
std::string oidText(std::span<const std::uint32_t> oid);
}  // namespace veltrx::links
