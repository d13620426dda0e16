// Owns one file descriptor and closes it when dropped.
//
//   UniqueDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
//   if (!file.valid()) { return errno; }
#pragma once

#include <unistd.h>

#include <utility>

namespace qvn::platform {

// Holds -1 when empty; a negative value counts as no descriptor and is never closed.
class UniqueDescriptor {
  public:
    UniqueDescriptor() = default;
    explicit UniqueDescriptor(int descriptor) : descriptor_(descriptor) {}
    UniqueDescriptor(UniqueDescriptor&& other) noexcept
        : descriptor_(std::exchange(other.descriptor_, -1)) {}
    // A self move leaves the held descriptor as it was.
    UniqueDescriptor& operator=(UniqueDescriptor&& other) noexcept {
        if (this != &other) {
            Reset(std::exchange(other.descriptor_, -1));
        }
        return *this;
    }
    UniqueDescriptor(const UniqueDescriptor&) = delete;
    UniqueDescriptor& operator=(const UniqueDescriptor&) = delete;
    ~UniqueDescriptor() { Reset(); }

    int get() const { return descriptor_; }
    bool valid() const { return descriptor_ >= 0; }

    // The held descriptor is closed before the new one is taken, so the new one must not be the
    // same number; the result of close is ignored.
    void Reset(int descriptor = -1) {
        if (descriptor_ >= 0) {
            close(descriptor_);
        }
        descriptor_ = descriptor;
    }

  private:
    int descriptor_ = -1;
};

}  // namespace qvn::platform
