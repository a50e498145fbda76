#include "unicode/text/system_errors.h"

#include <cerrno>
#include <cstring>

#include "platform/base/text.h"

namespace reelpost::unicode {

EOSError::EOSError(int error) : Exception(WideSysErrorMessage(error)), ErrorCode(error) {}

std::u16string WideFormatSystemMessage(std::u16string_view module_name, int error) {
    if (::strerrordesc_np(error) != nullptr) return ToUtf16(SysErrorMessage(error));
    return ToUtf16("Unspecified error (" + std::to_string(error) + ") from " + ToUtf8(module_name) + ".");
}

std::u16string WideSysErrorMessage(int error) { return WideFormatSystemMessage(u"system", error); }

int64_t WideWin32Check(int64_t result) {
    if (result == 0) throw EOSError(errno);
    return result;
}

}  // namespace reelpost::unicode
