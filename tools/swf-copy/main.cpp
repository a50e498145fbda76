// Parses a movie into objects and writes it again from those, to check the object model.

#include <cstdio>

#include "platform/base/atomic_file.h"
#include "platform/base/xml_document.h"
#include "swf/io/stream_reader.h"
#include "swf/tags/tag_table.h"

namespace reelpost::swf {
namespace {

void ReportRawTags(const TSWFStreamReader& movie) {
    for (const TSWFTagInfo& entry : movie.Tags) {
        const auto* raw = dynamic_cast<const TSWFByteCodeTag*>(entry.TagObject.get());
        if (raw != nullptr && HasTagClass(raw->KeptCode))
            std::printf("raw %d: %s\n", raw->KeptCode, raw->Description.c_str());
    }
}

void Copy(const Path& input, const Path& output, bool via_xml) {
    TSWFStreamReader movie(input);
    if (!movie.IsSWF()) throw ESWFError("\"" + input.string() + "\" is not an SWF file");
    movie.ScanTags(true, true);
    ReportRawTags(movie);
    if (via_xml) {
        movie.XMLSettings.ExternalKinds = {};
        if (!movie.LoadFromXML(ParseXml(FormatXml(movie.SaveToXML())), true))
            throw ESWFError("The XML form does not load");
    }
    movie.MakeStream();
    AtomicFile file(output);
    movie.SaveToStream(file);
    file.Commit(Durability::kCached);
}

}  // namespace
}  // namespace reelpost::swf

int main(int argc, char** argv) {
    const bool via_xml = argc > 1 && std::string_view(argv[1]) == "--via-xml";
    if (argc != 3 + via_xml) {
        std::fputs("usage: swf-copy [--via-xml] IN OUT\n", stderr);
        return 2;
    }
    try {
        reelpost::swf::Copy(argv[argc - 2], argv[argc - 1], via_xml);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "swf-copy: %s\n", error.what());
        return 1;
    }
}
