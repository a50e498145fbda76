#include "movie/media/adpcm_encoder.h"

#include <algorithm>
#include <array>

namespace reelpost::movie {

namespace {

// The IMA ADPCM step sizes.
constexpr std::array<int, 89> kSteps = {
    7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
    31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
    130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
    544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
    2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

/// A packet header holds each channel's first sample in 16 bits and its step index in 6.
constexpr int kHeaderBits = 16 + 6;

// How the step index moves after a code, by code size.
constexpr int kAdjust2[] = {-1, 2};
constexpr int kAdjust3[] = {-1, -1, 2, 4};
constexpr int kAdjust4[] = {-1, -1, -1, -1, 2, 4, 6, 8};
constexpr int kAdjust5[] = {-1, -1, -1, -1, -1, -1, -1, -1, 1, 2, 4, 6, 8, 10, 13, 16};
constexpr const int* kAdjust[] = {kAdjust2, kAdjust3, kAdjust4, kAdjust5};

}  // namespace

TSWFADPCMEncoder::TSWFADPCMEncoder(swf::TBitsEngine& engine, int bits, bool stereo, Running* running)
    : engine_(engine), bits_(std::clamp(bits, 2, 5)), channels_(stereo ? 2 : 1), running_(running) {
    if (running_ == nullptr || !running_->Started) return;
    std::copy_n(running_->Channels, 2, state_);
    started_ = true;
}

TSWFADPCMEncoder::~TSWFADPCMEncoder() {
    if (running_ == nullptr || !started_) return;
    std::copy_n(state_, 2, running_->Channels);
    running_->Started = true;
}

void TSWFADPCMEncoder::WriteCodeSize() { engine_.WriteBits(bits_ - 2, 2); }

void TSWFADPCMEncoder::WriteHeader(std::span<const int16_t> first, std::span<const int16_t> second) {
    for (int c = 0; c < channels_; ++c) {
        const int sample = first[c];
        // A packet that follows others keeps their step, as far as its six bits hold: one guessed from its first two
        // samples is small at a peak of a tone, where the decoded sound would stay flat and then jump.
        int index = std::min(state_[c].Index, 63);
        if (!started_) {
            const int difference = second.empty() ? 0 : std::abs(second[c] - sample);
            index = 0;
            while (index < 63 && kSteps[index] < difference) ++index;
        }
        engine_.WriteBits(uint16_t(sample), 16);
        engine_.WriteBits(index, 6);
        state_[c] = {sample, index};
    }
    started_ = true;
}

template <int kBits>
[[gnu::always_inline]] inline void TSWFADPCMEncoder::WriteCode(Channel& channel, int sample) {
    // Signs and code bits of sound are a coin toss for branch prediction, so every decision here is arithmetic.
    constexpr int kSignBit = 1 << (kBits - 1);
    const int signed_difference = sample - channel.Predictor;
    const int negative = -int(signed_difference < 0);
    int difference = (signed_difference ^ negative) - negative;
    int step = kSteps[channel.Index];
    int delta = step >> (kBits - 1);
    int code = 0;
    for (int bit = kSignBit >> 1; bit > 0; bit >>= 1, step >>= 1) {
        const int taken = -int(difference >= step);
        code |= bit & taken;
        delta += step & taken;
        difference -= step & taken;
    }
    channel.Predictor = std::clamp(channel.Predictor + ((delta ^ negative) - negative), -32768, 32767);
    channel.Index = std::clamp(channel.Index + kAdjust[kBits - 2][code], 0, 88);
    // Codes gather in a word of their own, which the engine takes a few dozen bits at a time.
    pending_ = pending_ << kBits | uint64_t((kSignBit & negative) | code);
    pending_bits_ += kBits;
    if (pending_bits_ > 48) WritePending();
}

void TSWFADPCMEncoder::WritePending() {
    engine_.WriteBits(pending_, pending_bits_);
    pending_ = 0;
    pending_bits_ = 0;
}

void TSWFADPCMEncoder::Encode(std::span<const int16_t> samples) {
    switch (bits_) {
        case 2: return EncodeWith<2>(samples);
        case 3: return EncodeWith<3>(samples);
        case 4: return EncodeWith<4>(samples);
        default: return EncodeWith<5>(samples);
    }
}

template <int kBits>
void TSWFADPCMEncoder::EncodeWith(std::span<const int16_t> samples) {
    const size_t frames = samples.size() / channels_;
    const int16_t* sample = samples.data();
    for (size_t i = 0; i < frames; ++i, ++frame_, sample += channels_) {
        if (frame_ % kPacketFrames == 0) {
            WritePending();
            const auto next = i + 1 < frames ? std::span(sample + channels_, channels_) : std::span<const int16_t>();
            WriteHeader(std::span(sample, channels_), next);
            continue;
        }
        WriteCode<kBits>(state_[0], sample[0]);
        if (channels_ == 2) WriteCode<kBits>(state_[1], sample[1]);
    }
    if (frames > 0) std::copy_n(samples.data() + (frames - 1) * channels_, channels_, last_);
    WritePending();
}

void TSWFADPCMEncoder::Finish() {
    while (!EndsWithItsBytes(frame_, bits_, channels_)) Encode(std::span(last_, channels_));
    Flush();
}

bool TSWFADPCMEncoder::EndsWithItsBytes(int64_t frames, int bits, int channels) {
    // After a whole packet, a decoder looks for a header, which takes more bits than a byte.
    if (frames <= 0 || frames % kPacketFrames == 0) return true;
    const int64_t packets = (frames + kPacketFrames - 1) / kPacketFrames;
    const int64_t used = 2 + packets * channels * kHeaderBits + (frames - packets) * channels * bits;
    const int64_t spare = (8 - used % 8) % 8;
    return spare < channels * bits;
}

int64_t TSWFADPCMEncoder::NearestWholeCount(int64_t frames, int bits, int channels) {
    // A count of every fourth frame at most ends with its bytes.
    for (int64_t distance = 0; distance < 8; ++distance) {
        if (EndsWithItsBytes(frames + distance, bits, channels)) return frames + distance;
        if (frames - distance >= 0 && EndsWithItsBytes(frames - distance, bits, channels)) return frames - distance;
    }
    return WholeCountFrom(frames, bits, channels);
}

int64_t TSWFADPCMEncoder::WholeCountFrom(int64_t frames, int bits, int channels) {
    while (!EndsWithItsBytes(frames, bits, channels)) ++frames;
    return frames;
}

std::vector<int16_t> SamplesOf(ByteSpan bytes, bool sixteen_bit) {
    std::vector<int16_t> samples;
    SamplesOf(bytes, sixteen_bit, samples);
    return samples;
}

void SamplesOf(ByteSpan bytes, bool sixteen_bit, std::vector<int16_t>& samples) {
    if (sixteen_bit) {
        samples.resize(bytes.size() / 2);
        for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);
    } else {
        samples.resize(bytes.size());
        for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t((bytes[i] - 128) * 256);
    }
}

void EncodeSWFADPCM(swf::TBitsEngine& engine, TStream& source, int64_t byte_count, bool flush, bool continuation,
                    bool stereo, bool sixteen_bit, int bits) {
    TSWFADPCMEncoder encoder(engine, bits, stereo);
    if (!continuation) encoder.WriteCodeSize();
    const Bytes bytes = source.ReadBytes(std::min(byte_count, source.Remaining()));
    encoder.Encode(SamplesOf(bytes, sixteen_bit));
    if (flush) encoder.Flush();
}

}  // namespace reelpost::movie
