#include "unicode/text/file_names.h"

#include "platform/base/text.h"

namespace reelpost::unicode {

namespace {

bool IsInside(std::u16string_view text, int position) { return position >= 1 && size_t(position) <= text.size(); }

/// The offset of the extension's dot, or the length.
size_t ExtensionStart(std::u16string_view name) {
    const int position = WideLastDelimiter(u"./", name);
    return position > 0 && name[position - 1] == '.' ? position - 1 : name.size();
}

}  // namespace

Path ToPath(std::u16string_view name) { return ToUtf8(name); }

int WideLastDelimiter(std::u16string_view delimiters, std::u16string_view text) {
    int position = static_cast<int>(text.size());
    while (position > 0 && (text[position - 1] == 0 || !WideIsDelimiter(delimiters, text, position))) --position;
    return position;
}

bool WideIsDelimiter(std::u16string_view delimiters, std::u16string_view text, int position) {
    if (!IsInside(text, position)) return false;
    return text[position - 1] == 0 || delimiters.find(text[position - 1]) != delimiters.npos;
}

bool WideIsPathDelimiter(std::u16string_view text, int position) {
    return IsInside(text, position) && text[position - 1] == kPathDelimiter;
}

std::u16string WideExtractFilePath(std::u16string_view name) {
    return std::u16string(name.substr(0, WideLastDelimiter(u"/", name)));
}

std::u16string WideExtractFileName(std::u16string_view name) {
    return std::u16string(name.substr(WideLastDelimiter(u"/", name)));
}

std::u16string WideExtractFileExt(std::u16string_view name) {
    return std::u16string(name.substr(ExtensionStart(name)));
}

std::u16string WideChangeFileExt(std::u16string_view name, std::u16string_view extension) {
    return std::u16string(name.substr(0, ExtensionStart(name))).append(extension);
}

std::u16string WideExpandFileName(std::u16string_view name) {
    std::error_code leaves_the_path_empty;
    std::string full = std::filesystem::absolute(ToPath(name), leaves_the_path_empty).lexically_normal();
    // Resolving a final "." or ".." leaves a "/" that the caller did not write.
    if (full.size() > 1 && full.ends_with('/') && !name.ends_with(kPathDelimiter)) full.pop_back();
    return ToUtf16(full);
}

}  // namespace reelpost::unicode
