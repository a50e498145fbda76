#include "movie/media/flv_data.h"

#include <cmath>

#include "movie/media/window_reader.h"
#include "platform/base/file_stream.h"
#include "platform/base/text.h"

namespace reelpost::movie {

namespace {

constexpr uint8_t kAudioTag = 8, kVideoTag = 9, kScriptTag = 18;
constexpr uint8_t kMp3Sound = 2, kNellymoserSound = 6;
constexpr uint8_t kH263 = 2, kScreenVideo = 3, kVP6 = 4, kScreenVideo2 = 6;
/// A script tag larger than this is not read.
constexpr uint32_t kMaxScriptBytes = 1 << 24;
constexpr uint32_t kAnyPropertyCount = 10000;
constexpr int kMaxNesting = 16;

std::string ReadAMFString(ByteReader& in) { return std::string(in.ReadText(in.Read<uint16_t>())); }

uint32_t Big24(const uint8_t* b) { return uint32_t(b[0]) << 16 | b[1] << 8 | b[2]; }

/// Reads big-endian bit fields, MSB first.
class BitReader {
public:
    explicit BitReader(ByteSpan bytes) : bytes_(bytes) {}
    uint32_t Read(int bits) {
        uint32_t value = 0;
        for (int i = 0; i < bits; ++i, ++position_) {
            if (position_ / 8 >= bytes_.size()) throw EReadError("Unexpected end of data");
            value = value << 1 | (bytes_[position_ / 8] >> (7 - position_ % 8) & 1);
        }
        return value;
    }

private:
    ByteSpan bytes_;
    size_t position_ = 0;
};

}  // namespace

int64_t TFLVDataNumber::AsInteger() const {
    return std::isfinite(Value) && std::abs(Value) < 9e18 ? std::llround(Value) : 0;
}

int64_t TFLVDataString::AsInteger() const {
    try {
        size_t used = 0;
        const int64_t value = std::stoll(Value, &used);
        return used == Value.size() ? value : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

void TFLVDataString::ReadFromStream(ByteReader& in) { Value = ReadAMFString(in); }

void TFLVDataDate::ReadFromStream(ByteReader& in) {
    Value = in.Read<double>();
    TimeZone = in.Read<int16_t>();
}

void TFLVDataECMAArray::ReadFromStream(ByteReader& in) {
    uint32_t count = in.Read<uint32_t>();
    if (count == 0 || count > kAnyPropertyCount) count = kAnyPropertyCount;
    for (uint32_t i = 0; i < count && in.Remaining() > 3; ++i) {
        std::string name = ReadAMFString(in);
        const uint8_t type = in.Read<uint8_t>() & 0x7F;
        std::unique_ptr<TFLVCustomData> value;
        switch (type) {
            case amfNumber: value = std::make_unique<TFLVDataNumber>(std::move(name), type); break;
            case amfBoolean: value = std::make_unique<TFLVDataBoolean>(std::move(name), type); break;
            case amfString:
            case amfMovieClip: value = std::make_unique<TFLVDataString>(std::move(name), type); break;
            case amfReference: value = std::make_unique<TFLVDataWord>(std::move(name), type); break;
            case amfDate: value = std::make_unique<TFLVDataDate>(std::move(name), type); break;
            case amfECMAArray:
                if (depth_ >= kMaxNesting) return;
                value = std::make_unique<TFLVDataECMAArray>(std::move(name), type, depth_ + 1);
                break;
            case amfObject:
                if (LowerCase(name) != "keyframes") return;
                value = std::make_unique<TFLVKeyFramesObjectData>(std::move(name), type);
                break;
            default: return;
        }
        value->ReadFromStream(in);
        Values.push_back(std::move(value));
    }
}

void TFLVKeyFramesObjectData::ReadFromStream(ByteReader& in) {
    size_t first_count = 0;
    for (int array = 0; array < 2; ++array) {
        const std::string name = ReadAMFString(in);
        in.Skip(1);
        const size_t count = in.Read<uint32_t>() & 0xFFFF;
        if (array == 0) {
            first_count = count;
            Positions.assign(count, 0);
            Times.assign(count, 0);
        } else if (first_count < count) {
            return;
        }
        in.Require(count, 9);
        for (size_t i = 0; i < count; ++i) {
            in.Skip(1);
            const double value = in.Read<double>();
            if (name == "filepositions")
                Positions[i] = uint32_t(std::isfinite(value) ? std::clamp(std::llround(value), 0LL, 0xFFFFFFFFLL) : 0);
            if (name == "times") Times[i] = value;
        }
    }
}

bool TFLVonMetaData::ReadScriptTag(ByteReader in) {
    if (in.Read<uint8_t>() != amfString || ReadAMFString(in) != "onMetaData") return false;
    if (in.Read<uint8_t>() != amfECMAArray) return false;
    try {
        ReadFromStream(in);
    } catch (const EReadError&) {
        // A cut array keeps the properties read before the cut.
    }
    return true;
}

const TFLVCustomData* TFLVonMetaData::GetProperty(int index) const {
    if (index < 0 || index >= int(FLVMetaNames.size())) return nullptr;
    const TFLVCustomData* found = nullptr;
    for (const auto& value : Values)
        if (LowerCase(value->Name) == FLVMetaNames[index]) found = value.get();
    return found;
}

TFLVData::TFLVData(const std::string& file_name) : file_name_(file_name) {
    if (file_name.empty()) return;
    stream_ = std::make_unique<TFileStream>(file_name, fmOpenRead);
    Scan();
}

TFLVData::TFLVData(std::unique_ptr<TStream> stream) : stream_(std::move(stream)) { Scan(); }

TSHeader& TFLVData::GetSoundHeader() {
    if (!sound_header_) sound_header_ = std::make_unique<TSHeader>();
    return *sound_header_;
}

void TFLVData::ReadPictureSize(ByteSpan data) {
    try {
        switch (codec_id_) {
            case kH263: {
                BitReader bits(data);
                bits.Read(17 + 5 + 8);
                switch (bits.Read(3)) {
                    case 0: width_ = bits.Read(8), height_ = bits.Read(8); break;
                    case 1: width_ = bits.Read(16), height_ = bits.Read(16); break;
                    case 2: width_ = 352, height_ = 288; break;
                    case 3: width_ = 176, height_ = 144; break;
                    case 4: width_ = 128, height_ = 96; break;
                    case 5: width_ = 320, height_ = 240; break;
                    case 6: width_ = 160, height_ = 120; break;
                }
                break;
            }
            case kScreenVideo:
            case kScreenVideo2: {
                ByteReader in(data, std::endian::big);
                width_ = in.Read<uint16_t>() & 0x0FFF;
                height_ = in.Read<uint16_t>() & 0x0FFF;
                break;
            }
            case kVP6: {
                const TFLVCustomData* width = metadata_ ? metadata_->GetProperty(fmWidth) : nullptr;
                const TFLVCustomData* height = metadata_ ? metadata_->GetProperty(fmHeight) : nullptr;
                if (metadata_) {
                    if (width) width_ = uint16_t(std::clamp<int64_t>(width->AsInteger(), 0, UINT16_MAX));
                    if (height) height_ = uint16_t(std::clamp<int64_t>(height->AsInteger(), 0, UINT16_MAX));
                } else if (data.size() >= 5) {
                    // After the size adjustment byte, the frame header's macroblock rows and columns.
                    height_ = 16 * data[3];
                    width_ = 16 * data[4];
                }
                break;
            }
        }
    } catch (const EReadError&) {
        // A picture header cut short gives no size.
    }
}

void TFLVData::Scan() {
    video_.clear();
    audio_.reset();
    sound_header_.reset();
    metadata_.reset();
    codec_id_ = frame_type_ = 0;
    width_ = height_ = 0;
    WindowReader reader(*stream_);
    const int64_t size = reader.Size();
    uint8_t header[13];
    if (reader.Read(0, header, 13) < 13 || header[0] != 'F' || header[1] != 'L' || header[2] != 'V' || header[3] != 1)
        return;
    has_video_ = header[4] & 1;
    has_audio_ = header[4] >> 2 & 1;
    const uint32_t header_size = uint32_t(header[5]) << 24 | header[6] << 16 | header[7] << 8 | header[8];
    bool audio_unsupported = false;
    for (int64_t t = std::max<uint32_t>(header_size, 9) + 4; t + 11 <= size;) {
        uint8_t tag[16] = {};
        const size_t got = reader.Read(t, tag, sizeof tag);
        const uint8_t type = tag[0] & 0x1F;
        const uint32_t d = Big24(tag + 1);
        const uint32_t time = Big24(tag + 4) | uint32_t(tag[7]) << 24;
        const int64_t data = t + 11;
        const uint32_t available = uint32_t(std::clamp<int64_t>(size - data, 0, d));
        // The frame's data follows the tag's own header byte.
        const uint32_t frame_size = available > 0 ? available - 1 : 0;
        if (type == kAudioTag && !audio_unsupported && d > 0 && got > 11) {
            if (!audio_) {
                audio_ = std::make_unique<std::deque<TVFrame>>();
                TSHeader& sound = GetSoundHeader();
                sound.Flags = tag[11];
                if (sound.Format() == kMp3Sound && got >= 16)
                    sound.Mp3Header = uint32_t(tag[12]) << 24 | tag[13] << 16 | tag[14] << 8 | tag[15];
                if (sound.Format() != kMp3Sound && sound.Format() != kNellymoserSound) {
                    audio_.reset();
                    audio_unsupported = true;
                }
            }
            if (audio_) audio_->push_back({frame_size, uint32_t(data + 1), uint32_t(video_.size()), time});
        } else if (type == kVideoTag && d > 0 && got > 11) {
            if (video_.empty()) {
                codec_id_ = tag[11] & 15;
                frame_type_ = tag[11] >> 4;
                Bytes picture(std::min<uint32_t>(available, 64));
                reader.Read(data, picture.data(), picture.size());
                if (!picture.empty()) ReadPictureSize(ByteSpan(picture).subspan(1));
            }
            video_.push_back({frame_size, uint32_t(data + 1), 0, time, uint8_t(tag[11] >> 4)});
        } else if (type == kScriptTag && d > 0 && d <= kMaxScriptBytes) {
            Bytes script(available);
            reader.Read(data, script.data(), script.size());
            auto metadata = std::make_unique<TFLVonMetaData>();
            try {
                // Only "onMetaData" describes the file; cue points and other calls leave it alone.
                if (metadata->ReadScriptTag(ByteReader(script, std::endian::big))) metadata_ = std::move(metadata);
            } catch (const EReadError&) {
            }
        }
        t = data + d + 4;
    }
}

Bytes TFLVData::ReadData(uint32_t offset, uint32_t size) {
    if (!stream_) return {};
    stream_->SetPosition(offset);
    return stream_->ReadBytes(std::min<int64_t>(size, stream_->Remaining()));
}

}  // namespace reelpost::movie
