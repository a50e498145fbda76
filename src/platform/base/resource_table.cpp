#include "platform/base/resource_table.h"

#include "platform/base/exception.h"
#include "platform/base/text.h"

namespace reelpost::inline platform {

const Resource* ResourceTable::Find(std::string_view name) const {
    for (const Resource& resource : entries) {
        if (SameText(resource.name, name)) return &resource;
    }
    return nullptr;
}

ByteSpan ResourceTable::Get(std::string_view name) const {
    if (const Resource* resource = Find(name)) return resource->bytes;
    throw EResNotFound("Resource " + std::string(name) + " not found");
}

}  // namespace reelpost::inline platform
