#pragma once
// The most memory the allocator has held in separately mapped blocks at once, over the life of
// the process (glibc's "max mmap bytes"). Every block of a few megabytes or more is mapped, so a
// rise of this peak across a call shows that the call asked for that much at once, even if it
// gave it back before returning.
#include <cstddef>

size_t mappedMemoryPeak();
