#include "movie/media/mpeg_audio.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "movie/media/window_reader.h"
#include "platform/base/byte_reader.h"

namespace reelpost::movie {

namespace {

// Twice the longest frame that the scan accepts.
constexpr size_t kScanBlock = 3458;
constexpr uint8_t kMPEG1 = 3, kLayer2 = 2, kLayer1 = 3;

// kbit/s by version (MPEG 1, or MPEG 2 and 2.5), layer (I, II, III) and index.
constexpr int kBitRates[2][3][16] = {
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}},
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}},
};
// Hz by version id (2.5, reserved, 2, 1) and index.
constexpr int kSampleRates[4][4] = {
    {11025, 12000, 8000, 0}, {0, 0, 0, 0}, {22050, 24000, 16000, 0}, {44100, 48000, 32000, 0}};

std::string Trimmed(std::string_view text) {
    const size_t end = text.find_last_not_of(std::string_view(" \0", 2));
    if (end == std::string_view::npos) return {};
    text = text.substr(0, end + 1);
    const size_t start = text.find_first_not_of(' ');
    return std::string(text.substr(start));
}

uint32_t BigEndian32(const Bytes& block, size_t position) {
    return uint32_t(block[position]) << 24 | block[position + 1] << 16 | block[position + 2] << 8 | block[position + 3];
}

bool HoldsEncoderTag(WindowReader& reader, int64_t position, const MPEGFrameHeader& header) {
    // The block follows the side information; VBRI always lies 32 bytes after the header.
    for (int offset : {4 + header.SideInfoSize(), 36}) {
        char tag[4] = {};
        reader.Read(position + offset, reinterpret_cast<uint8_t*>(tag), 4);
        const std::string_view id(tag, 4);
        if (id == "Info" || id == "UUUU" || id == "Xing" || id == "LAME" || id == "VBRI") return true;
    }
    return false;
}

}  // namespace

bool MPEGFrameHeader::ValidFrameHeader(const uint8_t* b) {
    const MPEGFrameHeader header = SplitFrameHeader(b);
    return b[0] == 0xFF && b[1] >= 0xE0 && header.VersionId != 1 && header.LayerId != 0 && header.BitRateIndex != 0 &&
           header.BitRateIndex != 15 && header.SampleRateIndex != 3 && header.Emphasis != 2;
}

MPEGFrameHeader MPEGFrameHeader::SplitFrameHeader(const uint8_t* b) {
    MPEGFrameHeader header;
    std::copy_n(b, 4, header.HeaderBytes.begin());
    header.VersionId = b[1] >> 3 & 3;
    header.LayerId = b[1] >> 1 & 3;
    header.Protection = (b[1] & 1) == 0;
    header.BitRateIndex = b[2] >> 4;
    header.SampleRateIndex = b[2] >> 2 & 3;
    header.Padding = b[2] >> 1 & 1;
    header.Private = b[2] & 1;
    header.Mode = b[3] >> 6;
    header.ModeExtension = b[3] >> 4 & 3;
    header.Copyright = b[3] >> 3 & 1;
    header.Original = b[3] >> 2 & 1;
    header.Emphasis = b[3] & 3;
    return header;
}

int MPEGFrameHeader::FrameSizeFactor() const {
    if (LayerId == kLayer1) return 48;
    return VersionId == kMPEG1 || LayerId == kLayer2 ? 144 : 72;
}

int MPEGFrameHeader::HeaderBitRate() const {
    if (VersionId == 1 || LayerId == 0 || BitRateIndex > 15) return 0;
    return kBitRates[VersionId == kMPEG1 ? 0 : 1][3 - LayerId][BitRateIndex];
}

int MPEGFrameHeader::HeaderSampleRate() const {
    return SampleRateIndex > 3 ? 0 : kSampleRates[VersionId][SampleRateIndex];
}

int MPEGFrameHeader::PaddingBytes() const { return Padding == 0 ? 0 : LayerId == kLayer1 ? 4 : 1; }

int MPEGFrameHeader::FrameByteLength() const {
    const int rate = HeaderSampleRate();
    if (rate == 0) return 0;
    return int(int64_t{FrameSizeFactor()} * HeaderBitRate() * 1000 / rate) + PaddingBytes();
}

int MPEGFrameHeader::SamplesPerFrame() const {
    if (LayerId == kLayer1) return 384;
    return VersionId == kMPEG1 || LayerId == kLayer2 ? 1152 : 576;
}

int MPEGFrameHeader::SideInfoSize() const {
    const bool mono = Mode == 3;
    if (VersionId == kMPEG1) return mono ? 17 : 32;
    return mono ? 9 : 17;
}

