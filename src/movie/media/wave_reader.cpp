#include "movie/media/wave_reader.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>

#include "movie/media/adpcm_encoder.h"
#include "platform/base/byte_reader.h"
#include "platform/base/file_stream.h"
#include "platform/base/text.h"

namespace reelpost::movie {

namespace {

constexpr size_t kMaxFormatBytes = 256;
/// The rates that recorders write. The filter that converts a rate grows with it, and a piece of a sound grows by
/// the ratio of the rates.
constexpr uint32_t kMinConvertedRate = 1000, kMaxConvertedRate = 768000;
constexpr uint16_t kExtensibleFormat = 0xFFFE;
/// PCM is read and encoded in pieces of this many sample frames, a whole number of ADPCM packets.
constexpr int64_t kChunkFrames = 16 * TSWFADPCMEncoder::kPacketFrames;

constexpr int64_t kMaxDelta = INT32_MAX / 768;
constexpr int kAdaptation[16] = {230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230};

/// Hands PCM to the engine, raw or through the ADPCM encoder, which gets whole packets until the last piece.
class PcmSink {
public:
    PcmSink(swf::TBitsEngine& engine, int bits, bool stereo, bool sixteen_bit, TSWFADPCMEncoder::Running& running)
        : engine_(engine), sixteen_bit_(sixteen_bit), frame_bytes_((stereo ? 2 : 1) * (sixteen_bit ? 2 : 1)) {
        if (bits > 0) {
            encoder_.emplace(engine, bits, stereo, &running);
            encoder_->WriteCodeSize();
        }
    }

    void Put(ByteSpan bytes) {
        written_ += int64_t(bytes.size());
        if (!encoder_) return engine_.WriteBytes(bytes);
        const size_t packet = size_t(TSWFADPCMEncoder::kPacketFrames) * frame_bytes_;
        if (pending_.empty() && bytes.size() % packet == 0) return Encode(bytes);
        pending_.insert(pending_.end(), bytes.begin(), bytes.end());
        const size_t whole = pending_.size() / packet * packet;
        if (whole == 0) return;
        Encode(ByteSpan(pending_).first(whole));
        pending_.erase(pending_.begin(), pending_.begin() + whole);
    }

    /// Answers the sample frames written.
    int64_t Finish() {
        if (!encoder_) return written_ / frame_bytes_;
        Encode(pending_);
        encoder_->Finish();
        return encoder_->Frames();
    }

private:
    swf::TBitsEngine& engine_;
    std::optional<TSWFADPCMEncoder> encoder_;
    void Encode(ByteSpan bytes) {
        SamplesOf(bytes, sixteen_bit_, samples_);
        encoder_->Encode(samples_);
    }

