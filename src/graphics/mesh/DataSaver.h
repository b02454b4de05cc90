#pragma once
// Byte sinks that meshes are written to: a file or a growing array.
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "core/WholeFileWriter.h"

class CDataSaver {
public:
    virtual ~CDataSaver() = default;
    // Writes size bytes; returns how many were written.
    virtual size_t write(const void* data, size_t size) = 0;
    virtual bool isValid() const = 0;
    virtual const char* getName() const = 0;

    // Writes one little-endian 32-bit word.
    size_t writeWord(unsigned value);
};

// A file that appears under its name whole, when the saver closes, and only when every write
// reached it: a reader never finds it half-written, and a write that fails leaves what stood there.
class CFileDataSaver : public CDataSaver {
public:
    explicit CFileDataSaver(const std::string& fileName);
    // Closes the file (see close()).
    ~CFileDataSaver() override;
    CFileDataSaver(const CFileDataSaver&) = delete;
    CFileDataSaver& operator=(const CFileDataSaver&) = delete;

    size_t write(const void* data, size_t size) override;
    bool isValid() const override { return file.isOpen(); }
    const char* getName() const override { return file.path().c_str(); }

    // Puts the file in place; true when it was written whole. Later calls give the same answer.
    bool close() { return file.finish(); }

private:
    WholeFileWriter file;
};

class CMemoryDataSaver : public CDataSaver {
public:
    size_t write(const void* data, size_t size) override;
    bool isValid() const override { return true; }
    const char* getName() const override { return "memory_data_saver"; }

    const std::vector<unsigned char>& getData() const { return bytes; }

private:
    std::vector<unsigned char> bytes;
};
