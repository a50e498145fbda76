#include "swf/xml/xml_map.h"

#include "platform/base/atomic_file.h"
#include "platform/base/number_text.h"
#include "platform/base/text.h"
#include "platform/base/xml_document.h"
#include "swf/io/model_allowance.h"
#include "swf/io/stored_text.h"

namespace reelpost::swf {

void XmlMap::SetText(std::string_view name, std::string text) {
    name.empty() ? target_->SetText(std::move(text)) : target_->SetString(name, text);
}

bool XmlMap::IsNamed(std::string_view name) const { return SameText(node_.Name(), name); }

int64_t XmlMap::Integer(std::string_view name, int64_t value, int64_t least, int64_t most) {
    Converted(
        name, [&] { return std::to_string(value); }, [&](std::string_view text) { value = StrToInt64(Trim(text)); });
    if (value >= least && value <= most) return value;
    if (Reading()) node_.RejectAttribute(name);
    FailToFit(value);
}

void XmlMap::Required(std::string_view name, bool& value) {
    const auto parse = [&](std::string_view text) {
        value = SameText(Trim(text), "true") || (!SameText(Trim(text), "false") && StrToInt64(text) != 0);
    };
    Converted(
        name, [&] { return value ? "true" : "false"; }, parse);
}

void XmlMap::Required(std::string_view name, double& value) {
    Converted(
        name, [&] { return FloatToExactStr(value); }, [&](std::string_view text) { value = StrToFloat(text); });
}

void XmlMap::Required(std::string_view name, float& value) {
    double wide = value;
    Required(name, wide);
    if (Reading()) value = wide;
}

namespace {

/// XML 1.0 has no character for most control codes, not even as a reference.
bool HasXmlCharacters(std::string_view text) {
    const auto forbidden = [](char c) {
        const auto code = static_cast<uint8_t>(c);
        return code < ' ' && code != '\t' && code != '\n' && code != '\r';
    };
    return std::ranges::none_of(text, forbidden) && text.find("\xEF\xBF\xBE") == text.npos &&
           text.find("\xEF\xBF\xBF") == text.npos;
}

}  // namespace

void XmlMap::Required(std::string_view name, std::string& text) {
    const bool utf8 = settings_.SWFVersion >= kFirstUtf8Version;
    bool as_bytes = !Reading() && (!HasXmlCharacters(text) || (utf8 && !IsValidUtf8(text)));
    IfSet(std::string(name) + "AsBytes", as_bytes);
    if (as_bytes) {
        // One character for each byte, and what XML cannot hold escaped.
        return Converted(
            name, [&] { return BytesToXmlText(PercentEncode(text)); },
            [&](std::string_view shown) { text = PercentDecode(XmlTextToBytes(shown)); });
    }
    if (utf8) return Reading() ? void(text = GetText(name)) : SetText(name, text);
    Converted(
        name, [&] { return BytesToXmlText(text); },
        [&](std::string_view shown) {
            text = XmlTextToBytes(shown);
            // A character that the code page lacks has no byte to be read as: it is stored as a movie made from
            // text stores it.
            if (!IsAscii(shown) && BytesToXmlText(text) != shown)
                text = StoredText(shown, std::max<int>(settings_.SWFVersion, 1));
        });
}

void XmlMap::CData(std::string& text) {
    Required(kContent, text);
    if (!Reading()) target_->SetWritesCData(true);
}

void XmlMap::Word(std::string_view name, uint8_t& value, Words words, int first, std::optional<uint8_t> unknown) {
    if (!Reading()) {
        const bool has_word = value >= first && value - first < std::ssize(words);
        return SetText(name, has_word ? std::string(words[value - first]) : std::to_string(value));
    }
    if (const int index = IndexOfText(GetText(name), words); index >= 0) {
        value = first + index;
    } else if (unknown && !TryStrToInt(GetText(name))) {
        value = *unknown;
    } else {
        Required(name, value);
    }
}

void XmlMap::Rgb(std::string_view name, TSWFRGB& color) {
    if (Reading()) return color.SetRGB(ReadRGBAttribute(node_, name));
    WriteColorAttribute(*target_, ColorFormat::kWebHex, name, SWFRGBToRGBA(0, color.GetRGB()));
}

void XmlMap::Color(std::string_view name, TSWFRGBA& color, bool with_alpha) {
    if (!with_alpha) return Rgb(name, color);
    if (!Reading()) return SetText(name, RGBAToText(color.GetRGBA(), ColorFormat::kWebHex));
    color.SetRGBA(name.empty() ? ParseColorText(node_.Text()) : ReadRGBAAttribute(node_, name));
}

void XmlMap::Rect(TSWFRect& rect, const std::string& prefix) {
    const int scale = settings_.XMLCoordScale;
    Reading() ? void(rect.SetRect(ReadRectAttributes(node_, prefix, scale)))
              : WriteRectAttributes(*target_, rect.GetRect(), prefix, scale);
}

void ChargeElementBeside(const XmlNode& element) { ChargeModel(element.OwnBytes() - XmlNode::ElementBytes()); }

void XmlMap::Matrix(TSWFMatrix& matrix, std::string_view name) {
    const int scale = settings_.XMLCoordScale;
    if (Reading()) return matrix.SetRec(ReadMatrixNode(node_, name, scale));
    ChargeWritten([&] { WriteMatrixNode(*target_, matrix.GetRec(), name, scale); });
}

void XmlMap::ColorTransform(TSWFColorTransform& transform) {
    if (Reading()) return transform.SetRec(ReadColorTransformNode(node_));
    ChargeWritten([&] { WriteColorTransformNode(*target_, transform.GetRec()); });
}

void XmlMap::ChargeWritten(const std::function<void()>& write) {
    const size_t children = target_->Children().size();
    ChargeModel(XmlNode::ElementBytes());
    write();
    if (target_->Children().size() > children) ChargeElementBeside(target_->Children().back());
}

void XmlMap::Child(std::string_view name, const Mapping& map) {
    if (Reading()) {
        XmlMap child = From(node_.Child(name), settings_);
        return map(child);
    }
    AddChargedChild(*target_, name, [&](XmlNode& node) {
        XmlMap child = To(node, settings_);
        map(child);
    });
}

bool XmlMap::ChildIf(std::string_view name, bool when_writing, const Mapping& map) {
    const bool present = HasChild(name, when_writing);
    if (present) Child(name, map);
    return present;
}

void XmlMap::ForEachChild(const Mapping& map) {
    for (const XmlNode& node : node_.Children()) {
        XmlMap child = From(node, settings_);
        map(child);
    }
}

void XmlMap::Hex(DataBlock& data) {
    // Two digits a byte, in the document and in its text.
    if (!Reading()) ChargeModel(4 * data.DataSize());
    Reading() ? data.SetBytes(HexToBytes(node_.Text())) : target_->SetText(BytesToHex(data.GetBytes()));
}

void XmlMap::WriteDataFile(DataKind kind, ByteSpan bytes, std::string_view suffix) {
    std::string name = settings_.NewDataFileName(kind);
    name.insert(name.size() - settings_.FileExtension.size(), suffix);
    name.insert(0, settings_.GetRelativeDataFolder(kind));
    const Path file = settings_.GetFullFileName(name);
    try {
        if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
        WriteFileAtomically(file, bytes, Durability::kCached);
    } catch (const std::filesystem::filesystem_error& error) {
        throw EFCreateError(FileErrorMessage("Cannot create file", file, error.code().value()));
    }
    target_->SetString("File", name);
}

Path XmlMap::DataFile() const { return settings_.GetFullFileName(node_.GetString("File")); }

Bytes XmlMap::ReadDataFile() const {
    // Reading says why a name gives no bytes: missing, a folder, or no regular file.
    return ReadFileBytes(DataFile());
}

void XmlMap::Data(DataKind kind, DataBlock& data, std::string_view suffix) {
    if (!Has("File", IsExternal(kind) && data.DataSize() > 0)) return Hex(data);
    Reading() ? data.SetBytes(ReadDataFile()) : WriteDataFile(kind, data.GetBytes(), suffix);
}

void XmlMap::Children(DataKind kind, const Mapping& map, const std::function<Bytes()>& to_bytes,
                      const std::function<void(Bytes)>& from_bytes) {
    if (!Has("File", IsExternal(kind))) return map(*this);
    if (Reading()) {
        if (node_.GetString("FileType", "") == "bytecode") {
            Bytes content = ReadDataFile();
            return content.empty() ? map(*this) : from_bytes(std::move(content));
        }
        // A malformed file is named in its error.
        const XmlNode root = LoadXmlFile(DataFile());
        XmlMap file = From(root, settings_);
        return map(file);
    }
    if (settings_.ActionsAsByteCode) {
        WriteDataFile(kind, to_bytes());
    } else {
        XmlNode root = node_;
        XmlMap file = To(root, settings_);
        map(file);
        WriteDataFile(
            kind, AsBytes("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" + FormatXml(root, {.declaration = false})));
    }
    target_->SetString("FileType", settings_.ActionsAsByteCode ? "bytecode" : "AC");
}

}  // namespace reelpost::swf
