#include "app/project/media_kind.h"

#include <array>

#include "platform/base/byte_reader.h"

namespace reelpost::app {

namespace {

// A transport stream's second packet begins after 188 bytes, or 192 with a time stamp before each.
constexpr size_t kHeadSize = 200;

struct Signature {
    MediaKind kind;
    size_t offset;
    std::string_view bytes;
    // A second mark, where the first is shared with files of other kinds.
    size_t then_offset = 0;
    std::string_view then_bytes = {};
};

using namespace std::string_view_literals;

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
    // Matroska and WebM, AVI, Ogg, ASF and WMV, MPEG program and elementary streams.
    Signature{MediaKind::kOtherVideo, 0, "\x1A\x45\xDF\xA3"},
    Signature{MediaKind::kOtherVideo, 0, "RIFF", 8, "AVI "},
    Signature{MediaKind::kOtherVideo, 0, "OggS"},
    Signature{MediaKind::kOtherVideo, 0, "\x30\x26\xB2\x75\x8E\x66\xCF\x11"},
    Signature{MediaKind::kOtherVideo, 0, "\0\0\1\xBA"sv},
    Signature{MediaKind::kOtherVideo, 0, "\0\0\1\xB3"sv},
    Signature{MediaKind::kOtherPicture, 0, "RIFF", 8, "WEBP"},
    Signature{MediaKind::kOtherPicture, 0, "II*\0"sv},
    Signature{MediaKind::kOtherPicture, 0, "MM\0*"sv},
};

bool HasAt(std::string_view text, size_t offset, std::string_view bytes) {
    return text.substr(std::min(offset, text.size())).starts_with(bytes);
}

bool IsTransportStream(std::string_view text) {
    return (HasAt(text, 0, "G") && HasAt(text, 188, "G")) || (HasAt(text, 4, "G") && HasAt(text, 196, "G"));
}

/// "BM" alone begins many a text; the size of the header that follows tells a bitmap.
bool IsBitmap(ByteSpan head) {
    constexpr std::array kHeaderSizes{12u, 40u, 52u, 56u, 64u, 108u, 124u};
    constexpr size_t kHeaderSizeAt = 14;
    if (!HasAt(AsText(head), 0, "BM") || head.size() < kHeaderSizeAt + 4) return false;
    ByteReader reader(head);
    reader.Seek(kHeaderSizeAt);
    return std::ranges::find(kHeaderSizes, reader.Read<uint32_t>()) != kHeaderSizes.end();
}

bool IsPlayable(MediaKind kind) { return kind != MediaKind::kNone && kind < MediaKind::kOtherVideo; }

}  // namespace

MediaKind DetectMediaKind(ByteSpan head) {
    const std::string_view text = AsText(head);
    for (const Signature& signature : kSignatures) {
        if (HasAt(text, signature.offset, signature.bytes) && HasAt(text, signature.then_offset, signature.then_bytes))
            return signature.kind;
    }
    if (IsTransportStream(text)) return MediaKind::kOtherVideo;
    if (IsBitmap(head)) return MediaKind::kOtherPicture;
    return MediaKind::kNone;
}

void CheckCopiable(TFileStream& file, const Path& path, CopiesFor purpose) {
    std::array<uint8_t, kHeadSize> head;
    const size_t count = file.Read(head.data(), head.size());
    const MediaKind kind = DetectMediaKind({head.data(), count});
    if (purpose == CopiesFor::kPublishing && IsPlayable(kind)) return;
    if (purpose == CopiesFor::kSaving && kind != MediaKind::kNone) return;
    throw ENotPublishable("\"" + path.string() + "\" " +
                          (purpose == CopiesFor::kPublishing
                               ? "is not published: it is neither an MP4 or FLV video nor a JPEG, PNG or GIF picture."
                               : "is not copied: it is neither a video nor a picture."));
}

bool IsCopiable(const Path& path, CopiesFor purpose) {
    try {
        TFileStream file(path, fmOpenRead);
        CheckCopiable(file, path, purpose);
        return true;
    } catch (const EStreamError&) {
        return false;
    }
}

}  // namespace reelpost::app
