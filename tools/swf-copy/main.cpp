// Parses a movie into objects and writes it again from those, directly or through its XML form, to check the object
// model; or writes the XML form, or a movie from one, so that other tools can check and edit it.

#include <cstdio>
#include <filesystem>
#include <new>

#include "platform/base/atomic_file.h"
#include "platform/base/warning.h"
#include "platform/base/xml_document.h"
#include "swf/io/model_allowance.h"
#include "swf/io/stream_reader.h"
#include "swf/tags/tag_table.h"

namespace reelpost::swf {
namespace {

enum class Mode { kCopy, kViaXml, kToXml, kFromXml };

constexpr const char* kUsage =
    "usage: swf-copy [--via-xml] IN.swf OUT.swf\n"
    "       swf-copy --to-xml IN.swf OUT.xml\n"
    "       swf-copy --from-xml IN.xml OUT.swf\n";

void ReportRawTags(const TSWFStreamReader& movie) {
    for (const TSWFTagInfo& entry : movie.Tags) {
        const auto* raw = dynamic_cast<const TSWFByteCodeTag*>(entry.TagObject.get());
        if (raw != nullptr && HasTagClass(raw->KeptCode))
            std::printf("raw %d: %s\n", raw->KeptCode, raw->Description.c_str());
    }
}

/// Everything in the one document, so that nothing beside it is overwritten.
void KeepDataInline(TSWFStreamReader& movie) { movie.XMLSettings.ExternalKinds = {}; }

void ReadMovie(TSWFStreamReader& movie, const Path& input) {
    movie.LoadFromFile(input);
    if (!movie.IsSWF()) throw ESWFError("\"" + input.string() + "\" is not an SWF file");
    movie.ScanTags(true, true);
    ReportRawTags(movie);
}

/// Reads a movie from its XML form, whose document and objects are held to what a form of its size may take.
template <typename Parse>
void LoadXml(TSWFStreamReader& movie, int64_t document_bytes, const Parse& parse) {
    ModelAllowance allowance = ModelAllowance::ForXml(document_bytes);
    ModelAllowance::Scope charging(&allowance);
    const XmlNode root = parse([](int64_t bytes) { ChargeModel(bytes); });
    KeepDataInline(movie);
    if (!movie.LoadFromXML(root, true)) throw ESWFError("The XML form does not load");
    charging.Settle();
}

void WriteMovie(TSWFStreamReader& movie, const Path& output) {
    movie.MakeStream();
    AtomicFile file(output);
    movie.SaveToStream(file);
    file.Commit(Durability::kCached);
}

void Run(Mode mode, const Path& input, const Path& output) {
    TSWFStreamReader movie;
    if (mode == Mode::kFromXml) {
        // A file that cannot be measured is named by the reading.
        std::error_code unknown;
        const auto bytes = std::filesystem::file_size(input, unknown);
        LoadXml(movie, unknown ? 0 : int64_t(bytes),
                [&](const XmlCharge& charge) { return LoadXmlFile(input, XmlTextPlaces::kNone, charge); });
        return WriteMovie(movie, output);
    }
    ReadMovie(movie, input);
    if (mode == Mode::kToXml) {
        KeepDataInline(movie);
        return SaveXmlFile(movie.SaveToXML(), output);
    }
    if (mode == Mode::kViaXml) {
        KeepDataInline(movie);
        // Each form is let go of once the next is made, so that no more than two are held at once.
        std::string text = FormatXml(movie.SaveToXML());
        movie.Tags.clear();
        LoadXml(movie, std::ssize(text), [&](const XmlCharge& charge) {
            XmlNode root = ParseXml(text, XmlCharacters::kAny, XmlTextPlaces::kNone, charge);
            text = {};
            return root;
        });
    }
    WriteMovie(movie, output);
}

}  // namespace
}  // namespace reelpost::swf

int main(int argc, char** argv) {
    using reelpost::swf::Mode;
    const std::string_view option = argc > 1 ? argv[1] : "";
    const Mode mode = option == "--via-xml"    ? Mode::kViaXml
                      : option == "--to-xml"   ? Mode::kToXml
                      : option == "--from-xml" ? Mode::kFromXml
                                               : Mode::kCopy;
    if (argc != 3 + (mode != Mode::kCopy) || (mode == Mode::kCopy && option.starts_with("-"))) {
        std::fputs(reelpost::swf::kUsage, stderr);
        return 2;
    }
    // A damaged movie is still copied, as far as it goes, but the copy is not reported as a success.
    bool warned = false;
    reelpost::ScopedWarningHandler handler([&](const std::string& message) {
        std::fprintf(stderr, "swf-copy: warning: %s\n", message.c_str());
        warned = true;
    });
    try {
        reelpost::swf::Run(mode, argv[argc - 2], argv[argc - 1]);
    } catch (const std::bad_alloc&) {
        std::fputs("swf-copy: There is not enough memory to copy the movie\n", stderr);
        return 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "swf-copy: %s\n", error.what());
        return 1;
    }
    return warned ? 1 : 0;
}
