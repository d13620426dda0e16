#include "host/screen/large_buffer.h"

#include <sys/mman.h>

namespace qvn::screen {

LargeBuffer::LargeBuffer(size_t size) : size_(size) {
    void* mapping =
        size == 0 ? MAP_FAILED
                  : mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) {
        heap_ = std::make_unique<uint8_t[]>(size);
        data_ = heap_.get();
        return;
    }
    // Only advice: without huge pages the mapping works as well.
    madvise(mapping, size, MADV_HUGEPAGE);
    data_ = static_cast<uint8_t*>(mapping);
    mapped_ = true;
}

LargeBuffer::~LargeBuffer() {
    if (mapped_) {
        munmap(data_, size_);
    }
}

}  // namespace qvn::screen
