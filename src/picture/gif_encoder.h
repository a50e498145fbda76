#pragma once

#include <array>
#include <exception>

#include "picture/gif_coding.h"

namespace reelpost::picture {

/// Collects bytes into data sub-blocks of 255 bytes; destroying it writes the last, shorter one.
class TGIFWriter {
public:
    explicit TGIFWriter(TStream& target) : target_(target) {}
    TGIFWriter(const TGIFWriter&) = delete;
    /// While an exception is on its way, a failing write must not end the program.
    ~TGIFWriter() noexcept(false) {
        if (std::uncaught_exceptions() == 0) {
            Flush();
            return;
        }
        try {
            Flush();
        } catch (...) {
        }
    }

    void WriteByte(uint8_t byte) {
        buffer_[count_++] = byte;
        if (count_ == 256) Flush();
    }
    void Flush() {
        if (count_ <= 1) return;
        buffer_[0] = count_ - 1;
        target_.WriteBuffer(buffer_.data(), count_);
        count_ = 1;
    }

private:
    TStream& target_;
    std::array<uint8_t, 256> buffer_;
    int count_ = 1;
};

/// What both encoders share: the codes' widths, the bit bucket and the order in which the pixels are read.
class TGIFEncoder {
public:
    TGIFEncoder(TStream& stream, const TGIFPixels& pixels, int bits_per_pixel, int colors);
    virtual ~TGIFEncoder() = default;

    /// Writes the minimum code size, the codes and the terminator.
    void Compress();

protected:
    virtual void Output(int code);
    virtual void Clear();
    virtual void DoCompress() = 0;

    /// Calls `use` for every pixel in the order they are stored; raises for a value outside the table.
    template <typename Use>
    void ForEachPixel(Use use) {
        for (int i = 0; i < pixels_.height; ++i) {
            const int y = pixels_.interlaced ? InterlacedRow(i, pixels_.height) : i;
            const uint8_t* row = pixels_.data + int64_t{y} * pixels_.width;
            for (int x = 0; x < pixels_.width; ++x) {
                if (row[x] >= max_color_) ColorNotInTable();
                use(row[x]);
            }
        }
    }
    [[noreturn]] static void ColorNotInTable();

    TStream& stream_;
    TGIFPixels pixels_;
    int max_color_;
    int bits_per_pixel_;
    std::unique_ptr<TGIFWriter> writer_;
    uint32_t output_bucket_ = 0;
    int output_bits_ = 0;
    bool clear_flag_ = false;
    int bits_per_code_ = 0, initial_bits_per_code_ = 0, max_code_ = 0;
    int clear_code_ = 0, eof_code_ = 0, base_code_ = 0;
};

}  // namespace reelpost::picture
