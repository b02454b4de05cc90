#include "core/WholeFileWriter.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace {

// A name beside the file that no other writer uses at the same time: another process has another
// id, another writer in this process another number.
std::string passingNameFor(const std::string& path) {
    static std::atomic<unsigned> writers{0};
    return path + ".part" + std::to_string(getpid()) + "-" + std::to_string(writers++);
}

}  // namespace

WholeFileWriter::WholeFileWriter(std::string path) : target(std::move(path)), passing(passingNameFor(target)) {
    errno = 0;
    // "x": never opens a file that is already there.
    file = std::fopen(passing.c_str(), "wbx");
    if (!file) fail(errno);
}

WholeFileWriter::~WholeFileWriter() {
    if (file) {
        std::fclose(file);
        std::remove(passing.c_str());
    }
}

void WholeFileWriter::fail(int error) {
    if (!failed) firstError = error;
    failed = true;
}

bool WholeFileWriter::write(const void* data, size_t size) {
    if (!file) return false;
    if (size == 0) return true;
    errno = 0;
    if (std::fwrite(data, 1, size, file) == size) return true;
    fail(errno);
    return false;
}

bool WholeFileWriter::finish() {
    if (done) return placed;
    done = true;
    if (!file) return false;
    errno = 0;
    if (std::fclose(file) != 0) fail(errno);
    file = nullptr;
    if (!failed) {
        errno = 0;
        if (std::rename(passing.c_str(), target.c_str()) != 0) fail(errno);
    }
    if (failed) std::remove(passing.c_str());
    placed = !failed;
    return placed;
}
