#include "platform/base/xml_document.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <new>
#include <pugixml.hpp>
#include <utility>

#include "platform/base/atomic_file.h"
#include "platform/base/number_text.h"
#include "platform/base/text.h"

namespace reelpost::inline platform {

namespace {

constexpr int kMaxDepth = 1000;
constexpr size_t kMaxAttributes = 1000;

// References and line ends are resolved here, because pugixml would end the text at "&#0;" and let unknown ones
// pass, and because its values then stay the document's own bytes, whose places errors can give.
constexpr unsigned kParseOptions = pugi::parse_cdata | pugi::parse_ws_pcdata | pugi::parse_fragment;

struct Entity {
    std::string_view name;
    char character;
};
constexpr Entity kEntities[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};

enum class Context { kText, kAttribute };

/// One character of a document in the encoding that the parser found, and the bytes it takes.
struct Character {
    char32_t code;
    size_t size;
};

Character ReadCharacter(std::string_view bytes, size_t at, pugi::xml_encoding encoding) {
    const auto byte = [&](size_t i) -> char32_t { return at + i < bytes.size() ? uint8_t(bytes[at + i]) : 0; };
    const auto unit16 = [&](size_t i) {
        return encoding == pugi::encoding_utf16_le ? byte(i) | byte(i + 1) << 8 : byte(i) << 8 | byte(i + 1);
    };
    switch (encoding) {
        case pugi::encoding_latin1: return {byte(0), 1};
        case pugi::encoding_utf16_le:
        case pugi::encoding_utf16_be: {
            const char32_t first = unit16(0), second = unit16(2);
            if (first >= 0xD800 && first < 0xDC00 && second >= 0xDC00 && second < 0xE000)
                return {0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00), 4};
            return {first, 2};
        }
        case pugi::encoding_utf32_le: return {byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24, 4};
        case pugi::encoding_utf32_be: return {byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3), 4};
        default: {
            // A stray byte of UTF-8 counts as a character of its own.
            const char32_t lead = byte(0);
            Character read{lead, 1};
            if (lead < 0xC0) return read;
            const size_t wanted = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            read.code = lead & (0x7F >> wanted);
            while (read.size < wanted && (byte(read.size) & 0xC0) == 0x80)
                read.code = read.code << 6 | (byte(read.size++) & 0x3F);
            return read;
        }
    }
}

size_t Utf8Length(char32_t code) { return code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4; }

/// Places in a document as an editor shows them: lines, characters and bytes of the document as it was given, counted
/// up to the places that a parser gives, which come in the order of the document.
class PlaceCounter {
public:
    PlaceCounter(std::string_view bytes, pugi::xml_encoding encoding) : bytes_(bytes), encoding_(encoding) {}

    /// `stop` counts bytes of what the parser read: the document itself in UTF-8, else its conversion to UTF-8.
    XmlNode::Place Advance(size_t stop) {
        // Other encodings are parsed from a conversion to UTF-8, into which the parser's offsets then point.
        const bool in_place = encoding_ == pugi::encoding_utf8;
        while (parsed_ < stop && at_ < bytes_.size()) {
            if (in_place) SkipAscii(std::min(stop, bytes_.size()));
            if (parsed_ >= stop || at_ >= bytes_.size()) break;
            const Character character = ReadCharacter(bytes_, at_, encoding_);
            at_ += character.size;
            parsed_ += in_place ? character.size : ParsedLength(character.code);
            // A byte order mark is not shown as a character of the first line.
            if (character.code == 0xFEFF && at_ == character.size) continue;
            // A line ends in a line feed, or in a carriage return that no line feed follows.
            const bool ends = character.code == '\n' ||
                              (character.code == '\r' &&
                               (at_ >= bytes_.size() || ReadCharacter(bytes_, at_, encoding_).code != '\n'));
            if (ends) {
                ++place_.line;
                place_.column = 1;
            } else {
                ++place_.column;
            }
        }
        return place_;
    }

