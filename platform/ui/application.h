// A windowed program of the suite: Qt's application with the suite's messaging driven from
// Qt's loop, message boxes shown as Qt's, every window kept on the screen, and SIGTERM and
// SIGINT closing the windows.
#pragma once

#include <QApplication>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QSocketNotifier;

namespace veltrx::ui {

class Application {
  public:
    // argv holds only what Qt may see (the program's own switches are taken before).
    Application(int& argc, char** argv, const QString& name);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Prepares the home and opens messaging; an error text when the program cannot run.
    std::optional<std::string> open();
    // Runs until the last window closes or a WM_QUIT ends the loop; the exit code.
    int exec();
    QApplication& qt() { return app_; }
    // What a SIGTERM or SIGINT does; by default every window closes. Whatever holds the
    // program after it (a box, a dialog, a nested loop) is closed a moment later, so
    // that the program ends within a second.
    void onTerminate(std::function<void()> handler) { terminate_ = std::move(handler); }

  private:
    QApplication app_;
    std::unique_ptr<QSocketNotifier> messages_;
    std::function<void()> terminate_;
    bool terminating_ = false;
};

}  // namespace veltrx::ui
