#pragma once

#include <memory>

#include "movie/flash_object.h"
#include "movie/media/wave_reader.h"
#include "swf/tag.h"

namespace reelpost::swf {
struct TSWFSoundStreamHead;
struct TSWFStartSound;
}  // namespace reelpost::swf

namespace reelpost::movie {

/// A sound from an MP3 or WAV file: an event sound in one DefineSound tag, or, as a movie's background sound, a
/// stream head and one block of sound per movie frame.
class TFlashSound : public TFlashIDObject {
public:
    /// SWF sound formats.
    enum : uint8_t { sfUncompressed = 0, sfADPCM = 1, sfMP3 = 2, sfUncompressedLittleEndian = 3 };

    /// Loads the file when it exists.
    explicit TFlashSound(TFlashMovie* movie, const std::string& file_name = {});

    /// The copy reads its own file.
    void Assign(const TBasedSWFObject& source) override;
    int MinVersion() const override;
    /// The DefineSound.
    void WriteToStream(swf::TBitsEngine& engine) override;
    /// "File" is taken as it stands, not resolved against the description's folder.
    void ReadFromXML(const XmlNode& node, swf::TXMLReadWriteSettings& settings) override;

    void LoadFromFile(const std::string& file_name);
    TWaveReader& GetReader();
    /// Whether a file's sound is loaded.
    bool HasSound() const { return reader_ && reader_->Source(); }
    void SetReader(std::unique_ptr<TWaveReader> reader);

    uint8_t CompressBits() const { return compress_bits_; }
    /// 0 keeps the data; 2 to 5 re-encode it as ADPCM of that many bits. 1 counts as 0, more than 5 as 5.
    void SetCompressBits(int bits);

    /// A StartSound tag for this sound in the owner movie; null without one.
    swf::TSWFStartSound* StartSound();
    /// Describes the stream and starts it from the beginning.
    void FillStreamHead(swf::TSWFSoundStreamHead& head, double frame_rate);
    /// The stream block of the next movie frame, if the stream has one.
    void WriteStreamBlock(swf::TBitsEngine& engine);
    /// The sound data of a DefineSound or a stream block.
    void WriteSoundData(swf::TSWFDataObject& tag, swf::TBitsEngine& engine);

    uint8_t Format() const { return format_; }
    uint8_t RateCode() const { return rate_code_; }
    uint16_t SampleRate() const { return sample_rate_; }
    uint32_t SampleCount() const { return sample_count_; }
    bool IsStereo() const { return stereo_; }
    bool IsSixteenBit() const { return sixteen_bit_; }
    double Duration() const { return duration_; }
    uint16_t SamplesPerMovieFrame() const { return samples_per_movie_frame_; }
    const std::string& FileName() const { return file_name_; }

    /// Continue from the start of the data when it runs out.
    bool Loop = false;
    /// The first movie frame that receives stream blocks.
    uint16_t StartFrame = 0;
    /// Seek samples of the first MP3 block and of the DefineSound.
    uint16_t LatencySeek = 0;

private:
    void LoadSoundInfo();
    /// The format written: uncompressed sounds that are re-encoded become ADPCM.
    uint8_t WrittenFormat() const;
    bool WrittenSixteenBit() const;
    void WriteMP3Block(swf::TBitsEngine& engine);
    /// The DefineSound's data; answers the sample frames it holds.
    int64_t WriteEventData(swf::TBitsEngine& engine);
    /// Whether the sound is written as SWF ADPCM, and with how many bits a code.
    bool WritesADPCM() const { return WrittenFormat() == sfADPCM; }
    int ADPCMBits() { return GetReader().ADPCMBits(compress_bits_); }
    /// The sample frames of the next ADPCM stream block: as many as keep the stream in step with the movie's frames,
    /// in a count whose codes end with the block's bytes, so that players take no sample from the padding.
    int64_t NextADPCMBlockFrames();

    uint32_t bytes_per_block_ = 0;
    uint32_t data_size_ = 0, data_offset_ = 0;
    uint8_t bits_per_sample_ = 0;
    double duration_ = 0;
    uint16_t samples_per_mp3_frame_ = 0, mp3_frame_size_ = 0, mp3_bit_rate_ = 0;
    uint32_t mp3_frame_count_ = 0;
    int next_mp3_frame_ = 0;
    uint16_t samples_per_movie_frame_ = 0;
    uint32_t sample_count_ = 0;
    uint16_t sample_rate_ = 0;
    uint8_t format_ = sfUncompressed;
    uint8_t rate_code_ = 0;
    bool stereo_ = false, sixteen_bit_ = false;
    uint8_t compress_bits_ = 4;
    std::unique_ptr<TWaveReader> reader_;
    /// The state of an MP3 stream.
    int64_t samples_written_ = 0;
    int32_t seek_carry_ = 0;
    int32_t seek_value_ = 0;
    uint16_t block_sample_count_ = 0;
    int block_frames_ = 0;
    uint16_t block_number_ = 0;
    /// The state of an ADPCM stream.
    int64_t adpcm_blocks_ = 0, adpcm_frames_streamed_ = 0;
    /// Whether the stream has ended; an ended MP3 stream writes empty blocks.
    bool mp3_stream_ended_ = false;
    std::string file_name_;
};

}  // namespace reelpost::movie
