#include <gtest/gtest.h>

#include "movie/flash_movie.h"
#include "movie/flash_sound.h"
#include "movie/media/adpcm_encoder.h"
#include "movie/media/wave_reader.h"
#include "support/command.h"
#include "support/temp_folder.h"

namespace reelpost::movie {
namespace {

using test::OutputOf;
using test::TempFolder;

/// A WAV file of the given format chunk fields and data, laid out by hand.
std::string Wav(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, const std::string& data) {
    auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    const uint16_t align = channels * bits / 8;
    const std::string fmt = u16(tag) + u16(channels) + u32(rate) + u32(rate * align) + u16(align) + u16(bits);
    const std::string body = "WAVEfmt " + u32(16) + fmt + "data" + u32(uint32_t(data.size())) + data;
    return "RIFF" + u32(uint32_t(body.size())) + body;
}

Bytes Written(const std::function<void(swf::TBitsEngine&)>& write) {
    TMemoryStream stream;
    swf::TBitsEngine engine(stream);
    write(engine);
    engine.FlushBits(true);
    return stream.Take();
}

TEST(WaveReader, PadsEightBitSoundWithSilence) {
    TempFolder folder;
    const Path wav = folder.Write("short.wav", Wav(1, 1, 11025, 8, "\x10\x20\x30"));
    TWaveReader reader(wav.string());
    EXPECT_EQ(Written([&](auto& engine) { reader.WritePCMBlock(engine, 5, false, 0); }),
              (Bytes{0x10, 0x20, 0x30, 128, 128}));
    reader.Rewind();
    EXPECT_EQ(Written([&](auto& engine) { reader.WritePCMBlock(engine, 5, true, 0); }),
              (Bytes{0x10, 0x20, 0x30, 0x10, 0x20}));
    EXPECT_EQ(Written([&](auto& engine) { reader.WritePCMBlock(engine, 2, true, 0); }), (Bytes{0x30, 0x10}));
}

TEST(WaveReader, RefusesWhatItCannotDescribe) {
    TempFolder folder;
    for (const std::string& content :
         {Wav(1, 1, 8000, 24, "abc"), Wav(3, 1, 8000, 32, "abcd"), Wav(1, 3, 8000, 16, "abcdef"),
          Wav(1, 1, 4000000000, 16, "ab"), Wav(1, 1, 1, 16, "ab"), std::string("RIFF\x04\0\0\0AVI ", 12),
          std::string("not a sound")}) {
        const Path wav = folder.Write("odd.wav", content);
        EXPECT_THROW(TWaveReader{wav.string()}, ESoundError);
    }
    EXPECT_THROW(TWaveReader{folder.Write("sound.ogg", "OggS").string()}, ESoundError);
    // A file that is not there, or no file, is said so whatever its name.
    for (const char* name : {"gone.wav", "gone", ""})
        EXPECT_THAT([&] { TWaveReader{(folder / name).string()}; },
                    testing::ThrowsMessage<EFOpenError>(testing::StartsWith("Cannot open file")));
    EXPECT_EQ(TWaveReader().Source(), nullptr);
}

TEST(WaveReader, DecodesMicrosoftAdpcmWhoseStepGrowsWithoutEnd) {
    auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    constexpr uint16_t kAlign = 64, kSamples = (kAlign - 7) * 2 + 2;
    std::string fmt =
        u16(2) + u16(1) + u32(11025) + u32(5513) + u16(kAlign) + u16(4) + u16(32) + u16(kSamples) + u16(7);
    for (const auto& [a, b] : {std::pair{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}})
        fmt += u16(uint16_t(a)) + u16(uint16_t(b));
    // The largest step, then codes that triple it every sample.
    const std::string block = std::string(1, '\0') + u16(0x7FFF) + u16(0) + u16(0) + std::string(kAlign - 7, '\x88');
    const std::string body = "WAVEfmt " + u32(uint32_t(fmt.size())) + fmt + "data" + u32(kAlign * 2) + block + block;
    TempFolder folder;
    const Path wav = folder.Write("steps.wav", "RIFF" + u32(uint32_t(body.size())) + body);
    TWaveReader reader(wav.string());
    EXPECT_EQ(reader.SampleCount(), 2u * kSamples - 2);
    EXPECT_FALSE(Written([&](auto& engine) { reader.WriteAllADPCM(engine, 4); }).empty());
}

TEST(AdpcmEncoder, EncodesExactlyTheFramesGiven) {
    // Code size, then per frame: the header's 16-bit sample and 6-bit index, then 4-bit codes.
    for (int frames : {1, 2, 3, 4097}) {
        const std::string pcm(size_t(frames) * 2, '\x07');
        TMemoryStream source(Bytes(pcm.begin(), pcm.end()));
        const Bytes bytes = Written(
            [&](auto& engine) { EncodeSWFADPCM(engine, source, int64_t(pcm.size()), true, false, false, true, 4); });
        const int packets = (frames + 4095) / 4096;
        const int bits = 2 + packets * 22 + (frames - packets) * 4;
        EXPECT_EQ(bytes.size(), size_t((bits + 7) / 8)) << frames;
        EXPECT_EQ(bytes[0] >> 6, 2);
    }
    // 8-bit samples sit around 128; 0 is the lowest value.
    TMemoryStream eight_bit(Bytes{128, 0});
    const Bytes bytes =
        Written([&](auto& engine) { EncodeSWFADPCM(engine, eight_bit, 2, true, false, false, false, 2); });
    EXPECT_EQ(bytes[0] >> 6, 0);
    EXPECT_EQ((bytes[0] & 0x3F) << 10 | bytes[1] << 2 | bytes[2] >> 6, 0);  // the first sample, 0
}

TEST(FlashSound, RatesWithoutACodeAreStoredAtTheNextRateUp) {
    TempFolder folder;
    struct RateCase {
        uint32_t rate, stored;
        int code;
    };
    const RateCase cases[] = {{4000, 5512, 0},   {5512, 5512, 0},   {8000, 11025, 1},  {11025, 11025, 1},
                              {16000, 22050, 2}, {22050, 22050, 2}, {32000, 44100, 3}, {44100, 44100, 3},
                              {48000, 44100, 3}, {96000, 44100, 3}};
    for (const auto& [rate, stored, code] : cases) {
        const Path wav = folder.Write("rate.wav", Wav(1, 1, rate, 16, std::string(20, '\0')));
        TFlashSound sound(nullptr, wav.string());
        EXPECT_EQ(sound.RateCode(), code) << rate;
        EXPECT_EQ(sound.SampleRate(), stored) << rate;
        EXPECT_EQ(sound.SampleCount(), (10 * stored + rate - 1) / rate) << rate;
    }
    TFlashSound sound(nullptr);
    sound.SetCompressBits(1);
    EXPECT_EQ(sound.CompressBits(), 0);
    sound.SetCompressBits(9);
    EXPECT_EQ(sound.CompressBits(), 5);
}

TEST(FlashSound, ACopyWritesFromItsOwnFileAndEveryStreamStartsAtTheBeginning) {
    TempFolder folder;
    const Path wav = folder / "tone.wav";
    OutputOf({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=sample_rate=11025:duration=0.5", "-c:a", "pcm_s16le",
              "-y", wav.string()});
    TFlashMovie movie(0, 0, 20, 20, 10, swf::scPix);
    TFlashSound& sound = movie.AddSound(wav.string());
    TFlashSound copy(nullptr);
    copy.Assign(sound);
    EXPECT_EQ(copy.GetCharacterId(), sound.GetCharacterId());
    EXPECT_EQ(Written([&](auto& engine) { copy.WriteToStream(engine); }),
              Written([&](auto& engine) { sound.WriteToStream(engine); }));

    movie.GetBackgroundSound().LoadFromFile(wav.string());
    movie.ShowFrame(3);
    movie.MakeStream();
    const Bytes first(movie.GetBodyStream().Data().begin(), movie.GetBodyStream().Data().end());
    movie.MakeStream();
    EXPECT_EQ(Bytes(movie.GetBodyStream().Data().begin(), movie.GetBodyStream().Data().end()), first);
}

TEST(WaveReader, MP3FramesEndWhenNoneCarriesSound) {
    TempFolder folder;
    const Path mp3 = folder / "tone.mp3";
    OutputOf(
        {"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=duration=0.2", "-c:a", "libmp3lame", "-y", mp3.string()});
    TWaveReader reader(mp3.string());
    const int frames = int(reader.GetMPEG().Frames().size());
    ASSERT_GT(frames, 2);
    // Looping runs past the end into the first frames again.
    Bytes looped = Written([&](auto& engine) { EXPECT_EQ(reader.WriteMP3Frames(engine, 0, true, frames + 1), 3); });
    EXPECT_FALSE(looped.empty());
}

}  // namespace
}  // namespace reelpost::movie
