#include "host/screen/large_buffer.h"

#include <sys/mman.h>

#include <utility>

namespace qvn::screen {
namespace {

// Huge pages are 2 MiB on x86-64; the kernel starts a mapping of whole ones
// on a huge page, so that every page of it can be one.
constexpr size_t kHugePage = size_t(2) << 20;

}  // namespace

LargeBuffer::LargeBuffer(size_t size)
    : size_(size), mapped_size_((size + kHugePage - 1) / kHugePage * kHugePage) {
    void* mapping = size == 0 ? MAP_FAILED
                              : mmap(nullptr, mapped_size_, PROT_READ | PROT_WRITE,
                                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) {
        heap_ = std::make_unique<uint8_t[]>(size);
        data_ = heap_.get();
        return;
    }
    // Only advice: without huge pages the mapping works as well.
    madvise(mapping, mapped_size_, MADV_HUGEPAGE);
    data_ = static_cast<uint8_t*>(mapping);
    mapped_ = true;
}

LargeBuffer::~LargeBuffer() {
    if (mapped_) {
        munmap(data_, mapped_size_);
    }
}

std::unique_ptr<LargeBuffer> ReuseOrAllocate(std::unique_ptr<LargeBuffer>& kept, size_t size) {
    if (kept && kept->size() >= size) {
        return std::move(kept);
    }
    kept.reset();
    return std::make_unique<LargeBuffer>(size);
}

}  // namespace qvn::screen