    std::string Text() const {
        return "line " + std::to_string(place_.line) + ", column " + std::to_string(place_.column) + " (offset " +
               std::to_string(at_) + ")";
    }

private:
    /// Most of a document is ASCII, which needs no decoding: this counts it up to the first other character, or a
    /// carriage return, before `stop`.
    void SkipAscii(size_t stop) {
        size_t at = at_;
        XmlNode::Place place = place_;
        for (; at < stop; ++at) {
            const uint8_t byte = bytes_[at];
            if (byte == '\n') {
                ++place.line;
                place.column = 1;
            } else if (byte < 0x80 && byte != '\r') {
                ++place.column;
            } else {
                break;
            }
        }
        parsed_ += at - at_;
        at_ = at;
        place_ = place;
    }

    /// What a character of the document becomes in the parser's UTF-8. The parser drops a UTF-16 surrogate that has
    /// no other half, though an editor shows it.
    size_t ParsedLength(char32_t code) const {
        const bool utf16 = encoding_ == pugi::encoding_utf16_le || encoding_ == pugi::encoding_utf16_be;
        return utf16 && code >= 0xD800 && code < 0xE000 ? 0 : Utf8Length(code);
    }

    std::string_view bytes_;
    pugi::xml_encoding encoding_;
    size_t at_ = 0, parsed_ = 0;
    XmlNode::Place place_{1, 1};
};

std::string PlaceOf(std::string_view bytes, pugi::xml_encoding encoding, size_t stop) {
    PlaceCounter counter(bytes, encoding);
    counter.Advance(stop);
    return counter.Text();
}

/// The offset of the first byte of invalid UTF-8 that is no part of a character.
size_t InvalidUtf8At(std::string_view text) {
    size_t at = 0;
    while (at < text.size()) {
        size_t size = 1;
        while (size <= 4 && !IsValidUtf8(text.substr(at, size))) ++size;
        if (size > 4 || at + size > text.size()) return at;
        at += size;
    }
    return at;
}

/// Reads what pugixml leaves of a document: references, line ends, and the characters that a document may hold.
class ContentReader {
public:
    ContentReader(std::string_view bytes, pugi::xml_encoding encoding, XmlCharacters allowed, XmlTextPlaces places)
        : bytes_(bytes), encoding_(encoding), allowed_(allowed), places_(places), elements_(bytes, encoding) {}

    /// The one element at the top of the document; text beside it is an error, as is a second one or none.
    XmlNode ReadDocument(pugi::xml_node document) {
        pugi::xml_node root;
        for (pugi::xml_node child : document.children()) {
            FindBase(child);
            if (child.type() == pugi::node_element) {
                if (root) Malformed("there must be exactly one root element", child.name() - 1);
                root = child;
            } else if (child.type() == pugi::node_cdata) {
                // At the "<![CDATA[" before the section's text.
                Malformed("there must be exactly one root element", child.value() - 9);
            } else if (child.type() == pugi::node_pcdata) {
                const std::string_view text = child.value();
                const size_t first = text.find_first_not_of(" \t\r\n");
                if (first != text.npos) Malformed("there must be exactly one root element", text.data() + first);
            }
        }
        if (!root) MalformedAt("there must be exactly one root element", std::string_view::npos);
        XmlNode node(Checked(root.name()));
        ReadElement(root, node, 1);
        return node;
    }

