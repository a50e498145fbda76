#include "picture/gif_encoder.h"

#include <cstring>

#include "picture/gif_bytes.h"
#include "picture/gif_exception.h"

namespace reelpost::picture {

TGIFEncoder::TGIFEncoder(TStream& stream, const TGIFPixels& pixels, int bits_per_pixel, int colors)
    : stream_(stream), pixels_(pixels), max_color_(colors), bits_per_pixel_(std::max(2, bits_per_pixel)) {}

void TGIFEncoder::ColorNotInTable() { Error("Color not in color table"); }

void TGIFEncoder::Compress() {
    initial_bits_per_code_ = bits_per_pixel_ + 1;
    picture::WriteByte(stream_, bits_per_pixel_);
    bits_per_code_ = initial_bits_per_code_;
    max_code_ = (1 << bits_per_code_) - 1;
    clear_code_ = 1 << bits_per_pixel_;
    eof_code_ = clear_code_ + 1;
    base_code_ = clear_code_ + 2;
    output_bucket_ = 0;
    output_bits_ = 0;
    writer_ = std::make_unique<TGIFWriter>(stream_);
    // The sub-blocks written so far reach the stream also when a pixel is refused.
    struct Finish {
        TGIFEncoder& encoder;
        ~Finish() { encoder.writer_.reset(); }
    } finish{*this};
    if (pixels_.data != nullptr && pixels_.width > 0 && pixels_.height > 0) DoCompress();
    Output(eof_code_);
    while (output_bits_ > 0) {
        writer_->WriteByte(output_bucket_ & 0xFF);
        output_bucket_ >>= 8;
        output_bits_ -= 8;
    }
    writer_.reset();
    picture::WriteByte(stream_, 0);
}

void TGIFEncoder::Output(int code) {
    output_bucket_ = output_bits_ > 0 ? (output_bucket_ & ((1u << output_bits_) - 1)) | code << output_bits_ : code;
    output_bits_ += bits_per_code_;
    while (output_bits_ >= 8) {
        writer_->WriteByte(output_bucket_ & 0xFF);
        output_bucket_ >>= 8;
        output_bits_ -= 8;
    }
}

void TGIFEncoder::Clear() {
    clear_flag_ = true;
    Output(clear_code_);
}

namespace {

/// Strings of the code table, found by their prefix code and last pixel in an open-addressed table.
class THashTable {
public:
    static constexpr int kSize = 8009;
    /// The probe sequence below visits this many slots before it repeats.
    static constexpr int kCycle = 4004;

    THashTable() { Clear(); }
    void Clear() { std::memset(slots_.data(), 0xFF, sizeof slots_); }

    static constexpr uint32_t kEmpty = 0xFFFFF000;

    /// The slot that holds `key`, or the empty one where it belongs.
    uint32_t* Find(uint32_t key) {
        int h = static_cast<int>(((key >> 4) ^ key) % kSize);
        for (int probe = 0;; ++probe) {
            const uint32_t slot = slots_[h];
            if (slot >= kEmpty || slot >> 12 == key) return &slots_[h];
            if (probe < kCycle) {
                h -= h == 0 ? 1 : kSize - h;
                if (h < 0) h += kSize;
            } else {
                // Every slot of the cycle was taken: go on through the others.
                h = h + 1 == kSize ? 0 : h + 1;
            }
        }
    }

    std::array<uint32_t, kSize> slots_;
};

class TLZWEncoder : public TGIFEncoder {
public:
    using TGIFEncoder::TGIFEncoder;

protected:
    void Output(int code) override {
        TGIFEncoder::Output(code);
        if (free_entry_ > max_code_ || clear_flag_) {
            if (clear_flag_) {
                bits_per_code_ = initial_bits_per_code_;
                max_code_ = (1 << bits_per_code_) - 1;
                clear_flag_ = false;
            } else {
                ++bits_per_code_;
                max_code_ = bits_per_code_ == 12 ? 4096 : (1 << bits_per_code_) - 1;
            }
        }
    }

    void Clear() override {
        TGIFEncoder::Clear();
        table_->Clear();
        free_entry_ = clear_code_ + 2;
    }

    void DoCompress() override {
        table_ = std::make_unique<THashTable>();
        Clear();
        bool first = true;
        ForEachPixel([&](uint8_t pixel) {
            if (first) {
                prefix_ = pixel;
                first = false;
                return;
            }
            const uint32_t key = static_cast<uint32_t>(prefix_) << 8 | pixel;
            uint32_t* slot = table_->Find(key);
            if (*slot < THashTable::kEmpty) {
                prefix_ = *slot & 0xFFF;
                return;
            }
            Output(prefix_);
            prefix_ = pixel;
            if (free_entry_ < 4095) {
                *slot = key << 12 | free_entry_++;
            } else {
                Clear();
            }
        });
        Output(prefix_);
    }

private:
    int prefix_ = 0;
    int free_entry_ = 0;
    std::unique_ptr<THashTable> table_;
};

/// Codes runs of one pixel against the table that a decoder builds by itself, without a table of its own.
class TRLEEncoder : public TGIFEncoder {
public:
    using TGIFEncoder::TGIFEncoder;

protected:
    void Clear() override {
        out_bump_ = out_bump_init_;
        out_clear_ = out_clear_init_;
        out_count_ = 0;
        run_table_max_ = 0;
        TGIFEncoder::Clear();
        bits_per_code_ = initial_bits_per_code_;
    }

