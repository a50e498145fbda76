#include "app/project/media_kind.h"

#include <array>

namespace reelpost::app {

namespace {

constexpr size_t kHeadSize = 12;

struct Signature {
    MediaKind kind;
    size_t offset;
    std::string_view bytes;
};

// An MP4 file, and the QuickTime files that players take alike, begins with the size and type of its first box.
constexpr std::array kSignatures{
    Signature{MediaKind::kMp4, 4, "ftyp"},
    Signature{MediaKind::kMp4, 4, "moov"},
    Signature{MediaKind::kMp4, 4, "mdat"},
    Signature{MediaKind::kMp4, 4, "free"},
    Signature{MediaKind::kMp4, 4, "skip"},
    Signature{MediaKind::kMp4, 4, "wide"},
    Signature{MediaKind::kFlv, 0, "FLV\x01"},
    Signature{MediaKind::kJpeg, 0, "\xFF\xD8\xFF"},
    Signature{MediaKind::kPng, 0, "\x89PNG\r\n\x1A\n"},
    Signature{MediaKind::kGif, 0, "GIF87a"},
    Signature{MediaKind::kGif, 0, "GIF89a"},
};

}  // namespace

MediaKind DetectMediaKind(ByteSpan head) {
    const std::string_view text = AsText(head);
    for (const Signature& signature : kSignatures) {
        if (text.substr(std::min(signature.offset, text.size())).starts_with(signature.bytes)) return signature.kind;
    }
    return MediaKind::kNone;
}

void CheckPublishable(TFileStream& file, const Path& path, std::string_view refused) {
    std::array<uint8_t, kHeadSize> head;
    const size_t count = file.Read(head.data(), head.size());
    if (DetectMediaKind({head.data(), count}) != MediaKind::kNone) return;
    throw ENotPublishable("\"" + path.string() + "\" " + std::string(refused) +
                          ": it is neither an MP4 or FLV video nor a JPEG, PNG or GIF picture.");
}

bool IsPublishable(const Path& path) {
    try {
        TFileStream file(path, fmOpenRead);
        CheckPublishable(file, path);
        return true;
    } catch (const EStreamError&) {
        return false;
    }
}

}  // namespace reelpost::app
