#include "image/core/quantize/neuquant.h"

#include <climits>

#include "image/core/buffer/raster_bitmap.h"
#include "platform/base/rounding.h"

namespace reelpost::image {

namespace {

// The fixed-point numbers of the network, by their fraction bits.
constexpr int kColorBits = 4;
constexpr int kFrequencyBits = 16;
constexpr int kAlphaBits = 10;
constexpr int kRadiusBits = 6;
constexpr int kFalloffBits = 8;

/// Each contest moves a frequency 1/1024 of the way to its new value.
constexpr int kForgettingShift = 10;
constexpr int kLearningCycles = 100;
constexpr int kRadiusDecrement = 30;

struct Neuron {
    int blue, green, red;

    int DistanceTo(const Neuron& other) const {
        return std::abs(blue - other.blue) + std::abs(green - other.green) + std::abs(red - other.red);
    }

    void MoveToward(const Neuron& sample, int rate, int rate_bits) {
        blue -= rate * (blue - sample.blue) / (1 << rate_bits);
        green -= rate * (green - sample.green) / (1 << rate_bits);
        red -= rate * (red - sample.red) / (1 << rate_bits);
    }
};

class Network {
public:
    explicit Network(int size)
        : frequency_(size, (1 << kFrequencyBits) / size), bias_(size), radius_(size >> 3 << kRadiusBits) {
        for (int64_t i = 0; i < size; ++i) {
            const int level = static_cast<int>((i << (8 + kColorBits)) / size);
            neurons_.push_back({level, level, level});
        }
        UpdateNeighborRates();
    }

    void Learn(TRGB color) {
        const Neuron sample{color.B << kColorBits, color.G << kColorBits, color.R << kColorBits};
        const int winner = Contest(sample);
        neurons_[winner].MoveToward(sample, alpha_, kAlphaBits);
        for (int distance = 1; distance < std::ssize(neighbor_rates_); ++distance) {
            for (const int neighbor : {winner - distance, winner + distance}) {
                if (neighbor >= 0 && neighbor < std::ssize(neurons_))
                    neurons_[neighbor].MoveToward(sample, neighbor_rates_[distance], kAlphaBits + kFalloffBits);
            }
        }
    }

    /// Makes the network learn more slowly, and more locally.
    void Cool(int alpha_decrement) {
        alpha_ -= alpha_ / alpha_decrement;
        radius_ -= radius_ / kRadiusDecrement;
        UpdateNeighborRates();
    }

    TRGB ColorOf(size_t index) const {
        const Neuron& neuron = neurons_[index];
        return MakeRGB(neuron.red >> kColorBits, neuron.green >> kColorBits, neuron.blue >> kColorBits);
    }

private:
    /// The nearest neuron, with a handicap for those that are nearest often, so that none stays unused.
    int Contest(const Neuron sample) {
        int nearest = 0, winner = 0, nearest_distance = INT_MAX, winner_distance = INT_MAX;
        for (int i = 0; i < std::ssize(neurons_); ++i) {
            const int distance = neurons_[i].DistanceTo(sample);
            if (distance < nearest_distance) nearest = i, nearest_distance = distance;
            const int biased = distance - (bias_[i] >> (kFrequencyBits - kColorBits));
            if (biased < winner_distance) winner = i, winner_distance = biased;
            const int forgotten = frequency_[i] >> kForgettingShift;
            frequency_[i] -= forgotten;
            bias_[i] += forgotten << kForgettingShift;
        }
        frequency_[nearest] += 1 << (kFrequencyBits - kForgettingShift);
        bias_[nearest] -= 1 << kFrequencyBits;
        return winner;
    }

    void UpdateNeighborRates() {
        const int64_t reach = radius_ >> kRadiusBits;
        neighbor_rates_.resize(reach);
        for (int64_t i = 0; i < reach; ++i)
            neighbor_rates_[i] = alpha_ * static_cast<int>(((reach * reach - i * i) << kFalloffBits) / (reach * reach));
    }

    std::vector<Neuron> neurons_;
    std::vector<int> frequency_;
    std::vector<int> bias_;
    std::vector<int> neighbor_rates_;
    int alpha_ = 1 << kAlphaBits;
    int radius_;
};

/// A prime that does not divide the count, so that the samples spread over the whole image.
int SampleStep(int64_t pixel_count) {
    for (const int prime : {499, 491, 487}) {
        if (pixel_count % prime != 0) return prime;
    }
    return 503;
}

void Train(Network& network, const TRasterBitmap& source, int quality) {
    const int width = source.Width();
    const int64_t pixel_count = int64_t{width} * source.Height();
    const int factor = NeuQuantSampleFactor(pixel_count, quality);
    const int64_t samples = pixel_count / factor;
    const int64_t cycle = std::max<int64_t>(samples / kLearningCycles, 1);
    const int step = SampleStep(pixel_count);
    for (int64_t done = 1, position = 0; done <= samples; ++done, position = (position + step) % pixel_count) {
        network.Learn(source.GetPixelRGB(position % width, position / width));
        if (done % cycle == 0) network.Cool(30 + (factor - 1) / 3);
    }
}

}  // namespace

int NeuQuantSampleFactor(int64_t pixel_count, int quality) {
    if (quality != -1) return (100 - std::clamp(quality, 0, 100)) * 29 / 100 + 1;
    return pixel_count < 2000 ? 1 : std::min(Round((pixel_count - 2000) * 13 / 148000.0 + 2), 30);
}

NeuQuant::NeuQuant(const TRasterBitmap& source, std::span<TRGB> palette, int quality) {
    Network network(static_cast<int>(palette.size()));
    Train(network, source, quality);
    for (int i = 0; i < std::ssize(palette); ++i) {
        palette[i] = network.ColorOf(i);
        entries_.push_back({palette[i], i});
    }
    SortByGreen();
    BuildGreenIndex();
}

void NeuQuant::SortByGreen() {
    // A selection sort: the order in which it leaves equal greens decides between equally near entries.
    for (auto next = entries_.begin(); next != entries_.end(); ++next) {
        std::iter_swap(next,
                       std::ranges::min_element(next, entries_.end(), {}, [](const Entry& e) { return e.color.G; }));
    }
}

void NeuQuant::BuildGreenIndex() {
    const int last = static_cast<int>(entries_.size()) - 1;
    for (int green = 0, first = 0; green < 256; ++green) {
        int end = first;
        while (end <= last && entries_[end].color.G == green) ++end;
        green_index_[green] = std::min((first + std::min(end, last)) / 2, last);
        first = end;
    }
}

int NeuQuant::IndexOf(TRGB color) const {
    int best = 0, best_distance = INT_MAX;
    // Answers whether entries further out on that side can still be nearer.
    const auto consider = [&](int position, int side) {
        if (position < 0 || position >= std::ssize(entries_)) return false;
        const Entry& entry = entries_[position];
        const int green = entry.color.G - color.G;
        if (green * side >= best_distance) return false;
        const int distance = std::abs(green) + std::abs(entry.color.B - color.B) + std::abs(entry.color.R - color.R);
        if (distance < best_distance) best = entry.index, best_distance = distance;
        return true;
    };
    int up = green_index_[color.G], down = up - 1;
    for (bool upward = true, downward = true; upward || downward;) {
        upward = upward && consider(up++, 1);
        downward = downward && consider(down--, -1);
    }
    return best;
}

}  // namespace reelpost::image
