// An eventfd that one thread raises to end another thread's poll at once.
// The waiting thread polls Descriptor() beside its other descriptors and,
// when it became readable, takes the raises with Drain, so that its next
// poll waits again.
//
//   qvn::platform::WakeEvent wake;
//   wake.Raise();                                  // any thread
//   pollfd watched[] = {{socket, POLLIN, 0}, {wake.Descriptor(), POLLIN, 0}};
//   if (poll(watched, 2, -1) > 0 && watched[1].revents != 0) wake.Drain();
#pragma once

#include <stdint.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

#include "common/platform/unique_descriptor.h"

namespace qvn::platform {

class WakeEvent {
  public:
    WakeEvent() : event_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

    // False when the kernel gave no eventfd (errno says why).
    bool Valid() const { return event_.valid(); }

    // A full counter is still readable: the raise is not lost either way.
    void Raise() const {
        const uint64_t one = 1;
        while (write(event_.get(), &one, sizeof one) < 0 && errno == EINTR) {
        }
    }

    // Whether the event had been raised since the last Drain.
    bool Drain() const {
        uint64_t count = 0;
        return read(event_.get(), &count, sizeof count) == sizeof count && count > 0;
    }

    int Descriptor() const { return event_.get(); }

  private:
    UniqueDescriptor event_;
};

}  // namespace qvn::platform
