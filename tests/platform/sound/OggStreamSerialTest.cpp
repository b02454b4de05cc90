// Ogg files written with a fixed stream serial: the same samples give the same bytes, and the
// file still reads; what is not a sequence of Ogg pages is left alone.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/sound/Decoder.h"
#include "platform/sound/OggStreamSerial.h"
#include "platform/sound/SoundFileWriter.h"
#include "support/TemporaryFolder.h"
#include "support/ToneFile.h"

namespace snd = platform::sound;

TEST(OggStreamSerial, TheSameSamplesGiveTheSameFileAndItStillReads) {
    TemporaryFolder folder;
    std::vector<float> tone = toneSamples(1.0f, 440.0f, 0.5f, 1, 22050);
    ASSERT_TRUE(snd::writeSoundFile("a.ogg", snd::SoundFileFormat::OggVorbis, 22050, 1, tone));
    ASSERT_TRUE(snd::writeSoundFile("b.ogg", snd::SoundFileFormat::OggVorbis, 22050, 1, tone));
    std::string a = folder.read("a.ogg");
    ASSERT_GT(a.size(), 100u);
    EXPECT_EQ(a, folder.read("b.ogg"));
    EXPECT_EQ(a.substr(14, 4), std::string("ksuD"));  // the fixed serial, little-endian

    // The rewritten checksums hold: the decoder reads every frame.
    std::unique_ptr<snd::Decoder> decoder;
    ASSERT_EQ(snd::Decoder::open("a.ogg", &decoder), snd::Ok);
    std::vector<int16_t> frames(30000);
    EXPECT_EQ(decoder->read(frames.data(), 30000), 22050);
}

TEST(OggStreamSerial, WhatIsNotWholeOggPagesIsLeftAsItWas) {
    TemporaryFolder folder;
    std::vector<float> tone = toneSamples(0.5f, 440.0f, 0.5f, 1, 22050);
    ASSERT_TRUE(snd::writeSoundFile("whole.ogg", snd::SoundFileFormat::OggVorbis, 22050, 1, tone));
    std::string whole = folder.read("whole.ogg");
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"cut.ogg", whole.substr(0, whole.size() - 5)},
        {"header.ogg", whole.substr(0, 20)},
        {"text.ogg", std::string("not an ogg file at all, only text")},
        {"tail.ogg", whole + "junk"},
    };
    for (const Case& c : cases) {
        folder.write(c.name, c.bytes);
        EXPECT_FALSE(snd::setOggStreamSerial(c.name, 7)) << c.name;
        EXPECT_EQ(folder.read(c.name), c.bytes) << c.name;
    }
    EXPECT_FALSE(snd::setOggStreamSerial("missing.ogg", 7));
}
