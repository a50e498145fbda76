#include <unistd.h>

#include "app/project/publisher.h"
#include "platform/base/text.h"
#include "support/command.h"
#include "support/comparison.h"
#include "support/temp_folder.h"

namespace reelpost::app {
namespace {

constexpr int kVideoCount = 8;
constexpr size_t kVideoSize = 128 << 20;

/// A gigabyte of videos, and fresh folders to copy them into.
struct Workload {
    Workload() {
        for (int i = 0; i < kVideoCount; ++i) {
            // Only what begins as a video does is published.
            const std::string head("\0\0\0\024ftypisom", 12);
            const Path file = folder.Write(std::to_string(i) + ".mp4", head + std::string(kVideoSize, 'a' + i));
            project.Videos.push_back(InitVideoItem(ToUtf16(file.string())));
        }
    }

    /// Leaves no copy behind, and makes the system write out what it still holds.
    void Settle() {
        for (int i = 1; i <= folders; ++i) std::filesystem::remove_all(folder / ("out" + std::to_string(i)));
        ::sync();
    }

    Path NewFolder() {
        const Path fresh = folder / ("out" + std::to_string(++folders));
        std::filesystem::create_directory(fresh);
        return fresh;
    }

    void Publish() {
        if (!PublishPlayer(project, NewFolder() / "player.swf", {}).Failures.empty()) throw Exception("A copy failed");
    }

    void CopyWithCp() {
        std::vector<std::string> command{"cp", "-t", NewFolder()};
        for (const TVideoItem& video : project.Videos) command.push_back(ToUtf8(video.File));
        test::OutputOf(command);
    }

    test::TempFolder folder;
    Project project;
    int folders = 0;
};

double PublishingAgainstCp() {
    Workload work;
    return bench::TimeRatio([&] { work.Publish(); }, [&] { work.CopyWithCp(); }, 3);
}

/// Neither side pays for the writes that the other left to the system.
double PublishingAgainstCpAfterSync() {
    Workload work;
    return bench::AlternatingTimeRatio([&] { work.Publish(); }, [&] { work.CopyWithCp(); }, 4, [&] { work.Settle(); });
}

double MemoryPerVideoByte() {
    Workload work;
    return bench::PeakMemoryOf([&] { work.Publish(); }) / (kVideoCount * kVideoSize);
}

double PreviewAgainstEmpty() {
    Workload work;
    const Project empty;
    const Path full_folder = work.NewFolder(), empty_folder = work.NewFolder();
    return bench::TimeRatio([&] { static_cast<void>(PublishPreview(work.project, full_folder)); },
                            [&] { static_cast<void>(PublishPreview(empty, empty_folder)); }, 30);
}

}  // namespace
}  // namespace reelpost::app

int main(int argc, char** argv) {
    using namespace reelpost::app;
    return reelpost::bench::RunComparisons(
        argc, argv,
        {
            {"publish: 1 GB of video / cp", 1.1, PublishingAgainstCp},
            {"publish: 1 GB of video / cp, taking turns after sync", 1.1, PublishingAgainstCpAfterSync},
            {"publish: memory / bytes of video", 0.01, MemoryPerVideoByte},
            {"publish: preview again of 1 GB / of an empty list", 1.5, PreviewAgainstEmpty},
        });
}
