#include "movie/media/flv_data.h"
#include "movie/media/mpeg_audio.h"
#include "movie/media/wave_reader.h"
#include "platform/base/file_stream.h"
#include "support/command.h"
#include "support/comparison.h"
#include "support/temp_folder.h"

namespace reelpost::movie {
namespace {

const test::TempFolder& Folder() {
    static const test::TempFolder folder;
    return folder;
}

void Run(const std::vector<std::string>& arguments) {
    const test::CommandResult result = test::RunCommand(arguments);
    if (result.status != 0) throw Exception(arguments[0] + " failed: " + result.errors);
}

/// Ten minutes of 44.1 kHz stereo.
Path LongWav() {
    static const Path wav = [] {
        const Path path = Folder() / "long.wav";
        Run({"ffmpeg", "-v", "error", "-f", "lavfi", "-i",
             "aevalsrc=0.5*sin(440*2*PI*t)+0.2*sin(3000*2*PI*t)|0.4*sin(660*2*PI*t):s=44100:d=600", "-c:a", "pcm_s16le",
             "-y", path.string()});
        return path;
    }();
    return wav;
}

/// Ten minutes of 48 kHz stereo, a rate that movies do not hold.
Path Long48kWav() {
    static const Path wav = [] {
        const Path path = Folder() / "long48k.wav";
        Run({"ffmpeg", "-v", "error", "-f", "lavfi", "-i",
             "aevalsrc=0.5*sin(440*2*PI*t)+0.2*sin(3000*2*PI*t)|0.4*sin(660*2*PI*t):s=48000:d=600", "-c:a", "pcm_s16le",
             "-y", path.string()});
        return path;
    }();
    return wav;
}

/// An hour of MP3: five minutes, twelve times over, which concatenates frame by frame.
Path LongMp3() {
    static const Path mp3 = [] {
        const Path part = Folder() / "part.mp3";
        Run({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=300", "-c:a",
             "libmp3lame", "-b:a", "128k", "-write_xing", "0", "-id3v2_version", "0", "-y", part.string()});
        const Bytes bytes = ReadFileBytes(part);
        const Path path = Folder() / "hour.mp3";
        TFileStream out(path, fmCreate);
        for (int i = 0; i < 12; ++i) out.WriteBytes(bytes);
        return path;
    }();
    return mp3;
}

/// About 500 MB of FLV: the tags of a short file, repeated with their clock moved on.
Path LargeFlv() {
    static const Path flv = [] {
        const Path part = Folder() / "part.flv";
        Run({"ffmpeg",
             "-v",
             "error",
             "-f",
             "lavfi",
             "-i",
             "testsrc=size=320x240:rate=25:duration=20",
             "-f",
             "lavfi",
             "-i",
             "sine=sample_rate=22050:duration=20",
             "-c:v",
             "flv",
             "-q:v",
             "2",
             "-c:a",
             "libmp3lame",
             "-ar",
             "22050",
             "-shortest",
             "-y",
             part.string()});
        const Bytes bytes = ReadFileBytes(part);
        const size_t first_tag = 9 + 4;
        const Path path = Folder() / "large.flv";
        TFileStream out(path, fmCreate);
        out.WriteBuffer(bytes.data(), first_tag);
        const size_t copies = (size_t(500) << 20) / std::max<size_t>(bytes.size(), 1);
        for (size_t copy = 0; copy < copies; ++copy) {
            Bytes tags(bytes.begin() + first_tag, bytes.end());
            for (size_t t = 0; t + 11 <= tags.size();) {
                const uint32_t size = uint32_t(tags[t + 1]) << 16 | tags[t + 2] << 8 | tags[t + 3];
                if (tags[t] == 18 && copy > 0) tags[t] = 0x1F;  // one onMetaData is enough; the rest are skipped
                const uint32_t time =
                    (uint32_t(tags[t + 4]) << 16 | tags[t + 5] << 8 | tags[t + 6]) + uint32_t(copy) * 20000;
                tags[t + 4] = time >> 16, tags[t + 5] = time >> 8, tags[t + 6] = time, tags[t + 7] = time >> 24;
                t += 11 + size + 4;
            }
            out.WriteBytes(tags);
        }
        return path;
    }();
    return flv;
}

void EncodeAdpcm() {
    TWaveReader reader(LongWav().string());
    // Sound data goes into the movie's body, which is held in memory.
    TMemoryStream body;
    swf::TBitsEngine engine(body);
    reader.WritePCMBlock(engine, reader.DataSize(), false, 4);
}

void ConvertRate() {
    TWaveReader reader(Long48kWav().string());
    TMemoryStream body;
    swf::TBitsEngine engine(body);
    reader.WritePCMBlock(engine, reader.DataSize(), false, 0);
    if (body.Size() < int64_t(600) * 44100 * 4) throw Exception("the sound came out short");
}

void ScanMp3() {
    TFileStream file(LongMp3(), fmOpenRead);
    TMPEGaudio mpeg;
    mpeg.LoadFromStream(file);
    // Twelve copies of five minutes at 44.1 kHz.
    if (mpeg.Frames().size() < 12 * 300 * 44100 / 1152)
        throw Exception("the scan stopped early, after " + std::to_string(mpeg.Frames().size()) + " frames");
}

void ScanFlv() {
    TFLVData flv(LargeFlv().string());
    if (flv.VideoFrameCount() == 0) throw Exception("no frames");
}

void CopyWithFfmpeg(const Path& file) {
    Run({"ffmpeg", "-v", "error", "-i", file.string(), "-c", "copy", "-f", "null", "-"});
}

}  // namespace
}  // namespace reelpost::movie

int main(int argc, char** argv) {
    using namespace reelpost::movie;
    using reelpost::bench::TimeRatio;
    return reelpost::bench::RunComparisons(
        argc, argv,
        {
            {"adpcm_encode_10min_vs_ffmpeg", 1.0,
             [] {
                 return TimeRatio(EncodeAdpcm, [] {
                     Run({"ffmpeg", "-v", "error", "-i", LongWav().string(), "-c:a", "adpcm_swf", "-f", "flv", "-y",
                          "/dev/null"});
                 });
             }},
            {"rate_convert_10min_48k_vs_ffmpeg", 1.0,
             [] {
                 return TimeRatio(ConvertRate, [] {
                     Run({"ffmpeg", "-v", "error", "-i", Long48kWav().string(), "-ar", "44100", "-c:a", "pcm_s16le",
                          "-f", "s16le", "-y", "/dev/null"});
                 });
             }},
            {"mp3_scan_hour_vs_ffmpeg_copy", 1.0, [] { return TimeRatio(ScanMp3, [] { CopyWithFfmpeg(LongMp3()); }); }},
            {"flv_scan_500mb_vs_ffmpeg_copy", 1.0,
             [] { return TimeRatio(ScanFlv, [] { CopyWithFfmpeg(LargeFlv()); }); }},
            {"mp3_scan_peak_memory_mb", 16.0, [] { return reelpost::bench::PeakMemoryOf(ScanMp3) / (1 << 20); }},
            {"flv_scan_peak_memory_mb", 16.0, [] { return reelpost::bench::PeakMemoryOf(ScanFlv) / (1 << 20); }},
        });
}
