/*
 * Receives pop-up requests as window messages, turns each into a CTagObject kept in tags_, and
 * ends the program when none has been open for a while. Creating a pop-up can wait, and other
 * messages, even a close, may arrive during that wait. closed_ and creating_ exist for this:
 * OnClose marks the window closed and ends the waits, and OnCreateTblPopup looks at closed_ again
 * after its wait.
 */
#include "node_security/kestova_wnd.h"

#include <cstring>

#include "agent_server/agent_srv.h"
#include "node_security/kestova_strings.h"
#include "platform/core/ini.h"
#include "platform/messaging/blocks.h"
#include "platform/messaging/timers.h"
#include "translator/options.h"

namespace veltrx::kestova {

CKestovaWnd::CKestovaWnd(std::function<void()> closed) : onClosed_(std::move(closed)) {
    window_ = std::make_unique<ui::MessageWindow>("KestovaMainWnd", kMainTitle);
    if (window_->hwnd() == kNoWindow) {
        window_.reset();
        return;
    }
    translator_ = hOpenXltrWindow(0, window_->hwnd(), "KestovaXltr", 0,
                                  xltr::TranslatorOptions::nodeSecurity());
    if (translator_ == kNoWindow) {
        // Dropping the window makes ok() false, which is how the caller learns that the start
        // failed.
        window_.reset();
        return;
    }
    tags_ = std::make_unique<CTagList>();
    window_->onRegisteredMessage(kCreatePopupMessage,
                                 [this](WPARAM w, LPARAM l) { return OnCreateTblPopup(w, l); });
    window_->onRegisteredMessage("WM_QVRX_SYSTEM_SHUTDOWN",
                                 [this](WPARAM, LPARAM) { return OnSystemShutdown(); });
    // 1 agrees to the end of the session; the closing itself waits for WM_ENDSESSION.
    window_->onMessage(WM_QUERYENDSESSION, [](WPARAM, LPARAM) -> LRESULT { return 1; });
    window_->onMessage(WM_ENDSESSION, [this](WPARAM w, LPARAM) -> LRESULT {
        OnEndSession(w != 0);
        return 0;
    });
    window_->onMessage(WM_CLOSE, [this](WPARAM, LPARAM) -> LRESULT {
        OnClose();
        return 0;
    });
    // 0 refuses to open the window from its icon, so it stays hidden.
    window_->onMessage(WM_QUERYOPEN, [](WPARAM, LPARAM) -> LRESULT { return 0; });
    window_->onMessage(WM_TIMER, [this](WPARAM, LPARAM) -> LRESULT {
        OnTimer();
        return 0;
    });
}

CKestovaWnd::~CKestovaWnd() {
    if (timerId_ && window_) PASKOVENKILLTIMER(window_->hwnd(), kIdleTimer);
    // The pop-ups go before the translator window is closed.
    tags_.reset();
    if (translator_ != kNoWindow) vCloseXltrWindow();
}

void CKestovaWnd::vStartIdleTimer() {
    if (window_) timerId_ = PASKOVENSETTIMER(window_->hwnd(), kIdleTimer, kIdleTickMs);
}

LRESULT CKestovaWnd::OnCreateTblPopup(WPARAM, LPARAM lParam) {
    // The block's handle is the low 16 bits of lParam.
    HGLOBAL block = toBlock(static_cast<std::uint32_t>(lParam) & 0xFFFF);
    if (block == kNoBlock) {
        vShowMessage(IDS_NOARGUMENT);
        return -1;
    }
    if (closed_) return -2;
    if (!tags_) tags_ = std::make_unique<CTagList>();
    TBLPOPUPREQ request{};
    {
        BlockLock b(block);
        // A block from another process: as large as the record, its texts terminated.
        TBLPOPUPREQ* sent = b.record<TBLPOPUPREQ>();
        if (!sent) return -2;
        // The checks run on a copy, so a later change of the shared block cannot alter what was
        // checked.
        request = *sent;
        if (!isWellFormed(request)) return -2;
        if (request.szTitle.view().empty()) {
            IniFile ini = IniFile::load(tblPopupPath());
            std::string group(request.szGroup.view());
            // Without a Title entry the group's name serves as the title. It is also written back
            // into the sender's block.
            request.szTitle.assign(ini.getString(group, "Title", group));
            sent->szTitle = request.szTitle;
        }
    }
    auto tag = std::make_unique<CTagObject>(&request);
    // Wipes the communities from the stack once the tag has been built.
    std::memset(static_cast<void*>(&request), 0, sizeof request);
    // A second request may come in while bCreatePopup waits, so the outer one is remembered and
    // put back afterwards.
    CTagObject* outer = creating_;
    creating_ = tag.get();
    bool created = tag->bCreatePopup(window_->hwnd());
    creating_ = outer;
    if (!created) return -2;
    // The program may have been closed while the hub was identified.
    if (closed_ || !tags_) return -2;
    tags_->add(std::move(tag));
    idleTicks_ = 0;
    return 0;
}

void CKestovaWnd::OnTimer() {
    if (!tags_ || closed_) return;
    tags_->vPurgeClosedTags();
    if (!tags_->empty()) {
        idleTicks_ = 0;
        return;
    }
    // Tested with == so that WM_CLOSE is posted once, on the 20th tick in a row without a pop-up;
    // any open pop-up sets the count back to 0.
    if (++idleTicks_ == kIdleTicksToClose && window_) PostMessage(window_->hwnd(), WM_CLOSE, 0, 0);
}

LRESULT CKestovaWnd::OnSystemShutdown() {
    OnClose();
    return 1;
}

void CKestovaWnd::OnEndSession(bool ending) {
    if (ending) OnClose();
}

// The close may arrive inside a wait of a pop-up (its hub being identified): the pop-ups
// are only hidden and their waits ended here, and everything is taken down once the
// program has left its loop (the destructor).
void CKestovaWnd::OnClose() {
    // Several messages can ask for the close; only the first takes effect, so onClosed_ is called
    // once.
    if (closed_) return;
    closed_ = true;
    if (timerId_ && window_) PASKOVENKILLTIMER(window_->hwnd(), kIdleTimer);
    timerId_ = 0;
    // No later instance hands a request to a program that is closing.
    if (window_) SetWindowText(window_->hwnd(), "");
    // The pop-up being created is not in tags_ yet, so the loop below would miss its wait.
    if (creating_) creating_->vAbortWait();
    if (tags_)
        for (const auto& t : tags_->tags()) {
            t->vAbortWait();
            t->vHidePopup();
        }
    if (onClosed_) onClosed_();
}

}  // namespace veltrx::kestova
