#pragma once
// Inside the sound library. An Ogg file names its stream with a serial number that the encoder
// picks at random; written with a fixed one, the same samples always give the same file.
#include <cstdint>
#include <string>

namespace platform::sound {

// Gives every page of the file the serial number and its checksum anew. False, leaving the
// file as it was, when it cannot be read or is not a sequence of whole Ogg pages.
bool setOggStreamSerial(const std::string& path, uint32_t serial);

}  // namespace platform::sound
