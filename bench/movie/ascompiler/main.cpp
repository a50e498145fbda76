#include <string>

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

}  // namespace
}  // namespace reelpost::movie

int main(int argc, char** argv) {
    using namespace reelpost::movie;
    return reelpost::bench::RunComparisons(
        argc, argv,
        {
            {"movie: compiling a script, time per line, 200,000 lines / 20,000 lines", 1.1, Growth},
            {"movie: compiling a script of 20,000 lines, peak memory / bytes of source", 50, MemoryPerSourceByte},
        });
}
