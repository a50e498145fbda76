#include "image/codecs/camera_raw/raw_containers.h"

#include <set>

namespace reelpost::image {
namespace {

constexpr int kMaxHeapDepth = 16;
/// Heaps that a file may hold in all; real files have a few dozen.
constexpr size_t kMaxHeaps = 1024;
/// Directories of one TIFF structure, sub-directories included; cameras write a few.
constexpr size_t kMaxDirectories = 256;

/// Where the walk has been, so that a chain of offsets that loops ends.
using Visited = std::set<int64_t>;

struct TiffEntry {
    uint32_t tag, type, count, value;
};

/// An entry of 12 bytes; a SHORT with fewer than three values holds its first in the value's first half.
TiffEntry ReadEntry(TRawDecoderState& state, bool short_always_16) {
    TiffEntry entry{state.Read16(), state.Read16(), state.Read32(), 0};
    if (entry.type == 3 && (short_always_16 || entry.count < 3)) {
        entry.value = state.Read16();
        state.Read16();
    } else {
        entry.value = state.Read32();
    }
    return entry;
}

/// Four 16-bit values at the stream's position, as two ratios.
void ReadRatios(TRawDecoderState& state, bool blue_is_d_over_c) {
    const float a = state.Read16(), b = state.Read16(), c = state.Read16(), d = state.Read16();
    state.camera_red_multiplier = a / b;
    state.camera_blue_multiplier = blue_is_d_over_c ? d / c : c / d;
}

void ParseKodakIfd(TRawDecoderState& state, int64_t base) {
    const uint32_t count = state.Read16();
    for (uint32_t i = 0; i < count && state.Position() < state.FileSize() && state.TakeEntry(); ++i) {
        const TiffEntry entry = ReadEntry(state, false);
        switch (entry.tag) {
            case 256: state.raw_width = entry.value; break;
            case 257: state.raw_height = entry.value; break;
            case 259: state.tiff_compression = entry.value; break;
            case 262: state.tiff_photometric = entry.value; break;
            case 273:
                if (entry.count == 1) {
                    state.data_offset = entry.value;
                } else {
                    const int64_t after = state.Position();
                    state.Seek(base + entry.value);
                    state.data_offset = state.Read32();
                    state.Seek(after);
                }
                break;
            case 291:
                state.curve_offset = entry.value;
                state.curve_length = entry.count;
                break;
        }
    }
}

void ParseMakerNote(TRawDecoderState& state) {
    const uint16_t saved_order = state.byte_order;
    char head[10]{};
    (void)state.stream->Read(head, sizeof head);
    const std::string_view text(head, sizeof head);
    int64_t note_base = 0;
    if (text.find("Nikon") != std::string_view::npos) {
        note_base = state.Position();
        state.byte_order = state.Read16();
        state.Read16();
        const int64_t offset = state.Read32();
        state.Seek(state.Position() + offset - 8);
    } else if (text.find("OLYMP") != std::string_view::npos) {
        state.Seek(state.Position() - 2);
    } else {
        state.Seek(state.Position() - 10);
    }
    const uint32_t count = state.Read16();
    for (uint32_t i = 0; i < count && state.Position() < state.FileSize() && state.TakeEntry(); ++i) {
        const TiffEntry entry = ReadEntry(state, true);
        const int64_t after = state.Position();
        const int64_t at = note_base + entry.value;
        switch (entry.tag) {
            case 12:
                state.Seek(at);
                {
                    const double a = state.Read32(), b = state.Read32(), c = state.Read32(), d = state.Read32();
                    state.camera_red_multiplier = a / b;
                    state.camera_blue_multiplier = c / d;
                }
                break;
            case 140: state.curve_offset = at + 2112; break;
            case 150: state.curve_offset = at + 2; break;
            case 151:
                if (state.model == "NIKON D100 ") {
                    state.Seek(at + 72);
                    state.camera_red_multiplier = state.Read16() / 256.0f;
                    state.camera_blue_multiplier = state.Read16() / 256.0f;
                } else if (state.model == "NIKON D2H") {
                    state.Seek(at + 10);
                    ReadRatios(state, true);
                } else if (state.model == "NIKON D70") {
                    state.Seek(at + 20);
                    ReadRatios(state, false);
                }
                break;
            case 4119: state.camera_red_multiplier = entry.value / 256.0f; break;
            case 4120: state.camera_blue_multiplier = entry.value / 256.0f; break;
        }
        state.Seek(after);
    }
    state.byte_order = saved_order;
}

void ParseExifBlock(TRawDecoderState& state, int64_t base) {
    const uint32_t count = state.Read16();
    for (uint32_t i = 0; i < count && state.Position() < state.FileSize() && state.TakeEntry(); ++i) {
        const uint32_t tag = state.Read16();
        state.Read16();
        state.Read32();
        const uint32_t value = state.Read32();
        const int64_t after = state.Position();
        state.Seek(base + value);
        if (tag == 37500 && (state.make.starts_with("NIKON") || state.make.starts_with("OLYMPUS")))
            ParseMakerNote(state);
        state.Seek(after);
    }
}

/// The directories of one TIFF structure, and what its last directory implies.
struct TiffWalk {
    TRawDecoderState& state;
    int64_t base;
    int width = 0, height = 0;
    int64_t strip_a = 0, strip_b = 0;
    /// Directories read so far: sub-directories that each name thousands more would never end.
    size_t directories = 0;

