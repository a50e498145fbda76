#pragma once

#include <functional>

#include "platform/base/file_stream.h"
#include "platform/base/xml_node.h"

namespace reelpost::inline platform {

enum class XmlCharacters {
    kAny,    ///< Also the references that `FormatXml` writes for control characters, so that they read back.
    kXml10,  ///< Only what XML 1.0 allows, written or referred to, as other programs' files hold.
};

/// Told what reading a document will take in memory, before it is taken; it may throw to refuse the document.
using XmlCharge = std::function<void(int64_t bytes)>;

enum class XmlTextPlaces {
    kNone,  ///< Elements say where they stand, but not where their texts do.
    kKept,  ///< Each text also says where it begins and where its pieces go on, for a reader that finds places in it.
};

/// Parses UTF-8, UTF-16 or declared Latin-1 and answers the root element. Throws `EXmlError`, and
/// `EOutOfResources` for more memory than there is, or than a document of its size may take: 16 MB and 64 times its
/// bytes, which documents of elements and attributes as programs write them stay far within. One of little but markup
/// is refused before it is read.
/// Only the five predefined entities exist: a document type is skipped, never fetched or expanded.
/// `charge` is told of the memory too, for an allowance that the caller keeps.
XmlNode ParseXml(std::string_view bytes, XmlCharacters allowed = XmlCharacters::kAny,
                 XmlTextPlaces places = XmlTextPlaces::kNone, const XmlCharge& charge = {});

/// Tab, line feed, carriage return, and every character from U+0020 but the surrogates, U+FFFE and U+FFFF.
bool IsXmlCharacter(char32_t character);

/// A malformed file throws `EXmlError` with its name; one that cannot be read throws as `ReadFileBytes` does.
XmlNode LoadXmlFile(const Path& path, XmlTextPlaces places = XmlTextPlaces::kNone, const XmlCharge& charge = {});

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
