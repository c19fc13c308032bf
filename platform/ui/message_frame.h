// A main window that is also a message window of the home: other processes find it by
// class and title, post and send to it and read its window words; registered messages
// (the suite's shutdowns, change notices) reach it. A later instance raises it.
#pragma once

#include <QMainWindow>

#include <functional>
#include <map>
#include <string>

#include "platform/messaging/windows.h"

namespace veltrx::ui {

class MessageFrame : public QMainWindow {
  public:
    // Registers className (once a process) and creates the frame's message window.
    MessageFrame(const std::string& className, const std::string& title, int windowWordBytes = 0,
                 QWidget* parent = nullptr);
    ~MessageFrame() override;

    HWND hwnd() const { return hwnd_; }
    // The handler of one message (a registered one: by its name).
    void onMessage(UINT message, std::function<LRESULT(WPARAM, LPARAM)> handler);
    void onRegisteredMessage(std::string_view name, std::function<LRESULT(WPARAM, LPARAM)> handler);
    // Both suite shutdowns call closeForShutdown once the message has returned.
    void closeOnSuiteShutdown();
    // Ends the process's open dialogs and boxes (each as its Cancel would), so that no
    // nested loop keeps the program alive, then closes the frame.
    virtual void closeForShutdown();
    void setFrameTitle(const std::string& title);

    // When a frame of className runs in the home, asks it to come up (restored, raised,
    // focused) and returns true.
    static bool raiseEarlierInstance(const std::string& className);
    // The same for the first frame of className that match accepts (by its window words).
    static bool raiseEarlierInstance(const std::string& className,
                                     const std::function<bool(HWND)>& match);
    // The same for an earlier instance that may still be starting: its frame is given five
    // seconds to appear. True when it came up.
    static bool raiseStartingInstance(
        const std::string& className,
        const std::function<bool(HWND)>& match = [](HWND) { return true; });

  private:
    LRESULT procedure(UINT message, WPARAM wParam, LPARAM lParam);
    HWND hwnd_ = kNoWindow;
    std::map<UINT, std::function<LRESULT(WPARAM, LPARAM)>> handlers_;
};

}  // namespace veltrx::ui
