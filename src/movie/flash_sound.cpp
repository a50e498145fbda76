#include "movie/flash_sound.h"

#include <cmath>
#include <filesystem>

#include "movie/flash_movie.h"
#include "movie/media/adpcm_encoder.h"
#include "movie/warned_clamp.h"
#include "swf/tags/sound_tags.h"

namespace reelpost::movie {

using namespace swf;

namespace {

constexpr int kRates[] = {5512, 11025, 22050, 44100};

/// The SWF rate code of a sample rate. WAV sounds come at rates that have one; an MP3 keeps its frames as they are,
/// so a rate without a code takes the nearest.
uint8_t RateCodeOf(uint32_t rate, uint8_t previous) {
    switch (rate / 5000) {
        case 1: return 0;
        case 2: return 1;
        case 3:
        case 4: return 2;
        case 8: return 3;
    }
    if (rate == 0) return previous;
    uint8_t nearest = 0;
    for (uint8_t code = 1; code < 4; ++code)
        if (std::abs(int64_t{kRates[code]} - rate) < std::abs(int64_t{kRates[nearest]} - rate)) nearest = code;
    return nearest;
}

}  // namespace

TFlashSound::TFlashSound(TFlashMovie* movie, const std::string& file_name)
    : TFlashIDObject(movie), file_name_(file_name) {
    if (!file_name.empty() && std::filesystem::exists(file_name)) LoadFromFile(file_name);
    SetCompressBits(4);
}

void TFlashSound::LoadFromFile(const std::string& file_name) {
    file_name_ = file_name;
    reader_ = std::make_unique<TWaveReader>(file_name);
    LoadSoundInfo();
}

TWaveReader& TFlashSound::GetReader() {
    if (!reader_) reader_ = std::make_unique<TWaveReader>();
    return *reader_;
}

void TFlashSound::SetReader(std::unique_ptr<TWaveReader> reader) { reader_ = std::move(reader); }

void TFlashSound::SetCompressBits(int bits) { compress_bits_ = bits > 5 ? 5 : bits == 1 || bits < 0 ? 0 : bits; }

void TFlashSound::LoadSoundInfo() {
    const TWaveReader& reader = *reader_;
    duration_ = reader.Duration();
    switch (reader.FormatTag()) {
        case wfPCM: format_ = sfUncompressed; break;
        case wfMSADPCM: format_ = sfADPCM; break;
        case wfMPEG:
        case wfMPEGLayer3:
        case wfMP3File:
            format_ = sfMP3;
            samples_per_mp3_frame_ = reader.SamplesPerMP3Frame();
            mp3_frame_size_ = reader.MP3FrameSize();
            mp3_frame_count_ = reader.MP3FrameCount();
            mp3_bit_rate_ = reader.MP3BitRate();
            break;
    }
    sample_rate_ = uint16_t(std::min<uint32_t>(reader.SampleRate(), UINT16_MAX));
    rate_code_ = RateCodeOf(reader.SampleRate(), rate_code_);
    bits_per_sample_ = uint8_t(reader.BitsPerSample());
    sixteen_bit_ = format_ != sfUncompressed || bits_per_sample_ != 8;
    stereo_ = reader.Channels() == 2;
    data_offset_ = reader.DataOffset();
    data_size_ = bytes_per_block_ = reader.DataSize();
    sample_count_ = reader.SampleCount();
}

void TFlashSound::Assign(const TBasedSWFObject& source) {
    TFlashIDObject::Assign(source);
    const auto* sound = dynamic_cast<const TFlashSound*>(&source);
    if (sound == nullptr) throw ESWFError("Only a sound can be assigned to a sound");
    bytes_per_block_ = sound->bytes_per_block_;
    data_size_ = sound->data_size_, data_offset_ = sound->data_offset_;
    Loop = sound->Loop;
    bits_per_sample_ = sound->bits_per_sample_;
    duration_ = sound->duration_;
    samples_per_mp3_frame_ = sound->samples_per_mp3_frame_, mp3_frame_size_ = sound->mp3_frame_size_;
    mp3_frame_count_ = sound->mp3_frame_count_, mp3_bit_rate_ = sound->mp3_bit_rate_;
    samples_per_movie_frame_ = sound->samples_per_movie_frame_;
    sample_count_ = sound->sample_count_, sample_rate_ = sound->sample_rate_;
    format_ = sound->format_, rate_code_ = sound->rate_code_;
    StartFrame = sound->StartFrame;
    stereo_ = sound->stereo_, sixteen_bit_ = sound->sixteen_bit_;
    compress_bits_ = sound->compress_bits_;
    LatencySeek = sound->LatencySeek;
    file_name_ = sound->file_name_;
    reader_ = file_name_.empty() ? nullptr : std::make_unique<TWaveReader>(file_name_);
}

int TFlashSound::MinVersion() const {
    switch (WrittenFormat()) {
        case 2:
        case 3: return 4;
        case 5: return 8;
        case 6: return 6;
    }
    return 1;
}

uint8_t TFlashSound::WrittenFormat() const {
    return format_ == sfUncompressed && compress_bits_ > 0 ? uint8_t{sfADPCM} : format_;
}

bool TFlashSound::WrittenSixteenBit() const { return format_ != sfUncompressed || compress_bits_ > 0 || sixteen_bit_; }

void TFlashSound::WriteToStream(TBitsEngine& engine) {
    if (!reader_ || !reader_->Source()) throw ESoundError("The sound has no file to write from");
    TSWFDefineSound tag;
    tag.SoundId = GetCharacterId();
    tag.SoundFormat = WrittenFormat();
    tag.SoundRate = rate_code_;
    tag.SoundSize = WrittenSixteenBit();
    tag.SoundType = stereo_;
    tag.SampleCount = sample_count_;
    tag.SeekSamples = LatencySeek;
    tag.OnDataWrite = [this](TSWFDataObject& t, TBitsEngine& out) { WriteSoundData(t, out); };
    if (WritesADPCM()) {
        // Coded first, to count what the codes hold: copies of the last sample fill the last byte, so that players
        // take no sample from its padding.
        TMemoryStream data;
        TBitsEngine coded(data);
        tag.SampleCount = uint32_t(std::min<int64_t>(WriteEventData(coded), UINT32_MAX));
        tag.OnDataWrite = [&data](TSWFDataObject&, TBitsEngine& out) { out.WriteBytes(data.Data()); };
        return tag.WriteToStream(engine);
    }
    tag.WriteToStream(engine);
}

void TFlashSound::FillStreamHead(TSWFSoundStreamHead& head, double frame_rate) {
    head.SoundCompression = WrittenFormat();
    head.Stream.SoundRate = head.Playback.SoundRate = rate_code_;
    head.Stream.SoundSize = head.Playback.SoundSize = WrittenSixteenBit();
    head.Stream.SoundType = head.Playback.SoundType = stereo_;
    samples_per_movie_frame_ = frame_rate > 0 ? uint16_t(std::min<double>(sample_rate_ / frame_rate, UINT16_MAX)) : 0;
    head.SampleCount = samples_per_movie_frame_;
    if (format_ == sfMP3) head.LatencySeek = 0;
    samples_written_ = 0;
    next_mp3_frame_ = 0;
    seek_carry_ = LatencySeek;
    block_number_ = 0;
    mp3_stream_ended_ = false;
    adpcm_blocks_ = adpcm_frames_streamed_ = 0;
    // A stream starts at the beginning of the sound, however far an earlier one went.
    if (reader_) reader_->Rewind();
    if (format_ == sfUncompressed || format_ == sfUncompressedLittleEndian)
        bytes_per_block_ = samples_per_movie_frame_ * (1 + stereo_) * (1 + (bits_per_sample_ == 16));
}

void TFlashSound::WriteStreamBlock(TBitsEngine& engine) {
    if (format_ == sfMP3) return WriteMP3Block(engine);
    if (format_ != sfUncompressed && format_ != sfADPCM && format_ != sfUncompressedLittleEndian) return;
    if (!reader_ || (!reader_->BeforeDataEnd() && !Loop)) return;
    TSWFSoundStreamBlock block;
    block.OnDataWrite = [this](TSWFDataObject& t, TBitsEngine& out) { WriteSoundData(t, out); };
    block.WriteToStream(engine);
}

void TFlashSound::WriteMP3Block(TBitsEngine& engine) {
    const int per_frame = std::max<int>(samples_per_mp3_frame_, 1);
    if (std::abs(seek_carry_) > per_frame) {
        block_frames_ = 0;
    } else {
        block_frames_ = (samples_per_movie_frame_ + seek_carry_) / per_frame;
        if (block_number_ == 0) block_frames_ = std::max(block_frames_, 1);
    }
    ++block_number_;
    block_sample_count_ = uint16_t(block_frames_ * per_frame);
    if (block_number_ == 1) {
        seek_value_ = LatencySeek;
    } else {
        seek_value_ = int32_t((int64_t{block_number_} - 1) * samples_per_movie_frame_ - samples_written_);
        if (std::abs(seek_value_) > per_frame) mp3_stream_ended_ = true, seek_carry_ = 0, block_frames_ = 0;
    }
    if (mp3_stream_ended_) {
        WriteTagHeader(engine, tagSoundStreamBlock, 4, true);
        engine.WriteDWord(0);
    } else {
        TSWFSoundStreamBlock block;
        block.OnDataWrite = [this](TSWFDataObject& t, TBitsEngine& out) { WriteSoundData(t, out); };
        block.WriteToStream(engine);
    }
    samples_written_ += block_sample_count_;
    seek_carry_ = int32_t(int64_t{block_number_} * samples_per_movie_frame_ - samples_written_);
}

void TFlashSound::WriteSoundData(TSWFDataObject& tag, TBitsEngine& engine) {
    TWaveReader& reader = GetReader();
    if (tag.TagCode == tagSoundStreamBlock) {
        switch (format_) {
            case sfUncompressed:
            case sfUncompressedLittleEndian: {
                const int64_t frame_bytes = (1 + stereo_) * (bits_per_sample_ == 16 ? 2 : 1);
                const int64_t bytes = WritesADPCM() ? NextADPCMBlockFrames() * frame_bytes : bytes_per_block_;
                reader.WritePCMBlock(engine, bytes, Loop, compress_bits_);
                return;
            }
            case sfADPCM: return reader.WriteADPCMBlock(engine, NextADPCMBlockFrames(), Loop, compress_bits_);
            case sfMP3:
                engine.WriteWord(block_sample_count_);
                engine.Write<int16_t>(int16_t(std::clamp(seek_value_, -32768, 32767)));
                if (block_frames_ > 0)
                    next_mp3_frame_ = reader.WriteMP3Frames(engine, next_mp3_frame_, Loop, block_frames_);
                return;
        }
        return;
    }
    WriteEventData(engine);
}

int64_t TFlashSound::WriteEventData(TBitsEngine& engine) {
    TWaveReader& reader = GetReader();
    switch (format_) {
        case sfADPCM: return reader.WriteAllADPCM(engine, compress_bits_);
        case sfMP3: {
            TStream& source = *reader.Source();
            source.SetPosition(data_offset_);
            Bytes bytes = source.ReadBytes(std::min<int64_t>(data_size_, source.Remaining()));
            engine.WriteBytes(bytes);
            return sample_count_;
        }
        default: {
            reader.Rewind();
            const int64_t frames = reader.WritePCMBlock(engine, data_size_, false, compress_bits_);
            reader.Rewind();
            return frames;
        }
    }
}

int64_t TFlashSound::NextADPCMBlockFrames() {
    ++adpcm_blocks_;
    const int64_t due = adpcm_blocks_ * samples_per_movie_frame_ - adpcm_frames_streamed_;
    const int64_t frames = TSWFADPCMEncoder::NearestWholeCount(due, ADPCMBits(), 1 + stereo_);
    adpcm_frames_streamed_ += frames;
    return frames;
}

TSWFStartSound* TFlashSound::StartSound() {
    return Movie() == nullptr ? nullptr : &Movie()->StartSound(GetCharacterId());
}

void TFlashSound::ReadFromXML(const XmlNode& node, TXMLReadWriteSettings& settings) {
    TFlashIDObject::ReadFromXML(node, settings);
    // ADPCM codes take 2 to 5 bits; 0, and 1, keep the sound's data as it is.
    SetCompressBits(int(WarnedClamp(node.GetInt("WaveCompressBit", 4), 0, 5, "Sound", "bits of ADPCM")));
    if (node.Has("File")) LoadFromFile(node.GetString("File"));
    if (node.GetBool("Start", false)) {
        TSWFStartSound* start = StartSound();
        if (start == nullptr) throw EInvalidOperation("A sound needs a movie to start in");
        start->ReadFromXML(node, settings);
        start->SoundId = GetCharacterId();
    }
}

}  // namespace reelpost::movie
