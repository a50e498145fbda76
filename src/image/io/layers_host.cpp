#include "image/io/layers_host.h"

#include <string>

namespace reelpost::image {

bool IsLayersStream(TStream& stream) {
    constexpr std::string_view kSignature = "DIVIZOVORURUZ";
    const PositionRestorer restore(stream);
    if (stream.Remaining() < int64_t(kSignature.size()) + 4) return false;
    std::string signature(kSignature.size(), '\0');
    stream.ReadBuffer(signature.data(), signature.size());
    return signature == kSignature && stream.ReadValue<int32_t>() > 0;
}

}  // namespace reelpost::image