    bool sixteen_bit_;
    int frame_bytes_;
    int64_t written_ = 0;
    Bytes pending_;
    std::vector<int16_t> samples_;
};

std::string UpperExtension(const std::string& file_name) {
    return UpperCase(std::filesystem::path(file_name).extension().string());
}

}  // namespace

TWaveReader::TWaveReader(const std::string& file_name) : file_name_(file_name) {
    if (file_name.empty()) return;
    // A missing file is said so whatever its name.
    source_ = std::make_unique<TFileStream>(file_name, fmOpenRead);
    Open(UpperExtension(file_name));
}

TWaveReader::TWaveReader(std::unique_ptr<TStream> source, const std::string& extension) : source_(std::move(source)) {
    Open(UpperCase(extension));
}

void TWaveReader::Open(const std::string& extension) {
    if (extension == ".MP3") {
        AnalyzeMP3(*source_, true);
    } else if (extension == ".WAV") {
        ReadWaveFormat(*source_);
    } else {
        throw ESoundError("Sound format \"" + extension + "\" not supported");
    }
    CheckFormat();
    source_rate_ = sample_rate_;
    if ((format_tag_ == wfPCM || format_tag_ == wfMSADPCM) && !IsSoundRate(sample_rate_)) StartConversion();
    Rewind();
}

void TWaveReader::StartConversion() {
    if (source_rate_ < kMinConvertedRate || source_rate_ > kMaxConvertedRate)
        throw ESoundError("A sound of " + std::to_string(source_rate_) +
                          " Hz is beyond what can be converted: " + file_name_);
    const uint32_t rate = SoundRateFor(source_rate_);
    const int64_t frames = TRateConverter::OutputFrames(sample_count_, source_rate_, rate);
    if (frames * channels_ * 2 > UINT32_MAX) throw ESoundError("The sound is too long for a movie: " + file_name_);
    converter_.emplace(source_rate_, rate, channels_);
    sample_rate_ = rate;
    sample_count_ = uint32_t(frames);
    if (format_tag_ != wfPCM) return;
    source_bits_ = bits_per_sample_;
    source_data_size_ = data_size_;
    bits_per_sample_ = 16;
    data_size_ = uint32_t(frames * channels_ * 2);
}

TMPEGaudio& TWaveReader::GetMPEG() {
    if (!mpeg_) mpeg_ = std::make_unique<TMPEGaudio>();
    return *mpeg_;
}

void TWaveReader::AnalyzeMP3File(bool plain) {
    TFileStream file(file_name_, fmOpenRead);
    AnalyzeMP3(file, plain);
}

void TWaveReader::AnalyzeMP3(TStream& stream, bool plain) {
    mpeg_ = std::make_unique<TMPEGaudio>();
    mpeg_->LoadFromStream(stream);
    const MPEGFirstFrame& first = mpeg_->FirstFrame();
    if (!first.Found) throw ESoundError("The file holds no MPEG audio frames: " + file_name_);
    if (plain) {
        format_tag_ = wfMP3File;
        data_offset_ = first.Position + mpeg_->ID3v2().Size;
        data_size_ = uint32_t(std::max<int64_t>(0, int64_t{mpeg_->FileLength()} - data_offset_ - mpeg_->ID3v1().Size));
    }
    channels_ = first.Mode == 3 ? 1 : 2;
    sample_rate_ = mpeg_->SampleRate();
    bits_per_sample_ = 16;
    sample_count_ = uint32_t(std::lround(sample_rate_ * mpeg_->Duration()));
    mp3_frame_size_ = first.Size;
    mp3_frame_count_ = mpeg_->FrameCount();
    mp3_bit_rate_ = uint16_t(mpeg_->BitRate());
    samples_per_mp3_frame_ = uint16_t(first.SamplesPerFrame());
    if (mp3_frame_size_ > 0 && int64_t{mpeg_->FileLength()} < int64_t{mp3_frame_size_} * mp3_frame_count_)
        mp3_frame_count_ = mpeg_->FileLength() / mp3_frame_size_;
    duration_ = mpeg_->Duration();
}

void TWaveReader::ReadWaveFormat(TStream& file) {
    const int64_t size = file.Size();
    file.SetPosition(0);
    const Bytes head = file.ReadBytes(std::min<int64_t>(size, 12));
    ByteReader riff(head);
    if (head.size() < 12 || riff.ReadText(4) != "RIFF" || (riff.Skip(4), riff.ReadText(4)) != "WAVE")
        throw ESoundError("Not a WAVE file: " + file_name_);
    bool has_format = false, has_data = false;
    for (int64_t position = 12; position + 8 <= size && !(has_format && has_data);) {
        file.SetPosition(position);
        const Bytes header = file.ReadBytes(8);
        ByteReader chunk(header);
        const std::string id(chunk.ReadText(4));
        const uint32_t chunk_size = chunk.Read<uint32_t>();
        const int64_t start = position + 8;
        const uint32_t available = uint32_t(std::min<int64_t>(chunk_size, size - start));
        if (id == "fmt ") fmt_offset_ = uint32_t(start), fmt_size_ = available, has_format = true;
        if (id == "data") data_offset_ = uint32_t(start), data_size_ = available, has_data = true;
        position = start + chunk_size + (chunk_size & 1);
    }
    if (!has_format || !has_data) throw ESoundError("The WAVE file has no format or no data: " + file_name_);

    file.SetPosition(fmt_offset_);
    const Bytes fmt = file.ReadBytes(std::min<uint32_t>(fmt_size_, kMaxFormatBytes));
    if (fmt.size() < 16) throw ESoundError("The WAVE file's format is too short: " + file_name_);
    ByteReader in(fmt);
    format_ = {};
    format_.FormatTag = in.Read<uint16_t>();
    format_.Channels = in.Read<uint16_t>();
    format_.SamplesPerSec = in.Read<uint32_t>();
    format_.AvgBytesPerSec = in.Read<uint32_t>();
    format_.BlockAlign = in.Read<uint16_t>();
    format_.BitsPerSample = in.Read<uint16_t>();
    if (in.Remaining() >= 2) format_.ExtraSize = in.Read<uint16_t>();
    format_tag_ = format_.FormatTag;
    if (format_tag_ == kExtensibleFormat && in.Remaining() >= 8) {
        // The sub-format's first two bytes are the format tag it stands for.
        in.Skip(6);
        format_tag_ = in.Read<uint16_t>();
    } else if (in.Remaining() >= 4) {
        format_.SamplesPerBlock = in.Read<uint16_t>();
        format_.CoefficientCount = in.Read<uint16_t>();
        for (int i = 0; i < 7 && in.Remaining() >= 4; ++i)
            format_.Coefficients[i][0] = in.Read<int16_t>(), format_.Coefficients[i][1] = in.Read<int16_t>();
    }
    channels_ = format_.Channels;
    sample_rate_ = format_.SamplesPerSec;
    bits_per_sample_ = format_.BitsPerSample;
    switch (format_tag_) {
        case wfMSADPCM:
            if (format_.BlockAlign == 0) throw ESoundError("The ADPCM file has no block size: " + file_name_);
            sample_count_ =
                uint32_t(std::max<int64_t>(0, int64_t{format_.SamplesPerBlock} * data_size_ / format_.BlockAlign - 2));
            break;
        case wfMPEG:
        case wfMPEGLayer3: AnalyzeMP3(file, false); break;
        case wfPCM:
            if (bits_per_sample_ != 8 && bits_per_sample_ != 16)
                throw ESoundError("PCM of " + std::to_string(bits_per_sample_) + " bits is not supported");
            sample_count_ = uint32_t(int64_t{data_size_} * 8 / (bits_per_sample_ * std::max<int>(channels_, 1)));
            break;
        default: throw ESoundError("The sound format " + std::to_string(format_tag_) + " is not supported");
    }
    if (duration_ == 0 && sample_rate_ > 0) duration_ = double(sample_count_) / sample_rate_;
}

void TWaveReader::CheckFormat() const {
    if (channels_ != 1 && channels_ != 2) throw ESoundError("Sounds have one or two channels");
    if (sample_rate_ == 0) throw ESoundError("The sound has no sample rate");
    if (format_tag_ == wfMSADPCM) {
        if (format_.BitsPerSample != 4 || format_.SamplesPerBlock < 2 || format_.CoefficientCount == 0 ||
            format_.CoefficientCount > 7 || format_.BlockAlign < 7 * channels_)
            throw ESoundError("The ADPCM format is not supported");
    }
}

void TWaveReader::Rewind() {
    read_position_ = 0;
    pcm_.clear();
    adpcm_running_ = {};
    RestartConversion();
}

void TWaveReader::RestartConversion() {
    if (!converter_) return;
    converter_->Reset();
    source_position_ = converted_position_ = 0;
    converted_.clear();
}

bool TWaveReader::BeforeDataEnd() const {
    // Converted ADPCM still owes the samples that the filter holds back once the last block is read.
    const bool owed = converter_ && format_tag_ == wfMSADPCM && !converter_->Finished();
    return read_position_ < data_size_ || !pcm_.empty() || owed;
}

Bytes TWaveReader::ReadData(int64_t position, int64_t count) {
    if (!source_) throw ESoundError("The sound has no source");
    source_->SetPosition(data_offset_ + position);
    return source_->ReadBytes(std::min(count, source_->Remaining()));
}

Bytes TWaveReader::ReadPCM(int64_t position, int64_t count) {
    if (!converter_) return ReadData(position, count);
    if (position < converted_position_) RestartConversion();
    const int64_t source_frame = (source_bits_ / 8) * channels_;
    while (converted_position_ + 2 * int64_t(converted_.size()) < position + count && !converter_->Finished()) {
        const int64_t left = int64_t{source_data_size_} - source_position_;
        const Bytes bytes =
            left < source_frame
                ? Bytes{}
                : ReadData(source_position_, std::min(left, kChunkFrames * source_frame) / source_frame * source_frame);
        if (bytes.empty()) {
            converter_->Finish(converted_);
            continue;
        }
        source_position_ += int64_t(bytes.size());
        SamplesOf(bytes, source_bits_ == 16, decoded_);
        converter_->Push(decoded_, converted_);
    }
    const size_t skipped =
        std::min(converted_.size(), size_t(std::max<int64_t>(0, position - converted_position_) / 2));
    const size_t taken = std::min(converted_.size() - skipped, size_t(count / 2));
    Bytes bytes(taken * 2);
    for (size_t i = 0; i < taken; ++i) {
        const auto sample = uint16_t(converted_[skipped + i]);
        bytes[2 * i] = uint8_t(sample), bytes[2 * i + 1] = uint8_t(sample >> 8);
    }
    converted_.erase(converted_.begin(), converted_.begin() + ptrdiff_t(skipped + taken));
    converted_position_ += int64_t(skipped + taken) * 2;
    return bytes;
}

void TWaveReader::Deliver(std::span<const int16_t> samples) {
    if (converter_) return converter_->Push(samples, pcm_);
    pcm_.insert(pcm_.end(), samples.begin(), samples.end());
}

int64_t TWaveReader::WritePCMBlock(swf::TBitsEngine& engine, int64_t count, bool loop, int bits) {
    const bool sixteen_bit = bits_per_sample_ == 16;
    PcmSink sink(engine, bits, channels_ == 2, sixteen_bit, adpcm_running_);
    const int64_t chunk = kChunkFrames * channels_ * (sixteen_bit ? 2 : 1);
    for (int64_t left = count; left > 0;) {
        const int64_t available = int64_t{data_size_} - read_position_;
        if (available <= 0 && loop && data_size_ > 0) {
            read_position_ = 0;
            continue;
        }
        if (available <= 0) {
            // Silence, which 8-bit samples hold in the middle of their range.
            const Bytes silence(size_t(std::min(left, chunk)), sixteen_bit ? 0 : 128);
            sink.Put(silence);
            left -= int64_t(silence.size());
            continue;
        }
        Bytes bytes = ReadPCM(read_position_, std::min({left, available, chunk}));
        if (bytes.empty()) {
            // The file is shorter than its data chunk says.
            data_size_ = uint32_t(read_position_);
            continue;
        }
        read_position_ += int64_t(bytes.size());
        left -= int64_t(bytes.size());
        sink.Put(bytes);
    }
    return sink.Finish();
}

int TWaveReader::ADPCMBits(int bits) const {
    const int file_bits = format_tag_ == wfMSADPCM ? 4 : bits_per_sample_;
    return std::clamp(bits > 0 && bits <= file_bits ? bits : file_bits, 2, 5);
}

bool TWaveReader::DecodeADPCMBlock() {
    if (read_position_ >= data_size_) {
        if (!converter_ || converter_->Finished()) return false;
        converter_->Finish(pcm_);
        return true;
    }
    const Bytes block = ReadData(read_position_, std::min<int64_t>(format_.BlockAlign, data_size_ - read_position_));
    read_position_ += format_.BlockAlign;
    const int channels = channels_;
    if (block.size() < size_t(7 * channels)) return true;
    ByteReader in(block);
    struct Channel {
        int Coefficient1, Coefficient2, Delta, Sample1, Sample2;
    } state[2];
    for (int c = 0; c < channels; ++c) {
        const uint8_t predictor = in.Read<uint8_t>();
        if (predictor >= format_.CoefficientCount) throw ESoundError("A damaged ADPCM block");
        state[c].Coefficient1 = format_.Coefficients[predictor][0];
        state[c].Coefficient2 = format_.Coefficients[predictor][1];
    }
    for (int c = 0; c < channels; ++c) state[c].Delta = in.Read<int16_t>();
    for (int c = 0; c < channels; ++c) state[c].Sample1 = in.Read<int16_t>();
    for (int c = 0; c < channels; ++c) state[c].Sample2 = in.Read<int16_t>();
    decoded_.clear();
    for (int c = 0; c < channels; ++c) decoded_.push_back(int16_t(state[c].Sample2));
    for (int c = 0; c < channels; ++c) decoded_.push_back(int16_t(state[c].Sample1));
    const ByteSpan codes = in.ReadRest();
    const size_t frames = std::min<size_t>(format_.SamplesPerBlock - 2, codes.size() * 2 / channels);
    for (size_t i = 0; i < frames * channels; ++i) {
        Channel& channel = state[i % channels];
        const int nibble = i % 2 == 0 ? codes[i / 2] >> 4 : codes[i / 2] & 15;
        const int code = nibble >= 8 ? nibble - 16 : nibble;
        const int64_t predicted = std::clamp<int64_t>(
            (channel.Sample1 * channel.Coefficient1 + channel.Sample2 * channel.Coefficient2) / 256 +
                int64_t{code} * channel.Delta,
            -32768, 32767);
        // Damaged data can grow the step without end; real data never comes near this bound.
        channel.Delta = int(std::clamp<int64_t>(int64_t{kAdaptation[nibble]} * channel.Delta / 256, 16, kMaxDelta));
        channel.Sample2 = channel.Sample1;
        channel.Sample1 = int(predicted);
        decoded_.push_back(int16_t(predicted));
    }
    Deliver(decoded_);
    return true;
}

void TWaveReader::WriteADPCMBlock(swf::TBitsEngine& engine, int64_t count, bool loop, int bits) {
    const size_t wanted = size_t(count) * channels_;
    bool decoded_in_pass = !pcm_.empty();
    while (pcm_.size() < wanted) {
        const size_t before = pcm_.size();
        if (DecodeADPCMBlock()) {
            decoded_in_pass = decoded_in_pass || pcm_.size() > before;
            continue;
        }
        if (!loop || !decoded_in_pass) break;
        read_position_ = 0;
        if (converter_) converter_->Reset();
        decoded_in_pass = false;
    }
    TSWFADPCMEncoder encoder(engine, ADPCMBits(bits), channels_ == 2, &adpcm_running_);
    encoder.WriteCodeSize();
    const size_t taken = std::min(wanted, pcm_.size());
    encoder.Encode(std::span(pcm_).first(taken));
    if (taken < wanted) {
        const std::vector<int16_t> silence(wanted - taken, 0);
        encoder.Encode(silence);
    }
    encoder.Finish();
    pcm_.erase(pcm_.begin(), pcm_.begin() + taken);
}

int64_t TWaveReader::WriteAllADPCM(swf::TBitsEngine& engine, int bits) {
    Rewind();
    TSWFADPCMEncoder encoder(engine, ADPCMBits(bits), channels_ == 2);
    encoder.WriteCodeSize();
    const size_t packet = size_t(TSWFADPCMEncoder::kPacketFrames) * channels_;
    while (DecodeADPCMBlock()) {
        const size_t whole = pcm_.size() / packet * packet;
        encoder.Encode(std::span(pcm_).first(whole));
        pcm_.erase(pcm_.begin(), pcm_.begin() + whole);
    }
    encoder.Encode(pcm_);
    encoder.Finish();
    Rewind();
    return encoder.Frames();
}

int TWaveReader::WriteMP3Frames(swf::TBitsEngine& engine, int index, bool loop, int count) {
    const std::vector<TMP3FrameInfo> empty;
    const std::vector<TMP3FrameInfo>& frames = mpeg_ ? mpeg_->Frames() : empty;
    int written = 0;
    bool wrote_in_pass = index > 0;
    while (written < count) {
        if (index < int(frames.size())) {
            const TMP3FrameInfo& frame = frames[index++];
            if (!frame.IsAudio) continue;
            if (!source_) throw ESoundError("The sound has no source");
            source_->SetPosition(frame.Position);
            Bytes bytes = source_->ReadBytes(std::min<int64_t>(frame.Size, source_->Remaining()));
            bytes.resize(frame.Size, 0);
            engine.WriteBytes(bytes);
            ++written;
            wrote_in_pass = true;
            continue;
        }
        if (loop && wrote_in_pass) {
            index = 0;
            wrote_in_pass = false;
            continue;
        }
        engine.WriteBytes(Bytes(size_t(count - written) * mp3_frame_size_, 0));
        break;
    }
    return index;
}

}  // namespace reelpost::movie
