#pragma once

#include <functional>
#include <optional>

#include "swf/io/data_block.h"
#include "swf/io/model_allowance.h"
#include "swf/io/records.h"
#include "swf/xml/attributes.h"
#include "swf/xml/settings.h"
#include "swf/xml/vocabulary.h"

namespace reelpost::swf {

/// Adds an element of an XML form to `parent` and lets `write` fill it, charging the current allowance for what it
/// takes as it is made: the element before it is added, and its attributes and its text once they are written.
template <typename Write>
XmlNode& AddChargedChild(XmlNode& parent, std::string_view name, const Write& write);

/// Moves fields between an object and its XML element, in either direction, as `BodyMap` does for its bytes.
///
/// A field is a number, a flag or a text. The name `kContent` stands for the element's own text.
class XmlMap {
public:
    using Mapping = std::function<void(XmlMap&)>;
    static constexpr std::string_view kContent{};

    static XmlMap From(const XmlNode& node, TXMLReadWriteSettings& settings) { return {node, nullptr, settings}; }
    static XmlMap To(XmlNode& node, TXMLReadWriteSettings& settings) { return {node, &node, settings}; }

    bool Reading() const { return target_ == nullptr; }
    const XmlNode& Node() const { return node_; }
    /// Only while writing.
    XmlNode& Target() const { return *target_; }
    TXMLReadWriteSettings& Settings() const { return settings_; }

    /// Always written, and must be there when read.
    void Required(std::string_view name, bool& value);
    void Required(std::string_view name, double& value);
    void Required(std::string_view name, float& value);
    /// A string of the movie: text in the movie's encoding where XML can hold it, else its bytes, one character
    /// each, with control characters and "%" escaped; the element then says so.
    void Required(std::string_view name, std::string& text);
    template <std::integral T>
    void Required(std::string_view name, T& value) {
        value = Integer(name, value, std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
    }
    /// A number stored in `bits` bits; one that does not fit them fails, also when read.
    template <std::unsigned_integral T>
    void Bits(std::string_view name, T& value, int bits) {
        value = static_cast<T>(Integer(name, value, 0, (int64_t{1} << bits) - 1));
    }

    /// Always written; takes `fallback` when absent.
    template <typename T>
    void Defaulted(std::string_view name, T& value, std::type_identity_t<T> fallback = {}) {
        Has(name, true) ? Required(name, value) : void(value = fallback);
    }
    /// Written unless it is 0, false or empty, which is also what it takes when absent.
    template <typename T>
    void IfSet(std::string_view name, T& value) {
        Has(name, value != T{}) ? Required(name, value) : void(value = T{});
    }
    /// Written when it has a value; left alone when absent.
    template <typename T>
    void Optional(std::string_view name, std::optional<T>& value) {
        if (Has(name, value.has_value())) Required(name, value ? *value : value.emplace());
    }

    /// Whether an attribute or child is there: as the element says when reading, else as the object says.
    bool Has(std::string_view name, bool when_writing) const { return Reading() ? node_.Has(name) : when_writing; }
    bool HasChild(std::string_view name, bool when_writing) const {
        return Reading() ? node_.FindChild(name) != nullptr : when_writing;
    }

    /// A required text in a form of its own, given by the two conversions.
    template <typename Format, typename Parse>
    void Converted(std::string_view name, Format format, Parse parse) {
        if (!Reading()) return SetText(name, format());
        try {
            parse(GetText(name));
        } catch (const EConvertError&) {
            // Said with the element, the attribute and the line, where the bare conversion knows none of them.
            node_.RejectAttribute(name);
        }
    }
    /// The element's own text, written as a CDATA section.
    void CData(std::string& text);
    /// An enumeration by its words, which are numbered from `first`. A value without a word is a number;
    /// an unknown word gives `unknown`, and fails without one.
    void Word(std::string_view name, uint8_t& value, Words words, int first = 0, std::optional<uint8_t> unknown = {});
    template <std::unsigned_integral T>
    void Set(std::string_view name, T& bits, Words words) {
        Converted(
            name, [&] { return SetToText(bits, words); },
            [&](std::string_view text) { bits = TextToSet(text, words); });
    }
    /// Twips, shown in the document's unit.
    template <std::integral T>
    void Length(std::string_view name, T& twips) {
        const int scale = settings_.XMLCoordScale;
        Reading() ? void(twips = Narrow<T>(ReadCoordinate(node_, name, scale))) : target_->SetInt(name, twips / scale);
    }

    void Rgb(std::string_view name, TSWFRGB& color);
    void Color(std::string_view name, TSWFRGBA& color, bool with_alpha = true);
    void Rect(TSWFRect& rect, const std::string& prefix = {});
    void Matrix(TSWFMatrix& matrix, std::string_view name = "Matrix");
    void ColorTransform(TSWFColorTransform& transform);

    /// A required child.
    void Child(std::string_view name, const Mapping& map);
    /// Answers whether there was one.
    bool ChildIf(std::string_view name, bool when_writing, const Mapping& map);
    /// Only while reading.
    void ForEachChild(const Mapping& map);

    enum class Match { kAnyName, kThisName };
    /// One child for each item; reading appends.
    template <typename List, typename Map>
    void Items(std::string_view name, List& list, Match match, Map map) {
        if (Reading())
            return ForEachChild([&](XmlMap& child) {
                if (match == Match::kAnyName || child.IsNamed(name)) map(child, list.emplace_back());
            });
        for (auto& item : list) Child(name, [&](XmlMap& child) { map(child, item); });
    }
    bool IsNamed(std::string_view name) const;

    void Hex(DataBlock& data);
    bool IsExternal(DataKind kind) const { return settings_.ExternalKinds.Has(kind); }
    /// Writes a new data file, with `suffix` before its extension, and names it in "File".
    void WriteDataFile(DataKind kind, ByteSpan bytes, std::string_view suffix = {});
    /// The full name of the file that "File" names.
    Path DataFile() const;
    /// The content of that file; it must exist.
    Bytes ReadDataFile() const;
    /// In a file or as hexadecimal text, as the settings say. Empty data writes nothing.
    void Data(DataKind kind, DataBlock& data, std::string_view suffix = {});

    /// Children that may live in a file instead, as XML or as byte code.
    void Children(DataKind kind, const Mapping& map, const std::function<Bytes()>& to_bytes,
                  const std::function<void(Bytes)>& from_bytes);

private:
    XmlMap(const XmlNode& node, XmlNode* target, TXMLReadWriteSettings& settings)
        : node_(node), target_(target), settings_(settings) {}

    const std::string& GetText(std::string_view name) const {
        return name.empty() ? node_.Text() : node_.GetString(name);
    }
    void SetText(std::string_view name, std::string text);
    /// Charges for the child element that `write` adds, as `AddChargedChild` does.
    void ChargeWritten(const std::function<void()>& write);
    int64_t Integer(std::string_view name, int64_t value, int64_t least, int64_t most);

    const XmlNode& node_;
    XmlNode* target_;
    TXMLReadWriteSettings& settings_;
};

void ChargeElementBeside(const XmlNode& element);

template <typename Write>
XmlNode& AddChargedChild(XmlNode& parent, std::string_view name, const Write& write) {
    ChargeModel(XmlNode::ElementBytes());
    XmlNode& child = parent.AddChild(name);
    write(child);
    ChargeElementBeside(child);
    return child;
}

}  // namespace reelpost::swf
