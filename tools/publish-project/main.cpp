// Publishes a project file with the default options, or saves it again as the program does, to check publishing
// and saving without a window. Without OUT.swf and --save, the player is PROJECT.swf beside the project.

#include <cstdio>
#include <cstring>
#include <new>

#include "app/project/project_file.h"
#include "app/project/publisher.h"

namespace {

struct Request {
    const char* project = nullptr;
    const char* player = nullptr;
    const char* saved = nullptr;
    bool copy_media = false;
};

std::optional<Request> ParseArguments(int argc, char** argv) {
    Request request;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--save") == 0 && i + 1 < argc) {
            request.saved = argv[++i];
        } else if (std::strcmp(argv[i], "--copy-media") == 0) {
            request.copy_media = true;
        } else if (request.project == nullptr) {
            request.project = argv[i];
        } else if (request.player == nullptr) {
            request.player = argv[i];
        } else {
            return std::nullopt;
        }
    }
    if (request.project == nullptr || (request.copy_media && request.saved == nullptr)) return std::nullopt;
    // The player's play list or page would take the project's place.
    const std::string extension = std::filesystem::path(request.project).extension().string();
    const bool takes_player_name = extension == ".swf" || extension == ".xml" || extension == ".html";
    if (request.player == nullptr && request.saved == nullptr && takes_player_name) return std::nullopt;
    return request;
}

int Report(const reelpost::app::FailedFiles& failures) {
    for (const reelpost::app::FailedFile& failure : failures)
        std::fprintf(stderr, "publish-project: %s\n", failure.reason.c_str());
    return failures.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace reelpost;
    const std::optional<Request> request = ParseArguments(argc, argv);
    if (!request) {
        std::fputs(
            "usage: publish-project PROJECT.qrl [OUT.swf] [--save OUT.qrl [--copy-media]]\n"
            "Publishes to OUT.swf, or to PROJECT.swf beside the project when neither OUT.swf nor --save is "
            "given.\n",
            stderr);
        return 2;
    }
    try {
        const auto project = app::LoadProjectFile(request->project);
        // Opening says why a name holds no project file: missing, a folder, or no regular file.
        if (!project) RequireReadableFile(request->project);
        if (!project) throw EFOpenError(FileErrorMessage("Cannot open file", request->project, ENOENT));
        int status = 0;
        if (request->saved != nullptr)
            status |= Report(app::SaveProjectFile(*project, request->saved, request->copy_media));
        if (request->player != nullptr || request->saved == nullptr) {
            const Path player =
                request->player != nullptr ? Path(request->player) : Path(request->project).replace_extension(".swf");
            status |= Report(app::PublishPlayer(*project, player, {}).Failures);
        }
        return status;
    } catch (const std::bad_alloc&) {
        std::fputs("publish-project: There is not enough memory to publish the project\n", stderr);
        return 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "publish-project: %s\n", error.what());
        return 1;
    }
}
