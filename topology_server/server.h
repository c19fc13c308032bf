// PLUVERIN's server window: the client's one request, the representatives in turn, and
// the reply list that answers it. The maps themselves are made by the handler windows.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/messaging/blocks.h"
#include "platform/messaging/handles.h"
#include "topology_server/topology_handler.h"

namespace veltrx::topo {

constexpr std::size_t kRepListSize = 256;
constexpr std::size_t kHandleListSize = 255;

class Server : public ServerContext {
  public:
    Server() = default;
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // The two window classes.
    void bRegisterClasses();
    // Part of the start after the command line; false ends the start.
    bool bInitInstance();
    // The server window's procedure.
    LRESULT LENETTOPOSERVERPROC(HWND h, UINT message, WPARAM wParam, LPARAM lParam);

  private:
    void onClientMessage(WPARAM sender);
    // A new request table and the 100 ms step timer: false when the user gives up.
    bool bInitTimerAndAPITable();
    void onRepList(HWND sender, HGLOBAL list);
    void onTimer();
    bool bGetFNMapData();
    int iGetSegmentData(const NETADDRESS& segment);
    void vProcessTHReply(OwnedBlock h);
    void vProcessFNMapReply(OwnedBlock h, std::uint8_t status);
    void vProcessSegmentMapReply(OwnedBlock h, std::uint8_t status);
    // The next segment with a name is asked: false when none is left. One that cannot be
    // asked counts as served, with the error in the list's status.
    bool startNextSegment();
    // Every segment of the representative was served: on to the next one.
    void finishRepresentative();
    void vNextRepNMM();
    void removeSegmentWorkFile();  // once the segment phase ends, or the server does
    bool bMergeFNMapResponses();
    void vFreeReplyList();
    void postReply(HGLOBAL list);
    // The reply when no map was made: a list with the failure's error id and no handles,
    // or list handle 0 when the failure has none.
    HGLOBAL failureList();
    const NETADDRESS& representative() const {
        return lpRepNMMList[static_cast<std::size_t>(current_)];
    }
    OwnedBlock buildRequest(std::uint16_t code, const NETADDRESS& target) const;

    TopologyHandler handlers_{*this};
    bool candroseStarted_ = false;
    std::array<NETADDRESS, kRepListSize> lpRepNMMList{};
    int current_ = 0;
    bool discoveryStarted_ = false, waitingForList_ = true;
    // The server owns every response it lists until it ends: the client only reads them.
    OwnedBlock replyList_;
    int segmentsLeft_ = 0;
    std::size_t segmentCursor_ = 0;  // index into the current FN map's segments
    HGLOBAL fnResponse_ = kNoBlock;  // the current representative's, held in fnHandles_
    std::array<OwnedBlock, kHandleListSize> fnHandles_{};
    std::vector<OwnedBlock> segmentHandles_;
    std::int16_t replyStatus_ = 0;  // a failed segment's status, kept over every representative
    std::int16_t fnFailure_ = 0;    // the error id of the last flat-network map that failed
    bool replied_ = false;
};

Server& server();

}  // namespace veltrx::topo