bool TID3v1::LoadFromStream(TStream& stream) {
    Clear();
    const int64_t size = stream.Size();
    if (size < 128) return true;
    stream.SetPosition(size - 128);
    const Bytes tag = stream.ReadBytes(128);
    const std::string_view text(reinterpret_cast<const char*>(tag.data()), tag.size());
    if (!text.starts_with("TAG")) return true;
    Exists = true;
    Size = 128;
    Version = (tag[125] == 0 && tag[126] != 0) || (tag[125] == ' ' && tag[126] != ' ') ? 2 : 1;
    Title = Trimmed(text.substr(3, 30));
    Artist = Trimmed(text.substr(33, 30));
    Album = Trimmed(text.substr(63, 30));
    Year = std::string(text.substr(93, 4));
    Comment = Trimmed(text.substr(97, Version == 1 ? 30 : 28));
    if (Version == 2) Track = tag[126];
    Genre = tag[127];
    return true;
}

bool TID3v2::LoadFromStream(TStream& stream) {
    Clear();
    const int64_t size = stream.Size();
    if (size < 10) return true;
    stream.SetPosition(0);
    const Bytes header = stream.ReadBytes(10);
    if (header[0] != 'I' || header[1] != 'D' || header[2] != '3') return true;
    Exists = true;
    Version = header[3];
    Size = (header[6] & 0x7F) << 21 | (header[7] & 0x7F) << 14 | (header[8] & 0x7F) << 7 | (header[9] & 0x7F);
    Size += 10;
    if (Size > size) Size = 0;
    if (Version != 3 || Size == 0) return true;
    std::string texts[7];
    constexpr std::string_view kIds[7] = {"TIT2", "TPE1", "TALB", "TRCK", "TYER", "TCON", "COMM"};
    int64_t position = 10;
    while (position < Size && position + 10 <= size) {
        stream.SetPosition(position);
        const Bytes frame = stream.ReadBytes(10);
        const std::string id(frame.begin(), frame.begin() + 4);
        const uint32_t frame_size = uint32_t(frame[4]) << 24 | frame[5] << 16 | frame[6] << 8 | frame[7];
        const int64_t data_start = position + 10;
        const size_t keep = size_t(std::min<int64_t>({frame_size, 250, size - data_start}));
        const Bytes data = stream.ReadBytes(keep);
        const auto* found = std::find(std::begin(kIds), std::end(kIds), id);
        if (found != std::end(kIds)) texts[found - kIds] = std::string(data.begin(), data.end());
        if (id[0] == 0) break;
        position = data_start + frame_size;
    }
    // Each text frame starts with its encoding byte.
    auto text = [&](int i) { return texts[i].empty() ? std::string() : Trimmed(std::string_view(texts[i]).substr(1)); };
    Title = text(0), Artist = text(1), Album = text(2), Year = text(4);
    const std::string track = text(3);
    const std::string number = track.substr(0, track.find('/'));
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), Track);
    if (error != std::errc() || end != number.data() + number.size()) Track = 0;
    Genre = text(5);
    if (const size_t close = Genre.rfind(')'); close != std::string::npos) Genre = Genre.substr(close + 1);
    Comment = texts[6].size() > 4 ? Trimmed(std::string_view(texts[6]).substr(4)) : std::string();
    return true;
}

void TMPEGaudio::ClearInfo() {
    file_length_ = 0;
    vbr_ = {};
    first_ = {};
    id3v1_.Clear();
    id3v2_.Clear();
    frames_.clear();
    audio_frames_ = 0;
}

bool TMPEGaudio::LoadFromStream(TStream& stream) {
    ClearInfo();
    id3v1_.LoadFromStream(stream);
    id3v2_.LoadFromStream(stream);
    file_length_ = uint32_t(std::min<int64_t>(stream.Size(), UINT32_MAX));
    auto read_block = [&](uint32_t start) {
        stream.SetPosition(start);
        return stream.ReadBytes(std::min<int64_t>(kScanBlock, std::max<int64_t>(0, file_length_ - int64_t(start))));
    };
    Bytes block = read_block(id3v2_.Size);
    if (!LocateFirstFrame(block, 0)) {
        const uint32_t middle = (file_length_ - id3v2_.Size) / 2;
        block = read_block(id3v2_.Size + middle);
        LocateFirstFrame(block, middle);
    }
    if (!first_.Found) {
        ClearInfo();
        return true;
    }
    try {
        BuildFrameList(stream);
    } catch (const Exception&) {
        // The frames found so far stand.
    }
    return true;
}

