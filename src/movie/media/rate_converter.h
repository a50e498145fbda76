#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace reelpost::movie {

/// The sample rate that SWF sounds store for a source rate: the nearest of 5,512, 11,025, 22,050 and 44,100 Hz at
/// or above it, 44,100 at most.
uint32_t SoundRateFor(uint32_t source_rate);
/// Whether a sound of that rate is stored without changing its rate.
bool IsSoundRate(uint32_t rate);

/// Changes the sample rate of interleaved 16-bit samples, piece by piece: each output sample is the input weighted
/// by a windowed sinc whose cut-off lies below the lower of the two rates' Nyquist frequencies, so that nothing
/// above it folds back into the sound.
class TRateConverter {
public:
    TRateConverter(uint32_t source_rate, uint32_t target_rate, int channels);

    /// The sample frames that `source_frames` input frames give, once the input is finished.
    static int64_t OutputFrames(int64_t source_frames, uint32_t source_rate, uint32_t target_rate);

    /// Appends to `out` the output frames that the input so far decides.
    void Push(std::span<const int16_t> samples, std::vector<int16_t>& out);
    /// Ends the input with silence and appends the output frames still owed.
    void Finish(std::vector<int16_t>& out);
    bool Finished() const { return finished_; }
    /// Starts again, before any input.
    void Reset();

private:
    /// The weights of the input frames around an output, from the input frame `First` after the output's own.
    struct Kernel {
        int64_t First = 0;
        std::vector<float> Weights;
    };

    void MakeKernel(int64_t phase, Kernel& kernel) const;
    void Produce(std::vector<int16_t>& out);
    float Weight(double distance) const;

    uint32_t source_rate_, target_rate_;
    int channels_;
    /// Half the kernel's width, in input frames.
    double half_width_;
    /// The cut-off as a share of the input rate, doubled.
    double bandwidth_;
    /// The kernel over one half, sampled finely.
    std::vector<float> table_;
    /// Each output lies `step_ / phases_` input frames after the one before, so the outputs fall at `phases_`
    /// places between two input frames; the kernels of those places, when they are few enough to keep.
    int64_t step_ = 1, phases_ = 1;
    std::vector<Kernel> kernels_;
    /// Input frames from `first_frame_` on, a run per channel, each starting `consumed_` frames in.
    std::vector<float> input_[2];
    size_t consumed_ = 0;
    int64_t first_frame_ = 0, input_frames_ = 0;
    int64_t next_output_ = 0;
    bool finished_ = false;
};

}  // namespace reelpost::movie
