#include "image/core/pdf/pdf_objects.h"

#include <algorithm>
#include <cmath>

#include "image/core/support/decimal_text.h"

namespace reelpost::image {

void TRasterPDFObject::Write(TStream& stream) {
    Offset = stream.Position();
    WriteValue(stream);
}

void TRasterPDFRefObject::WriteValue(TStream& stream) {
    stream.WriteText(std::to_string(TargetNumber) + " " + std::to_string(Generation) + " R");
}

void TRasterPDFBooleanObject::WriteValue(TStream& stream) { stream.WriteText(Value ? "true" : "false"); }

void TRasterPDFNumericObject::WriteValue(TStream& stream) {
    if (!std::isfinite(Value)) throw EConvertError("A PDF number must be finite");
    const std::string text = FloatToStrDot(Value);
    // PDF has no exponents.
    const bool has_exponent = text.find('E') != std::string::npos;
    stream.WriteText(has_exponent ? FloatToFixedStr(Value, 10) : text);
}

void TRasterPDFStringObject::WriteValue(TStream& stream) {
    constexpr std::string_view kSpecial = "\b\t\n\f\r()\\";
    constexpr std::string_view kEscaped = "btnfr()\\";
    std::string text = "(";
    for (const char character : Value) {
        const size_t special = kSpecial.find(character);
        text += special == std::string_view::npos ? std::string{character} : std::string{'\\', kEscaped[special]};
    }
    stream.WriteText(text + ")");
}

void TRasterPDFNameObject::WriteValue(TStream& stream) {
    std::string text = "/";
    for (const uint8_t byte : Value) text += byte < '!' || byte > '~' ? "#" + IntToHex(byte, 2) : std::string(1, byte);
    stream.WriteText(text);
}

void TRasterPDFArrayObject::WriteValue(TStream& stream) {
    stream.WriteText("[");
    for (const PDFObjectPtr& item : Items) {
        item->Write(stream);
        stream.WriteText(" ");
    }
    stream.WriteText("]");
}

void TRasterPDFDictionaryObject::Set(std::string key, PDFObjectPtr value) {
    const auto entry = std::ranges::find_if(entries_, [&](const auto& other) { return other.first == key; });
    if (entry == entries_.end()) return Add(std::move(key), std::move(value));
    entry->second = std::move(value);
}

void TRasterPDFDictionaryObject::WriteValue(TStream& stream) {
    stream.WriteText("<< ");
    for (const auto& [key, value] : entries_) {
        stream.WriteText("/" + key + " ");
        value->Write(stream);
        stream.WriteText("\n");
    }
    stream.WriteText(">>");
}

TRasterPDFStreamObject::TRasterPDFStreamObject(Bytes data) : Data(std::move(data)) {
    Dictionary.Add("Length", PDFNumber(0));
}

void TRasterPDFStreamObject::WriteValue(TStream& stream) {
    Dictionary.Set("Length", PDFNumber(Data.size()));
    Dictionary.Write(stream);
    stream.WriteText("\nstream\n");
    stream.WriteBytes(Data);
    stream.WriteText("\nendstream");
}

PDFObjectPtr PDFRef(int number) { return std::make_shared<TRasterPDFRefObject>(number); }
PDFObjectPtr PDFBoolean(bool value) { return std::make_shared<TRasterPDFBooleanObject>(value); }
PDFObjectPtr PDFNumber(double value) { return std::make_shared<TRasterPDFNumericObject>(value); }
PDFObjectPtr PDFString(std::string text) { return std::make_shared<TRasterPDFStringObject>(std::move(text)); }
PDFObjectPtr PDFName(std::string name) { return std::make_shared<TRasterPDFNameObject>(std::move(name)); }

PDFObjectPtr PDFArray(std::vector<PDFObjectPtr> items) {
    auto array = std::make_shared<TRasterPDFArrayObject>();
    array->Items = std::move(items);
    return array;
}

}  // namespace reelpost::image
