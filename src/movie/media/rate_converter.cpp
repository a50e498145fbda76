#include "movie/media/rate_converter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <numeric>

namespace reelpost::movie {

namespace {

constexpr uint32_t kSoundRates[] = {5512, 11025, 22050, 44100};
/// The pass band ends this far below the lower Nyquist frequency, leaving the filter room to fall.
constexpr double kPassBand = 0.92;
/// Zero crossings of the sinc on each side of the centre.
constexpr double kZeroCrossings = 24;
/// Table entries per input frame of distance.
constexpr int kTableSteps = 512;
/// Rates whose outputs fall at more places between input frames than this work their kernels out as they go.
constexpr int64_t kMaxKernels = 4096;

double Blackman(double x) {
    // x runs from 0 at the centre to 1 at the kernel's edge.
    const double phase = std::numbers::pi * (x + 1);
    return 0.42 - 0.5 * std::cos(phase) + 0.08 * std::cos(2 * phase);
}

using Lanes = float __attribute__((vector_size(16)));

Lanes LanesAt(const float* values) {
    Lanes lanes;
    std::memcpy(&lanes, values, sizeof lanes);
    return lanes;
}

/// The weighted sums of `count` frames of each of `kChannels` channels, in eight running sums per channel that the
/// processor can keep going at once, four at a time.
template <int kChannels>
void WeightedSums(const float* weights, const float* const* input, int64_t count, float* sums) {
    Lanes even[kChannels] = {}, odd[kChannels] = {};
    int64_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const Lanes low = LanesAt(weights + i), high = LanesAt(weights + i + 4);
        for (int c = 0; c < kChannels; ++c) {
            even[c] += low * LanesAt(input[c] + i);
            odd[c] += high * LanesAt(input[c] + i + 4);
        }
    }
    for (int c = 0; c < kChannels; ++c) {
        const Lanes total = even[c] + odd[c];
        sums[c] = (total[0] + total[1]) + (total[2] + total[3]);
    }
    for (; i < count; ++i)
        for (int c = 0; c < kChannels; ++c) sums[c] += weights[i] * input[c][i];
}

/// The nearest sample, halves away from zero.
int16_t Rounded(float sum) { return int16_t(std::clamp(sum, -32768.0F, 32767.0F) + (sum < 0 ? -0.5F : 0.5F)); }

}  // namespace

uint32_t SoundRateFor(uint32_t source_rate) {
    for (uint32_t rate : kSoundRates)
        if (source_rate <= rate) return rate;
    return kSoundRates[std::size(kSoundRates) - 1];
}

bool IsSoundRate(uint32_t rate) {
    // The lowest rate is 5,512.5 Hz, which files write either way.
    return rate == 5513 || std::find(std::begin(kSoundRates), std::end(kSoundRates), rate) != std::end(kSoundRates);
}

TRateConverter::TRateConverter(uint32_t source_rate, uint32_t target_rate, int channels)
    : source_rate_(source_rate), target_rate_(target_rate), channels_(channels) {
    bandwidth_ = kPassBand * std::min(1.0, double(target_rate) / source_rate);
    half_width_ = kZeroCrossings / bandwidth_;
    table_.resize(size_t(std::ceil(half_width_ * kTableSteps)) + 2);
    for (size_t i = 0; i < table_.size(); ++i) {
        const double distance = double(i) / kTableSteps;
        if (distance >= half_width_) break;
        const double x = bandwidth_ * distance;
        const double sinc = x == 0 ? 1 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
        table_[i] = float(bandwidth_ * sinc * Blackman(distance / half_width_));
    }
    const uint32_t common = std::gcd(source_rate, target_rate);
    step_ = source_rate / common;
    phases_ = target_rate / common;
    if (phases_ > kMaxKernels) return;
    kernels_.resize(size_t(phases_));
    for (int64_t phase = 0; phase < phases_; ++phase) MakeKernel(phase, kernels_[size_t(phase)]);
}

int64_t TRateConverter::OutputFrames(int64_t source_frames, uint32_t source_rate, uint32_t target_rate) {
    return (source_frames * target_rate + source_rate - 1) / source_rate;
}

void TRateConverter::Reset() {
    for (std::vector<float>& plane : input_) plane.clear();
    consumed_ = 0;
    first_frame_ = input_frames_ = next_output_ = 0;
    finished_ = false;
}

