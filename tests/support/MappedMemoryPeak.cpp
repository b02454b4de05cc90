#include "support/MappedMemoryPeak.h"

#include <gtest/gtest.h>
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
