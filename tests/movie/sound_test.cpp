#include <cmath>
#include <cstring>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "movie/flash_movie.h"
#include "movie/flash_sound.h"
#include "movie/media/adpcm_encoder.h"
#include "platform/base/file_stream.h"
#include "saved_movie.h"
#include "support/command.h"
#include "support/locations.h"
#include "support/temp_folder.h"

namespace reelpost::movie {
namespace {

using test::OutputOf;
using test::TempFolder;

constexpr double kFramesPerSecond = 12;

std::vector<int16_t> Samples(const std::string& raw) {
    std::vector<int16_t> samples(raw.size() / 2);
    std::memcpy(samples.data(), raw.data(), samples.size() * 2);
    return samples;
}

/// Every channel as 16-bit samples, at the rate the file states.
std::vector<int16_t> Decoded(const Path& file) {
    return Samples(OutputOf({"ffmpeg", "-v", "error", "-i", file.string(), "-f", "s16le", "-"}));
}

double SignalToNoise(const std::vector<int16_t>& signal, const std::vector<int16_t>& decoded) {
    double power = 0, noise = 0;
    for (size_t i = 0; i < std::min(signal.size(), decoded.size()); ++i) {
        power += double(signal[i]) * signal[i];
        noise += std::pow(double(signal[i]) - decoded[i], 2);
    }
    return 10 * std::log10(power / std::max(noise, 1.0));
}

/// Two seconds of two tones, one to a channel.
Path MakeWav(const TempFolder& folder, int rate, int channels, const std::string& codec, double seconds = 2) {
    const Path wav = folder / ("source-" + std::to_string(rate) + "-" + codec + ".wav");
    const std::string expression = channels == 2 ? "0.6*sin(440*2*PI*t)|0.4*sin(1250*2*PI*t)+0.2*sin(97*2*PI*t)"
                                                 : "0.6*sin(440*2*PI*t)+0.3*sin(3100*2*PI*t)";
    OutputOf({"ffmpeg", "-v", "error", "-f", "lavfi", "-i",
              "aevalsrc=" + expression + ":s=" + std::to_string(rate) + ":d=" + std::to_string(seconds), "-c:a", codec,
              "-y", wav.string()});
    return wav;
}

/// A movie whose background sound is the file, with frames enough for `seconds`.
Path StreamMovie(const TempFolder& folder, const Path& sound, int compress_bits, double seconds = 2) {
    TFlashMovie movie(0, 0, 20, 20, kFramesPerSecond, swf::scPix);
    movie.GetBackgroundSound().LoadFromFile(sound.string());
    movie.GetBackgroundSound().SetCompressBits(compress_bits);
    movie.ShowFrame(uint16_t(std::ceil(seconds * kFramesPerSecond)));
    return SavedMovie(movie, folder);
}

/// A movie that starts the file as an event sound, and that sound taken out of it as an FLV file, which ffmpeg reads.
Path EventSound(const TempFolder& folder, const Path& sound, int compress_bits, double frames_per_second) {
    TFlashMovie movie(0, 0, 20, 20, frames_per_second, swf::scPix);
    TFlashSound& event = movie.AddSound(sound.string());
    event.SetCompressBits(compress_bits);
    event.StartSound();
    movie.ShowFrame();
    const Path swf = SavedMovie(movie, folder, "event.swf");
    OutputOf({"python3", (test::SourceFolder() / "tests/movie/swf_sound.py").string(), swf.string(),
              (folder / "event.flv").string()});
    return folder / "event.flv";
}

struct WavCase {
    int rate;
    int channels;
    std::string codec;
};

class PcmWav : public testing::TestWithParam<WavCase> {};

TEST_P(PcmWav, StreamsAndPlaysItsExactSamples) {
    const auto [rate, channels, codec] = GetParam();
    TempFolder folder;
    const Path wav = MakeWav(folder, rate, channels, codec);
    const std::vector<int16_t> source = Decoded(wav);
    const std::vector<int16_t> streamed = Decoded(StreamMovie(folder, wav, 0));
    // The stream covers the frames, to within one frame of the source, and loops past its end.
    const size_t per_frame = size_t(rate / kFramesPerSecond) * channels;
    EXPECT_NEAR(double(streamed.size()), double(source.size()), double(per_frame));
    const size_t common = std::min(source.size(), streamed.size());
    EXPECT_TRUE(std::equal(source.begin(), source.begin() + common, streamed.begin()));
}

TEST_P(PcmWav, AsAnEventSoundHoldsTheFileData) {
    const auto [rate, channels, codec] = GetParam();
    TempFolder folder;
    const Path wav = MakeWav(folder, rate, channels, codec);
    TFlashMovie movie(0, 0, 20, 20, kFramesPerSecond, swf::scPix);
    TFlashSound& sound = movie.AddSound(wav.string());
    sound.SetCompressBits(0);
    sound.StartSound();
    movie.ShowFrame();
    const Path swf = SavedMovie(movie, folder);
    const std::string description = OutputOf({"python3", (test::SourceFolder() / "tests/movie/swf_sound.py").string(),
                                              swf.string(), (folder / "data.raw").string()});
    const int code = rate < 8000 ? 0 : rate < 16000 ? 1 : rate < 33000 ? 2 : 3;
    const int frames = 2 * rate;
    EXPECT_EQ(description, "0 " + std::to_string(code) + (codec == "pcm_u8" ? " 0 " : " 1 ") +
                               std::to_string(channels - 1) + " " + std::to_string(frames) + "\n");
    const std::string raw_format = codec == "pcm_u8" ? "u8" : "s16le";
    EXPECT_EQ(folder.Read("data.raw"), OutputOf({"ffmpeg", "-v", "error", "-i", wav.string(), "-f", raw_format, "-"}));
}

INSTANTIATE_TEST_SUITE_P(RatesAndSizes, PcmWav,
                         testing::Values(WavCase{5512, 1, "pcm_u8"}, WavCase{11025, 2, "pcm_u8"},
                                         WavCase{22050, 1, "pcm_s16le"}, WavCase{44100, 2, "pcm_s16le"}),
                         [](const auto& info) {
                             return std::to_string(info.param.rate) + "Hz" + std::to_string(info.param.channels) +
                                    "ch" + (info.param.codec == "pcm_u8" ? "8bit" : "16bit");
                         });

/// What ffmpeg's own encoder reaches on the same source.
double ReferenceSignalToNoise(const TempFolder& folder, const Path& wav, const std::vector<int16_t>& source) {
    const Path reference = folder / "reference.flv";
    OutputOf({"ffmpeg", "-v", "error", "-i", wav.string(), "-c:a", "adpcm_swf", "-y", reference.string()});
    return SignalToNoise(source, Decoded(reference));
}

class AdpcmWav : public testing::TestWithParam<WavCase> {};

TEST_P(AdpcmWav, ReachesTheQualityOfFfmpegsEncoder) {
    const auto [rate, channels, codec] = GetParam();
    TempFolder folder;
    const Path wav = MakeWav(folder, rate, channels, codec);
    const std::vector<int16_t> source = Decoded(wav);
    const double reference = ReferenceSignalToNoise(folder, wav, source);

    const std::vector<int16_t> streamed = Decoded(StreamMovie(folder, wav, 4));
    // Every block of a stream starts the coder afresh, which costs short blocks a little.
    EXPECT_GT(SignalToNoise(source, streamed), reference - 1.5);
    EXPECT_NEAR(double(streamed.size()), double(source.size()), rate / kFramesPerSecond * channels);

    TFlashMovie movie(0, 0, 20, 20, kFramesPerSecond, swf::scPix);
    movie.AddSound(wav.string()).StartSound();
    movie.ShowFrame();
    const Path swf = SavedMovie(movie, folder, "event.swf");
    OutputOf({"python3", (test::SourceFolder() / "tests/movie/swf_sound.py").string(), swf.string(),
              (folder / "event.flv").string()});
    const std::vector<int16_t> event = Decoded(folder / "event.flv");
    EXPECT_EQ(event.size(), source.size());
    EXPECT_GT(SignalToNoise(source, event), reference - 1);
}

INSTANTIATE_TEST_SUITE_P(RatesAndSizes, AdpcmWav,
                         testing::Values(WavCase{11025, 2, "pcm_u8"}, WavCase{44100, 1, "pcm_u8"},
                                         WavCase{22050, 2, "pcm_s16le"}, WavCase{44100, 2, "pcm_s16le"},
                                         WavCase{44100, 1, "adpcm_ms"}, WavCase{22050, 2, "adpcm_ms"}),
                         [](const auto& info) {
                             return std::to_string(info.param.rate) + "Hz" + std::to_string(info.param.channels) +
                                    "ch" + info.param.codec;
                         });

/// A sound as ffmpeg decodes it: its rate and its samples, interleaved.
struct DecodedSound {
    int rate = 0;
    int channels = 0;
    std::vector<int16_t> samples;

