#pragma once
// The bytes of a character file in memory, read by the animation library's loaders as it reads
// a file's stream: little-endian words, strings as a length and that many bytes (the text up to
// the first zero), and a read past the end fails instead of reading on.
#include <cal3d/datasource.h>

#include <cstddef>
#include <string>
#include <vector>

class CalByteSource : public CalDataSource {
public:
    explicit CalByteSource(const std::vector<unsigned char>& bytes) : bytes_(bytes) {}

    bool ok() const override { return !failed_; }
    void setError() const override;
    bool readBytes(void* buffer, int length) override;
    bool readFloat(float& value) override;
    bool readInteger(int& value) override;
    bool readString(std::string& value) override;

private:
    // Takes the next `length` bytes, or fails for good when fewer remain.
    const unsigned char* take(size_t length);

    const std::vector<unsigned char>& bytes_;
    size_t position_ = 0;
    bool failed_ = false;
};