    void Entry(const TiffEntry& entry) {
        const int64_t at = base + entry.value;
        switch (entry.tag) {
            case 17: state.camera_red_multiplier = entry.value / 256.0f; break;
            case 18: state.camera_blue_multiplier = entry.value / 256.0f; break;
            case 256: width = entry.value; break;
            case 257: height = entry.value; break;
            case 271: state.make = state.ReadText(); break;
            case 272: state.model = state.ReadText(); break;
            case 273:
                strip_a = entry.value;
                strip_b = state.Read32();
                break;
            case 291:
                state.curve_offset = entry.value;
                state.curve_length = entry.count;
                break;
            case 305:
                // Files rewritten by that program are refused.
                if (state.ReadText().starts_with("Adobe")) state.make.clear();
                break;
            case 324:
                state.make = "Leaf";
                state.raw_width = width;
                state.raw_height = height;
                state.data_offset = entry.count > 1 ? state.Read32() : entry.value;
                break;
            case 330: SubDirectories(entry, at); break;
            case 33405: state.model2 = state.ReadText(); break;
            case 34665: ParseExifBlock(state, base); break;
        }
    }

    void SubDirectories(TiffEntry entry, int64_t at) {
        if (entry.count > 2 && state.make == "Kodak") entry.count = 2;
        if (entry.count <= 1) {
            if (++directories <= kMaxDirectories) ParseKodakIfd(state, base);
            return;
        }
        for (uint32_t i = 0; i < entry.count && at + 4 * i < state.FileSize(); ++i) {
            if (++directories > kMaxDirectories) return;
            state.Seek(at + 4 * i);
            state.Seek(base + state.Read32());
            ParseKodakIfd(state, base);
        }
    }