    double Seconds() const { return double(samples.size()) / channels / rate; }
    std::vector<double> Channel(int channel) const {
        std::vector<double> values;
        for (size_t i = size_t(channel); i < samples.size(); i += size_t(channels)) values.push_back(samples[i]);
        return values;
    }
};

DecodedSound DecodedWithRate(const Path& file) {
    const std::string stream = OutputOf({"ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries",
                                         "stream=sample_rate,channels", "-of", "csv=p=0", file.string()});
    DecodedSound sound;
    sound.rate = std::stoi(stream);
    sound.channels = std::stoi(stream.substr(stream.find(',') + 1));
    sound.samples = Decoded(file);
    return sound;
}

/// The frequency of a tone, from its rising zero crossings, placed between samples. A crossing counts once the tone
/// has been well below zero, so that noise around zero adds none.
double ToneFrequency(const std::vector<double>& tone, int rate) {
    const double low = -0.25 * *std::max_element(tone.begin(), tone.end());
    double first = -1, last = -1;
    int crossings = 0;
    bool armed = false;
    for (size_t i = 1; i < tone.size(); ++i) {
        armed = armed || tone[i - 1] < low;
        if (!(armed && tone[i - 1] < 0 && tone[i] >= 0)) continue;
        armed = false;
        const double at = double(i - 1) + tone[i - 1] / (tone[i - 1] - tone[i]);
        if (first < 0)
            first = at;
        else
            ++crossings;
        last = at;
    }
    return crossings * rate / (last - first);
}

/// What is left of a tone besides the best-fitting sine of that frequency, in dB below the tone. A sound resampled
/// without a low-pass filter keeps its alias or image here.
double ToneResidual(const std::vector<double>& tone, int rate, double frequency) {
    // The sound's first and last tenths hold the filter's start and end.
    const size_t from = tone.size() / 10, to = tone.size() - tone.size() / 10;
    double ss = 0, cc = 0, sc = 0, ys = 0, yc = 0;
    for (size_t i = from; i < to; ++i) {
        const double phase = 2 * M_PI * frequency * double(i) / rate, s = std::sin(phase), c = std::cos(phase);
        ss += s * s, cc += c * c, sc += s * c, ys += tone[i] * s, yc += tone[i] * c;
    }
    const double det = ss * cc - sc * sc, a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
    double power = 0, residual = 0;
    for (size_t i = from; i < to; ++i) {
        const double phase = 2 * M_PI * frequency * double(i) / rate;
        const double fit = a * std::sin(phase) + b * std::cos(phase);
        power += fit * fit, residual += (tone[i] - fit) * (tone[i] - fit);
    }
    return 10 * std::log10(power / std::max(residual, 1e-9));
}

struct ConvertedCase {
    int rate;
    int channels;
    std::string codec;
    int compress_bits;
    int stored_rate;
    /// The least distance, in dB, between the tone and everything else: what the coding of the movie's sound leaves.
    double clean;
};

class ConvertedWav : public testing::TestWithParam<ConvertedCase> {};

/// A tone of 440 Hz, and 1 kHz in a second channel; above 44.1 kHz also a tone at 23 kHz, beyond what the
/// movie can hold, which must not fold back into the sound.
Path MakeTones(const TempFolder& folder, const ConvertedCase& test, double seconds) {
    const Path wav = folder / "source.wav";
    const std::string ultrasonic = test.rate > 46000 ? "+0.3*sin(23000*2*PI*t)" : "";
    const std::string expression = "0.5*sin(440*2*PI*t)" + ultrasonic +
                                   (test.channels == 2 ? "|0.5*sin(1000*2*PI*t)" + ultrasonic : std::string());
    OutputOf({"ffmpeg", "-v", "error", "-f", "lavfi", "-i",
              "aevalsrc=" + expression + ":s=" + std::to_string(test.rate) + ":d=" + std::to_string(seconds), "-c:a",
              test.codec, "-y", wav.string()});
    return wav;
}

void ExpectTheTones(const DecodedSound& sound, const ConvertedCase& test, double seconds) {
    EXPECT_EQ(sound.rate, test.stored_rate);
    EXPECT_EQ(sound.channels, test.channels);
    EXPECT_NEAR(sound.Seconds(), seconds, seconds * 0.005);
    const double tones[] = {440, 1000};
    for (int channel = 0; channel < test.channels; ++channel) {
        const std::vector<double> tone = sound.Channel(channel);
        EXPECT_NEAR(ToneFrequency(tone, sound.rate), tones[channel], tones[channel] * 0.005) << channel;
        EXPECT_GT(ToneResidual(tone, sound.rate, tones[channel]), test.clean) << channel;
    }
}

TEST_P(ConvertedWav, PlaysAtTheSourcesSpeedAndPitch) {
    const ConvertedCase& test = GetParam();
    TempFolder folder;
    constexpr double kSeconds = 1;
    const Path wav = MakeTones(folder, test, kSeconds);
    // A Microsoft ADPCM file fills its last block, so its sound lasts a little longer than asked.
    const double source_seconds = DecodedWithRate(wav).Seconds();

    {
        SCOPED_TRACE("stream");
        ExpectTheTones(DecodedWithRate(StreamMovie(folder, wav, test.compress_bits, kSeconds)), test, kSeconds);
    }

    SCOPED_TRACE("event");
    ExpectTheTones(DecodedWithRate(EventSound(folder, wav, test.compress_bits, kFramesPerSecond)), test,
                   source_seconds);
}

INSTANTIATE_TEST_SUITE_P(Rates, ConvertedWav,
                         testing::Values(ConvertedCase{48000, 2, "pcm_s16le", 0, 44100, 45},
                                         ConvertedCase{32000, 1, "pcm_s16le", 0, 44100, 45},
                                         // A rate whose outputs fall at places too many to keep kernels for.
                                         ConvertedCase{47999, 1, "pcm_s16le", 0, 44100, 45},
                                         ConvertedCase{8000, 1, "pcm_u8", 0, 11025, 35},
                                         ConvertedCase{48000, 1, "pcm_s16le", 4, 44100, 25},
                                         ConvertedCase{8000, 2, "pcm_s16le", 3, 11025, 15},
                                         ConvertedCase{48000, 2, "adpcm_ms", 0, 44100, 15},
                                         ConvertedCase{32000, 1, "adpcm_ms", 4, 44100, 20}),
                         [](const auto& info) {
                             return std::to_string(info.param.rate) + "Hz" + std::to_string(info.param.channels) +
                                    "ch" + info.param.codec + "_" + std::to_string(info.param.compress_bits) + "bits";
                         });

}  // namespace
}  // namespace reelpost::movie

