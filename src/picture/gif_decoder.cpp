#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "picture/gif_bytes.h"
#include "picture/gif_coding.h"
#include "picture/gif_exception.h"

namespace reelpost::picture {

namespace {

constexpr int kMaxCodes = 4096;
/// The first codes are one bit wider than this, and none is wider than 12 bits.
constexpr int kMaxMinimumSize = 11;
/// Literals above this reach beyond any colour table.
constexpr int kMaxColorIndex = 255;
/// No string of the table is longer than the table; a longer chain can only be a cycle.
constexpr int kStackSize = 8192;

/// Turns a frame's LZW codes back into colour indexes, code by code over a window of the current sub-block.
class LZWDecoder {
public:
    LZWDecoder(TStream& stream, int minimum_size, const TWarningSink& warn)
        : stream_(stream), warn_(warn), minimum_size_(minimum_size), clear_code_(1 << minimum_size) {
        end_code_ = clear_code_ + 1;
        ResetTable();
    }

    /// Fills a row, answering false when the data ended first.
    bool ReadRow(uint8_t* row, int width) {
        for (int x = 0; x < width;) {
            if (stack_size_ > 0) {
                // Locals, for the bytes stored would otherwise make the compiler read the members again each time.
                const int count = std::min(stack_size_, width - x);
                const uint8_t* top = stack_.data() + stack_size_;
                uint8_t* out = row + x;
                for (int i = 0; i < count; ++i) out[i] = top[-1 - i];
                stack_size_ -= count;
                x += count;
                continue;
            }
            const int value = NextValue();
            if (value < 0) return false;
            row[x++] = value;
        }
        return true;
    }

    /// Decodes into consecutive bytes, as long as every code names a string that the table holds or the one it adds
    /// next: each is then a copy of earlier output. Answers how many pixels it gave, all `count` or as many as the
    /// data held, or -1 at the first code that is not of that kind, having given only what the codes before it give.
    int64_t DecodeConsecutive(uint8_t* out, int64_t count) {
        int64_t at = 0, old_at = 0;
        int old_length = 0;
        bool after_clear = true;
        while (at < count) {
            const int code = NextCode();
            if (code < 0) return at;
            if (code == clear_code_) {
                ResetTable();
                after_clear = true;
                continue;
            }
            if (code == end_code_) {
                SkipToTerminator();
                return at;
            }
            const int64_t room = count - at;
            int length = 1;
            const bool first = after_clear;
            if (first) {
                if (code >= clear_code_) return -1;
                out[at] = static_cast<uint8_t>(code);
                after_clear = false;
            } else if (code < clear_code_) {
                out[at] = static_cast<uint8_t>(code);
            } else if (code < max_code_) {
                length = lengths_[code];
                std::memcpy(out + at, out + starts_[code], std::min<int64_t>(length, room));
            } else if (code == max_code_) {
                // The previous string and its own first pixel.
                length = old_length + 1;
                std::memcpy(out + at, out + old_at, std::min<int64_t>(old_length, room));
                if (room > old_length) out[at + old_length] = out[old_at];
            } else {
                return -1;
            }
            if (!first && max_code_ < kMaxCodes) {
                starts_[max_code_] = old_at;
                lengths_[max_code_] = old_length + 1;
                ++max_code_;
                if (max_code_ >= max_code_size_ && max_code_size_ < kMaxCodes) {
                    max_code_size_ *= 2;
                    ++code_size_;
                }
            }
            old_at = at;
            old_length = length;
            at += std::min<int64_t>(length, room);
        }
        return at;
    }

    /// Reads the frame's remaining sub-blocks, so that the stream stands just after its terminator.
    void SkipToTerminator() {
        if (zero_block_seen_) return;
        zero_block_seen_ = true;
        for (int size; (size = ReadByte(stream_)) > 0;) stream_.Seek(size, soCurrent);
    }

private:
    void ResetTable() {
        for (int i = 0; i < clear_code_; ++i) {
            prefix_[i] = 0;
            suffix_[i] = i;
        }
        std::memset(prefix_.data() + clear_code_, 0, (kMaxCodes - clear_code_) * sizeof prefix_[0]);
        std::memset(suffix_.data() + clear_code_, 0, kMaxCodes - clear_code_);
        code_size_ = minimum_size_ + 1;
        max_code_size_ = 2 * clear_code_;
        max_code_ = clear_code_ + 2;
        stack_size_ = 0;
    }