    /// What pugixml refused, where it stopped. A document that ends inside an element is told apart from one whose
    /// end tags do not match.
    [[noreturn]] void Refuse(const pugi::xml_document& partial, const pugi::xml_parse_result& result) const {
        const size_t stop = result.offset < 0 ? 0 : size_t(result.offset);
        // The parser holds back the last character of a document, and stops there when it ends too early.
        if (result.status == pugi::status_end_element_mismatch && EndsAt(stop + 1)) {
            // The last element of the top is one that is still open.
            pugi::xml_node open = partial.last_child();
            while (open && open.type() != pugi::node_element) open = open.previous_sibling();
            if (open) {
                MalformedAt("the document ends before the element \"" + std::string(open.name()) + "\" is closed",
                            std::string_view::npos);
            }
        }
        MalformedAt(result.description(), stop);
    }

private:
    /// Elements come in the order of the document, so that their places are counted once.
    void ReadElement(pugi::xml_node source, XmlNode& node, int depth) {
        node.SetSourcePlace(elements_.Advance(size_t(source.name() - 1 - base_)));
        ReadAttributes(source, node);
        const bool has_markup =
            source.find_child([](pugi::xml_node child) { return child.type() != pugi::node_pcdata; });
        TextPieces text(node, places_ == XmlTextPlaces::kKept ? &elements_ : nullptr, base_);
        // White space between two pieces of text (sections, or text that a comment or an instruction parts) is text;
        // beside an element, or before the first piece or after the last, it only lays the element out.
        std::vector<pugi::xml_node> spaces;
        bool after_text = false;
        for (pugi::xml_node child : source.children()) {
            if (child.type() == pugi::node_element) {
                if (depth >= kMaxDepth) Malformed("elements are nested too deeply", child.name() - 1);
                ReadElement(child, node.AddChild(Checked(child.name())), depth + 1);
                spaces.clear();
                after_text = false;
                continue;
            }
            const bool cdata = child.type() == pugi::node_cdata;
            if (!cdata && has_markup && Trim(child.value()).empty()) {
                if (after_text) spaces.push_back(child);
                continue;
            }
            for (pugi::xml_node space : spaces) AppendText(text, space);
            spaces.clear();
            if (cdata) {
                text.Begin(child.value());
                AppendNormalized(text.text, Checked(child.value()), Context::kText);
            } else {
                AppendText(text, child);
            }
            after_text = true;
        }
        text.Finish();
    }

    /// An element's text as it is put together from its pieces, with the places where a piece does not go on from
    /// the place of the text before it.
    struct TextPieces {
        /// Without a counter the text is only put together.
        TextPieces(XmlNode& node, PlaceCounter* counter, const char* base) : node(node), counter(counter), base(base) {}

        /// The piece that begins at `at` in the parser's buffer.
        void Begin(const char* at) {
            if (counter == nullptr) return;
            const XmlNode::Place place = counter->Advance(size_t(at - base));
            if (!std::exchange(placed, true))
                start = place;
            else
                breaks.push_back({text.size(), place});
        }
        /// The text after a reference, which ends at `at`, stands where the reference ends: the reference takes more
        /// of its line than the character that it stands for, and a line end that it stands for is none of the
        /// document's.
        void AfterReference(const char* at) {
            if (counter != nullptr) breaks.push_back({text.size(), counter->Advance(size_t(at - base))});
        }
        void Finish() {
            // A break at the end of the text has nothing to place.
            while (!breaks.empty() && breaks.back().offset >= text.size()) breaks.pop_back();
            if (placed) node.SetTextPlaces(start, std::move(breaks));
            node.SetText(std::move(text));
        }

        XmlNode& node;
        PlaceCounter* counter;
        const char* base;
        std::string text;
        XmlNode::Place start;
        std::vector<XmlNode::TextBreak> breaks;
        bool placed = false;
    };

    void AppendText(TextPieces& text, pugi::xml_node child) const {
        text.Begin(child.value());
        AppendUnescaped(text.text, child.value(), Context::kText,
                        [&](const char* after, char32_t) { text.AfterReference(after); });
    }

    void ReadAttributes(pugi::xml_node source, XmlNode& node) const {
        for (pugi::xml_attribute attribute : source.attributes()) {
            const std::string_view name = Checked(attribute.name());
            // Not by `Has`, which would count as a reader's look-up.
            const auto same = [&](const XmlNode::NamedValue& earlier) { return earlier.name == name; };
            if (std::ranges::any_of(node.Attributes(), same))
                Malformed("repeated attribute " + std::string(name), name.data());
            if (node.Attributes().size() == kMaxAttributes) Malformed("too many attributes", name.data());
            node.SetString(name, Unescape(attribute.value(), Context::kAttribute));
        }
    }

    char32_t ResolveReference(std::string_view name) const {
        for (const Entity& entity : kEntities) {
            if (entity.name == name) return entity.character;
        }
        // The place is that of the "&" before the name.
        const char* at = name.data() - 1;
        if (name.starts_with('#')) {
            const bool hexadecimal = name.starts_with("#x");
            const char* last = name.data() + name.size();
            uint32_t code;
            const auto [end, error] = std::from_chars(name.data() + 1 + hexadecimal, last, code, hexadecimal ? 16 : 10);
            if (error == std::errc() && end == last && code <= 0x10FFFF) return CheckedCharacter(code, at);
        }
        Malformed("unknown entity \"&" + std::string(name.substr(0, 32)) + ";\"", at);
    }

