// The NMM hierarchy: extraneous agents dropped, each NMM's parent found among its
// ancestors, the tree laid out level by level in the link list, and the places where one
// segment meets another recorded as segment links.
#pragma once

#include <functional>
#include <string>

#include "topology_server/flat_network.h"

namespace veltrx::topo {

// Receives the trace lines of the steps below (level, text).
using StepTrace = std::function<void(int level, const std::string& text)>;

// vCompactNMMTables.
void vCompactNMMTables(FlatNetwork& net);
// bResolveAncestors: false with error 222 for two roots or an NMM without a parent.
bool bResolveAncestors(FlatNetwork& net);
// bCreateNMMLinkList: false with error 219 for more NMMs than the list can index.
bool bCreateNMMLinkList(FlatNetwork& net);
// The link entries of one level, in chain order.
std::vector<std::uint8_t> levelChain(const FlatNetwork& net, std::size_t level);
// vCreateSegmentLink, ending with vCollapseNonMDLinks.
// False with error 219 when a boundary does not fit the segment tables.
bool vCreateSegmentLink(FlatNetwork& net, const StepTrace& trace = {});
void vCollapseNonMDLinks(FlatNetwork& net, std::size_t records);
// bFindPortInLinkList: the port is an inter-hub link port of the tree.
bool bFindPortInLinkList(const FlatNetwork& net, const NETADDRESS& nmm, std::uint8_t slot,
                         std::uint8_t port);
// The link records in use (the count is in link ends).
std::size_t linkRecordCount(const FlatNetwork& net);

// bBuildFNMapTask without its scheduling: the four steps above in order. False with
// the error id set.
bool buildHierarchy(FlatNetwork& net, const StepTrace& trace = {});

}  // namespace veltrx::topo
