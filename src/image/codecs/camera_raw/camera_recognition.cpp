#include "image/codecs/camera_raw/camera_recognition.h"

#include <strings.h>

#include "image/codecs/camera_raw/raw_color.h"
#include "image/codecs/camera_raw/raw_containers.h"
#include "image/codecs/camera_raw/raw_loaders.h"

namespace reelpost::image {
namespace {

using namespace std::string_view_literals;

/// Cameras whose files have no header are known by their size alone.
struct SizedCamera {
    int64_t size;
    std::string_view make, model;
};

constexpr SizedCamera kSizedCameras[] = {
    {62464, "Kodak", "DC20"},        {124928, "Kodak", "DC20"},          {2465792, "NIKON", "E950"},
    {2940928, "NIKON", "E2100"},     {4771840, "NIKON", "E990"},         {5865472, "NIKON", "E4500"},
    {5869568, "NIKON", "E4300"},     {787456, "Creative", "PC-CAM 600"}, {1976352, "Casio", "QV-2000UX"},
    {3217760, "Casio", "QV-3*00EX"}, {6218368, "Casio", "QV-5700"},      {7684000, "Casio", "QV-4000"},
    {9313536, "Casio", "EX-P600"},   {4841984, "Pentax", "Optio S"},     {6114240, "Pentax", "Optio S4"},
    {12582980, "Sinar", ""},
};

/// A make that contains one of these becomes it; later ones win.
constexpr std::string_view kMakers[] = {"Canon", "NIKON", "Kodak", "PENTAX", "MINOLTA", "Minolta", "Konica"};

bool SameNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

void Multipliers(TRawDecoderState& s, std::initializer_list<std::pair<int, float>> values) {
    for (auto [channel, value] : values) s.channel_multipliers[channel] = value;
}

/// The first 32 bytes of the file and its size.
struct FileStart {
    std::string head;
    int64_t size;
    bool Has(size_t at, std::string_view text) const { return head.compare(at, text.size(), text) == 0; }
};

void ReadNucoreHeader(TRawDecoderState& s) {
    s.make = "Nucore";
    s.byte_order = kIntel;
    s.Seek(10);
    s.data_offset += s.Read32();
    s.Read32();
    s.raw_width = s.Read32();
    s.raw_height = s.Read32();
    if (s.model.starts_with("B") && s.raw_width == 2597) {
        s.raw_width = 2598;
        s.data_offset -= 4096;
    }
}

void ReadContainer(TRawDecoderState& s, const FileStart& file, uint32_t header_length) {
    const size_t phase_one = file.head.find("MMMMRawT");
    if (phase_one != std::string::npos) {
        s.make = "Phase One";
        s.data_offset = phase_one;
        s.Seek(phase_one + 8);
        const int64_t x = s.Read32();
        s.Seek(s.Position() + x + 136);
        s.raw_width = s.Read32();
        s.Seek(s.Position() + 12);
        s.raw_height = s.Read32();
    } else if ((s.byte_order == kIntel || s.byte_order == kMotorola) && file.Has(6, "HEAPCCDR")) {
        s.data_offset = header_length;
        ParseCiffHeap(s, header_length, file.size - header_length);
    } else if (s.byte_order == kIntel || s.byte_order == kMotorola) {
        ParseTiffContainer(s, 0);
        if (s.make.starts_with("NIKON") && s.raw_width == 0) s.make.clear();
    } else if (file.Has(0, "\0MRM"sv)) {
        ParseTiffContainer(s, 48);
        s.byte_order = kMotorola;
        s.Seek(4);
        s.data_offset = s.Read32() + 8;
        s.Seek(24);
        s.raw_height = s.Read16();
        s.raw_width = s.Read16();
        s.Seek(12);
        const int64_t x = s.Read32();
        s.Seek(s.Position() + x + 4);
        const int64_t y = s.Read32();
        s.Seek(s.Position() + y + 12);
        const float a = s.Read16(), b = s.Read16(), c = s.Read16(), d = s.Read16();
        s.camera_red_multiplier = a / b;
        s.camera_blue_multiplier = d / c;
    } else if (file.Has(0, "\xFF\xD8\xFF\xE1") && file.Has(6, "Exif")) {
        s.byte_order = kMotorola;
        s.Seek(4);
        s.Seek(s.Read16() + 4);
        if (s.Read8() != 0xFF) ParseTiffContainer(s, 12);
    } else if (file.Has(0, "BM")) {
        s.data_offset = 4096;
        s.byte_order = kIntel;
        s.Seek(38);
        if (s.Read32() == 2834 && s.Read32() == 2834) {
            s.model = "BMQ";
            ReadNucoreHeader(s);
        }
    } else if (file.Has(0, "BR")) {
        s.model = "RAW";
        ReadNucoreHeader(s);
    } else if (file.Has(25, "ARECOYK")) {
        s.make = "CONTAX";
        s.model = "N DIGITAL";
    } else if (file.Has(0, "FUJIFILM")) {
        s.byte_order = kMotorola;
        s.Seek(84);
        ParseTiffContainer(s, s.Read32() + 12);
        s.byte_order = kMotorola;
        s.Seek(100);
        s.data_offset = s.Read32();
    } else if (file.Has(0, "DSC-Image")) {
        ParseRolleiHeader(s);
    } else if (file.Has(0, "FOVb")) {
        ParseFoveon(s);
    } else {
        for (const SizedCamera& camera : kSizedCameras) {
            if (camera.size != file.size) continue;
            s.make = camera.make;
            s.model = camera.model;
        }
    }
}

void TidyNames(TRawDecoderState& s) {
    for (std::string_view maker : kMakers)
        if (s.make.find(maker) != std::string::npos) s.make = maker;
    if (s.make.starts_with("KODAK")) {
        s.make.resize(std::min<size_t>(s.make.size(), 16));
        s.model.resize(std::min<size_t>(s.model.size(), 16));
    }
    const auto trim = [](std::string& text) { text.erase(text.find_last_not_of(' ') + 1); };
    trim(s.make);
    trim(s.model);
    if (!s.make.empty() && s.model.starts_with(s.make)) s.model.erase(0, std::min(s.model.size(), s.make.size() + 1));
}

// The tests that tell apart models which share a file size or a name.

Bytes ReadAt(TRawDecoderState& s, int64_t offset, size_t count) {
    Bytes bytes(count);
    s.Seek(offset);
    (void)s.stream->Read(bytes.data(), count);
    return bytes;
}

bool NikonIsCompressed(TRawDecoderState& s) {
    if (s.tiff_compression != 34713) return false;
    if (s.model != "D100") return true;
    const Bytes test = ReadAt(s, s.data_offset, 256);
    for (size_t i = 15; i < 256; i += 16)
        if (test[i]) return true;
    return false;
}

bool NikonE990Test(TRawDecoderState& s) {
    int counts[256]{};
    for (uint8_t byte : ReadAt(s, 2383920, 2000)) ++counts[byte];
    for (int value : {0x00, 0x55, 0xAA, 0xFF})
        if (counts[value] > 400) return true;
    return false;
}

bool NikonE2100Test(TRawDecoderState& s) {
    const Bytes test = ReadAt(s, 0, 1024 * 12);
    for (size_t i = 0; i < test.size(); i += 12) {
        const uint8_t* b = &test[i];
        if ((((b[2] & b[4] & b[7] & b[9]) >> 4) & b[1] & b[6] & b[8] & b[11] & 3) != 3) return false;
    }
    return true;
}

bool MinoltaZ2Test(TRawDecoderState& s) {
    for (uint8_t byte : ReadAt(s, s.FileSize() - 424, 424))
        if (byte) return true;
    return false;
}

/// The white balance that follows a Minolta block's position, and its loader.
void MinoltaBlock(TRawDecoderState& s) {
    s.loader = UnpackedBigTimes16LoadRaw;
    s.white_level = 15856;
    s.byte_order = kMotorola;
    const float a = s.Read16(), b = s.Read16(), c = s.Read16(), d = s.Read16();
    s.camera_red_multiplier = a / c;
    s.camera_blue_multiplier = b / d;
    Multipliers(s, {{0, 1.42f}, {2, 1.25f}});
}

struct KodakModel {
    std::string_view model;
    int black;
    int narrower;  // columns dropped on the left and the right
    std::initializer_list<std::pair<int, float>> multipliers;
    bool monochrome = false, cmy = false;
};

/// Whether a Kodak model row names `model`; rows ending in "$" name a prefix.
bool KodakNames(std::string_view row, std::string_view model) {
    if (row.ends_with('$')) return model.starts_with(row.substr(0, row.size() - 1));
    return row == model;
}

/// Kodak files; false when the compression has no loader.
bool KodakSettings(TRawDecoderState& s, int64_t file_size) {
    s.cfa_pattern = 0x61616161;
    const KodakModel kModels[] = {
        {"NC2000F", 0, 1, {{0, 1.509f}, {2, 2.686f}}},
        {"EOSDCS3B", 0, 2, {{0, 1.629f}, {2, 2.767f}}},
        {"EOSDCS1", 0, 2, {{0, 1.386f}, {2, 2.405f}}},
        {"DCS315C", 32, 0, {{1, 1.068f}, {2, 1.036f}}},
        {"DCS330C", 32, 0, {{1, 1.012f}, {2, 1.804f}}},
        {"DCS420", 0, 2, {{0, 1.327f}, {2, 2.074f}}},
        {"DCS460", 0, 2, {{0, 1.724f}, {2, 2.411f}}},
        {"DCS460A", 0, 2, {}, true},
        {"DCS520C", 720, 0, {{0, 1.006f}, {2, 1.858f}}},
        {"DCS560C", 750, 0, {{1, 1.053f}, {2, 1.703f}}},
        {"DCS620C", 720, 0, {{1, 1.002f}, {2, 1.818f}}},
        {"DCS62$", 740, 0, {{0, 1.486f}, {2, 1.28f}}, false, true},
        {"DCS660C", 855, 0, {{0, 1.156f}, {2, 1.626f}}},
        {"DCS660M", 855, 0, {}, true},
        {"DCS72$", 0, 0, {{0, 1.35f}, {2, 1.18f}}, false, true},
        {"DCS760C", 0, 0, {{0, 1.06f}, {2, 1.72f}}},
        {"DCS760M", 0, 0, {}, true},
        {"ProBack", 0, 0, {{0, 1.06f}, {2, 1.385f}}},
    };
    bool matched = false;
    for (const KodakModel& row : kModels) {
        if (!KodakNames(row.model, s.model)) continue;
        matched = true;
        s.black = row.black;
        if (row.narrower) {
            s.width -= 4;
            s.left_margin = row.narrower;
        }
        if (row.model == "NC2000F") s.curve_length = 176;
        Multipliers(s, row.multipliers);
        if (row.monochrome) {
            s.colors = 1;
            s.cfa_pattern = 0;
        }
        s.is_cmy = row.cmy;
        break;
    }
    if (!matched) {
        if (s.model2.starts_with("PB645C")) {
            Multipliers(s, {{0, 1.0497f}, {2, 1.3306f}});
        } else if (s.model2.starts_with("PB645H")) {
            Multipliers(s, {{0, 1.201f}, {2, 1.5061f}});
        } else if (s.model2.starts_with("PB645M")) {
            Multipliers(s, {{0, 1.01755f}, {2, 1.5424f}});
        } else if (SameNoCase(s.model, "DCS Pro 14n")) {
            Multipliers(s, {{1, 1.0323f}, {2, 1.258f}});
        } else if (SameNoCase(s.model, "DCS Pro 14nx")) {
            Multipliers(s, {{0, 1.336f}, {2, 1.3155f}});
        } else if (SameNoCase(s.model, "DCS Pro SLR/c")) {
            Multipliers(s, {{0, 1.425f}, {2, 1.293f}});
        } else if (SameNoCase(s.model, "DCS Pro SLR/n")) {
            Multipliers(s, {{0, 1.324f}, {2, 1.483f}});
        }
    }
    switch (s.tiff_compression) {
        case 0:
        case 1: s.loader = KodakEasyLoadRaw; break;
        case 7: s.loader = JpegLosslessLoadRaw; break;
        case 32867: break;
        case 65000:
            if (s.tiff_photometric == 32803) {
                s.loader = Kodak65000LoadRaw;
            } else {
                s.loader = Kodak65000YuvLoadRaw;
                s.height = (s.height + 1) & ~1;
                s.width = (s.width + 1) & ~1;
                s.cfa_pattern = 0;
            }
            break;
        default: return false;
    }
    const bool large = file_size >= 100000;
    if (s.model == "DC20") {
        s.height = 242;
        s.width = large ? 501 : 249;
        s.raw_width = large ? 512 : 256;
        s.data_offset = s.raw_width + 1;
        s.colors = 4;
        s.cfa_pattern = 0x8D8D8D8D;
        BlendDc20Matrix(s, 0.5f);
        Multipliers(s, {{1, 1.179f}, {2, 1.209f}, {3, 1.036f}});
        s.loader = KodakEasyLoadRaw;
    } else if (s.model.find("DC25") != std::string::npos) {
        s.model = "DC25";
        s.height = 242;
        s.width = large ? 501 : 249;
        s.raw_width = large ? 512 : 256;
        s.data_offset = large ? 15937 : 15681;
        s.colors = 4;
        s.cfa_pattern = 0xB4B4B4B4;
        s.loader = KodakEasyLoadRaw;
    } else if (s.model == std::string_view("Digital Camera 40").substr(0, 16)) {
        // Kodak models are cut to 16 characters, so the model's whole name never arrives here.
        s.model = "DC40";
        s.height = 512;
        s.width = 768;
        s.data_offset = 1152;
        s.loader = KodakDc4050LoadRaw;
    } else if (s.model.find("DC50") != std::string::npos) {
        s.model = "DC50";
        s.height = 512;
        s.width = 768;
        s.data_offset = 19712;
        s.loader = KodakDc4050LoadRaw;
    } else if (s.model.find("DC120") != std::string::npos) {
        s.model = "DC120";
        s.height = 976;
        s.width = 848;
        s.loader = s.tiff_compression == 7 ? KodakYccJpegLoadRaw : KodakDc120ShuffledLoadRaw;
    }
    return true;
}

/// The settings of the cameras that are not Kodak's; false when the file is not to be read after all.
void CameraSettings(TRawDecoderState& s, const FileStart& file) {
    const std::string& m = s.model;
    const auto is = [&](auto... names) { return ((m == names) || ...); };
    const bool canon = s.make == "Canon";
    const auto size = [&](int h, int w) {
        s.height = h;
        s.width = w;
    };
    const auto margins = [&](int top, int left) {
        s.top_margin = top;
        s.left_margin = left;
    };
    if (is("PowerShot 600")) {
        size(613, 854);
        s.colors = 4;
        s.cfa_pattern = 0xE1E4E1E4;
        s.loader = CanonPs600LoadRaw;
        Multipliers(s, {{0, 1.137f}, {1, 1.257f}});
    } else if (is("PowerShot A5", "PowerShot A5 Zoom")) {
        size(776, 960);
        s.raw_width = 992;
        s.colors = 4;
        s.cfa_pattern = 0x1E4E1E4E;
        s.loader = CanonPacked10LoadRaw;
        Multipliers(s, {{0, 1.5842f}, {1, 1.2966f}, {2, 1.0419f}});
    } else if (is("PowerShot A50")) {
        size(968, 1290);
        s.raw_width = 1320;
        s.colors = 4;
        s.cfa_pattern = 0x1B4E4B1E;
        s.loader = CanonPacked10LoadRaw;
        Multipliers(s, {{0, 1.75f}, {1, 1.381f}, {3, 1.182f}});
    } else if (is("PowerShot Pro70")) {
        size(1024, 1552);
        s.colors = 4;
        s.cfa_pattern = 0x1E4B4E1B;
        s.loader = CanonPacked10LoadRaw;
        Multipliers(s, {{0, 1.389f}, {1, 1.343f}, {3, 1.034f}});
    } else if (is("PowerShot Pro90 IS")) {
        s.width = 1896;
        s.colors = 4;
        s.cfa_pattern = 0xB4B4B4B4;
        Multipliers(s, {{0, 1.496f}, {1, 1.509f}, {3, 1.009f}});
    } else if (canon && s.raw_width == 2144) {
        size(1550, 2088);
        margins(8, 4);
        if (is("PowerShot G1")) {
            s.colors = 4;
            s.cfa_pattern = 0xB4B4B4B4;
            Multipliers(s, {{0, 1.446f}, {1, 1.405f}, {2, 1.016f}});
        } else {
            Multipliers(s, {{0, 1.785f}, {2, 1.266f}});
        }
    } else if (canon && s.raw_width == 2224) {
        size(1448, 2176);
        margins(6, 48);
        Multipliers(s, {{0, 1.592f}, {2, 1.261f}});
    } else if (canon && s.raw_width == 2376) {
        size(1720, 2312);
        margins(6, 12);
        if (is("PowerShot G2", "PowerShot S40"))
            Multipliers(s, {{0, 1.965f}, {2, 1.208f}});
        else
            Multipliers(s, {{0, 1.855f}, {2, 1.339f}});
    } else if (canon && s.raw_width == 2672) {
        size(1960, 2616);
        margins(6, 12);
        Multipliers(s, {{0, 1.895f}, {2, 1.403f}});
    } else if (canon && s.raw_width == 3152) {
        size(2056, 3088);
        margins(12, 64);
        if (is("EOS Kiss Digital"))
            Multipliers(s, {{0, 1.882f}, {2, 1.094f}});
        else
            Multipliers(s, {{0, 2.242f}, {2, 1.245f}});
        s.white_level = 16000;
    } else if (canon && s.raw_width == 3160) {
        size(2328, 3112);
        margins(12, 44);
        Multipliers(s, {{0, 1.85f}, {2, 1.53f}});
    } else if (canon && s.raw_width == 3344) {
        size(2472, 3288);
        margins(6, 4);
        Multipliers(s, {{0, 1.621f}, {2, 1.528f}});
    } else if (is("EOS-1D")) {
        size(1662, 2496);
        s.data_offset = 288912;
        Multipliers(s, {{0, 1.976f}, {2, 1.282f}});
    } else if (is("EOS-1DS")) {
        size(2718, 4082);
        s.data_offset = 289168;
        Multipliers(s, {{0, 1.66f}, {2, 1.13f}});
        s.white_level = 14464;
    } else if (is("EOS-1D Mark II", "EOS 20D")) {
        s.raw_height = 2360;
        s.raw_width = 3596;
        margins(12, 74);
        size(s.raw_height - 12, s.raw_width - 74);
        s.cfa_pattern = 0x94949494;
        Multipliers(s, {{0, 1.95f}, {2, 1.36f}});
    } else if (is("EOS-1Ds Mark II")) {
        s.raw_height = 3349;
        s.raw_width = 5108;
        margins(13, 98);
        size(s.raw_height - 13, s.raw_width - 98);
        s.cfa_pattern = 0x94949494;
        Multipliers(s, {{0, 1.609f}, {2, 1.848f}});
        s.white_level = 14848;
    } else if (is("EOS D2000C")) {
        s.black = 800;
        Multipliers(s, {{2, 1.25f}});
    } else if (is("D1")) {
        s.cfa_pattern = 0x16161616;
        Multipliers(s, {{0, 0.838f}, {2, 1.095f}});
    } else if (is("D1H")) {
        s.cfa_pattern = 0x16161616;
        Multipliers(s, {{0, 2.301f}, {2, 1.129f}});
    } else if (is("D1X")) {
        s.width = 4024;
        s.cfa_pattern = 0x16161616;
        s.pixel_aspect_y = 2;
        Multipliers(s, {{0, 1.91f}, {2, 1.22f}});
    } else if (is("D100")) {
        if (s.tiff_compression == 34713 && s.loader == NikonPacked12LoadRaw) {
            s.width += 3;
            s.raw_width = s.width + 3;
        }
        s.cfa_pattern = 0x61616161;
        Multipliers(s, {{0, 2.374f}, {2, 1.677f}});
        s.white_level = 15632;
    } else if (is("D2H")) {
        s.width = 2482;
        s.left_margin = 6;
        s.cfa_pattern = 0x49494949;
        Multipliers(s, {{0, 2.8f}, {2, 1.2f}});
    } else if (is("D70")) {
        s.cfa_pattern = 0x16161616;
        Multipliers(s, {{0, 2.043f}, {2, 1.625f}});
    } else if (is("E950")) {
        size(1203, 1616);
        s.cfa_pattern = 0x4B4B4B4B;
        s.colors = 4;
        s.loader = NikonInterlaced10LoadRaw;
        SetNikonCmygMatrix(s);
        Multipliers(s, {{0, 1.18193f}, {2, 1.16452f}, {3, 1.1725f}});
    } else if (is("E990")) {
        size(1540, 2064);
        s.colors = 4;
        if (NikonE990Test(s)) {
            s.cfa_pattern = 0xB4B4B4B4;
            SetNikonCmygMatrix(s);
            Multipliers(s, {{0, 1.196f}, {1, 1.246f}, {2, 1.018f}});
        } else {
            s.model = "E995";
            s.cfa_pattern = 0xE1E1E1E1;
            Multipliers(s, {{0, 1.253f}, {1, 1.178f}, {3, 1.035f}});
        }
    } else if (is("E2100")) {
        s.width = 1616;
        if (NikonE2100Test(s)) {
            s.height = 1206;
            s.loader = NikonBlock12LoadRaw;
            Multipliers(s, {{0, 1.945f}, {2, 1.04f}});
        } else {
            s.model = "E2500";
            s.height = 1204;
            s.cfa_pattern = 0x4B4B4B4B;
            s.colors = 4;
            Multipliers(s, {{0, 1.3f}, {1, 1.3f}, {3, 1.148f}});
        }
    } else if (is("E4300")) {
        size(1710, 2288);
        s.cfa_pattern = 0x16161616;
        if (MinoltaZ2Test(s)) {
            s.make = "Minolta";
            s.model = "DiMAGE Z2";
            s.loader = NikonBlock12LoadRaw;
        }
    } else if (is("E4500")) {
        size(1708, 2288);
        s.cfa_pattern = 0xB4B4B4B4;
        s.colors = 4;
        Multipliers(s, {{0, 1.3f}, {1, 1.3f}, {3, 1.148f}});
    } else if (is("E5000", "E5700")) {
        s.cfa_pattern = 0xB4B4B4B4;
        s.colors = 4;
        Multipliers(s, {{0, 1.3f}, {1, 1.3f}, {3, 1.148f}});
    } else if (is("E5400")) {
        s.cfa_pattern = 0x16161616;
        Multipliers(s, {{0, 1.7f}, {2, 1.344f}});
    } else if (is("E8700", "E8800")) {
        s.cfa_pattern = 0x16161616;
        Multipliers(s, {{0, 2.131f}, {2, 1.3f}});
    } else if (is("FinePixS2Pro")) {
        size(3584, 3583);
        s.cfa_pattern = 0x61616161;
        s.loader = FujiS2ProLoadRaw;
        s.black = 512;
        Multipliers(s, {{0, 1.424f}, {2, 1.718f}});
    } else if (is("FinePix S5000")) {
        size(2499, 2500);
        s.cfa_pattern = 0x49494949;
        s.loader = FujiS5000LoadRaw;
        Multipliers(s, {{0, 1.639f}, {2, 1.438f}});
        s.white_level = 0xF800;
    } else if (is("FinePix S7000", "FinePix E550")) {
        if (is("FinePix S7000"))
            Multipliers(s, {{0, 1.62f}, {2, 1.38f}});
        else
            Multipliers(s, {{0, 1.45f}, {2, 1.25f}});
        size(3587, 3588);
        s.cfa_pattern = 0x49494949;
        s.loader = FujiE550LoadRaw;
        s.white_level = 0xF800;
    } else if (is("FinePix F700", "FinePix S20Pro")) {
        size(2523, 2524);
        s.cfa_pattern = 0x49494949;
        s.loader = FujiInterleavedLoadRaw;
        Multipliers(s, {{0, 1.639f}, {2, 1.438f}});
        s.white_level = 0x3E00;
    } else if (is("Digital Camera KD-400Z")) {
        size(1712, 2312);
        s.raw_width = 2336;
        s.data_offset = 4034;
        s.Seek(2032);
        MinoltaBlock(s);
    } else if (is("Digital Camera KD-510Z")) {
        s.data_offset = 4032;
        s.Seek(2032);
        size(1956, 2607);
        s.raw_width = 2624;
        s.cfa_pattern = 0x61616161;
        MinoltaBlock(s);
    } else if (SameNoCase(s.make, "MINOLTA")) {
        s.loader = UnpackedBigTimes4LoadRaw;
        s.white_level = 15860;
        const char ninth = m.size() > 8 ? m[8] : '\0';
        if (m.starts_with("DiMAGE A")) {
            s.loader = MsbPacked12LoadRaw;
            s.white_level = ninth == '1' ? 15916 : 16380;
            Multipliers(s, {{0, 1.42f}, {2, 1.25f}});
        } else if (m.starts_with("DiMAGE G")) {
            if (ninth == '4') {
                s.data_offset = 5056;
                s.Seek(2078);
                size(1716, 2304);
            } else if (ninth == '5') {
                s.data_offset = 4016;
                s.Seek(1936);
                size(1956, 2607);
                s.raw_width = 2624;
            } else if (ninth == '6') {
                s.data_offset = 4032;
                s.Seek(2030);
                size(2136, 2848);
            }
            s.cfa_pattern = 0x61616161;
            MinoltaBlock(s);
        } else {
            Multipliers(s, {{0, 1.42f}, {2, 1.25f}});
        }
    } else if (is("*ist D")) {
        size(2024, 3040);
        s.data_offset = 65536;
        s.loader = UnpackedBigTimes4LoadRaw;
        Multipliers(s, {{0, 1.76f}, {1, 1.07f}});
    } else if (is("Optio S")) {
        size(1544, 2068);
        s.raw_width = 3136;
        s.loader = MsbPacked12LoadRaw;
        Multipliers(s, {{0, 1.506f}, {2, 1.152f}});
    } else if (is("Optio S4")) {
        size(1737, 2324);
        s.raw_width = 3520;
        s.loader = MsbPacked12LoadRaw;
        Multipliers(s, {{0, 1.308f}, {2, 1.275f}});
    } else if (s.make == "Phase One") {
        switch (s.raw_height) {
            case 2060:
                s.model = "LightPhase";
                size(2048, 3080);
                margins(5, 22);
                Multipliers(s, {{0, 1.331f}, {2, 1.154f}});
                break;
            case 2682:
                s.model = "H10";
                size(2672, 4012);
                margins(5, 26);
                break;
            case 4128:
                s.model = "H20";
                size(4098, 4098);
                margins(20, 26);
                Multipliers(s, {{0, 1.963f}, {2, 1.43f}});
                break;
            case 5488:
                s.model = "H25";
                size(5458, 4098);
                margins(20, 26);
                Multipliers(s, {{0, 2.8f}, {2, 1.2f}});
                break;
        }
        s.cfa_pattern = s.top_margin & 1 ? 0x94949494 : 0x49494949;
        s.loader = PhaseOneXorLoadRaw;
        s.white_level = 0xFFFF;
    } else if (is("Ixpress")) {
        size(4084, 4080);
        s.cfa_pattern = 0x49494949;
        s.loader = IxpressReversedLoadRaw;
        Multipliers(s, {{0, 1.963f}, {2, 1.43f}});
        s.white_level = 0xFFFF;
    } else if (s.make == "Sinar" && file.Has(0, "8BPS")) {
        s.byte_order = kMotorola;
        s.Seek(14);
        s.height = s.Read32();
        s.width = s.Read32();
        s.cfa_pattern = 0x61616161;
        s.data_offset = 68;
        s.loader = UnpackedBigLoadRaw;
        s.white_level = 0xFFFF;
    } else if (s.make == "Leaf") {
        if (s.height > s.width) s.cfa_pattern = 0x16161616;
        s.loader = UnpackedBigLoadRaw;
        Multipliers(s, {{0, 1.1629f}, {2, 1.3556f}});
        s.white_level = 0xFFFF;
    } else if (is("DIGILUX 2", "DMC-LC1")) {
        size(1928, 2568);
        s.data_offset = 1024;
        s.loader = UnpackedLittleQuarterLoadRaw;
        Multipliers(s, {{0, 1.883f}, {2, 1.367f}});
    } else if (is("E-1")) {
        s.cfa_pattern = 0x61616161;
        s.loader = UnpackedLittleQuarterLoadRaw;
        Multipliers(s, {{0, 1.57f}, {2, 1.48f}});
    } else if (is("E-10")) {
        s.loader = UnpackedBigQuarterLoadRaw;
        Multipliers(s, {{0, 1.43f}, {2, 1.77f}});
    } else if (m.starts_with("E-20")) {
        s.loader = UnpackedBigQuarterLoadRaw;
        s.black = 640;
        Multipliers(s, {{0, 1.43f}, {2, 1.77f}});
    } else if (is("C5050Z")) {
        s.cfa_pattern = 0x16161616;
        s.loader = OlympusInterlaced12LoadRaw;
        Multipliers(s, {{0, 1.533f}, {2, 1.88f}});
    } else if (is("C5060WZ")) {
        s.loader = OlympusInterlaced12LoadRaw;
        Multipliers(s, {{0, 2.285f}, {2, 1.023f}});
    } else if (is("C8080WZ")) {
        s.cfa_pattern = 0x16161616;
        s.loader = OlympusInterlaced12LoadRaw;
        Multipliers(s, {{0, 2.335f}, {2, 1.323f}});
    } else if (is("N DIGITAL")) {
        size(2047, 3072);
        s.cfa_pattern = 0x61616161;
        s.data_offset = 6656;
        s.loader = MsbPacked12LoadRaw;
        Multipliers(s, {{0, 1.366f}, {2, 1.251f}});
    } else if (is("DSC-F828")) {
        size(2460, 3288);
        s.raw_width = 3360;
        s.left_margin = 5;
        s.loader = SonyF828LoadRaw;
        SetSonyMatrix(s);
        s.cfa_pattern = 0xB4B4B4B4;
        s.colors = 4;
        Multipliers(s, {{0, 1.512f}, {1, 1.02f}, {2, 1.405f}});
    } else if (SameNoCase(s.make, "KODAK")) {
        if (!KodakSettings(s, file.size)) s.loader = nullptr, s.height = 0;
    } else if (s.make == "Rollei") {
        if (s.raw_width == 1316) {
            size(1030, 1300);
            margins(1, 6);
        } else if (s.raw_width == 2568) {
            size(1960, 2560);
            margins(2, 8);
        }
        s.cfa_pattern = 0x16161616;
        s.loader = RolleiPacked10LoadRaw;
        Multipliers(s, {{0, 1.8f}, {2, 1.3f}});
    } else if (s.make == "SIGMA") {
        if (s.raw_height == 763) s.height = 756, s.top_margin = 2;
        if (s.raw_height == 1531) s.height = 1514, s.top_margin = 7;
        if (s.raw_width == 1152) s.width = 1136, s.left_margin = 8;
        if (s.raw_width == 2304) s.width = 2271, s.left_margin = 17;
        if (s.height * 2 < s.width) s.pixel_aspect_y = 2;
        s.cfa_pattern = 0;
        s.loader = SigmaFoveonLoadRaw;
        s.foveon_sensor = true;
        Multipliers(s, {{0, 1.179f}, {2, 0.713f}});
        if (is("SD10")) {
            s.channel_multipliers[0] *= 2.07f;
            s.channel_multipliers[2] *= 2.3f;
        }
        SetFoveonMatrix(s);
        s.white_level = 5600;
    } else if (is("PC-CAM 600")) {
        size(768, 1024);
        s.data_offset = 1024;
        s.cfa_pattern = 0x49494949;
        s.loader = EightBitLoadRaw;
        Multipliers(s, {{0, 1.14f}, {2, 2.73f}});
    } else if (is("QV-2000UX")) {
        size(1208, 1632);
        s.data_offset = 3264;
        s.loader = EightBitLoadRaw;
    } else if (is("QV-3*00EX")) {
        size(1546, 2070);
        s.raw_width = 2080;
        s.loader = EightBitLoadRaw;
    } else if (is("QV-4000")) {
        size(1700, 2260);
        s.loader = UnpackedBigQuarterLoadRaw;
    } else if (is("QV-5700")) {
        size(1924, 2576);
        s.loader = CasioPacked10LoadRaw;
    } else if (is("EX-P600")) {
        size(2142, 2844);
        s.raw_width = 4288;
        s.loader = MsbPacked12LoadRaw;
        Multipliers(s, {{0, 2.356f}, {1, 1.069f}});
    } else if (s.make == "Nucore") {
        s.cfa_pattern = 0x61616161;
        s.loader = NucoreLoadRaw;
    }
}

void Finish(TRawDecoderState& s) {
    if (s.raw_height == 0) s.raw_height = s.height;
    if (s.raw_width == 0) s.raw_width = s.width;
    if (s.colors == 4 && !s.use_matrix) DeriveFourColourMatrix(s);
    if (s.use_matrix) {
        for (int c = 0; c < s.colors; ++c) {
            s.camera_matrix[0][c] *= s.red_scale;
            s.camera_matrix[2][c] *= s.blue_scale;
        }
    }
    if (s.four_color_rgb && s.cfa_pattern && s.colors == 3) {
        // The second green of every 2 x 2 block becomes a colour of its own.
        for (int shift = 0; shift < 32; shift += 4) {
            const uint32_t group = s.cfa_pattern >> shift & 15;
            const uint32_t changed = group == 9 ? group | 2 : group == 6 ? group | 8 : group;
            s.cfa_pattern = (s.cfa_pattern & ~(15u << shift)) | changed << shift;
        }
        s.colors = 4;
        s.channel_multipliers[3] = s.channel_multipliers[1];
        if (s.use_matrix) {
            for (auto& row : s.camera_matrix) row[3] = row[1] /= 2;
        }
    }
    s.Seek(s.data_offset);
}

}  // namespace

bool RecognizeCamera(TRawDecoderState& s) {
    s.raw_height = s.raw_width = 0;
    s.make.clear();
    s.model.clear();
    s.model2.clear();
    s.white_block = {};
    s.camera_red_multiplier = s.camera_blue_multiplier = 0;
    s.data_offset = s.curve_offset = s.tiff_compression = 0;
    s.skip_stuffed_zero = false;
    // Records of ten bytes at the least, and the few that a file of fewer bytes may still name.
    s.entries_left = s.FileSize() / 10 + 64;

    s.Seek(0);
    s.byte_order = s.Read16();
    const uint32_t header_length = s.Read32();
    FileStart file{std::string(32, '\0'), s.FileSize()};
    s.Seek(0);
    file.head.resize(s.stream->Read(file.head.data(), file.head.size()));
    file.head.resize(32, '\0');
    ReadContainer(s, file, header_length);

    TidyNames(s);
    if (s.make.empty()) return false;

    s.loader = nullptr;
    s.height = s.raw_height;
    s.width = s.raw_width;
    s.top_margin = s.left_margin = 0;
    s.colors = 3;
    s.cfa_pattern = 0x94949494;
    s.black = 0;
    s.is_cmy = s.foveon_sensor = s.use_matrix = false;
    s.channel_multipliers = {1, 1, 1, 1};
    s.pixel_aspect_x = s.pixel_aspect_y = 1;
    s.white_level = 0x4000;

    s.is_canon = s.make == "Canon";
    if (s.is_canon && !file.Has(6, "HEAPCCDR")) {
        s.cfa_pattern = 0x61616161;
        s.loader = JpegLosslessLoadRaw;
    } else if (s.is_canon && s.raw_width != 0) {
        s.loader = CanonCompressedLoadRaw;
    }
    if (s.make == "NIKON") s.loader = NikonIsCompressed(s) ? NikonCompressedLoadRaw : NikonPacked12LoadRaw;

    CameraSettings(s, file);
    if (!s.loader || s.height <= 0 || s.width <= 0) return false;
    Finish(s);
    return true;
}

}  // namespace reelpost::image