    char32_t CheckedCharacter(char32_t character, const char* at) const {
        if (allowed_ == XmlCharacters::kXml10 && !IsXmlCharacter(character))
            Malformed("the character U+" + IntToHex(character, 4) + " is not allowed", at);
        return character;
    }

    std::string_view Checked(std::string_view text) const {
        if (!IsValidUtf8(text)) Malformed("invalid character encoding", text.data() + InvalidUtf8At(text));
        if (allowed_ != XmlCharacters::kXml10) return text;
        // Valid UTF-8 holds no surrogates, so only single bytes and U+FFFE and U+FFFF can be wrong.
        for (const char& c : text) CheckedCharacter(static_cast<uint8_t>(c) < 0x20 ? c : ' ', &c);
        for (std::string_view never : {"\xEF\xBF\xBE", "\xEF\xBF\xBF"}) {
            if (const size_t at = text.find(never); at != std::string_view::npos) CheckedCharacter(0xFFFE, &text[at]);
        }
        return text;
    }

    /// Appends `raw` with its line ends as a parser gives them: each a line feed, and in an attribute every white
    /// space character a blank.
    static void AppendNormalized(std::string& text, std::string_view raw, Context context) {
        const bool in_attribute = context == Context::kAttribute;
        // One pass over the bytes, which a search for any of a set of characters does not make.
        const auto changes = [&](char c) { return c == '\r' || (in_attribute && (c == '\n' || c == '\t')); };
        if (std::none_of(raw.begin(), raw.end(), changes)) {
            text += raw;
            return;
        }
        for (size_t i = 0; i < raw.size(); ++i) {
            char c = raw[i];
            if (c == '\r') {
                if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
                c = '\n';
            }
            text += in_attribute && (c == '\n' || c == '\t') ? ' ' : c;
        }
    }

    std::string Unescape(std::string_view raw, Context context) const {
        std::string text;
        AppendUnescaped(text, raw, context, [](const char*, char32_t) {});
        return text;
    }

    /// Tells `resolved` of each reference: where it ends in the parser's buffer, and the character it stands for.
    template <typename Resolved>
    void AppendUnescaped(std::string& text, std::string_view raw, Context context, const Resolved& resolved) const {
        Checked(raw);
        for (size_t start; (start = raw.find('&')) != std::string_view::npos;) {
            const size_t end = raw.find(';', start);
            if (end == std::string_view::npos) Malformed("\"&\" does not begin a reference", &raw[start]);
            AppendNormalized(text, raw.substr(0, start), context);
            const char32_t character = ResolveReference(raw.substr(start + 1, end - start - 1));
            AppendUtf8(text, character);
            resolved(raw.data() + end + 1, character);
            raw.remove_prefix(end + 1);
        }
        AppendNormalized(text, raw, context);
    }

    /// The parser's buffer, into which the names and values of its nodes point.
    void FindBase(pugi::xml_node node) {
        if (base_ != nullptr) return;
        const ptrdiff_t offset = node.offset_debug();
        if (offset >= 0) base_ = (node.type() == pugi::node_element ? node.name() : node.value()) - offset;
    }

    bool EndsAt(size_t stop) const {
        return PlaceOf(bytes_, encoding_, stop) == PlaceOf(bytes_, encoding_, std::string_view::npos);
    }

    [[noreturn]] void Malformed(const std::string& reason, const char* at) const {
        MalformedAt(reason, base_ != nullptr ? size_t(at - base_) : 0);
    }

    [[noreturn]] void MalformedAt(const std::string& reason, size_t stop) const {
        throw EXmlError("The XML is not well-formed: " + reason + " at " + PlaceOf(bytes_, encoding_, stop));
    }

    std::string_view bytes_;
    pugi::xml_encoding encoding_;
    XmlCharacters allowed_;
    XmlTextPlaces places_;
    const char* base_ = nullptr;
    PlaceCounter elements_;
};

