#include "app/project/project_file.h"

#include "app/project/web_page.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace reelpost;
    std::optional<app::Project> project;
    try {
        project = app::ParseProjectFile(AsText({data, size}), "/nowhere");
    } catch (const Exception&) {
        return 0;
    }
    // Whatever was accepted must also publish.
    app::CollectStyleOptions(project->CurrentStyle());
    app::MakeStartupScript(project->CurrentStyle());
    return 0;
}
