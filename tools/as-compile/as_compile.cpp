// Compiles an ActionScript file into frame 1 of a one-frame movie:
// as-compile [--version N] [--flash4] [--no-registers] [--function1] [-I FOLDER]... [--classpath FOLDER]...
//            SOURCE.as OUT.swf
#include <iostream>

#include "movie/ascompiler/compile_context.h"
#include "movie/flash_movie.h"
#include "platform/base/atomic_file.h"
#include "platform/base/file_stream.h"
#include "platform/base/number_text.h"

using namespace reelpost;
using namespace reelpost::movie;

namespace {

constexpr int kDefaultVersion = 8;
constexpr int kStageWidth = 400, kStageHeight = 300;
constexpr double kFramesPerSecond = 24;

struct Arguments {
    int Version = kDefaultVersion;
    TCompileContext::Options Options;
    std::vector<std::filesystem::path> IncludePaths, ClassPaths;
    std::vector<std::string> Files;
};

int Usage() {
    std::cerr << "usage: as-compile [--version N] [--flash4] [--no-registers] [--function1] [-I FOLDER]... "
                 "[--classpath FOLDER]... SOURCE.as OUT.swf\n";
    return 2;
}

std::optional<Arguments> Parse(int argc, char** argv) {
    Arguments arguments;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool has_value = i + 1 < argc;
        if (arg == "--version" && has_value) {
            const auto version = TryStrToInt(argv[++i]);
            if (!version || *version < 1 || *version > 255) return std::nullopt;
            arguments.Version = *version;
        } else if (arg == "--flash4") {
            arguments.Options.Flash4 = true;
        } else if (arg == "--no-registers") {
            arguments.Options.RegisterLocals = false;
        } else if (arg == "--function1") {
            arguments.Options.DefineFunction2 = false;
        } else if (arg == "-I" && has_value) {
            arguments.IncludePaths.emplace_back(argv[++i]);
        } else if (arg == "--classpath" && has_value) {
            arguments.ClassPaths.emplace_back(argv[++i]);
        } else if (!arg.empty() && arg[0] == '-') {
            return std::nullopt;
        } else {
            arguments.Files.emplace_back(arg);
        }
    }
    if (arguments.Files.size() != 2) return std::nullopt;
    return arguments;
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Arguments> arguments = Parse(argc, argv);
    if (!arguments) return Usage();
    try {
        TFlashMovie movie(0, 0, kStageWidth, kStageHeight, kFramesPerSecond, swf::scPix);
        movie.SetVersion(uint8_t(arguments->Version));
        TCompileContext& context = movie.GetCompileContext();
        context.GetOptions() = arguments->Options;
        const std::filesystem::path source = arguments->Files[0];
        // Includes are looked for beside the source first.
        const std::filesystem::path folder = source.parent_path().empty() ? "." : source.parent_path();
        context.AddIncludePath(folder);
        for (const auto& path : arguments->IncludePaths) context.AddIncludePath(path);
        for (const auto& path : arguments->ClassPaths) context.AddClassPath(path);
        try {
            TFileStream stream(source, fmOpenRead);
            context.SetNextOrigin({source});
            context.CompileFrameActions(stream, movie.GetFrameActions());
        } catch (const EActionCompileError& error) {
            // What the scanner echoed comes first.
            const ByteSpan echoed = movie.GetErrorStream().Data();
            std::cerr << std::string(echoed.begin(), echoed.end()) << LocatedMessage(error) << "\n";
            return 1;
        }
        movie.ShowFrame();
        movie.MakeStream();
        AtomicFile file(arguments->Files[1]);
        movie.SaveToStream(file);
        file.Commit();
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return 1;
    }
    return 0;
}
