// Builds a movie from its description in XML.

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <new>
#include <optional>
#include <vector>

#include "library_pictures.h"
#include "movie/description/files_outside_folder.h"
#include "movie/flash_image.h"
#include "movie/flash_movie.h"
#include "platform/base/atomic_file.h"
#include "platform/base/folders.h"
#include "platform/base/warning.h"
#include "platform/base/xml_document.h"

namespace reelpost::movie {
namespace {

constexpr const char* kUsage = "usage: movie-build [--classpath FOLDER]... DESCRIPTION.xml OUT.swf\n";

struct Arguments {
    Path Description, Output;
    /// Where scripts find classes besides the description's own folder.
    std::vector<Path> ClassPath;
};

std::optional<Arguments> Parse(int argc, char** argv) {
    Arguments arguments;
    std::vector<Path> files;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--classpath" && i + 1 < argc) {
            arguments.ClassPath.emplace_back(argv[++i]);
        } else if (arg.starts_with("-")) {
            return std::nullopt;
        } else {
            files.emplace_back(arg);
        }
    }
    if (files.size() != 2) return std::nullopt;
    arguments.Description = files[0];
    arguments.Output = files[1];
    return arguments;
}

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

/// Answers whether the movie was built whole: an element that could not be read is left out of it.
bool Run(const Arguments& arguments) {
    const Path description = AbsolutePath(arguments.Description);
    const Path output = AbsolutePath(arguments.Output);
    std::vector<Path> class_path;
    for (const Path& folder : arguments.ClassPath) {
        std::error_code unknown;
        if (!std::filesystem::is_directory(folder, unknown)) {
            const bool absent = !unknown || unknown == std::errc::no_such_file_or_directory;
            throw EInvalidOperation("The class path \"" + folder.string() + "\" is not a folder" +
                                    (absent ? "" : ". " + SysErrorMessage(unknown.value())));
        }
        class_path.push_back(AbsolutePath(folder));
    }
    // What an earlier run left when it was killed while writing.
    RemoveStaleTemporaries(output.parent_path());
    // Where each script stands in the description, for the places of its errors.
    const XmlNode document = LoadXmlFile(description, XmlTextPlaces::kKept);
    ReportFilesFromOutside(document, description.parent_path());
    // Some elements take their file names as they stand, which then start where the description lies.
    if (::chdir(description.parent_path().c_str()) != 0)
        throw EInOutError(FileErrorMessage("Cannot open folder", description.parent_path(), errno));
    // The header of the description replaces these.
    TFlashMovie movie(0, 0, 550, 400, 12, swf::scPix);
    movie.XMLSettings.XMLFolder = description.parent_path();
    movie.XMLSettings.XMLFile = description;
    movie.ClassPath = class_path;
    if (!movie.LoadFromXML(document, true))
        throw EInvalidOperation("\"" + description.string() + "\" has no \"Flash\" or \"SWF\" element");
    // A script that does not compile fails the build, as a compiler would, and the earlier movie stays.
    if (!ReportCompileErrors(movie)) return false;
    movie.MakeStream();
    AtomicFile file(output);
    movie.SaveToStream(file);
    file.Commit(Durability::kCached);
    return movie.SkippedElements == 0;
}

}  // namespace
}  // namespace reelpost::movie

int main(int argc, char** argv) {
    const auto arguments = reelpost::movie::Parse(argc, argv);
    if (!arguments) {
        std::fputs(reelpost::movie::kUsage, stderr);
        return 2;
    }
    // A warning tells of something the movie holds as it can; the movie is built all the same.
    reelpost::ScopedWarningHandler handler(
        [](const std::string& message) { std::fprintf(stderr, "movie-build: warning: %s\n", message.c_str()); });
    // Pictures of the formats that the movie library does not read itself.
    reelpost::movie::LoadImageHook = reelpost::movie::LoadLibraryPicture;
    try {
        // Elements that could not be read are left out, and such a movie is not reported as a success.
        return reelpost::movie::Run(*arguments) ? 0 : 1;
    } catch (const std::bad_alloc&) {
        std::fputs("movie-build: There is not enough memory to build the movie\n", stderr);
        return 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "movie-build: %s\n", error.what());
        return 1;
    }
}
