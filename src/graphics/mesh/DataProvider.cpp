/*
 * Reads bytes from an opened file or a caller's array; both return a short count at the end of the
 * data.
 */
#include "graphics/mesh/DataProvider.h"

#include <cstring>

CFileDataProvider::CFileDataProvider(const std::string& fileName) : fileName(fileName) {
    file = std::fopen(fileName.c_str(), "rb");
    if (file && std::fseek(file, 0, SEEK_END) == 0) {
        // Measured once, then rewound so that reading starts at the first byte. A failed open
        // leaves the size at -1, meaning unknown.
        fileSize = std::ftell(file);
        std::fseek(file, 0, SEEK_SET);
    }
}

CFileDataProvider::~CFileDataProvider() {
    if (file) std::fclose(file);
}

size_t CFileDataProvider::read(void* buffer, size_t size) {
    if (!file || size == 0) return 0;
    return std::fread(buffer, 1, size, file);
}

long long CFileDataProvider::remaining() const {
    if (!file || fileSize < 0) return -1;
    long position = std::ftell(file);
    if (position < 0) return -1;
    return fileSize - position;
}

CMemoryDataProvider::CMemoryDataProvider(const void* data, size_t size, std::string name)
    : data(static_cast<const unsigned char*>(data)), size(size), name(std::move(name)) {}

size_t CMemoryDataProvider::read(void* buffer, size_t count) {
    // Cannot wrap around, since position advances by no more than what is left.
    size_t available = size - position;
    if (count > available) count = available;
    if (count) std::memcpy(buffer, data + position, count);
    position += count;
    return count;
}
