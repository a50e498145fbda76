#include "platform/base/exception.h"

#include <system_error>

#include "platform/base/text.h"

namespace reelpost::inline platform {

Exception::Exception(std::u16string_view message) : std::runtime_error(ToUtf8(message)) {}

std::u16string Exception::Message() const { return ToUtf16(what()); }

std::string SysErrorMessage(int error) { return std::generic_category().message(error); }

}  // namespace reelpost::inline platform
