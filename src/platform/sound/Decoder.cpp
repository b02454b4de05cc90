/*
 * Opens a sound file through libsndfile, sorts failures into the library's result codes and hands
 * out 16-bit frames in order.
 */
#include "platform/sound/Decoder.h"

#include <sndfile.h>

#include <filesystem>

namespace platform::sound {

Result Decoder::open(const std::string& path, std::unique_ptr<Decoder>* decoder) {
    // Emptied first, so a failed open leaves the caller with null and not with an earlier decoder.
    decoder->reset();
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return ErrFileNotFound;
    if (std::filesystem::file_size(path, error) == 0) return ErrFileBad;

    SF_INFO info = {};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        // With no file to ask, libsndfile keeps the reason for the failed open under a null
        // handle.
        switch (sf_error(nullptr)) {
        case SF_ERR_UNRECOGNISED_FORMAT:
        case SF_ERR_UNSUPPORTED_ENCODING: return ErrFormat;
        default: return ErrFileBad;
        }
    }
    if (info.channels < 1 || info.channels > 2) {
        sf_close(file);
        return ErrFormat;
    }
    if (info.samplerate <= 0 || info.frames <= 0) {
        sf_close(file);
        return ErrFileBad;
    }
    // Decoded floats beyond full scale are clipped rather than wrapped.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);

    std::unique_ptr<Decoder> opened(new Decoder());
    opened->file = file;
    opened->channelCount = info.channels;
    opened->rate = info.samplerate;
    *decoder = std::move(opened);
    return Ok;
}

Decoder::~Decoder() {
    if (file) sf_close(file);
}

// The count is in frames, so out must hold frames times channels() values: 256 stereo frames fill
// 512. A negative count from the library is reported as 0, like the end of the file.
int64_t Decoder::read(int16_t* out, int64_t frames) {
    sf_count_t got = sf_readf_short(file, out, frames);
    return got > 0 ? got : 0;
}

bool Decoder::rewind() { return sf_seek(file, 0, SEEK_SET) == 0; }

}  // namespace platform::sound
