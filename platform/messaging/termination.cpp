// SIGTERM and SIGINT, turned into work of the loop through a pipe that the handler writes.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <utility>

#include "platform/messaging/loop.h"

namespace veltrx {
namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int) {
    char c = 1;
    [[maybe_unused]] ssize_t n = ::write(signalPipe[1], &c, 1);
}

}  // namespace

bool onTerminationSignal(std::function<void()> handler) {
    if (signalPipe[0] < 0 && ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    unwatchDescriptor(signalPipe[0]);
    bool watched = watchDescriptor(signalPipe[0], [handler = std::move(handler)] {
        char buffer[16];
        while (::read(signalPipe[0], buffer, sizeof buffer) > 0) {
        }
        handler();
    });
    if (!watched) return false;
    ::signal(SIGTERM, onSignal);
    ::signal(SIGINT, onSignal);
    return true;
}

}  // namespace veltrx