    void Finish() {
        if (state.make.starts_with("OLYMPUS")) {
            state.make = "OLYMPUS";
            state.raw_width = width;
            state.raw_height = (height + 1) & ~1;
            state.data_offset = strip_b;
        }
        if (state.make == "Canon" && state.model != "EOS D2000C") state.data_offset = strip_a;
        if (state.make.empty() && width == 680 && height == 680) {
            state.make = "Imacon";
            state.model = "Ixpress";
        }
    }
};

void WalkCiffHeap(TRawDecoderState& state, int64_t offset, int64_t length, int depth, Visited& visited) {
    if (depth > kMaxHeapDepth || length < 4 || visited.size() >= kMaxHeaps || !visited.insert(offset).second) return;
    constexpr int kT1[] = {1, 2, 3, 4, 5, 1};
    constexpr int kT2[] = {0, 1, 3, 4, 5, 6, 0, 0, 2, 8};
    const auto balance_read = [&] {
        const float r = state.Read16();
        if (r != 0) state.camera_red_multiplier = state.Read16() / r;
        float blue = state.Read16();
        if (const float d = state.Read16(); d != 0) blue /= d;
        state.camera_blue_multiplier = blue;
    };
    int wbi = -1;
    state.Seek(offset + length - 4);
    state.Seek(offset + state.Read32());
    // Records of ten bytes within the heap.
    const int64_t count = std::min<int64_t>(state.Read16(), length / 10);
    for (int64_t i = 0; i < count && state.Position() < state.FileSize() && state.TakeEntry(); ++i) {
        const uint32_t type = state.Read16();
        const int64_t data_length = state.Read32();
        const int64_t data = offset + state.Read32();
        const int64_t after = state.Position();
        state.Seek(data);
        switch (type) {
            case 0x080A:
                state.make = state.ReadText();
                state.Seek(data + state.make.size() + 1);
                state.model = state.ReadText();
                break;
            case 0x102A:
                state.Seek(data + 14);
                wbi = state.Read16();
                if ((state.model == "Canon EOS DIGITAL REBEL" || state.model == "Canon EOS 300D DIGITAL") && wbi == 6)
                    wbi = 7;
                break;
            case 0x102C:
                if (state.model == "Canon PowerShot G1" || state.model == "Canon PowerShot Pro90 IS") {
                    state.Seek(data + 120);
                    for (auto [r, c] : {std::pair{0, 1}, {0, 0}, {1, 0}, {1, 1}})
                        state.white_block[r][c] = static_cast<uint16_t>(state.Read16() << 4);
                } else {
                    state.Seek(data + 100);
                    if (wbi == 6 && state.Read32() == 0) {
                        wbi = 15;
                    } else {
                        state.Seek(data + 100);
                        balance_read();
                    }
                }
                break;
            case 0x0032:
                if (state.model == "Canon EOS D30") {
                    state.Seek(data + 72);
                    balance_read();
                } else if (state.camera_red_multiplier == 0) {
                    state.Seek(data + 80 + (wbi >= 0 && wbi < 6 ? 8 * kT1[wbi] : 0));
                    balance_read();
                }
                break;
            case 0x10A9:
                if (state.model == "Canon EOS 10D" && wbi >= 0 && wbi < 10) wbi = kT2[wbi];
                state.Seek(data + 2 + 8 * wbi);
                ReadRatios(state, true);
                break;
            case 0x1030:
                // The white block is scrambled with key words that are not known here; it stays empty, and the
                // balance falls back to the file's multipliers or the presets.
                break;
            case 0x1031:
                state.Seek(data + 2);
                state.raw_width = state.Read16();
                state.raw_height = state.Read16();
                break;
            case 0x1835: state.canon_table = state.Read32(); break;
            default:
                if ((type >> 8) == 0x28 || (type >> 8) == 0x30)
                    WalkCiffHeap(state, data, data_length, depth + 1, visited);
        }
        state.Seek(after);
    }
    if (wbi == 0 && state.model == "Canon EOS D30") state.camera_red_multiplier = -1;
}

}  // namespace

void ParseTiffContainer(TRawDecoderState& state, int base) {
    state.Seek(base);
    state.byte_order = state.Read16();
    state.Read16();
    TiffWalk walk{state, base};
    Visited visited;
    for (int64_t next = state.Read32(); next != 0 && base + next < state.FileSize();) {
        if (++walk.directories > kMaxDirectories || !visited.insert(next).second) break;
        state.Seek(base + next);
        const uint32_t count = state.Read16();
        for (uint32_t i = 0; i < count && state.Position() < state.FileSize() && state.TakeEntry(); ++i) {
            const TiffEntry entry = ReadEntry(state, false);
            const int64_t after = state.Position();
            // A text of four bytes or fewer, such as the model "E-1", stands in the entry itself.
            state.Seek(entry.type == 2 && entry.count <= 4 ? after - 4 : base + entry.value);
            walk.Entry(entry);
            state.Seek(after);
        }
        next = state.Read32();
    }
    walk.Finish();
}

void ParseCiffHeap(TRawDecoderState& state, int offset, int length) {
    Visited visited;
    WalkCiffHeap(state, offset, length, 0, visited);
}

void ParseFoveon(TRawDecoderState& state) {
    constexpr uint32_t kCamf = 0x464D4143;
    state.byte_order = kIntel;
    state.Seek(state.FileSize() - 4);
    const int64_t directory = state.Read32();
    state.Seek(directory);
    const int64_t size = state.FileSize();
    bool found = false;
    while (state.Position() + 4 <= size)
        if (state.Read32() == kCamf) {
            found = true;
            break;
        }
    if (found) {
        const int64_t section = state.Read32();
        state.Seek(section + 8);
        const int64_t entries = state.Read32();
        const int64_t start = section + 24 + 8 * entries;
        const int64_t chars = (directory - section - 24 - 8 * entries) / 2;
        if (chars > 0 && start + chars * 2 <= size) {
            state.Seek(start);
            std::string text(chars, '\0');
            for (char& c : text) c = static_cast<char>(state.Read16());
            // Names and values follow one another, each ended by a zero.
            for (size_t at = 0; at < text.size();) {
                const std::string name = text.c_str() + at;
                at += name.size() + 1;
                if (at >= text.size()) break;
                const std::string value = text.c_str() + at;
                at += value.size() + 1;
                if (name == "CAMMANUF") state.make = value.substr(0, kRawTextSize - 1);
                if (name == "CAMMODEL") state.model = value.substr(0, kRawTextSize - 1);
            }
        }
    }
    state.Seek(248);
    state.raw_width = state.Read32();
    state.raw_height = state.Read32();
}

void ParseRolleiHeader(TRawDecoderState& state) {
    constexpr size_t kLineSize = 128;
    state.Seek(0);
    int thumb_width = 0, thumb_height = 0;
    const int64_t size = state.FileSize();
    while (state.Position() < size) {
        // A text line of at most 128 bytes.
        std::string line;
        for (char c; line.size() < kLineSize && state.stream->Read(&c, 1) == 1 && c != '\n';) line += c;
        if (line.starts_with("EOHD")) break;
        const size_t equals = line.find('=');
        const std::string key = line.substr(0, equals);
        const int value = equals == std::string::npos ? 0 : std::atoi(line.c_str() + equals + 1);
        if (key == "HDR") state.data_offset = value;
        if (key == "X  ") state.raw_width = value;
        if (key == "Y  ") state.raw_height = value;
        if (key == "TX ") thumb_width = value;
        if (key == "TY ") thumb_height = value;
    }
    const int64_t thumbnail = int64_t{thumb_width} * thumb_height * 2;
    state.data_offset = static_cast<int>(std::clamp<int64_t>(state.data_offset + thumbnail, 0, INT32_MAX));
    state.make = "Rollei";
    state.model = "d530flex";
}

}  // namespace reelpost::image
