#pragma once

#include "platform/base/file_stream.h"
#include "platform/base/xml_node.h"

namespace reelpost::inline platform {

enum class XmlCharacters {
    kAny,    ///< Also the references that `FormatXml` writes for control characters, so that they read back.
    kXml10,  ///< Only what XML 1.0 allows, written or referred to, as other programs' files hold.
};

enum class XmlTextPlaces {
    kNone,  ///< Elements say where they stand, but not where their texts do.
    kKept,  ///< Each text also says where it begins and where its pieces go on, for a reader that finds places in it.
};

/// Parses UTF-8, UTF-16 or declared Latin-1 and answers the root element. Throws `EXmlError`.
/// Only the five predefined entities exist: a document type is skipped, never fetched or expanded.
XmlNode ParseXml(std::string_view bytes, XmlCharacters allowed = XmlCharacters::kAny,
                 XmlTextPlaces places = XmlTextPlaces::kNone);

/// Tab, line feed, carriage return, and every character from U+0020 but the surrogates, U+FFFE and U+FFFF.
bool IsXmlCharacter(char32_t character);

/// A malformed file throws `EXmlError` with its name; one that cannot be read throws as `ReadFileBytes` does.
XmlNode LoadXmlFile(const Path& path, XmlTextPlaces places = XmlTextPlaces::kNone);

struct XmlFormat {
    bool declaration = true;
    /// One element a line. Elements that hold text are left as they are.
    bool indent = true;
};

/// UTF-8. Characters that a parser would normalise or drop are written as references, so they read back.
std::string FormatXml(const XmlNode& root, XmlFormat format = {});
/// Replaces the file atomically.
void SaveXmlFile(const XmlNode& root, const Path& path, XmlFormat format = {});

}  // namespace reelpost::inline platform
