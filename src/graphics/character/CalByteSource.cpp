/*
 * Feeds a character file held in memory to the animation library's loaders. The reads all draw
 * their bytes from take, which moves the position on and sets the failure flag that ok reports;
 * once it is set, every later read fails too. The byte vector is only referenced, so it must
 * outlive the source.
 */
#include "graphics/character/CalByteSource.h"

#include <cal3d/error.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

void CalByteSource::setError() const { CalError::setLastError(CalError::INVALID_FILE_FORMAT, __FILE__, __LINE__); }

const unsigned char* CalByteSource::take(size_t length) {
    // Comparing with what remains, instead of adding to the position, keeps a huge length from
    // wrapping round.
    if (failed_ || length > bytes_.size() - position_) {
        failed_ = true;
        return nullptr;
    }
    const unsigned char* at = bytes_.data() + position_;
    position_ += length;
    return at;
}

bool CalByteSource::readBytes(void* buffer, int length) {
    const unsigned char* at = length >= 0 ? take(size_t(length)) : nullptr;
    if (!at) {
        failed_ = true;
        return false;
    }
    if (length) std::memcpy(buffer, at, size_t(length));
    return true;
}

bool CalByteSource::readInteger(int& value) {
    const unsigned char* at = take(4);
    if (!at) return false;
    const uint32_t word = uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
    std::memcpy(&value, &word, 4);
    return true;
}

bool CalByteSource::readFloat(float& value) {
    int word = 0;
    if (!readInteger(word)) return false;
    std::memcpy(&value, &word, 4);
    return true;
}

bool CalByteSource::readString(std::string& value) {
    int length = 0;
    if (!readInteger(length)) return false;
    const unsigned char* at = length >= 0 ? take(size_t(length)) : nullptr;
    if (!at) {
        failed_ = true;
        return false;
    }
    // The position is already past the whole stored length, so bytes after the first zero are
    // dropped.
    const unsigned char* end = std::find(at, at + length, 0);
    value.assign(reinterpret_cast<const char*>(at), size_t(end - at));
    return true;
}
