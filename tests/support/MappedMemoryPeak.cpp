#include "support/MappedMemoryPeak.h"

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#define DUSKWEND_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DUSKWEND_SANITIZER_ALLOCATOR 1
#endif
#endif

#ifdef DUSKWEND_SANITIZER_ALLOCATOR

#include <atomic>

// AddressSanitizer replaces the allocator and keeps no such statistics: its allocation hooks keep
// the same count instead, over the blocks glibc would map (its default threshold of 128 KiB).
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
                                              void (*onFree)(const volatile void*));
size_t __sanitizer_get_allocated_size(const volatile void* p);
}

namespace {

constexpr size_t mappedBlock = size_t(128) << 10;
std::atomic<size_t> liveMapped{0};
std::atomic<size_t> peakMapped{0};

void onMalloc(const volatile void*, size_t size) {
    if (size < mappedBlock) return;
    const size_t now = liveMapped += size;
    size_t peak = peakMapped.load();
    while (now > peak && !peakMapped.compare_exchange_weak(peak, now)) {
    }
}

void onFree(const volatile void* block) {
    if (!block) return;
    const size_t size = __sanitizer_get_allocated_size(block);
    if (size < mappedBlock) return;
    // A block made before the hooks were installed was never counted.
    size_t live = liveMapped.load();
    while (!liveMapped.compare_exchange_weak(live, live > size ? live - size : 0)) {
    }
}

const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);

}  // namespace

size_t mappedMemoryPeak() {
    if (!hooksInstalled) ADD_FAILURE() << "the sanitizer's allocator took no allocation hooks";
    return peakMapped.load();
}

#else

#include <malloc.h>

#include <sstream>
#include <string>

size_t mappedMemoryPeak() {
    // The allocator reports it only in its statistics text, on the error stream.
    testing::internal::CaptureStderr();
    malloc_stats();
    std::istringstream text(testing::internal::GetCapturedStderr());
    std::string line;
    while (std::getline(text, line)) {
        size_t at = line.find("max mmap bytes");
        if (at == std::string::npos) continue;
        size_t equals = line.find('=', at);
        if (equals != std::string::npos) return size_t(std::stoull(line.substr(equals + 1)));
    }
    ADD_FAILURE() << "the allocator gave no mapped-memory statistics";
    return 0;
}

#endif
