#include "image/codecs/targa/targa_header.h"

#include <algorithm>

#include "platform/base/byte_writer.h"

namespace reelpost::image::targa {
namespace {

namespace chrono = std::chrono;

constexpr size_t kTextFieldSize = 41;
constexpr size_t kAuthorOffset = 2;
constexpr size_t kStampOffset = 367;
constexpr size_t kJobNameOffset = 379;
constexpr size_t kKeyColorOffset = 470;
constexpr size_t kAspectOffset = 474;
constexpr size_t kGammaOffset = 478;
constexpr int kRatioScale = 10000;

std::string TextField(ByteReader in) {
    const std::string_view text = in.ReadText(kTextFieldSize);
    return std::string(text.substr(0, text.find('\0')));
}

std::optional<double> Ratio(ByteReader in) {
    const int numerator = in.Read<uint16_t>(), denominator = in.Read<uint16_t>();
    if (numerator == 0 || denominator == 0) return std::nullopt;
    return double(numerator) / denominator;
}

std::optional<chrono::local_seconds> Stamp(ByteReader in) {
    const unsigned month = in.Read<uint16_t>(), day = in.Read<uint16_t>();
    const int year = in.Read<uint16_t>();
    const int hour = in.Read<uint16_t>(), minute = in.Read<uint16_t>(), second = in.Read<uint16_t>();
    const chrono::year_month_day date{chrono::year(year), chrono::month(month), chrono::day(day)};
    if (year < 1 || year > 2499 || hour >= 24 || minute >= 60 || second >= 60 || !date.ok()) return std::nullopt;
    return chrono::local_days(date) + chrono::hours(hour) + chrono::minutes(minute) + chrono::seconds(second);
}

ByteReader At(const ByteReader& in, size_t offset) {
    ByteReader field = in;
    field.Seek(offset);
    return field;
}

void WriteText(ByteWriter& out, size_t offset, const std::string& text) {
    const std::string kept = text.substr(0, kTextFieldSize - 1);
    for (size_t i = 0; i < kept.size(); ++i) out.Patch<uint8_t>(offset + i, kept[i]);
}

/// As a 16-bit fraction of at most four decimals.
void WriteRatio(ByteWriter& out, size_t offset, double value) {
    int denominator = kRatioScale;
    while (denominator > 1 && value * denominator > UINT16_MAX) denominator /= 10;
    out.Patch<uint16_t>(offset, std::clamp<double>(std::trunc(value * denominator), 0, UINT16_MAX));
    out.Patch<uint16_t>(offset + 2, denominator);
}

}  // namespace

bool Header::IsValid() const {
    constexpr std::array kTypes{kMapped, kTrueColor, kGray, kMappedRunLength, kTrueColorRunLength, kGrayRunLength};
    constexpr std::array<uint8_t, 6> kDepths{1, 4, 8, 16, 24, 32};
    return std::ranges::find(kTypes, Type) != kTypes.end() && std::ranges::find(kDepths, Depth) != kDepths.end() &&
           MapType <= 1 && Width > 0 && Height > 0;
}

Header ReadHeader(ByteReader& in) {
    Header header;
    header.IdLength = in.Read<uint8_t>();
    header.MapType = in.Read<uint8_t>();
    header.Type = in.Read<uint8_t>();
    header.MapFirst = in.Read<uint16_t>();
    header.MapLength = in.Read<uint16_t>();
    header.MapEntrySize = in.Read<uint8_t>();
    header.XOrigin = in.Read<uint16_t>();
    header.YOrigin = in.Read<uint16_t>();
    header.Width = in.Read<uint16_t>();
    header.Height = in.Read<uint16_t>();
    header.Depth = in.Read<uint8_t>();
    header.Descriptor = in.Read<uint8_t>();
    return header;
}

Bytes HeaderBytes(const Header& header) {
    ByteWriter out;
    for (uint8_t field : {header.IdLength, header.MapType, header.Type}) out.Write<uint8_t>(field);
    out.Write<uint16_t>(header.MapFirst);
    out.Write<uint16_t>(header.MapLength);
    out.Write<uint8_t>(header.MapEntrySize);
    for (uint16_t field : {header.XOrigin, header.YOrigin, header.Width, header.Height}) out.Write<uint16_t>(field);
    out.Write<uint8_t>(header.Depth);
    out.Write<uint8_t>(header.Descriptor);
    return out.Take();
}

void ReadExtension(ByteReader& in, TIOParamsVals& params) {
    params.TGAAuthor = TextField(At(in, kAuthorOffset));
    if (const auto stamp = Stamp(At(in, kStampOffset))) params.TGADate = *stamp;
    params.TGAImageName = TextField(At(in, kJobNameOffset));
    ByteReader key = At(in, kKeyColorOffset + 1);
    const uint8_t red = key.Read<uint8_t>(), green = key.Read<uint8_t>(), blue = key.Read<uint8_t>();
    params.TGAKeyColor = MakeRGB(red, green, blue);
    if (const auto aspect = Ratio(At(in, kAspectOffset))) params.TGAAspectRatio = *aspect;
    if (const auto gamma = Ratio(At(in, kGammaOffset))) params.TGAGamma = *gamma;
}

Bytes ExtensionBytes(const TIOParamsVals& params) {
    ByteWriter out;
    out.WriteZeros(kExtensionSize);
    out.Patch<uint16_t>(0, kExtensionSize);
    WriteText(out, kAuthorOffset, params.TGAAuthor);
    const chrono::local_days day = chrono::floor<chrono::days>(params.TGADate);
    const chrono::year_month_day date(day);
    const chrono::hh_mm_ss time(chrono::floor<chrono::seconds>(params.TGADate - day));
    const int stamp[] = {int(unsigned(date.month())), int(unsigned(date.day())),   int(date.year()),
                         int(time.hours().count()),   int(time.minutes().count()), int(time.seconds().count())};
    for (size_t i = 0; i < std::size(stamp); ++i) out.Patch<uint16_t>(kStampOffset + 2 * i, stamp[i]);
    WriteText(out, kJobNameOffset, params.TGAImageName);
    const TRGB key = params.TGAKeyColor;
    for (int i = 0; uint8_t level : {key.R, key.G, key.B}) out.Patch<uint8_t>(kKeyColorOffset + 1 + i++, level);
    WriteRatio(out, kAspectOffset, params.TGAAspectRatio);
    WriteRatio(out, kGammaOffset, params.TGAGamma);
    return out.Take();
}

Bytes FooterBytes(uint32_t extension_offset) {
    ByteWriter out;
    out.Write<uint32_t>(extension_offset);
    out.Write<uint32_t>(0);
    out.WriteText(kSignature);
    out.WriteZeros(1);
    return out.Take();
}

std::optional<uint32_t> ExtensionOffset(ByteSpan footer) {
    if (footer.size() != kFooterSize) return std::nullopt;
    const std::string_view signature = AsText(footer.subspan(8));
    if (signature.substr(0, signature.find('\0')) != kSignature) return std::nullopt;
    return Load<uint32_t>(footer.data(), std::endian::little);
}

}  // namespace reelpost::image::targa
