#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/base/exception.h"
#include "platform/base/file_stream.h"
#include "platform/base/persistent.h"

namespace reelpost::picture {

using namespace reelpost::platform;

class TGIFPicture;

enum TGIFVersionKind : uint8_t { verNone, ver87a, ver89a };

/// A part of a GIF stream that reads and writes its own bytes.
class TGIFItem : public TPersistent {
public:
    explicit TGIFItem(TGIFPicture* image) : owner_image_(image) {}

    TGIFPicture* OwnerImage() const { return owner_image_; }
    virtual TGIFVersionKind GetVersion() const { return ver87a; }
    /// Passes the problem to the owner image, with this item as the sender.
    virtual void ReportWarning(const std::string& message);

    virtual void SaveToStream(TStream& stream) = 0;
    virtual void LoadFromStream(TStream& stream) = 0;
    void SaveToFile(const Path& path);
    void LoadFromFile(const Path& path);

private:
    TGIFPicture* owner_image_;
};

/// Owns its items, in order.
template <typename Item>
class TGIFList {
public:
    explicit TGIFList(TGIFPicture* image) : owner_image_(image) {}
    TGIFList(const TGIFList&) = delete;
    virtual ~TGIFList() { Clear(); }

    TGIFPicture* OwnerImage() const { return owner_image_; }
    int Count() const { return static_cast<int>(items_.size()); }
    Item* operator[](int index) const { return items_.at(index).get(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    int Add(std::unique_ptr<Item> item) {
        items_.push_back(std::move(item));
        return Count() - 1;
    }
    void Insert(int index, std::unique_ptr<Item> item) { items_.insert(items_.begin() + index, std::move(item)); }
    int IndexOf(const Item* item) const {
        for (int i = 0; i < Count(); ++i)
            if (items_[i].get() == item) return i;
        return -1;
    }
    /// Frees the items from the first on. The list is empty while they go, and none moves up as each goes.
    void Clear() {
        std::vector<std::unique_ptr<Item>> items = std::move(items_);
        items_.clear();
        for (auto& item : items) item.reset();
    }
    /// Takes the item out, then frees it.
    void Delete(int index) { Remove(index).reset(); }
    /// Takes the item out without freeing it.
    std::unique_ptr<Item> Remove(int index) {
        std::unique_ptr<Item> item = std::move(items_.at(index));
        items_.erase(items_.begin() + index);
        return item;
    }

    void SaveToStream(TStream& stream) const {
        for (const auto& item : items_) item->SaveToStream(stream);
    }

private:
    TGIFPicture* owner_image_;
    std::vector<std::unique_ptr<Item>> items_;
};

}  // namespace reelpost::picture
