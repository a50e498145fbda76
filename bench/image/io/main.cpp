// How fast frames of a video come out, against ffmpeg decoding the same file.

#include <chrono>
#include <random>

#include "image/io/image_io.h"
#include "platform/base/text.h"
#include "support/command.h"
#include "support/comparison.h"
#include "support/temp_folder.h"

namespace reelpost::image {
namespace {

constexpr int kFrames = 1000;

double SecondsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

/// A 1,000-frame H.264 clip at 25 frames a second, a key frame every 50, and a clip of one frame.
class Clips {
public:
    Clips() {
        Make(long_clip_, kFrames);
        Make(short_clip_, 1);
    }
    const std::string& Long() const { return long_clip_; }
    const std::string& Short() const { return short_clip_; }

private:
    static void Make(const std::string& file, int frames) {
        test::OutputOf({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=640x360:rate=25",
                        "-frames:v", std::to_string(frames), "-c:v", "libx264", "-g", "50", "-pix_fmt", "yuv420p",
                        file});
    }
    test::TempFolder folder_;
    std::string long_clip_ = folder_ / "long.mp4", short_clip_ = folder_ / "short.mp4";
};

void Ffmpeg(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"ffmpeg", "-v", "error", "-nostdin"});
    test::OutputOf(arguments);
}

double InOrder(const Clips& clips) {
    TImageIO io;
    const auto ours = [&] {
        if (io.OpenMediaFile(ToUtf16(clips.Long())) != kFrames) throw Exception("The clip did not open");
        for (int frame = 0; frame < kFrames; ++frame) {
            io.LoadFromMediaFile(frame);
            if (io.AbortFlag()) throw Exception("A frame did not load");
        }
    };
    return bench::TimeRatio(
        ours,
        [&] {
            Ffmpeg({"-i", clips.Long(), "-f", "null", "-"});
        },
        3);
}

/// The peer is a program of its own: its start and the opening of a file are measured on the short clip and taken
/// off. Ours keeps its file open, as the thumbnail view does.
double RandomFrame(const Clips& clips) {
    TImageIO io;
    if (io.OpenMediaFile(ToUtf16(clips.Long())) != kFrames) throw Exception("The clip did not open");
    std::minstd_rand random(7);
    std::vector<int> frames(20);
    for (int& frame : frames) frame = int(random() % kFrames);
    double ours = 0, peer = 0, start_up = 1e9;
    for (int round = 0; round < 3; ++round) {
        start_up = std::min(start_up, SecondsOf([&] {
                                Ffmpeg({"-i", clips.Short(), "-frames:v", "1", "-f", "null", "-"});
                            }));
    }
    for (const int frame : frames) {
        ours += SecondsOf([&] {
            io.LoadFromMediaFile(frame);
            if (io.AbortFlag()) throw Exception("A frame did not load");
        });
        // With -ss before the input, ffmpeg seeks to the key frame before and decodes on to the time asked for.
        const std::string time = std::to_string(frame / 25.0);
        peer += std::max(
            SecondsOf([&] {
                Ffmpeg({"-accurate_seek", "-ss", time, "-i", clips.Long(), "-frames:v", "1", "-f", "null", "-"});
            }) - start_up,
            1e-6);
    }
    return ours / peer;
}

}  // namespace
}  // namespace reelpost::image

int main(int argc, char** argv) {
    using namespace reelpost;
    const image::Clips clips;
    return bench::RunComparisons(
        argc, argv,
        {
            {"the 1,000 frames of an MP4 in order, against ffmpeg decoding them all", 1.2,
             [&] { return InOrder(clips); }},
            {"a random frame of an MP4, against ffmpeg's accurate seek to it", 1.2, [&] { return RandomFrame(clips); }},
        });
}