bool TMPEGaudio::LocateFirstFrame(const Bytes& block, uint32_t block_start) {
    for (size_t offset = 0; offset + 4 <= block.size(); ++offset) {
        if (!MPEGFrameHeader::ValidFrameHeader(&block[offset])) continue;
        const MPEGFrameHeader header = MPEGFrameHeader::SplitFrameHeader(&block[offset]);
        const size_t next = offset + header.FrameByteLength();
        if (next + 4 > block.size() || !MPEGFrameHeader::ValidFrameHeader(&block[next])) continue;
        static_cast<MPEGFrameHeader&>(first_) = header;
        first_.Found = true;
        first_.Position = block_start + uint32_t(offset);
        first_.Size = uint16_t(header.FrameByteLength());
        first_.XingEncoder =
            offset + 10 <= block.size() &&
            std::all_of(block.begin() + offset + 4, block.begin() + offset + 10, [](uint8_t b) { return b == 0; });
        DetectVBRTag(block, offset + 4 + header.SideInfoSize());
        return true;
    }
    return false;
}

void TMPEGaudio::DetectVBRTag(const Bytes& block, size_t p) {
    vbr_ = {};
    if (p + 4 > block.size()) return;
    const std::string id(block.begin() + p, block.begin() + p + 4);
    auto has = [&](size_t end) { return p + end <= block.size(); };
    if (id == "Xing" && has(128)) {
        vbr_.Found = true;
        vbr_.FrameCount = BigEndian32(block, p + 8);
        vbr_.ByteCount = BigEndian32(block, p + 12);
        vbr_.Scale = block[p + 119];
        vbr_.VendorId.assign(block.begin() + p + 120, block.begin() + p + 128);
    } else if (id == "VBRI" && has(18)) {
        vbr_.Found = true;
        vbr_.Scale = block[p + 9];
        vbr_.ByteCount = BigEndian32(block, p + 10);
        vbr_.FrameCount = BigEndian32(block, p + 14);
    } else if (id == "Info" && has(120)) {
        vbr_.Found = true;
        const uint8_t flags = block[p + 7];
        if (flags & 1) vbr_.FrameCount = BigEndian32(block, p + 8);
        if (flags & 2) vbr_.ByteCount = BigEndian32(block, p + 12);
        if (flags & 8) vbr_.Scale = block[p + 119];
    }
    if (vbr_.Found) vbr_.Id = id;
}

void TMPEGaudio::BuildFrameList(TStream& stream) {
    audio_frames_ = 0;
    WindowReader reader(stream);
    int64_t position = int64_t{first_.Position} + id3v2_.Size;
    while (position + id3v1_.Size < reader.Size()) {
        uint8_t header[4];
        if (reader.Read(position, header, 4) < 4 || !MPEGFrameHeader::ValidFrameHeader(header)) break;
        const MPEGFrameHeader fields = MPEGFrameHeader::SplitFrameHeader(header);
        TMP3FrameInfo& frame = frames_.emplace_back();
        frame.Position = uint32_t(position);
        frame.Size = uint16_t(fields.FrameByteLength());
        frame.Header = uint32_t(header[0]) << 24 | header[1] << 16 | header[2] << 8 | header[3];
        // Only the first frame can be an encoder's information block. Later frames whose main data is the
        // encoder's filler are silent audio all the same.
        if (frames_.size() == 1) frame.IsAudio = !HoldsEncoderTag(reader, position, fields);
        audio_frames_ += frame.IsAudio;
        position += frame.Size;
    }
}

int TMPEGaudio::BitRate() const {
    if (vbr_.Found && vbr_.FrameCount > 0) {
        const double per_frame = double(vbr_.ByteCount) / vbr_.FrameCount - first_.PaddingBytes();
        return int(std::lround(per_frame * SampleRate() / first_.FrameSizeFactor() / 1000));
    }
    return first_.HeaderBitRate();
}

int TMPEGaudio::FrameCount() const {
    if (!frames_.empty()) return int(frames_.size());
    if (vbr_.Found) return int(vbr_.FrameCount);
    const int length = first_.FrameByteLength();
    if (length == 0) return 0;
    return int((int64_t{file_length_} - id3v2_.Size - first_.Position) / length);
}

double TMPEGaudio::Duration() const {
    if (!first_.Found) return 0;
    if (vbr_.Found && vbr_.FrameCount > 0) return double(first_.FrameSizeFactor()) * vbr_.FrameCount * 8 / SampleRate();
    const int rate = BitRate();
    if (rate == 0) return 0;
    return (double(file_length_) - id3v2_.Size - first_.Position) * 8 / rate / 1000;
}

}  // namespace reelpost::movie
