// Knowing whether an earlier instance of a program runs in this home. Two simultaneous
// starts cannot both be first.
#pragma once

#include <memory>
#include <string_view>

namespace veltrx {

class InstanceClaim {
  public:
    // Tries to become the first instance named name; first() tells the outcome. The claim
    // lasts as long as the object, or the process.
    explicit InstanceClaim(std::string_view name);
    ~InstanceClaim();
    InstanceClaim(const InstanceClaim&) = delete;
    InstanceClaim& operator=(const InstanceClaim&) = delete;
    bool first() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

}  // namespace veltrx