    void DoCompress() override {
        out_bump_init_ = clear_code_ - 1;
        out_clear_init_ = bits_per_pixel_ <= 3 ? 9 : clear_code_ - 2;
        max_codes_ = 4095 - base_code_;
        Clear();
        prefix_ = -1;
        int64_t run = 0;
        ForEachPixel([&](uint8_t pixel) {
            if (run > 0 && pixel != prefix_) {
                FlushRun(run);
                run = 0;
            }
            if (pixel == prefix_) {
                ++run;
            } else {
                prefix_ = pixel;
                run = 1;
            }
        });
        FlushRun(run);
    }

private:
    void OutputPlain(int code) {
        clear_flag_ = false;
        Output(code);
        ++out_count_;
        if (out_count_ >= out_bump_) {
            out_bump_ += 1 << bits_per_code_;
            ++bits_per_code_;
        }
        if (out_count_ >= out_clear_) Clear();
    }

    void FlushRun(int64_t count) {
        if (count == 1) return OutputPlain(prefix_);
        if (clear_flag_) return FlushFromClear(count);
        if (run_table_max_ > 1 && run_table_pixel_ == prefix_) return FlushWithTable(count);
        FlushClearOrRepeat(count);
    }

    /// Right after a clear: runs of 1, 2, 3 ... pixels, each of which the decoder enters into its table.
    void FlushFromClear(int64_t count) {
        out_clear_ = max_codes_;
        run_table_pixel_ = prefix_;
        int64_t k = 1;
        while (count > 0) {
            if (k == 1) {
                run_table_max_ = 1;
                OutputPlain(prefix_);
                count -= 1;
            } else if (count >= k) {
                run_table_max_ = k;
                OutputPlain(base_code_ + k - 2);
                count -= k;
            } else if (count == 1) {
                ++run_table_max_;
                OutputPlain(prefix_);
                count = 0;
            } else {
                ++run_table_max_;
                OutputPlain(base_code_ + count - 2);
                count = 0;
            }
            k = out_count_ == 0 ? 1 : k + 1;
        }
        out_clear_ = out_clear_init_;
        if (out_count_ >= out_clear_) Clear();
    }

    void FlushClearOrRepeat(int64_t count) {
        if (1 + TriangleCount(count, max_codes_) < count) {
            Clear();
            return FlushFromClear(count);
        }
        for (int64_t i = 0; i < count; ++i) OutputPlain(prefix_);
    }

    /// Repeats the longest run in the table, then codes what is left.
    void FlushWithTable(int64_t count) {
        const int64_t longest = run_table_max_;
        int64_t repeats = count / longest, rest = count % longest;
        int64_t rest_cost = rest > 0 ? 1 : 0;
        if (out_count_ + repeats + rest_cost > max_codes_) {
            repeats = max_codes_ - out_count_;
            rest = count - repeats * longest;
            rest_cost = 1 + TriangleCount(rest, max_codes_);
        }
        if (1 + TriangleCount(count, max_codes_) < repeats + rest_cost) {
            Clear();
            return FlushFromClear(count);
        }
        out_clear_ = max_codes_;
        for (int64_t i = 0; i < repeats; ++i) OutputPlain(base_code_ + longest - 2);
        if (rest > 0) {
            if (clear_flag_) {
                FlushFromClear(rest);
            } else if (rest == 1) {
                OutputPlain(prefix_);
            } else {
                OutputPlain(base_code_ + rest - 2);
            }
        }
        out_clear_ = out_clear_init_;
        if (out_count_ >= out_clear_) Clear();
    }

    /// How many codes a run of `count` takes when coded from a clear, with at most `limit` codes between clears.
    static int64_t TriangleCount(int64_t count, int64_t limit) {
        const int64_t per_table = limit * (limit + 1) / 2;
        int64_t cost = 0;
        while (count >= per_table) {
            cost += limit;
            count -= per_table;
        }
        if (count > 0) {
            int64_t k = IntSqrt(count);
            while (k * (k + 1) >= 2 * count) --k;
            while (k * (k + 1) < 2 * count) ++k;
            cost += k;
        }
        return cost;
    }

    static int64_t IntSqrt(int64_t x) {
        if (x < 2) return x;
        int64_t r = 1;
        for (int64_t v = x; v > 0; v >>= 2) r <<= 1;
        for (;;) {
            const int64_t v = (r + x / r) / 2;
            if (v == r || v == r + 1) return r;
            r = v;
        }
    }

    int64_t max_codes_ = 0, out_bump_init_ = 0, out_clear_init_ = 0;
    int prefix_ = -1;
    int64_t run_table_max_ = 0;
    int run_table_pixel_ = -1;
    int64_t out_count_ = 0, out_clear_ = 0, out_bump_ = 0;
};

}  // namespace

void EncodeRLE(TStream& stream, const TGIFPixels& pixels, int bits_per_pixel, int colors) {
    TRLEEncoder(stream, pixels, bits_per_pixel, colors).Compress();
}

void EncodeLZW(TStream& stream, const TGIFPixels& pixels, int bits_per_pixel, int colors) {
    TLZWEncoder(stream, pixels, bits_per_pixel, colors).Compress();
}

}  // namespace reelpost::picture
