// The names of video subtypes and analog video standards, as capture formats report them.

#include "image/io/direct_show.h"

namespace reelpost::image {
namespace {

struct SubtypeRow {
    const char* name;
    TGuid subtype;
};

/// The RGB kinds have identifiers of their own; the others are named by their four characters.
constexpr TGuid RgbSubtype(uint32_t first) {
    return {first, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
}

const SubtypeRow kSubtypes[] = {
    {"CLPL", FourCCSubtype("CLPL")},
    {"YUYV", FourCCSubtype("YUYV")},
    {"IYUV", FourCCSubtype("IYUV")},
    {"YVU9", FourCCSubtype("YVU9")},
    {"Y411", FourCCSubtype("Y411")},
    {"Y41P", FourCCSubtype("Y41P")},
    {"YUY2", FourCCSubtype("YUY2")},
    {"YVYU", FourCCSubtype("YVYU")},
    {"UYVY", FourCCSubtype("UYVY")},
    {"Y211", FourCCSubtype("Y211")},
    {"YV12", FourCCSubtype("YV12")},
    {"CLJR", FourCCSubtype("CLJR")},
    {"IF09", FourCCSubtype("IF09")},
    {"CPLA", FourCCSubtype("CPLA")},
    {"MJPG", FourCCSubtype("MJPG")},
    {"TVMJ", FourCCSubtype("TVMJ")},
    {"WAKE", FourCCSubtype("WAKE")},
    {"CFCC", FourCCSubtype("CFCC")},
    {"IJPG", FourCCSubtype("IJPG")},
    {"Plum", FourCCSubtype("Plum")},
    {"DVCS", FourCCSubtype("DVCS")},
    {"DVSD", FourCCSubtype("DVSD")},
    {"MDVF", FourCCSubtype("MDVF")},
    {"RGB1", RgbSubtype(0xE436EB78)},
    {"RGB4", RgbSubtype(0xE436EB79)},
    {"RGB8", RgbSubtype(0xE436EB7A)},
    {"RGB565", RgbSubtype(0xE436EB7B)},
    {"RGB555", RgbSubtype(0xE436EB7C)},
    {"RGB24", RgbSubtype(0xE436EB7D)},
    {"RGB32", RgbSubtype(0xE436EB7E)},
    {"ARGB1555", {0x297C55AF, 0xE209, 0x4CB3, {0xB5, 0xDA, 0xEA, 0x0C, 0x3E, 0x5F, 0x2C, 0x4D}}},
    {"ARGB4444", {0x6E6415E6, 0x5C24, 0x425F, {0x93, 0xCD, 0x80, 0x10, 0x2B, 0x3D, 0x1C, 0xCA}}},
    {"ARGB32", {0x773C9AC0, 0x3274, 0x11D0, {0xB7, 0x24, 0x00, 0xAA, 0x00, 0x6C, 0x1A, 0x01}}},
    {"AYUV", FourCCSubtype("AYUV")},
    {"AI44", FourCCSubtype("AI44")},
    {"IA44", FourCCSubtype("IA44")},
};

struct StandardRow {
    uint32_t value;
    const char* name;
};

constexpr StandardRow kStandards[] = {
    {0x0, "None"},        {0x1, "NTSC_M"},       {0x2, "NTSC_M_J"},    {0x4, "NTSC_433"},     {0x10, "PAL_B"},
    {0x20, "PAL_D"},      {0x80, "PAL_H"},       {0x100, "PAL_I"},     {0x200, "PAL_M"},      {0x400, "PAL_N"},
    {0x800, "PAL_60"},    {0x1000, "SECAM_B"},   {0x2000, "SECAM_D"},  {0x4000, "SECAM_G"},   {0x8000, "SECAM_H"},
    {0x10000, "SECAM_K"}, {0x20000, "SECAM_K1"}, {0x40000, "SECAM_L"}, {0x80000, "SECAM_L1"}, {0x100000, "PAL_N_COMBO"},
};

}  // namespace

std::string MediaSubtypeName(const TGuid& subtype) {
    for (const SubtypeRow& row : kSubtypes)
        if (row.subtype == subtype) return row.name;
    return {};
}

std::optional<TGuid> MediaSubtypeOf(std::string_view name) {
    for (const SubtypeRow& row : kSubtypes)
        if (row.name == name) return row.subtype;
    return std::nullopt;
}

std::string VideoStandardNames(uint32_t flags) {
    std::string names;
    for (const StandardRow& row : kStandards) {
        if ((flags & row.value) == 0) continue;
        if (!names.empty()) names += ' ';
        names += row.name;
    }
    return names;
}

}  // namespace reelpost::image
