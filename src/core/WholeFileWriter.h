#pragma once
// A file written under a passing name beside its place and renamed into place once it is whole,
// so that whoever reads it, in this process or another, finds the old file or the new one and
// never a part of one. Two writers of one file at once each put a whole file in place; the later
// rename wins.
#include <cstddef>
#include <cstdio>
#include <string>

class WholeFileWriter {
public:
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

    std::string target;
    std::string passing;
    std::FILE* file = nullptr;
    bool failed = false;
    bool done = false;
    bool placed = false;
    int firstError = 0;
};
