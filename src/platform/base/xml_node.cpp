#include "platform/base/xml_node.h"

#include "platform/base/number_text.h"
#include "platform/base/text.h"

namespace reelpost::inline platform {

namespace {

// The allocator keeps a word beside each block and hands out blocks of whole 16 bytes.
int64_t Block(size_t bytes) { return int64_t((bytes + sizeof(void*) + 15) / 16 * 16); }

}  // namespace

int64_t XmlNode::ElementBytes() {
    // A node of a list holds the two links beside the element.
    return Block(sizeof(XmlNode) + 2 * sizeof(void*));
}

int64_t XmlNode::HeldBytes(size_t size) {
    // A string of a few characters keeps them in itself.
    static const size_t kInPlace = std::string().capacity();
    return size > kInPlace ? Block(size + 1) : 0;
}

int64_t XmlNode::AttributeListBytes(size_t count) { return count > 0 ? Block(count * sizeof(NamedValue)) : 0; }

int64_t XmlNode::OwnBytes() const {
    int64_t bytes = ElementBytes() + HeldBytes(name_.capacity()) + HeldBytes(text_.capacity()) +
                    AttributeListBytes(attributes_.capacity());
    for (const NamedValue& attribute : attributes_)
        bytes += HeldBytes(attribute.name.capacity()) + HeldBytes(attribute.value.capacity());
    return bytes;
}

const XmlNode* XmlNode::FindChild(std::string_view name) const {
    for (const XmlNode& child : children_) {
        if (child.name_ == name) return &child;
    }
    return nullptr;
}

const XmlNode& XmlNode::Child(std::string_view name) const {
    if (const XmlNode* child = FindChild(name)) return *child;
    throw EXmlError("Element \"" + name_ + "\"" + PlaceText() + " needs an element \"" + std::string(name) + "\"");
}

const std::string* XmlNode::FindAttribute(std::string_view name) const {
    asked_ = true;
    for (const NamedValue& attribute : attributes_) {
        if (attribute.name != name) continue;
        attribute.asked = true;
        return &attribute.value;
    }
    return nullptr;
}

const std::string& XmlNode::GetString(std::string_view name) const {
    if (const std::string* value = FindAttribute(name)) return *value;
    throw EXmlError("Element \"" + name_ + "\"" + PlaceText() + " needs an attribute \"" + std::string(name) + "\"");
}

std::string XmlNode::GetString(std::string_view name, std::string_view fallback) const {
    const std::string* value = FindAttribute(name);
    return value != nullptr ? *value : std::string(fallback);
}

int64_t XmlNode::GetInt(std::string_view name) const {
    if (const auto value = TryStrToInt64(Trim(GetString(name)))) return *value;
    RejectAttribute(name);
}

double XmlNode::GetFloat(std::string_view name) const {
    if (const auto value = TryStrToFloat(GetString(name))) return *value;
    RejectAttribute(name);
}

bool XmlNode::GetBool(std::string_view name) const {
    const std::string_view value = Trim(GetString(name));
    if (SameText(value, "true")) return true;
    return !SameText(value, "false") && GetInt(name) != 0;
}

void XmlNode::SetString(std::string_view name, std::string_view value) {
    for (NamedValue& attribute : attributes_) {
        if (attribute.name != name) continue;
        attribute.value = value;
        return;
    }
    attributes_.push_back({std::string(name), std::string(value)});
}

void XmlNode::SetInt(std::string_view name, int64_t value) { SetString(name, std::to_string(value)); }

void XmlNode::SetFloat(std::string_view name, double value) { SetString(name, FloatToExactStr(value)); }

void XmlNode::RejectAttribute(std::string_view name) const {
    if (name.empty()) Fail("'" + text_ + "' is not a valid value for the text of element \"" + name_ + "\"");
    Fail("'" + GetString(name) + "' is not a valid value for attribute \"" + std::string(name) + "\" of element \"" +
         name_ + "\"");
}

const XmlNode::Place& XmlNode::TextPlace() const {
    static const Place kNone;
    return text_places_ ? text_places_->start : kNone;
}

const std::vector<XmlNode::TextBreak>& XmlNode::TextBreaks() const {
    static const std::vector<TextBreak> kNone;
    return text_places_ ? text_places_->breaks : kNone;
}

void XmlNode::SetTextPlaces(Place start, std::vector<TextBreak> breaks) {
    text_places_ = std::make_shared<const TextPlaces>(TextPlaces{start, std::move(breaks)});
}

std::string XmlNode::PlaceText() const {
    if (place_.line == 0) return {};
    return " at line " + std::to_string(place_.line) + ", column " + std::to_string(place_.column);
}

void XmlNode::Fail(const std::string& message) const { throw EXmlError(message + PlaceText()); }

}  // namespace reelpost::inline platform
