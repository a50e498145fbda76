#include "platform/base/xml_node.h"

#include "platform/base/number_text.h"
#include "platform/base/text.h"

namespace reelpost::inline platform {

const XmlNode* XmlNode::FindChild(std::string_view name) const {
    for (const XmlNode& child : children_) {
        if (child.name_ == name) return &child;
    }
    return nullptr;
}

const XmlNode& XmlNode::Child(std::string_view name) const {
    if (const XmlNode* child = FindChild(name)) return *child;
    Fail("Element \"" + name_ + "\" has no element \"" + std::string(name) + "\"");
}

const std::string* XmlNode::FindAttribute(std::string_view name) const {
    for (const NamedValue& attribute : attributes_) {
        if (attribute.name == name) return &attribute.value;
    }
    return nullptr;
}

const std::string& XmlNode::GetString(std::string_view name) const {
    if (const std::string* value = FindAttribute(name)) return *value;
    Fail("Element \"" + name_ + "\" has no attribute \"" + std::string(name) + "\"");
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
    Fail("'" + GetString(name) + "' is not a valid value for attribute \"" + std::string(name) + "\" of element \"" +
         name_ + "\"");
}

void XmlNode::Fail(const std::string& message) const {
    if (place_.line == 0) throw EXmlError(message);
    throw EXmlError(message + " at line " + std::to_string(place_.line) + ", column " + std::to_string(place_.column));
}

}  // namespace reelpost::inline platform
