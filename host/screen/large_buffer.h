// A large buffer in a mapping of its own, rounded up to whole huge pages,
// that the kernel may back with them (MADV_HUGEPAGE). The scanner's copy of
// the screen (8 MB at 1920 x 1080 and 32 bits) then costs a handful of page
// faults instead of two thousand, which on a virtual machine took most of a
// capture run's start. Falls back to the heap when the mapping fails.
//
//   qvn::screen::LargeBuffer copy(tile_bytes * 16);  // zero-filled
//   memset(copy.data(), 0x01, copy.size());
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <memory>

namespace qvn::screen {

class LargeBuffer {
  public:
    explicit LargeBuffer(size_t size);
    ~LargeBuffer();

    LargeBuffer(const LargeBuffer&) = delete;
    LargeBuffer& operator=(const LargeBuffer&) = delete;

    uint8_t* data() const { return data_; }
    size_t size() const { return size_; }

  private:
    size_t size_;
    size_t mapped_size_;
    uint8_t* data_ = nullptr;
    bool mapped_ = false;
    std::unique_ptr<uint8_t[]> heap_;
};

// The kept buffer when it holds `size` octets, else a new one; a kept buffer
// too small is freed first.
std::unique_ptr<LargeBuffer> ReuseOrAllocate(std::unique_ptr<LargeBuffer>& kept, size_t size);

}  // namespace qvn::screen
