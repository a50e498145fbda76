#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/base/stream.h"

namespace reelpost::picture {

class TPNGPicture;
class TChunkIHDR;

/// The CRC-32 of the PNG standard, run over a chunk's type and payload.
class PngCrc {
public:
    void Add(ByteSpan bytes);
    void Add(std::string_view text) { Add(AsBytes(text)); }
    uint32_t Result() const { return ~value_; }

private:
    uint32_t value_ = 0xFFFFFFFF;
};

/// One chunk of a PNG file. A chunk of a type that no class knows is held as this base with its bytes.
class TChunk {
public:
    /// A class passes its four-character type, which becomes the type code.
    explicit TChunk(TPNGPicture& owner, std::string_view type_name = {});
    TChunk(const TChunk&) = delete;
    virtual ~TChunk();

    /// The type that the class stands for; empty for this base.
    virtual std::string TypeName() const { return {}; }
    /// Takes the type code and the payload of `source`.
    virtual void AssignChunk(const TChunk& source);
    /// Reads the payload and the CRC that follow a chunk's length and type. Answers false to end the file.
    virtual bool LoadChunk(TStream& stream, std::string_view type, uint32_t length);
    /// Writes the whole chunk. Classes with fields rebuild the payload from them first.
    virtual bool SaveChunk(TStream& stream);

    void ResizePayload(size_t size) { payload_.resize(size); }
    Bytes& Payload() { return payload_; }
    const Bytes& Payload() const { return payload_; }
    size_t PayloadSize() const { return payload_.size(); }

    TPNGPicture& OwnerPicture() const { return owner_; }
    /// The owner's first chunk; throws `EPNGHeaderNotPresent` when that is no header.
    TChunkIHDR& Header() const;

    /// Four characters.
    std::string TypeCode;

protected:
    /// Throws `EPngUnexpectedEnd` unless the whole of `buffer` could be read.
    static void ReadExactly(TStream& stream, void* buffer, size_t count);
    static uint32_t ReadBigEndian(TStream& stream);

private:
    Bytes payload_;
    TPNGPicture& owner_;
};

/// A chunk of the class that stands for `type` (compared with case), or of `TChunk` when none does.
std::unique_ptr<TChunk> CreateChunkForType(TPNGPicture& owner, std::string_view type);

/// The chunks of a picture in file order. It owns them.
class TPNGList {
public:
    size_t Count() const { return items_.size(); }
    /// Grows by one.
    void Add(std::unique_ptr<TChunk> chunk) { items_.push_back(std::move(chunk)); }
    /// Removes the last occurrence of `chunk` and gives it back; nothing when it is not in the list.
    std::unique_ptr<TChunk> Extract(const TChunk* chunk);
    /// Nothing beyond the count.
    TChunk* Item(size_t index) const { return index < items_.size() ? items_[index].get() : nullptr; }
    /// Ignored beyond the count; the chunk that was there is freed.
    void SetItem(size_t index, std::unique_ptr<TChunk> chunk);
    /// Cuts, freeing what is cut, or grows with empty places.
    void SetCount(size_t count) { items_.resize(count); }

    /// The first chunk of class `T` or of a class derived from it.
    template <typename T>
    T* FindChunk() const {
        for (const auto& item : items_) {
            if (auto* found = dynamic_cast<T*>(item.get())) return found;
        }
        return nullptr;
    }

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<std::unique_ptr<TChunk>> items_;
};

}  // namespace reelpost::picture
