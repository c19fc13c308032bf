// One open pop-up (CTagObject): the request it came from, its table description, its
// agent and its dialog; and the list of open pop-ups (CTagList), in the order they opened.
#pragma once

#include <cstdint>
#include <list>
#include <memory>

#include "node_security/popup_request.h"
#include "node_security/table_desc.h"
#include "platform/messaging/blocks.h"
#include "platform/messaging/handles.h"

class CAgentSrv;

namespace veltrx::kestova {

class CTblDlg;

class CTagObject {
  public:
    // request null: an empty tag.
    explicit CTagObject(const TBLPOPUPREQ* request);
    ~CTagObject();
    CTagObject(const CTagObject&) = delete;
    CTagObject& operator=(const CTagObject&) = delete;

    // Identifies the hub, finds and builds its table description and opens the dialog;
    // false (with its message shown) when the pop-up cannot be had. parent owns the
    // pop-up's agent window.
    bool bCreatePopup(HWND parent);
    void vActivatePopup();
    void vHidePopup();
    // Ends a wait for the hub's identification (the program is closing).
    void vAbortWait();
    bool bHasKey(std::uint16_t key) const { return head_.wRequest == key; }
    // The dialog exists and its window was not closed.
    bool isOpen() const;
    const TAGHEAD& head() const { return head_; }
    CTblDlg* dialog() const { return dialog_.get(); }
    CAgentSrv* agent() const { return agent_.get(); }

  private:
    TAGHEAD head_{};
    OwnedBlock desc_;
    std::unique_ptr<CAgentSrv> agent_;
    std::unique_ptr<CTblDlg> dialog_;  // destroyed before the agent it uses
};

class CTagList {
  public:
    void add(std::unique_ptr<CTagObject> tag) { tags_.push_back(std::move(tag)); }
    CTagObject* pFindTag(std::uint16_t key) const;
    void vPurgeClosedTags();
    bool empty() const { return tags_.empty(); }
    std::size_t size() const { return tags_.size(); }
    const std::list<std::unique_ptr<CTagObject>>& tags() const { return tags_; }

  private:
    std::list<std::unique_ptr<CTagObject>> tags_;
};

}  // namespace veltrx::kestova
