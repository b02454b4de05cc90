/*
 * Writes interleaved float samples to a sound file through libsndfile, and gives Ogg files a fixed
 * stream serial afterwards.
 */
#include "platform/sound/SoundFileWriter.h"

#include <sndfile.h>

#include "platform/sound/OggStreamSerial.h"

namespace platform::sound {

bool writeSoundFile(const std::string& path, SoundFileFormat format, int sampleRate,
                    int channels, const std::vector<float>& samples) {
    // The channel test comes first, as it keeps the remainder from dividing by zero. Seven samples
    // in two channels are refused, since they leave half a frame.
    if (channels < 1 || sampleRate <= 0 || samples.size() % channels != 0) return false;
    SF_INFO info = {};
    info.samplerate = sampleRate;
    info.channels = channels;
    switch (format) {
    case SoundFileFormat::Wav16: info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16; break;
    case SoundFileFormat::OggVorbis: info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS; break;
    case SoundFileFormat::Mp3: info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III; break;
    }
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) return false;
    sf_count_t frames = static_cast<sf_count_t>(samples.size() / channels);
    bool written = sf_writef_float(file, samples.data(), frames) == frames;
    // The close stands on the left so that it runs even after a short write. It also finishes the
    // file, which the serial step below reopens by path.
    written = sf_close(file) == 0 && written;
    // The encoder's random stream serial would make every run's file different.
    if (written && format == SoundFileFormat::OggVorbis) written = setOggStreamSerial(path, 0x4475736Bu);
    return written;
}

}  // namespace platform::sound
