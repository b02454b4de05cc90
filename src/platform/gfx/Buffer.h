#pragma once
// A block of bytes handed out by the layer, such as the text of compiler messages.
#include <string>

namespace platform::gfx {

class Buffer {
public:
    explicit Buffer(std::string bytes) : bytes_(std::move(bytes)) {}
    // The bytes end with a terminating zero, so message buffers read as C strings.
    const void* getBufferPointer() const { return bytes_.c_str(); }
    unsigned getBufferSize() const { return static_cast<unsigned>(bytes_.size() + 1); }
    unsigned long release() {
        delete this;
        return 0;
    }

private:
    ~Buffer() = default;
    std::string bytes_;
};

}  // namespace platform::gfx
