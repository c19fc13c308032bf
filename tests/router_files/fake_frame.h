// A main window without widgets for the router file manager's logic: it records what the
// logic shows, and its boxes take scripted answers.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/core/diagnostics.h"
#include "platform/messaging/loop.h"
#include "router_files/frame_host.h"
#include "router_files/strings.h"

namespace veltrx::dravole::testing {

// Takes the main window's place by keeping every text, list and count the logic hands it in public
// fields that tests read directly. Message boxes are caught by a handler that the constructor
// installs and the destructor takes out again: it stores the text in boxes and answers from the
// front of answers. Tests start an action, dispatch messages with until, and wait for these fields
// to change.
class FakeFrame : public FrameHost {
  public:
    FakeFrame() {
        previous_ = setMessageBoxHandler([this](const MessageBoxRequest& r) {
            boxes.push_back(r.text);
            // A box that no test scripted still gets an answer, chosen from its flags, so the run
            // does not stop at it.
            if (answers.empty()) return cautiousAnswer(r.flags);
            int a = answers.front();
            answers.pop_front();
            return a;
        });
    }
    // The handler holds this, so it must not outlive the frame.
    ~FakeFrame() override { setMessageBoxHandler(previous_); }

    FrameFlags& flags() override { return flags_; }
    HWND frameWindow() const override { return kNoWindow; }
    void vSetStatusText(int id) override { status = loadString(id); }
    void vBeginWait() override { ++waits; }
    // Sets zero instead of counting down: three begins and one end leave 0. A nonzero value means
    // that a wait is still open.
    void vEndWait() override { waits = 0; }
    void vSetBusy() override { flags_.busy = true; }
    void vClearBusy() override { flags_.busy = false; }
    void vEnableCommands(std::initializer_list<int>) override {}
    void vGrayCommands(std::initializer_list<int>) override {}
    void showSizes(const std::string& t, const std::string& f, const std::string& c) override {
        sizes = {t, f, c};
        ++sizeReplies;
    }
    void clearFiles() override { files.clear(); }
    void addFile(const FileEntry& file) override { files.push_back(file); }
    std::size_t fileCount() const override { return files.size(); }
    void clearVolumes() override { volumes.clear(); }
    void addVolume(const std::string& name) override { volumes.push_back(name); }
    void selectVolume(int) override {}
    // Tests take a rise of this count as the end of a listing.
    void updateMenus() override { ++listings; }
    void refreshVolumeList() override { ++volumeListRefreshes; }
    void refreshCurrentVolume() override { ++currentRefreshes; }
    void endNestedWait() override { waitEnded = true; }
    void quit() override { quitAsked = true; }
    void openProgress(ProgressMode mode, const std::string& text) override {
        progressOpen = true;
        progressMode = mode;
        progressText = text;
        // Afterwards the list holds the steps of one action only, and stays readable once progress
        // closes.
        positions.clear();
    }
    void setProgress(int p) override { positions.push_back(p); }
    void closeProgress() override { progressOpen = false; }

    // Dispatches until the predicate holds, or 20 s pass.
    static bool until(const std::function<bool()>& p, std::uint64_t ms = 20000) {
        // The limit is measured on the current clock. Under a ManualClock that moves itself, an
        // hour's limit can pass at once.
        return waitUntil(p, currentClock().nowMs() + ms);
    }

    std::vector<std::string> boxes, volumes, sizes;
    std::vector<FileEntry> files;
    std::deque<int> answers;
    std::string status, progressText;
    int waits = 0, listings = 0, sizeReplies = 0, volumeListRefreshes = 0, currentRefreshes = 0;
    bool waitEnded = false, quitAsked = false, progressOpen = false;
    ProgressMode progressMode = ProgressMode::Tftp;
    std::vector<int> positions;

  private:
    FrameFlags flags_;
    MessageBoxHandler previous_;
};

}  // namespace veltrx::dravole::testing
