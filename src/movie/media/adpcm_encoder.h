#pragma once

#include <span>

#include "swf/io/bits_engine.h"

namespace reelpost::movie {

/// Encodes 16-bit samples as the ADPCM of SWF sounds: packets of 4096 sample frames, each starting with the exact
/// first sample and a step index, followed by codes of 2 to 5 bits.
class TSWFADPCMEncoder {
    struct Channel {
        int Predictor = 0, Index = 0;
    };

public:
    static constexpr int kPacketFrames = 4096;

    /// Where the codes of each channel stand after the last sample: the next packet, in this stream or in the next
    /// block of a sound stream, starts from the same step, so that a decoder's waveform runs on.
    struct Running {
        Channel Channels[2];
        bool Started = false;
    };

    /// Goes on from `running` and keeps it up to date, when given.
    TSWFADPCMEncoder(swf::TBitsEngine& engine, int bits, bool stereo, Running* running = nullptr);
    ~TSWFADPCMEncoder();
    TSWFADPCMEncoder(const TSWFADPCMEncoder&) = delete;
    TSWFADPCMEncoder& operator=(const TSWFADPCMEncoder&) = delete;

    /// Starts the stream with its code size, once.
    void WriteCodeSize();
    /// Interleaved when stereo; a trailing half frame is ignored.
    void Encode(std::span<const int16_t> samples);
    /// Pads the last byte with zero bits.
    void Flush() { engine_.FlushBits(true); }
    /// Repeats the last sample frame until the stream ends with its bytes, then pads the last byte: a decoder would
    /// take the padding of a stream that does not for one more sample.
    void Finish();
    /// The sample frames encoded so far.
    int64_t Frames() const { return frame_; }

    /// Whether a stream of this many sample frames leaves so few bits in its last byte that a decoder, which reads
    /// codes for as long as bits remain, finds no further sample there.
    static bool EndsWithItsBytes(int64_t frames, int bits, int channels);
    /// The count nearest to `frames` whose stream ends with its bytes; of two as near, the larger.
    static int64_t NearestWholeCount(int64_t frames, int bits, int channels);
    /// The smallest count from `frames` on whose stream ends with its bytes.
    static int64_t WholeCountFrom(int64_t frames, int bits, int channels);

private:
    void WriteHeader(std::span<const int16_t> first, std::span<const int16_t> second);
    template <int kBits>
    void EncodeWith(std::span<const int16_t> samples);
    template <int kBits>
    void WriteCode(Channel& channel, int sample);
    void WritePending();

    swf::TBitsEngine& engine_;
    int bits_;
    int channels_;
    int64_t frame_ = 0;
    Channel state_[2];
    /// Whether a packet was begun, so that the step of the codes before it is known.
    bool started_ = false;
    Running* running_;
    int16_t last_[2] = {};
    uint64_t pending_ = 0;
    int pending_bits_ = 0;
};

/// Encodes `byte_count` bytes of PCM from `source`, 8-bit samples being unsigned. With `continuation` the code size
/// is not written again, and the first frame must start a packet.
void EncodeSWFADPCM(swf::TBitsEngine& engine, TStream& source, int64_t byte_count, bool flush, bool continuation,
                    bool stereo, bool sixteen_bit, int bits);

/// 16-bit samples from PCM bytes of 8 or 16 bits.
std::vector<int16_t> SamplesOf(ByteSpan bytes, bool sixteen_bit);
/// The same, into a buffer that the caller reuses.
void SamplesOf(ByteSpan bytes, bool sixteen_bit, std::vector<int16_t>& samples);

}  // namespace reelpost::movie
