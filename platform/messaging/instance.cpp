#include "platform/messaging/instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>

#include "platform/core/home.h"

namespace veltrx {

InstanceClaim::InstanceClaim(std::string_view name) {
    // The kernel drops an flock when its process ends, however it ends.
    std::string file;
    for (char c : name) file += (std::isalnum(static_cast<unsigned char>(c)) || c == '-') ? c : '_';
    fs::path path = homePath() / (file + ".instance");
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return;
    }
    fd_ = fd;
}

InstanceClaim::~InstanceClaim() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace veltrx
