#pragma once

#include <memory>
#include <optional>
#include <string>

#include "movie/media/adpcm_encoder.h"
#include "movie/media/mpeg_audio.h"
#include "movie/media/rate_converter.h"
#include "platform/base/memory_stream.h"
#include "swf/io/bits_engine.h"

namespace reelpost::movie {

struct ESoundError : Exception {
    using Exception::Exception;
};

/// The format tags that a sound can have.
enum WaveFormatTag : uint16_t {
    wfPCM = 1,
    wfMSADPCM = 2,
    wfMPEG = 80,
    wfMPEGLayer3 = 85,
    wfMP3File = 336,  ///< Not a WAV at all, but a plain MP3 file.
};

/// The start of a WAV's format chunk, as Microsoft ADPCM needs it.
struct WaveFormatBlock {
    uint16_t FormatTag = 0, Channels = 0;
    uint32_t SamplesPerSec = 0, AvgBytesPerSec = 0;
    uint16_t BlockAlign = 0, BitsPerSample = 0, ExtraSize = 0, SamplesPerBlock = 0, CoefficientCount = 0;
    int16_t Coefficients[7][2] = {};
};

/// The sound of an MP3 or WAV file (PCM, Microsoft ADPCM or MP3 data), described and written into sound tags:
/// as it is, as SWF ADPCM, or as whole MP3 frames. A WAV at a rate that SWF sounds do not store is converted to the
/// rate that they do while it is written, and described at that rate, as 16-bit samples when it is PCM.
class TWaveReader {
public:
    /// An empty name gives an empty reader; a file that is not a sound of a known kind raises `ESoundError`.
    explicit TWaveReader(const std::string& file_name = {});
    /// Reads the sound from a stream; `extension` (".MP3" or ".WAV") tells its kind.
    TWaveReader(std::unique_ptr<TStream> source, const std::string& extension);
    TWaveReader(const TWaveReader&) = delete;
    TWaveReader& operator=(const TWaveReader&) = delete;

    void SetSource(std::unique_ptr<TStream> source) { source_ = std::move(source); }
    TStream* Source() const { return source_.get(); }
    void SetMPEG(std::unique_ptr<TMPEGaudio> mpeg) { mpeg_ = std::move(mpeg); }
    TMPEGaudio& GetMPEG();
    void AnalyzeMP3File(bool plain);

    /// The next `count` bytes of PCM, raw (bits 0) or as SWF ADPCM. Past the end of the data the block continues from
    /// its start when looping, and with silence otherwise. SWF ADPCM ends with as many copies of the last sample as
    /// fill its last byte. Answers the sample frames written.
    int64_t WritePCMBlock(swf::TBitsEngine& engine, int64_t count, bool loop, int bits);
    /// The next `count` sample frames of a Microsoft ADPCM file as one SWF ADPCM stream.
    void WriteADPCMBlock(swf::TBitsEngine& engine, int64_t count, bool loop, int bits);
    /// The whole Microsoft ADPCM file as one SWF ADPCM stream; answers the sample frames written.
    int64_t WriteAllADPCM(swf::TBitsEngine& engine, int bits);
    /// `count` audio frames from frame `index` on; answers the index of the next frame.
    int WriteMP3Frames(swf::TBitsEngine& engine, int index, bool loop, int count);
    /// The code size that SWF ADPCM written of this sound has when `requested` is asked for.
    int ADPCMBits(int requested) const;
    /// Back to the start of the sound, for a new stream.
    void Rewind();
    /// Whether the data still has bytes to stream.
    bool BeforeDataEnd() const;

    const std::string& FileName() const { return file_name_; }
    double Duration() const { return duration_; }
    uint16_t FormatTag() const { return format_tag_; }
    uint16_t Channels() const { return channels_; }
    uint32_t SampleRate() const { return sample_rate_; }
    /// The file's own rate, which differs from the sample rate when the sound is converted.
    uint32_t SourceRate() const { return source_rate_; }
    uint16_t BitsPerSample() const { return bits_per_sample_; }
    uint32_t SampleCount() const { return sample_count_; }
    uint32_t DataOffset() const { return data_offset_; }
    uint32_t DataSize() const { return data_size_; }
    uint32_t FmtOffset() const { return fmt_offset_; }
    uint32_t FmtSize() const { return fmt_size_; }
    uint16_t SamplesPerMP3Frame() const { return samples_per_mp3_frame_; }
    /// Counted in 32 bits: an hour holds more frames than 16 bits can count.
    uint16_t MP3FrameSize() const { return mp3_frame_size_; }
    uint32_t MP3FrameCount() const { return mp3_frame_count_; }
    uint16_t MP3BitRate() const { return mp3_bit_rate_; }
    const WaveFormatBlock& FormatBlock() const { return format_; }

private:
    void AnalyzeMP3(TStream& stream, bool plain);
    void ReadWaveFormat(TStream& file);
    void Open(const std::string& extension);
    void CheckFormat() const;
    /// Decodes the Microsoft ADPCM block at the read position into the PCM buffer; false at the end of the data.
    bool DecodeADPCMBlock();
    Bytes ReadData(int64_t position, int64_t count);
    /// Sets up the conversion of a WAV whose rate SWF sounds do not store.
    void StartConversion();
    /// Back to the start of the converted data, as for a new pass over the file.
    void RestartConversion();
    /// PCM bytes of the data as written, converted when the rate is.
    Bytes ReadPCM(int64_t position, int64_t count);
    /// Hands decoded samples on to the PCM buffer, through the converter when there is one.
    void Deliver(std::span<const int16_t> samples);

    std::unique_ptr<TMPEGaudio> mpeg_;
    double duration_ = 0;
    std::unique_ptr<TStream> source_;
    std::string file_name_;
    WaveFormatBlock format_;
    /// Decoded samples of a Microsoft ADPCM file that wait for the next block.
    std::vector<int16_t> pcm_;
    /// The next byte of the data to stream, from its start.
    int64_t read_position_ = 0;
    uint16_t format_tag_ = 0, channels_ = 0;
    uint32_t sample_rate_ = 0;
    uint16_t bits_per_sample_ = 0;
    uint32_t sample_count_ = 0;
    uint32_t fmt_offset_ = 0, fmt_size_ = 0, data_offset_ = 0, data_size_ = 0;
    uint16_t samples_per_mp3_frame_ = 0, mp3_frame_size_ = 0, mp3_bit_rate_ = 0;
    uint32_t mp3_frame_count_ = 0;
    uint32_t source_rate_ = 0;
    /// The conversion of the rate, when there is one. A converted PCM sound keeps the file's sample size and data
    /// size apart from those it is described with, and reads the file from its own position.
    std::optional<TRateConverter> converter_;
    uint16_t source_bits_ = 0;
    uint32_t source_data_size_ = 0;
    int64_t source_position_ = 0;
    /// Converted samples not yet read, and the byte of the converted data at which they start.
    std::vector<int16_t> converted_;
    int64_t converted_position_ = 0;
    std::vector<int16_t> decoded_;
    /// Where the ADPCM codes of a stream stand after its last block.
    TSWFADPCMEncoder::Running adpcm_running_;
};

}  // namespace reelpost::movie
