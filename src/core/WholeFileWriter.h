#pragma once
// A file written under a passing name beside its place and renamed into place once it is whole,
// so that whoever reads it, in this process or another, finds the old file or the new one and
// never a part of one. Two writers of one file at once each put a whole file in place; the later
// rename wins.
//
// Every writer makes a passing name of its own, one no file yet has, and holds its passing file
// locked until it is renamed or removed. What a writer that ended unfinished left (a process
// killed while it wrote) never stands in another's way, and the next writer of the same file
// removes it; a passing file that a writer still holds is left alone.
#include <cstddef>
#include <cstdio>
#include <string>

class WholeFileWriter {
public:
    // Made as any new file is (read and write for all, less the umask).
    explicit WholeFileWriter(std::string path);
    // A file that was not finished is dropped; whatever stood in its place stays.
    ~WholeFileWriter();
    WholeFileWriter(const WholeFileWriter&) = delete;
    WholeFileWriter& operator=(const WholeFileWriter&) = delete;

    bool isOpen() const { return file != nullptr; }
    // Appends the bytes; false when they were not all written.
    bool write(const void* data, size_t size);
    // Closes the passing file and renames it into place: true when every write, the close and the
    // rename succeeded. Otherwise the passing file is removed and `error` holds the system's reason
    // for the first step that failed (0 when none was given).
    bool finish();
    bool finished() const { return done; }
    int error() const { return firstError; }
    const std::string& path() const { return target; }

private:
    void fail(int error);
    // Drops the lock on the passing file, once it is renamed or removed.
    void release();

    std::string target;
    std::string passing;
    std::FILE* file = nullptr;
    // The passing file as it was opened, holding its lock.
    int held = -1;
    bool failed = false;
    bool done = false;
    bool placed = false;
    int firstError = 0;
};