namespace reelpost::movie {
namespace {

/// The frequency near `around` whose sine fits the tone best. Unlike counting crossings, a glitch where a block of a
/// stream starts does not move it, while a sample too many or too few in every block does.
double FittedFrequency(const std::vector<double>& tone, int rate, double around) {
    double best = around, best_power = -1;
    for (double f = around * 0.996; f <= around * 1.004; f += around * 0.00004) {
        double ys = 0, yc = 0;
        for (size_t i = 0; i < tone.size(); ++i) {
            const double phase = 2 * M_PI * f * double(i) / rate;
            ys += tone[i] * std::sin(phase), yc += tone[i] * std::cos(phase);
        }
        if (const double power = ys * ys + yc * yc; power > best_power) best = f, best_power = power;
    }
    return best;
}

struct BlockCase {
    int rate;
    int channels;
    std::string codec;
    int compress_bits;
    double frames_per_second;
    /// The least distance, in dB, between each tone and everything else that the code size leaves.
    double clean;
};

class AdpcmBlocks : public testing::TestWithParam<BlockCase> {};

// A block of codes that stops short of its last byte's end leaves bits that decoders take for one more sample, which
// puts a sample that was never recorded into every frame.
TEST_P(AdpcmBlocks, HoldExactlyTheSamplesWritten) {
    const BlockCase& test = GetParam();
    TempFolder folder;
    constexpr double kSeconds = 2;
    const ConvertedCase tones{test.rate, test.channels, test.codec, test.compress_bits, 0, test.clean};
    const Path wav = MakeTones(folder, tones, kSeconds);
    const int frames = int(std::ceil(kSeconds * test.frames_per_second));

    TFlashMovie streaming(0, 0, 20, 20, test.frames_per_second, swf::scPix);
    TFlashSound& background = streaming.GetBackgroundSound();
    background.LoadFromFile(wav.string());
    background.SetCompressBits(test.compress_bits);
    streaming.ShowFrame(uint16_t(frames));
    const DecodedSound stream = DecodedWithRate(SavedMovie(streaming, folder));
    // Each block holds about a frame's samples, and together they keep in step with the frames.
    const int per_frame = background.SamplesPerMovieFrame();
    EXPECT_NEAR(double(stream.samples.size()) / test.channels, double(frames) * per_frame, 4);

    TFlashMovie starting(0, 0, 20, 20, test.frames_per_second, swf::scPix);
    TFlashSound& sound = starting.AddSound(wav.string());
    sound.SetCompressBits(test.compress_bits);
    sound.StartSound();
    starting.ShowFrame();
    const Path swf = SavedMovie(starting, folder, "event.swf");
    const std::string description = OutputOf({"python3", (test::SourceFolder() / "tests/movie/swf_sound.py").string(),
                                              swf.string(), (folder / "event.flv").string()});
    const DecodedSound event = DecodedWithRate(folder / "event.flv");
    // The last codes are followed by as many copies of the last sample as fill the last byte, and the sound's sample
    // count counts them.
    const int64_t recorded = sound.SampleCount();
    EXPECT_GE(int64_t(event.samples.size()) / test.channels, recorded);
    EXPECT_LE(int64_t(event.samples.size()) / test.channels, recorded + 3);
    EXPECT_THAT(description, testing::EndsWith(" " + std::to_string(event.samples.size() / test.channels) + "\n"));

    const double expected[] = {440, 1000};
    for (const DecodedSound* decoded : {&stream, &event}) {
        SCOPED_TRACE(decoded == &stream ? "stream" : "event");
        for (int channel = 0; channel < test.channels; ++channel) {
            const std::vector<double> tone = decoded->Channel(channel);
            EXPECT_NEAR(FittedFrequency(tone, decoded->rate, expected[channel]), expected[channel],
                        expected[channel] * 0.0005)
                << channel;
            EXPECT_GT(ToneResidual(tone, decoded->rate, expected[channel]), test.clean) << channel;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    RatesChannelsAndBits, AdpcmBlocks,
    testing::Values(BlockCase{11025, 1, "pcm_s16le", 4, 12, 28}, BlockCase{8000, 1, "pcm_s16le", 4, 12, 28},
                    BlockCase{11025, 1, "pcm_u8", 2, 12, 8}, BlockCase{11025, 1, "pcm_s16le", 3, 12, 18},
                    BlockCase{11025, 1, "pcm_s16le", 5, 10, 28}, BlockCase{5512, 1, "pcm_u8", 4, 25, 20},
                    BlockCase{22050, 1, "pcm_s16le", 2, 25, 8}, BlockCase{22050, 2, "pcm_s16le", 3, 25, 18},
                    BlockCase{44100, 2, "pcm_s16le", 2, 10, 8}, BlockCase{44100, 1, "pcm_s16le", 5, 25, 28},
                    BlockCase{48000, 1, "pcm_s16le", 3, 12, 18}, BlockCase{22050, 1, "adpcm_ms", 4, 25, 28},
                    BlockCase{11025, 2, "adpcm_ms", 4, 12, 20}, BlockCase{32000, 1, "adpcm_ms", 3, 10, 18}),
    [](const auto& info) {
        return std::to_string(info.param.rate) + "Hz" + std::to_string(info.param.channels) + "ch" + info.param.codec +
               "_" + std::to_string(info.param.compress_bits) + "bits_" +
               std::to_string(int(info.param.frames_per_second)) + "fps";
    });

}  // namespace
}  // namespace reelpost::movie

namespace reelpost::movie {
namespace {

struct ToneCase {
    int rate;
    int channels;
    double frames_per_second;
    int compress_bits;
    /// The most that any decoded sample may stray from the source.
    int worst;
    std::string codec = "pcm_s16le";
};

class AdpcmTone : public testing::TestWithParam<ToneCase> {};

/// The largest distance between a decoded sample and the source's, over the samples both hold.
int WorstSample(const std::vector<int16_t>& source, const std::vector<int16_t>& decoded) {
    int worst = 0;
    for (size_t i = 0; i < std::min(source.size(), decoded.size()); ++i)
        worst = std::max(worst, std::abs(int(source[i]) - decoded[i]));
    return worst;
}

// Each block of a stream, and each packet of a longer sound, goes on from the step where the codes before it
// stood: a block that starts from a small step at a peak of the tone stays flat and then jumps.
TEST_P(AdpcmTone, FollowsTheSourceAcrossBlocksAndPackets) {
    const ToneCase& test = GetParam();
    TempFolder folder;
    const Path wav = folder / "tone.wav";
    const std::string tone = "16390/32768*sin(440*2*PI*t)";
    OutputOf({"ffmpeg", "-v", "error", "-f", "lavfi", "-i",
              "aevalsrc=" + tone + (test.channels == 2 ? "|" + tone : "") + ":s=" + std::to_string(test.rate) + ":d=1",
              "-c:a", test.codec, "-y", wav.string()});
    const std::vector<int16_t> source = Decoded(wav);

    TFlashMovie streaming(0, 0, 20, 20, test.frames_per_second, swf::scPix);
    streaming.GetBackgroundSound().LoadFromFile(wav.string());
    streaming.GetBackgroundSound().SetCompressBits(test.compress_bits);
    streaming.ShowFrame(uint16_t(std::ceil(test.frames_per_second)));
    const std::vector<int16_t> stream = Decoded(SavedMovie(streaming, folder));
    ASSERT_GT(stream.size(), source.size() * 9 / 10);
    EXPECT_LE(WorstSample(source, stream), test.worst) << "stream";
    EXPECT_GT(SignalToNoise(source, stream), 10.0 + 4 * test.compress_bits) << "stream";

    const std::vector<int16_t> event = Decoded(EventSound(folder, wav, test.compress_bits, test.frames_per_second));
    ASSERT_GE(event.size(), source.size());
    EXPECT_LE(WorstSample(source, event), test.worst) << "event";
}

INSTANTIATE_TEST_SUITE_P(
    RatesFramesAndBits, AdpcmTone,
    // One packet of a sound holds no more than 600 off at 11,025 Hz; at 5,512 Hz the first codes cannot reach the
    // tone's steepest slope from the largest step that a header holds.
    testing::Values(ToneCase{11025, 1, 24, 4, 800}, ToneCase{11025, 1, 30, 4, 800}, ToneCase{11025, 1, 60, 4, 800},
                    ToneCase{5512, 1, 24, 4, 3000}, ToneCase{5512, 1, 60, 4, 3000}, ToneCase{11025, 2, 12, 4, 800},
                    ToneCase{11025, 2, 24, 4, 800}, ToneCase{11025, 2, 60, 4, 800}, ToneCase{22050, 1, 30, 2, 1400},
                    ToneCase{22050, 2, 24, 3, 800}, ToneCase{44100, 1, 60, 5, 150}, ToneCase{5512, 2, 30, 5, 2800},
                    ToneCase{11025, 1, 24, 4, 800, "adpcm_ms"}, ToneCase{22050, 2, 30, 3, 800, "adpcm_ms"}),
    [](const auto& info) {
        return std::to_string(info.param.rate) + "Hz" + std::to_string(info.param.channels) + "ch" +
               std::to_string(int(info.param.frames_per_second)) + "fps" + std::to_string(info.param.compress_bits) +
               "bits" + info.param.codec;
    });

}  // namespace
}  // namespace reelpost::movie
