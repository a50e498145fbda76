#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "movie/ascompiler/compile_context.h"
#include "movie/flash_movie.h"
#include "support/comparison.h"

namespace reelpost::movie {
namespace {

/// Ordinary code, twenty lines at a time: functions with locals and loops, objects, strings, calls and branches.
/// Names repeat every few hundred blocks, as they do in a real script.
std::string Source(int lines) {
    std::string source;
    for (int block = 0; block * 20 < lines; ++block) {
        const std::string n = std::to_string(block % 300);
        source += "function step" + n +
                  "(list, limit) {\n"
                  "    var total = 0;\n"
                  "    for (var i = 0; i < list.length && i < limit; i++) {\n"
                  "        if (list[i] > total) total += list[i]; else total -= 1;\n"
                  "    }\n"
                  "    return total * 2 + limit;\n"
                  "}\n"
                  "var shape" +
                  n + " = {x: 10, y: 20, label: \"shape " + n +
                  "\"};\n"
                  "shape" +
                  n + ".x += step" + n +
                  "([1, 2, 3], 2);\n"
                  "switch (shape" +
                  n +
                  ".x % 3) {\n"
                  "    case 0: trace(\"zero\"); break;\n"
                  "    case 1: trace(shape" +
                  n +
                  ".label + \" one\"); break;\n"
                  "    default: trace(\"other\");\n"
                  "}\n"
                  "while (shape" +
                  n + ".y > 0) { shape" + n +
                  ".y -= 5; }\n"
                  "var keys" +
                  n +
                  " = \"\";\n"
                  "for (var k in shape" +
                  n + ") { keys" + n +
                  " += k + \",\"; }\n"
                  "if (keys" +
                  n + ".length > 3 || shape" + n +
                  ".x == 12) { gotoAndPlay(2); } else { stop(); }\n"
                  "// a comment line\n"
                  "trace(typeof shape" +
                  n + " + keys" + n + ");\n";
    }
    return source;
}

/// A compiled script and the movie it belongs to.
struct Compiled {
    TFlashMovie movie{0, 0, 100, 100, 12, swf::scPix};
    TFlashActionScript script{&movie};
};

std::unique_ptr<Compiled> Compile(const std::string& source) {
    auto compiled = std::make_unique<Compiled>();
    compiled->movie.SetVersion(8);
    if (!compiled->script.CompileFromString(source)) throw Exception("the benchmark's script does not compile");
    return compiled;
}

// The result is freed between the timed runs: freeing is not compiling.
double Growth() {
    const std::string small = Source(20000), large = Source(200000);
    std::unique_ptr<Compiled> result;
    return bench::AlternatingTimeRatio([&] { result = Compile(large); }, [&] { result = Compile(small); }, 5,
                                       [&] { result.reset(); }) /
           10;
}

double MemoryPerSourceByte() {
    const std::string source = Source(20000);
    return bench::PeakMemoryOf([&] { Compile(source); }) / double(source.size());
}

/// A class path folder with `used` classes that a script uses, and beside them `folders` packages of a class each
/// that no script names, as a tree of installed packages lies beside a project.
class ClassPath {
public:
    ClassPath(int folders, int used) {
        std::string name = (std::filesystem::temp_directory_path() / "reelpost-bench-XXXXXX").string();
        if (::mkdtemp(name.data()) == nullptr) throw Exception("the benchmark has no folder");
        root_ = name;
        std::filesystem::create_directories(root_ / "app");
        for (int i = 0; i < used; ++i) {
            const std::string n = std::to_string(i);
            const std::string source = "class app.Used" + n + " { function Used" + n + "() { trace('used'); } }\n";
            std::ofstream(root_ / ("app/Used" + n + ".as")) << source;
            used_source_ += source.size();
            script_ += "var u" + n + " = new app.Used" + n + "();\n";
        }
        for (int i = 0; i < folders; ++i) {
            const std::filesystem::path folder =
                root_ / "node_modules" / ("p" + std::to_string(i / 100)) / ("c" + std::to_string(i));
            std::filesystem::create_directories(folder);
            std::ofstream(folder / ("M" + std::to_string(i) + ".as")) << "class M {}\n";
        }
    }
    ~ClassPath() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    /// The bytes of the classes that the script uses.
    size_t UsedSource() const { return used_source_; }
    void Compile() const {
        TFlashMovie movie(0, 0, 100, 100, 12, swf::scPix);
        movie.SetVersion(8);
        movie.GetCompileContext().AddClassPath(root_);
        TFlashActionScript script(&movie);
        if (!script.CompileFromString(script_)) throw Exception("the benchmark's classes are not found");
    }

private:
    std::filesystem::path root_;
    std::string script_;
    size_t used_source_ = 0;
};

double UnusedClassFolders() {
    const ClassPath crowded(20000, 1), alone(0, 1);
    return bench::TimeRatio([&] { crowded.Compile(); }, [&] { alone.Compile(); });
}

double MemoryPerClassByte() {
    const ClassPath classes(0, 4000);
    return bench::PeakMemoryOf([&] { classes.Compile(); }) / double(classes.UsedSource());
}

double UsedClassesGrowth() {
    const ClassPath many(0, 8000), few(0, 800);
    return bench::TimeRatio([&] { many.Compile(); }, [&] { few.Compile(); }) / 10;
}

}  // namespace
}  // namespace reelpost::movie

int main(int argc, char** argv) {
    using namespace reelpost::movie;
    return reelpost::bench::RunComparisons(
        argc, argv,
        {
            {"movie: compiling a script, time per line, 200,000 lines / 20,000 lines", 1.1, Growth},
            {"movie: compiling a script of 20,000 lines, peak memory / bytes of source", 50, MemoryPerSourceByte},
            {"movie: compiling a script that uses a class, time beside 20,000 class folders / beside none", 1.5,
             UnusedClassFolders},
            {"movie: compiling a script that uses classes, time per class, 8,000 classes / 800 classes", 2,
             UsedClassesGrowth},
            {"movie: compiling a script that uses 4,000 classes, peak memory / bytes of the classes", 300,
             MemoryPerClassByte},
        });
}
