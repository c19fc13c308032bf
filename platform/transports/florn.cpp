// FLORN: the out-of-band transport. The addresses that VELTRX.INI [Florn] Addresses lists
// are reached over the serial line [Florn] Device, each SNMP message one SLIP frame. A
// frame that comes back is handed to the translator's window in a block of its own.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/diagnostics.h"
#include "platform/core/home.h"
#include "platform/core/ini.h"
#include "platform/core/text.h"
#include "platform/messaging/blocks.h"
#include "platform/messaging/loop.h"
#include "platform/messaging/windows.h"
#include "platform/transports/slip_line.h"
#include "platform/transports/transport_api.h"

namespace veltrx::transport {
namespace {

// The limit given to the SLIP decoder, equal to kMaxMessageSize of platform/snmp/message.h.
constexpr std::size_t kMaxFrame = 2048;

// A speed that is not listed falls back to 9600: 14400 gives B9600, as does 9600 itself.
speed_t speedOf(long bps) {
    switch (bps) {
        case 1200:
            return B1200;
        case 2400:
            return B2400;
        case 4800:
            return B4800;
        case 19200:
            return B19200;
        case 38400:
            return B38400;
        case 57600:
            return B57600;
        case 115200:
            return B115200;
        default:
            return B9600;
    }
}

// The one serial line, opened by the first write rather than at start. Bytes coming in pass from
// readLine through decoder_ to deliver, which posts each whole frame to the window that wrote
// last. When the line is lost it is closed, and the next write tries to open it again.
class SerialLine {
  public:
    ~SerialLine() { close(); }

    bool servesTarget(const NETADDRESS& target) {
        loadSettings();
        if (addresses_.empty()) return false;  // no line configured: every send goes by IP
        // Addresses are compared as text, so an entry in the settings matches only when it is
        // written exactly as formatAddress writes it. A target that formats to nothing is never
        // served.
        std::string text = formatAddress(target);
        return !text.empty() &&
               std::find(addresses_.begin(), addresses_.end(), text) != addresses_.end();
    }

    int write(HWND window, const std::uint8_t* bytes, int length) {
        // Set before open(), which starts the watch, so that a frame read from then on has a
        // window to go to. A later write from another window redirects the frames that follow.
        window_ = window;
        if (!open()) return -1;
        auto frame =
            slipEncode(std::span<const std::uint8_t>(bytes, static_cast<std::size_t>(length)));
        std::size_t done = 0;
        // The descriptor does not block, so a write may take only part of the frame. If 120 of 300
        // bytes are accepted, the next round starts at byte 120 with 180 left.
        while (done < frame.size()) {
            ssize_t n = ::write(fd_, frame.data() + done, frame.size() - done);
            if (n < 0 && errno == EINTR) continue;
            // The output queue is full. tcdrain waits until it has been sent, so a long frame
            // holds the caller for as long as the line needs.
            if (n < 0 && errno == EAGAIN) {
                ::tcdrain(fd_);
                continue;
            }
            if (n <= 0) return -1;
            done += static_cast<std::size_t>(n);
        }
        return 0;
    }

  private:
    void loadSettings() {
        // The settings are read once and kept; a change to VELTRX.INI is not seen until the
        // program starts again.
        if (loaded_) return;
        loaded_ = true;
        auto ini = IniFile::load(homeFile("VELTRX.INI"));
        device_ = ini.getString("Florn", "Device");
        speed_ = ini.getInt("Florn", "Speed", 9600);
        for (const auto& a : splitTokens(ini.getString("Florn", "Addresses"), ", \t"))
            addresses_.push_back(a);
    }

    bool open() {
        if (fd_ >= 0) return true;
        loadSettings();
        if (device_.empty()) return false;
        // O_NOCTTY keeps the line from becoming the program's controlling terminal. O_NONBLOCK
        // lets the open return without waiting for a carrier, and lets readLine stop at EAGAIN.
        fd_ = ::open(device_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0) {
            debugOutput(
                strprintf("FLORN: cannot open %s: %s\n", device_.c_str(), std::strerror(errno)));
            return false;
        }
        termios t{};
        // A device that is not a terminal fails here and is used as it is, without raw mode or a
        // speed.
        if (::tcgetattr(fd_, &t) == 0) {
            ::cfmakeraw(&t);
            ::cfsetspeed(&t, speedOf(speed_));
            ::tcsetattr(fd_, TCSANOW, &t);
        }
        watchDescriptor(fd_, [this] { readLine(); });
        return true;
    }

    // Reads until nothing waits. Chunks need not line up with frames: one may hold several, or
    // only part of one, which is why decoder_ is a member and outlives the call.
    void readLine() {
        std::uint8_t chunk[512];
        for (;;) {
            ssize_t n = ::read(fd_, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                // End of file, or an error other than EAGAIN. Closing sets fd_ to -1, which is
                // what makes the next write reopen the device.
                if (n == 0 || errno != EAGAIN) close();  // the line went away
                return;
            }
            decoder_.feed(std::span<const std::uint8_t>(chunk, static_cast<std::size_t>(n)),
                          [this](std::vector<std::uint8_t> frame) { deliver(frame); });
        }
    }

    void deliver(const std::vector<std::uint8_t>& frame) {
        OwnedBlock packet =
            OwnedBlock::alloc(kShareableFlags, static_cast<std::uint32_t>(frame.size()));
        {
            // The lock has a scope of its own so that it is released before the block is posted.
            // If the block cannot be locked or filled, the frame is dropped.
            BlockLock lock(packet);
            if (!lock || !lock.bytes().put(0, ByteView(frame))) return;
        }
        PostBlock(window_, WM_XLTR_OOB_PKTRCVD, static_cast<WPARAM>(frame.size()), packet);
    }

    void close() {
        if (fd_ < 0) return;
        // As the loop knows the line by its descriptor number, the watch is removed while that
        // number is still ours.
        unwatchDescriptor(fd_);
        ::close(fd_);
        fd_ = -1;
    }

    bool loaded_ = false;
    std::string device_;
    long speed_ = 9600;
    std::vector<std::string> addresses_;
    int fd_ = -1;
    HWND window_ = kNoWindow;
    SlipDecoder decoder_{kMaxFrame};
};

SerialLine line;

}  // namespace
}  // namespace veltrx::transport

extern "C" {

int bIsOutOfBand(const NETADDRESS* target) {
    return target && veltrx::transport::line.servesTarget(*target) ? 1 : 0;
}
// The request id is ignored, because nothing on the line carries it. 0 means the whole frame was
// handed to the device, not that it was answered.
int async_writeto(std::uint16_t window, std::uint32_t, const std::uint8_t* bytes, int length) {
    if (!bytes || length < 0) return -1;
    return veltrx::transport::line.write(veltrx::toWindow(window), bytes, length);
}
void vCancelAsyncSendReq(std::uint16_t, std::uint32_t) {
    // A frame on the line cannot be called back; its late answer matches nothing.
}
}