/// What reading a document of `bytes` may take in memory: its parsed form and its elements. An element of a line of
/// its own takes some twenty times its bytes, parsed and made; one of a few bytes and no line may take eighty.
int64_t XmlReadLimit(int64_t bytes) {
    constexpr int64_t kPerByte = 64, kFixed = 16 * 1024 * 1024;
    return kFixed + kPerByte * bytes;
}

/// Holds what reading a document takes to what a document of its size may, and tells the caller's allowance.
class ReadingCost {
public:
    ReadingCost(int64_t bytes, const XmlCharge& charge) : bytes_(bytes), charge_(charge) {}

    /// Refuses the document when what is taken and what is still to be taken go beyond its limit.
    void Expect(int64_t more) const {
        if (taken_ + more <= XmlReadLimit(bytes_)) return;
        throw EOutOfResources("Reading the XML document would take more than " +
                              std::to_string((taken_ + more) / (1024 * 1024)) +
                              " MB of memory, more than a document of " + std::to_string(bytes_) + " bytes may");
    }

    void Take(int64_t bytes) {
        Expect(bytes);
        taken_ += bytes;
        if (charge_) charge_(bytes);
    }

private:
    int64_t bytes_;
    const XmlCharge& charge_;
    int64_t taken_ = 0;
};

/// What the parser and the elements will take for a document at most, foreseen from its bytes alone: the parser's copy
/// of the text in UTF-8, which may take twice the bytes of another encoding; a record for each markup, and one for
/// each text beside it, and one for each attribute; and an element for each start tag.
struct Foreseen {
    int64_t parser = 0, elements = 0;
};

Foreseen Foresee(std::string_view bytes) {
    // The parser's records of a node and of an attribute, of eight and five pointers.
    constexpr int64_t kNodeRecord = 8 * sizeof(void*), kAttributeRecord = 5 * sizeof(void*);
    const int64_t equals = std::ranges::count(bytes, '=');
    int64_t marks = 0, others = 0;
    for (size_t at = bytes.find('<'); at != std::string_view::npos; at = bytes.find('<', at + 1)) {
        ++marks;
        // End tags, sections, comments and instructions make no element.
        const char next = at + 1 < bytes.size() ? bytes[at + 1] : 0;
        others += next == '/' || next == '!' || next == '?';
    }
    return {.parser = 2 * std::ssize(bytes) + 2 * kNodeRecord * marks + kAttributeRecord * equals,
            .elements = (marks - others) * XmlNode::ElementBytes()};
}

/// What the elements made of a parsed document will take, as `XmlNode::OwnBytes` counts it once they are made.
int64_t ForeseenBytes(pugi::xml_node element) {
    int64_t text = 0;
    for (pugi::xml_node child : element.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) text += std::strlen(child.value());
    }
    size_t attributes = 0;
    int64_t bytes =
        XmlNode::ElementBytes() + XmlNode::HeldBytes(std::strlen(element.name())) + XmlNode::HeldBytes(text);
    for (pugi::xml_attribute attribute : element.attributes()) {
        ++attributes;
        bytes += XmlNode::HeldBytes(std::strlen(attribute.name())) + XmlNode::HeldBytes(std::strlen(attribute.value()));
    }
    // The list of attributes doubles its room as they are added.
    return bytes + XmlNode::AttributeListBytes(attributes > 0 ? std::bit_ceil(attributes) : 0);
}

/// Every element of the document, in the document's order without recursion, for elements may nest deeper than the
/// reader takes them.
int64_t TreeBytes(const pugi::xml_document& document) {
    int64_t bytes = 0;
    pugi::xml_node node = document.first_child();
    while (node) {
        if (node.type() == pugi::node_element) bytes += ForeseenBytes(node);
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node && !node.next_sibling()) node = node.parent();
        if (node) node = node.next_sibling();
    }
    return bytes;
}