float TRateConverter::Weight(double distance) const {
    const double position = std::abs(distance) * kTableSteps;
    const size_t index = size_t(position);
    if (index + 1 >= table_.size()) return 0;
    const float fraction = float(position - double(index));
    return table_[index] + (table_[index + 1] - table_[index]) * fraction;
}

void TRateConverter::Push(std::span<const int16_t> samples, std::vector<int16_t>& out) {
    if (finished_) return;
    const size_t frames = samples.size() / channels_;
    for (int c = 0; c < channels_; ++c) {
        std::vector<float>& plane = input_[c];
        const size_t from = plane.size();
        plane.resize(from + frames);
        for (size_t i = 0; i < frames; ++i) plane[from + i] = samples[i * channels_ + c];
    }
    input_frames_ += int64_t(frames);
    Produce(out);
}

void TRateConverter::Finish(std::vector<int16_t>& out) {
    if (finished_) return;
    finished_ = true;
    Produce(out);
    for (std::vector<float>& plane : input_) plane.clear();
    consumed_ = 0;
}

void TRateConverter::MakeKernel(int64_t phase, Kernel& kernel) const {
    // The output falls `fraction` of a frame after an input frame; its kernel reaches half its width either way.
    const double fraction = double(phase) / phases_;
    kernel.First = int64_t(std::ceil(fraction - half_width_));
    const int64_t last = int64_t(std::floor(fraction + half_width_));
    kernel.Weights.resize(size_t(last - kernel.First + 1));
    double total = 0;
    for (size_t i = 0; i < kernel.Weights.size(); ++i)
        total += kernel.Weights[i] = Weight(fraction - double(kernel.First + int64_t(i)));
    // Normalised, so that a constant stays the same constant.
    for (float& weight : kernel.Weights) weight = float(weight / total);
}

void TRateConverter::Produce(std::vector<int16_t>& out) {
    const int64_t last_output = OutputFrames(input_frames_, source_rate_, target_rate_);
    Kernel computed;
    // The output's place in the input, as a whole frame and a phase between it and the next, moved on by whole
    // frames and phases from one output to the next.
    const int64_t whole_step = step_ / phases_, phase_step = step_ % phases_;
    int64_t base = next_output_ * step_ / phases_, phase = next_output_ * step_ % phases_;
    for (; next_output_ < last_output; ++next_output_, base += whole_step, phase += phase_step) {
        if (phase >= phases_) phase -= phases_, ++base;
        const Kernel* kernel = &computed;
        if (kernels_.empty())
            MakeKernel(phase, computed);
        else
            kernel = &kernels_[size_t(phase)];
        const int64_t first = base + kernel->First, last = first + int64_t(kernel->Weights.size()) - 1;
        // Until the input is finished, an output waits for every input frame its kernel covers.
        if (!finished_ && last >= input_frames_) break;
        const int64_t from = std::max(first, first_frame_), to = std::min(last, input_frames_ - 1);
        float sums[2] = {};
        if (from <= to) {
            const float* weights = &kernel->Weights[size_t(from - first)];
            const size_t start = consumed_ + size_t(from - first_frame_);
            const float* input[2] = {input_[0].data() + start, input_[channels_ - 1].data() + start};
            if (channels_ == 2)
                WeightedSums<2>(weights, input, to - from + 1, sums);
            else
                WeightedSums<1>(weights, input, to - from + 1, sums);
        }
        for (int c = 0; c < channels_; ++c) out.push_back(Rounded(sums[c]));
    }
    // Keep the input that outputs still to come reach back to.
    const double next_centre = double(next_output_ * source_rate_) / target_rate_;
    const int64_t keep_from =
        std::clamp<int64_t>(int64_t(std::floor(next_centre - half_width_)), first_frame_, input_frames_);
    consumed_ += size_t(keep_from - first_frame_);
    first_frame_ = keep_from;
    // The frames no output reaches any more move out only once they outnumber those kept, so that each frame
    // moves a few times at most.
    if (consumed_ > input_[0].size() - consumed_) {
        for (int c = 0; c < channels_; ++c)
            input_[c].erase(input_[c].begin(), input_[c].begin() + ptrdiff_t(consumed_));
        consumed_ = 0;
    }
}

}  // namespace reelpost::movie