    int NextValue() {
        for (;;) {
            int code = NextCode();
            if (code < 0) return code;
            if (code == clear_code_) {
                ResetTable();
                do code = NextCode();
                while (code == clear_code_);
                if (code < 0) return code;
                if (code != end_code_) {
                    first_code_ = old_code_ = code;
                    return code < clear_code_ ? Literal(code) : code;
                }
            }
            if (code == end_code_) {
                SkipToTerminator();
                return -2;
            }
            const int incoming = code;
            if (code >= max_code_) {
                Push(first_code_);
                code = old_code_;
            }
            int size = stack_size_;
            uint8_t* stack = stack_.data();
            const uint16_t* prefix = prefix_.data();
            const uint8_t* suffix = suffix_.data();
            for (const int clear = clear_code_; code >= clear;) {
                if (size >= kStackSize) Error("Circular decoder table entry");
                stack[size++] = suffix[code];
                const int next = prefix[code];
                if (next == code) Error("Circular decoder table entry");
                code = next;
            }
            stack_size_ = size;
            first_code_ = Literal(code);
            Push(first_code_);
            if (max_code_ < kMaxCodes) {
                prefix_[max_code_] = old_code_;
                suffix_[max_code_] = first_code_;
                ++max_code_;
                if (max_code_ >= max_code_size_ && max_code_size_ < kMaxCodes) {
                    max_code_size_ *= 2;
                    ++code_size_;
                }
            }
            old_code_ = incoming;
            if (stack_size_ > 0) return stack_[--stack_size_];
        }
    }

    int Literal(int code) const {
        if (code > kMaxColorIndex) Error(kInvalidColorIndex);
        return code;
    }

    void Push(int value) {
        if (stack_size_ >= kStackSize) Error("Circular decoder table entry");
        stack_[stack_size_++] = value;
    }

    int NextCode() {
        if (fresh_) {
            // The first call always sets the table up.
            fresh_ = false;
            return clear_code_;
        }
        while (bit_position_ + code_size_ > valid_bits_) {
            if (done_) {
                if (bit_position_ >= valid_bits_) warn_("Decoder bit buffer under-run");
                return -1;
            }
            if (!Refill()) return -1;
        }
        const uint8_t* bytes = buffer_.data() + (bit_position_ >> 3);
        const uint32_t window = bytes[0] | bytes[1] << 8 | bytes[2] << 16;
        const int code = window >> (bit_position_ & 7) & ((1 << code_size_) - 1);
        bit_position_ += code_size_;
        return code;
    }

    /// Moves the next sub-block into the window behind the last two bytes of the previous one.
    bool Refill() {
        buffer_[0] = buffer_[last_byte_ - 2];
        buffer_[1] = buffer_[last_byte_ - 1];
        int size = ReadByte(stream_);
        if (size < 0) return false;
        if (size == 0) {
            zero_block_seen_ = done_ = true;
        } else {
            const int64_t left = stream_.Remaining();
            if (left < size) {
                warn_(kPrematureEnd);
                size = static_cast<int>(std::max<int64_t>(left, 0));
                if (size == 0) done_ = true;
            }
            ReadCheck(stream_, buffer_.data() + 2, size);
        }
        last_byte_ = 2 + size;
        bit_position_ = bit_position_ - valid_bits_ + 16;
        valid_bits_ = (2 + size) * 8;
        return true;
    }

