// Replaces a string of a movie's byte code by the content of a file, and saves the movie compressed through the
// movie container, as publishing does with a skin.
#include <iostream>

#include "movie/flash_movie.h"
#include "platform/base/atomic_file.h"
#include "swf/abc/do_abc.h"
#include "swf/io/stream_reader.h"

using namespace reelpost;

namespace {

/// Answers whether a string of the tag's pool was `placeholder`.
bool Replace(swf::TSWFObject& tag, std::string_view placeholder, const std::string& text) {
    auto* code = dynamic_cast<swf::TSWFDoABC*>(&tag);
    if (code == nullptr) return false;
    for (int i = 0; i < code->ConstantPool.StringCount(); ++i) {
        if (code->ConstantPool.GetString(i) != placeholder) continue;
        code->ConstantPool.SetString(i, text);
        return true;
    }
    return false;
}

void Embed(const Path& source, std::string_view placeholder, const Path& text_file, const Path& target) {
    swf::TSWFStreamReader reader(source);
    if (!reader.IsSWF()) throw Exception(source.string() + " is not an SWF");
    reader.ScanTags(true, true);

    const TRect& stage = reader.FrameRect();
    movie::TFlashMovie player(stage.Left, stage.Top, stage.Right, stage.Bottom, reader.GetFPS(), swf::scTwips);
    player.SetVersion(reader.Version());
    player.SetCompressed(true);
    const std::string text(AsText(ReadFileBytes(text_file)));
    bool replaced = false;
    for (swf::TSWFTagInfo& entry : reader.Tags) {
        if (const auto* raw = dynamic_cast<const swf::TSWFByteCodeTag*>(entry.TagObject.get()))
            throw Exception("Tag " + std::to_string(raw->KeptCode) + " was not parsed: " + raw->Description);
        if (!replaced) replaced = Replace(*entry.TagObject, placeholder, text);
        player.ObjectList().push_back(std::move(entry.TagObject));
    }
    if (!replaced) throw Exception("The movie has no string \"" + std::string(placeholder) + "\"");

    player.MakeStream();
    TMemoryStream file;
    player.SaveToStream(file);
    WriteFileAtomically(target, file.Data());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: swf-embed-text IN PLACEHOLDER TEXT_FILE OUT\n";
        return 2;
    }
    try {
        Embed(argv[1], argv[2], argv[3], argv[4]);
        return 0;
    } catch (const Exception& error) {
        std::cerr << error.what() << "\n";
        return 1;
    }
}
