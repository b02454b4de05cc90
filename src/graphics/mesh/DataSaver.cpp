/*
 * Sends bytes to a file or appends them to a growing array, with words built on the same write
 * call.
 */
#include "graphics/mesh/DataSaver.h"

size_t CDataSaver::writeWord(unsigned value) {
    // Lowest byte first on any machine: 0x01020304 is stored as 04 03 02 01.
    unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                              static_cast<unsigned char>(value >> 16),
                              static_cast<unsigned char>(value >> 24)};
    return write(bytes, 4);
}

CFileDataSaver::CFileDataSaver(const std::string& fileName) : file(fileName) {}

CFileDataSaver::~CFileDataSaver() { file.finish(); }

size_t CFileDataSaver::write(const void* data, size_t size) {
    if (!file.isOpen() || size == 0) return 0;
    // All or nothing: a failed write counts as 0 bytes.
    return file.write(data, size) ? size : 0;
}

size_t CMemoryDataSaver::write(const void* data, size_t size) {
    const unsigned char* begin = static_cast<const unsigned char*>(data);
    bytes.insert(bytes.end(), begin, begin + size);
    return size;
}
