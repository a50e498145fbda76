#include "platform/base/persistent.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "platform/base/exception.h"

namespace reelpost::inline platform {

std::string TPersistent::ClassName() const {
    const char* mangled = typeid(*this).name();
    const std::unique_ptr<char, void (*)(void*)> plain(abi::__cxa_demangle(mangled, nullptr, nullptr, nullptr),
                                                       std::free);
    const std::string name = plain ? plain.get() : mangled;
    return name.substr(name.rfind(':') + 1);
}

void TPersistent::AssignTo(TPersistent& target) const {
    throw EConvertError("Cannot assign a " + ClassName() + " to a " + target.ClassName());
}

}  // namespace reelpost::inline platform
