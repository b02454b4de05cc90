#pragma once
// Byte streams that meshes are read from: a file, or (for tests and converters) memory.
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

class CDataProvider {
public:
    virtual ~CDataProvider() = default;
    // Copies up to size bytes into buffer; returns how many were read.
    virtual size_t read(void* buffer, size_t size) = 0;
    virtual bool isValid() const = 0;
    // A name for messages.
    virtual const char* getName() const = 0;
    // Bytes not yet read, or -1 when the stream cannot tell. Readers use it to reject counts
    // that promise more data than the stream holds.
    virtual long long remaining() const { return -1; }
};

class CFileDataProvider : public CDataProvider {
public:
    explicit CFileDataProvider(const std::string& fileName);
    ~CFileDataProvider() override;
    CFileDataProvider(const CFileDataProvider&) = delete;
    CFileDataProvider& operator=(const CFileDataProvider&) = delete;

    size_t read(void* buffer, size_t size) override;
    bool isValid() const override { return file != nullptr; }
    const char* getName() const override { return fileName.c_str(); }
    long long remaining() const override;

private:
    std::FILE* file = nullptr;
    std::string fileName;
    long long fileSize = -1;
};

// Reads from a byte array owned by the caller.
class CMemoryDataProvider : public CDataProvider {
public:
    CMemoryDataProvider(const void* data, size_t size, std::string name = "memory_data_provider");

    size_t read(void* buffer, size_t size) override;
    bool isValid() const override { return true; }
    const char* getName() const override { return name.c_str(); }
    long long remaining() const override { return static_cast<long long>(size - position); }

private:
    const unsigned char* data;
    size_t size;
    size_t position = 0;
    std::string name;
};