void AppendEscaped(std::string& out, std::string_view text, Context context) {
    const bool in_attribute = context == Context::kAttribute;
    for (char c : text) {
        const bool is_control = static_cast<uint8_t>(c) < ' ';
        if (c == '&') {
            out += "&amp;";
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else if (c == '"' && in_attribute) {
            out += "&quot;";
        } else if (is_control && (in_attribute || (c != '\n' && c != '\t'))) {
            out.append("&#").append(std::to_string(c)).append(";");
        } else {
            out += c;
        }
    }
}

/// What a section cannot hold (its own terminator, and characters that a parser would change) goes between sections.
void AppendCData(std::string& out, std::string_view text) {
    out += "<![CDATA[";
    for (char c : text) {
        const bool needs_reference = static_cast<uint8_t>(c) < ' ' && c != '\n' && c != '\t';
        if (needs_reference || (c == '>' && out.ends_with("]]"))) {
            out.append("]]>&#").append(std::to_string(c)).append(";<![CDATA[");
        } else {
            out += c;
        }
    }
    out += "]]>";
}

void AppendElement(std::string& out, const XmlNode& node, bool indent, int depth) {
    out.append("<").append(node.Name());
    for (const XmlNode::NamedValue& attribute : node.Attributes()) {
        out.append(" ").append(attribute.name).append("=\"");
        AppendEscaped(out, attribute.value, Context::kAttribute);
        out += '"';
    }
    if (node.Text().empty() && node.Children().empty()) {
        out += "/>";
        return;
    }
    out += '>';
    if (node.WritesCData()) {
        AppendCData(out, node.Text());
    } else {
        AppendEscaped(out, node.Text(), Context::kText);
    }
    indent = indent && node.Text().empty();
    for (const XmlNode& child : node.Children()) {
        if (indent) out.append("\n").append(2 * (depth + 1), ' ');
        AppendElement(out, child, indent, depth + 1);
    }
    if (indent) out.append("\n").append(2 * depth, ' ');
    out.append("</").append(node.Name()).append(">");
}

}  // namespace

bool IsXmlCharacter(char32_t character) {
    if (character < 0x20) return character == '\t' || character == '\n' || character == '\r';
    return (character < 0xD800 || character > 0xDFFF) && character != 0xFFFE && character != 0xFFFF &&
           character <= 0x10FFFF;
}

XmlNode ParseXml(std::string_view bytes, XmlCharacters allowed, XmlTextPlaces places, const XmlCharge& charge) try {
    ReadingCost cost(std::ssize(bytes), charge);
    const Foreseen foreseen = Foresee(bytes);
    cost.Expect(foreseen.parser + foreseen.elements);
    cost.Take(foreseen.parser);
    pugi::xml_document source;
    const pugi::xml_parse_result result = source.load_buffer(bytes.data(), bytes.size(), kParseOptions);
    // The parser tells of memory that it could not have as it tells of a malformed document.
    if (result.status == pugi::status_out_of_memory) throw std::bad_alloc();
    ContentReader reader(bytes, result.encoding, allowed, places);
    if (!result) reader.Refuse(source, result);
    cost.Take(TreeBytes(source));
    return reader.ReadDocument(source);
} catch (const std::bad_alloc&) {
    throw EOutOfResources("There is not enough memory to read the XML document of " + std::to_string(bytes.size()) +
                          " bytes");
}

XmlNode LoadXmlFile(const Path& path, XmlTextPlaces places, const XmlCharge& charge) {
    // A document may name others, whose lines would otherwise pass for its own.
    const std::string file = "Cannot read file \"" + path.string() + "\". ";
    Bytes content;
    try {
        content = ReadFileBytes(path);
    } catch (const std::bad_alloc&) {
        throw EOutOfResources(file + "There is not enough memory to hold it");
    }
    try {
        return ParseXml(AsText(content), XmlCharacters::kAny, places, charge);
    } catch (const EXmlError& error) {
        throw EXmlError(file + error.what());
    } catch (const EOutOfResources& error) {
        throw EOutOfResources(file + error.what());
    }
}

std::string FormatXml(const XmlNode& root, XmlFormat format) {
    std::string out = format.declaration ? "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" : "";
    AppendElement(out, root, format.indent, 0);
    if (format.indent) out += '\n';
    return out;
}

void SaveXmlFile(const XmlNode& root, const Path& path, XmlFormat format) {
    WriteFileAtomically(path, AsBytes(FormatXml(root, format)));
}

}  // namespace reelpost::inline platform
