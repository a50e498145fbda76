// Publishes a project file with the default options, to check publishing without a window.

#include <cstdio>

#include "app/project/project_file.h"
#include "app/project/publisher.h"

int main(int argc, char** argv) {
    using namespace reelpost;
    if (argc != 3) {
        std::fputs("usage: publish-project PROJECT.qrl OUT.swf\n", stderr);
        return 2;
    }
    try {
        const auto project = app::LoadProjectFile(argv[1]);
        if (!project) throw EFOpenError(FileErrorMessage("Cannot open file", argv[1], ENOENT));
        const app::FailedFiles failures = app::PublishPlayer(*project, argv[2], {}).Failures;
        for (const app::FailedFile& failure : failures)
            std::fprintf(stderr, "publish-project: %s\n", failure.reason.c_str());
        return failures.empty() ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "publish-project: %s\n", error.what());
        return 1;
    }
}
