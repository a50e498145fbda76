#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/base/exception.h"

namespace reelpost::inline platform {

struct EXmlError : Exception {
    using Exception::Exception;
};

/// An XML element, as a value. Names are case-sensitive; all text is UTF-8 and may hold any character, NUL included.
///
/// Reading is strict: an attribute asked for without a fallback is required, and a malformed value
/// throws `EXmlError` with or without one.
class XmlNode {
public:
    struct NamedValue {
        std::string name;
        std::string value;
        /// Whether a reader has looked the attribute up; comparing attributes ignores it.
        mutable bool asked = false;
        bool operator==(const NamedValue& other) const { return name == other.name && value == other.value; }
    };

    /// Where an element begins in the document that it was read from; line 0 for one made otherwise.
    struct Place {
        int64_t line = 0, column = 0;
    };

    explicit XmlNode(std::string_view name) : name_(name) {}

    const std::string& Name() const { return name_; }
    void SetName(std::string_view name) { name_ = name; }

    /// The element's own text. White space that only separates child elements is not text.
    const std::string& Text() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }
    /// Whether the text is written as a CDATA section. Parsing does not tell the two forms apart.
    bool WritesCData() const { return writes_cdata_; }
    void SetWritesCData(bool cdata) { writes_cdata_ = cdata; }

    /// References to children stay valid while others are added.
    const std::list<XmlNode>& Children() const { return children_; }
    std::list<XmlNode>& Children() { return children_; }
    XmlNode& AddChild(std::string_view name) { return children_.emplace_back(name); }
    /// The first child of that name; `Child` requires one.
    const XmlNode* FindChild(std::string_view name) const;
    const XmlNode& Child(std::string_view name) const;

    const std::vector<NamedValue>& Attributes() const { return attributes_; }
    /// Every look-up, also by `Has` and the readers below, marks the element and the attribute found as asked for.
    const std::string* FindAttribute(std::string_view name) const;
    bool Has(std::string_view name) const { return FindAttribute(name) != nullptr; }
    /// Marks an attribute that the element knows but whose value its reader does not need, such as one that the
    /// reader works out afresh.
    void Acknowledge(std::string_view name) const { FindAttribute(name); }
    /// Whether a reader has looked up any attribute of the element, present or not.
    bool WasAsked() const { return asked_; }
    /// Whether a reader has looked up the attribute at that index of `Attributes()`.
    bool WasAttributeAsked(size_t index) const { return index < attributes_.size() && attributes_[index].asked; }

    const std::string& GetString(std::string_view name) const;
    int64_t GetInt(std::string_view name) const;
    double GetFloat(std::string_view name) const;
    /// "true" or "false" in any case, or a number that is true unless 0.
    bool GetBool(std::string_view name) const;

    /// A whole number for a field of type T; one that the field cannot hold is refused by name.
    template <std::integral T>
    T GetIntOf(std::string_view name) const {
        const int64_t value = GetInt(name);
        if (!std::in_range<T>(value)) RejectAttribute(name);
        return static_cast<T>(value);
    }
    template <std::integral T>
    T GetIntOf(std::string_view name, std::type_identity_t<T> fallback) const {
        return Has(name) ? GetIntOf<T>(name) : fallback;
    }

    std::string GetString(std::string_view name, std::string_view fallback) const;
    int64_t GetInt(std::string_view name, int64_t fallback) const { return Has(name) ? GetInt(name) : fallback; }
    double GetFloat(std::string_view name, double fallback) const { return Has(name) ? GetFloat(name) : fallback; }
    bool GetBool(std::string_view name, bool fallback) const { return Has(name) ? GetBool(name) : fallback; }

    void SetString(std::string_view name, std::string_view value);
    void SetInt(std::string_view name, int64_t value);
    /// Written so that it reads back as the same value.
    void SetFloat(std::string_view name, double value);
    void SetBool(std::string_view name, bool value) { SetString(name, value ? "true" : "false"); }

    /// Throws the error for an attribute whose value the caller cannot use; an empty name stands for the text.
    [[noreturn]] void RejectAttribute(std::string_view name) const;

    /// What one element with no attributes, name or text of its own takes in memory, as a child in its parent's list.
    static int64_t ElementBytes();
    /// What a name, text or value of `size` bytes takes beside the string that holds it.
    static int64_t HeldBytes(size_t size);
    /// What the list of an element's attributes takes with room for `count` of them, apart from their texts.
    static int64_t AttributeListBytes(size_t count);
    /// What the element takes in memory apart from its children: itself, and the room that its name, its text and its
    /// attributes take beside it.
    int64_t OwnBytes() const;

    const Place& SourcePlace() const { return place_; }
    /// " at line L, column C", or nothing for an element made otherwise.
    std::string PlaceText() const;
    void SetSourcePlace(Place place) { place_ = place; }
    /// Where the element's text begins in the document, so that places within the text can be found there; line 0
    /// unless the document was read for the places of its texts.
    const Place& TextPlace() const;
    /// A place at which the text goes on after something of the document that is no text of it, or that the text
    /// holds otherwise: a comment, a child element, the bounds of a CDATA section, a reference. The text from
    /// `offset` on stands at `place`.
    struct TextBreak {
        size_t offset;
        Place place;
    };
    /// In the order of the text; none where the text is written in one piece as it reads.
    const std::vector<TextBreak>& TextBreaks() const;
    void SetTextPlaces(Place start, std::vector<TextBreak> breaks);

    /// Where the elements were read from does not count.
    bool operator==(const XmlNode& other) const {
        return name_ == other.name_ && text_ == other.text_ && writes_cdata_ == other.writes_cdata_ &&
               attributes_ == other.attributes_ && children_ == other.children_;
    }

private:
    /// The errors about the element say where it stands, when it was read from a document.
    [[noreturn]] void Fail(const std::string& message) const;

    std::string name_;
    std::string text_;
    bool writes_cdata_ = false;
    // Whether a reader looked up any attribute; comparing elements ignores it. It fills the room beside the flag
    // above, so that a document of millions of elements costs no more for it.
    mutable bool asked_ = false;
    std::vector<NamedValue> attributes_;
    std::list<XmlNode> children_;
    Place place_;
    struct TextPlaces {
        Place start;
        std::vector<TextBreak> breaks;
    };
    // Shared by copies, and never changed once set; only the documents read for them have any.
    std::shared_ptr<const TextPlaces> text_places_;
};

}  // namespace reelpost::inline platform
