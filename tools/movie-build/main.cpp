// Builds a movie from its description in XML.

#include <cstdio>

#include "library_pictures.h"
#include "movie/description/files_outside_folder.h"
#include "movie/flash_image.h"
#include "movie/flash_movie.h"
#include "platform/base/atomic_file.h"
#include "platform/base/warning.h"
#include "platform/base/xml_document.h"

namespace reelpost::movie {
namespace {

constexpr const char* kUsage = "usage: movie-build DESCRIPTION.xml OUT.swf\n";

/// Answers whether the scripts compiled; their messages go to standard error.
bool ReportCompileErrors(TFlashMovie& movie) {
    const ByteSpan messages = movie.GetErrorStream().Data();
    if (messages.empty()) return true;
    std::fprintf(stderr, "movie-build: %.*s\n", static_cast<int>(messages.size()),
                 reinterpret_cast<const char*>(messages.data()));
    return false;
}

/// Files from elsewhere are published with the movie, which their owner may not know.
void ReportFilesFromOutside(const XmlNode& document, const Path& folder) {
    for (const Path& file : FilesOutsideFolder(document, folder))
        std::fprintf(stderr, "movie-build: warning: \"%s\" lies outside the description's folder\n", file.c_str());
}

bool Run(const Path& given_description, const Path& given_output) {
    const Path description = std::filesystem::absolute(given_description);
    const Path output = std::filesystem::absolute(given_output);
    // What an earlier run left when it was killed while writing.
    RemoveStaleTemporaries(output.parent_path());
    const XmlNode document = LoadXmlFile(description);
    ReportFilesFromOutside(document, description.parent_path());
    // Some elements take their file names as they stand, which then start where the description lies.
    std::filesystem::current_path(description.parent_path());
    // The header of the description replaces these.
    TFlashMovie movie(0, 0, 550, 400, 12, swf::scPix);
    movie.XMLSettings.XMLFolder = description.parent_path();
    if (!movie.LoadFromXML(document, true))
        throw EInvalidOperation("\"" + description.string() + "\" has no \"Flash\" or \"SWF\" element");
    // A script that does not compile fails the build, as a compiler would, and the earlier movie stays.
    if (!ReportCompileErrors(movie)) return false;
    movie.MakeStream();
    AtomicFile file(output);
    movie.SaveToStream(file);
    file.Commit(Durability::kCached);
    return true;
}

}  // namespace
}  // namespace reelpost::movie

int main(int argc, char** argv) {
    if (argc != 3 || std::string_view(argv[1]).starts_with("-")) {
        std::fputs(reelpost::movie::kUsage, stderr);
        return 2;
    }
    // Elements that could not be read are left out, but the movie is not reported as a success.
    bool warned = false;
    reelpost::ScopedWarningHandler handler([&](const std::string& message) {
        std::fprintf(stderr, "movie-build: warning: %s\n", message.c_str());
        warned = true;
    });
    // Pictures of the formats that the movie library does not read itself.
    reelpost::movie::LoadImageHook = reelpost::movie::LoadLibraryPicture;
    try {
        const bool built = reelpost::movie::Run(argv[1], argv[2]);
        return built && !warned ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "movie-build: %s\n", error.what());
        return 1;
    }
}
