#include "image/codecs/tiff/tiff_lzw.h"

#include <array>
#include <numeric>

#include "image/codecs/tiff/code_bits.h"

namespace reelpost::image {
namespace {

constexpr uint32_t kClearCode = 256;
constexpr uint32_t kEndCode = 257;
constexpr uint32_t kFirstFreeCode = 258;
constexpr uint32_t kCodeCount = 4096;
constexpr int kMinWidth = 9;
constexpr int kMaxWidth = 12;

/// TIFF widens its codes one entry earlier than GIF does.
constexpr bool NeedsWiderCodes(uint32_t next_code, int width) {
    return next_code + 1 >= 1u << width && width < kMaxWidth;
}

/// Every string of the table has been put out before, so an entry only says where. The output is kept from the last
/// clear code on, after the 256 single bytes.
class LzwDecoder final : public TStripDecoder {
public:
    explicit LzwDecoder(ByteSpan strip) : state_{CodeReader(strip)}, output_(kLiterals) {
        std::iota(output_.begin(), output_.end(), 0);
        for (uint32_t code = 0; code < kLiterals; ++code) table_[code] = {code, 1};
    }

    bool ReadRow(std::span<uint8_t> row) override {
        while (state_.end - delivered_ < row.size()) {
            output_.resize(std::max(output_.size(), delivered_ + row.size() + kCodeCount + kShortString));
            if (!DecodeUpTo(delivered_ + row.size())) return false;
        }
        std::memcpy(row.data(), &output_[delivered_], row.size());
        delivered_ += row.size();
        return true;
    }

private:
    static constexpr uint32_t kLiterals = 256;
    static constexpr size_t kShortString = 16;

    struct String {
        uint32_t start, length;
    };
    struct State {
        CodeReader codes;
        int width = kMinWidth;
        uint32_t next_code = kFirstFreeCode;
        /// 0 before the first string.
        uint32_t previous_length = 0;
        uint32_t end = kLiterals;
    };

    /// Also stops at a clear code.
    bool DecodeUpTo(size_t wanted_end) {
        State s = state_;
        uint8_t* const output = output_.data();
        while (s.end < wanted_end) {
            if (s.codes.Remaining() < s.width) return false;
            const uint32_t code = s.codes.Read(s.width);
            if (code - kClearCode <= kEndCode - kClearCode) {
                Clear(s);
                return code == kClearCode;
            }
            if (s.previous_length != 0) {
                if (s.next_code == kCodeCount) return false;
                table_[s.next_code++] = {s.end - s.previous_length, s.previous_length + 1};
                s.width += NeedsWiderCodes(s.next_code, s.width);
            }
            if (code >= s.next_code) return false;
            const String string = table_[code];
            CopyString(output + s.end, output + string.start, string.length);
            // The newest entry ends with the byte that has only just been put out.
            if (code + 1 == s.next_code) output[s.end + string.length - 1] = output[s.end];
            s.end += s.previous_length = string.length;
        }
        state_ = s;
        return true;
    }

    static void CopyString(uint8_t* target, const uint8_t* source, size_t length) {
        if (length > kShortString) return void(std::memmove(target, source, length));
        uint8_t block[kShortString];
        std::memcpy(block, source, sizeof block);
        std::memcpy(target, block, sizeof block);
    }

    void Clear(State reached) {
        const uint32_t undelivered = reached.end - delivered_;
        if (delivered_ > kLiterals) std::memmove(&output_[kLiterals], &output_[delivered_], undelivered);
        delivered_ = kLiterals;
        state_ = {.codes = reached.codes, .end = kLiterals + undelivered};
    }

    State state_;
    std::array<String, kCodeCount> table_;
    Bytes output_;
    size_t delivered_ = kLiterals;
};

class LzwEncoder final : public TStripEncoder {
public:
    explicit LzwEncoder(TStream& stream) : stream_(stream) {}

    void WriteRow(ByteSpan row) override {
        if (row.empty()) return;
        State s = Begin(row.size());
        if (s.prefix == kClearCode) {
            s.codes.Put(kClearCode, s.width);
            s.prefix = row[0];
            row = row.subspan(1);
        }
        for (const uint8_t byte : row) Add(s, byte);
        End(s);
    }

    void Finish() override {
        State s = Begin(2);
        PutPrefix(s);
        s.codes.Put(kEndCode, s.width);
        s.codes.PadToByte();
        End(s);
    }

private:
    static constexpr uint32_t kLastCode = kCodeCount - 3;
    static constexpr int kSlotBits = 14;

    struct State {
        CodeWriter codes;
        int width = kMinWidth;
        uint32_t next_code = kFirstFreeCode;
        /// The clear code until the first byte comes.
        uint32_t prefix = kClearCode;
    };

    State Begin(size_t input_size) {
        buffer_.resize(2 * input_size + CodeWriter::kSlack);
        state_.codes.Restart(buffer_.data());
        return state_;
    }

    void End(State s) {
        state_ = s;
        stream_.WriteBytes(state_.codes.WholeBytes());
    }

    static void PutPrefix(State& s) {
        s.codes.Put(s.prefix, s.width);
        s.width += NeedsWiderCodes(s.next_code, s.width);
    }

    void Add(State& s, uint32_t byte) {
        const uint32_t key = s.prefix << 8 | byte;
        // The byte is scrambled rather than the prefix, which is what the next look-up has to wait for.
        size_t slot = (byte * 0x9E3779B1 >> (32 - kSlotBits)) ^ s.prefix;
        for (; slots_[slot] != 0; slot = (slot + 5003) % slots_.size()) {
            if (slots_[slot] / kCodeCount != key) continue;
            s.prefix = slots_[slot] % kCodeCount;
            return;
        }
        PutPrefix(s);
        s.prefix = byte;
        if (s.next_code <= kLastCode) {
            slots_[slot] = key * kCodeCount + s.next_code++;
            return;
        }
        s.codes.Put(kClearCode, s.width);
        s.width = kMinWidth;
        s.next_code = kFirstFreeCode;
        slots_.fill(0);
    }

    TStream& stream_;
    State state_;
    /// A hash table of prefix, byte and code in one number; 0 is free.
    std::array<uint32_t, 1 << kSlotBits> slots_{};
    Bytes buffer_;
};

}  // namespace

std::unique_ptr<TStripDecoder> TIFFLZWDecompress(ByteSpan strip) { return std::make_unique<LzwDecoder>(strip); }
std::unique_ptr<TStripEncoder> TIFFLZWCompress(TStream& stream) { return std::make_unique<LzwEncoder>(stream); }

}  // namespace reelpost::image