    TStream& stream_;
    const TWarningSink& warn_;
    const int minimum_size_;
    const int clear_code_;
    int end_code_;
    int code_size_ = 0, max_code_ = 0, max_code_size_ = 0;
    int first_code_ = 0, old_code_ = 0;
    std::array<uint16_t, kMaxCodes> prefix_;
    std::array<uint8_t, kMaxCodes> suffix_;
    std::array<uint8_t, kStackSize> stack_;
    /// Where the string of each entry starts in consecutive output, and its length.
    std::array<int64_t, kMaxCodes> starts_;
    std::array<int, kMaxCodes> lengths_;
    int stack_size_ = 0;
    /// Two bytes kept from the previous block, 255 of this one, and slack for reading three at a time.
    std::array<uint8_t, 2 + 255 + 3> buffer_{};
    int bit_position_ = 0, valid_bits_ = 0, last_byte_ = 2;
    bool done_ = false, zero_block_seen_ = false, fresh_ = true;
};

}  // namespace

int InterlacedRow(int index, int height) {
    constexpr int kStarts[] = {0, 4, 2, 1}, kSteps[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        const int rows = height > kStarts[pass] ? (height - kStarts[pass] + kSteps[pass] - 1) / kSteps[pass] : 0;
        if (index < rows) return kStarts[pass] + index * kSteps[pass];
        index -= rows;
    }
    return -1;
}

int64_t ImageDataSize(TStream& stream) {
    const int64_t start = stream.Position();
    int64_t size = 0;
    ReadByte(stream);  // The code size.
    for (int block; (block = ReadByte(stream)) > 0;) {
        const int64_t present = std::min<int64_t>(block, stream.Remaining());
        size += present;
        stream.Seek(present, soCurrent);
    }
    stream.SetPosition(start);
    return size;
}

int64_t MostPixelsOfImageData(int64_t bytes) {
    // The table grows by one string a code, each at most one longer than the longest before it, so the n-th code
    // after a clear stands for a few more than n pixels at most, and for no more than the table holds. Codes are
    // taken at their narrowest, from a table of the fewest roots.
    constexpr int kFirstFree = 3, kSlack = 3;
    int64_t bits = 8 * bytes, pixels = 0;
    for (int code = 0; code < kMaxCodes; ++code) {
        const int width = std::clamp(int(std::bit_width(unsigned(kFirstFree + code))) - 1, 1, kMaxMinimumSize + 1);
        if (bits < width) return pixels;
        bits -= width;
        pixels += code + kSlack;
    }
    return pixels + bits / (kMaxMinimumSize + 1) * (kMaxCodes + kSlack);
}

void DecodeImageData(TStream& stream, const TGIFPixels& pixels, const TWarningSink& warn) {
    int minimum_size = ReadByte(stream);
    if (minimum_size < 0) return;
    if (minimum_size > kMaxMinimumSize) Error("Invalid minimum code size");
    if (minimum_size >= 2 && minimum_size <= 8) {
        // Sound data decodes by copying what it gave before; anything else, or a warning, goes the long way round.
        const int64_t start = stream.Position();
        bool irregular = false;
        const TWarningSink quiet = [&](const std::string&) { irregular = true; };
        auto fast = std::make_unique<LZWDecoder>(stream, minimum_size, quiet);
        const int64_t count = int64_t{pixels.width} * pixels.height;
        Bytes consecutive(pixels.interlaced ? count : 0);
        uint8_t* out = pixels.interlaced ? consecutive.data() : pixels.data;
        const int64_t given = fast->DecodeConsecutive(out, count);
        if (given >= 0 && !irregular) {
            fast->SkipToTerminator();
            for (int i = 0; pixels.interlaced && int64_t{i} * pixels.width < given; ++i) {
                std::memcpy(pixels.data + int64_t{InterlacedRow(i, pixels.height)} * pixels.width,
                            out + int64_t{i} * pixels.width,
                            std::min<int64_t>(pixels.width, given - int64_t{i} * pixels.width));
            }
            return;
        }
        stream.SetPosition(start);
    }
    auto decoder = std::make_unique<LZWDecoder>(stream, minimum_size, warn);
    for (int i = 0; i < pixels.height; ++i) {
        const int y = pixels.interlaced ? InterlacedRow(i, pixels.height) : i;
        if (!decoder->ReadRow(pixels.data + int64_t{y} * pixels.width, pixels.width)) break;
    }
    decoder->SkipToTerminator();
}

}  // namespace reelpost::picture
