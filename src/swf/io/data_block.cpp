#include "swf/io/data_block.h"

#include "swf/io/model_allowance.h"

namespace reelpost::swf {

TStream& DataBlock::GetData() {
    if (!stream_) stream_ = std::make_shared<TMemoryStream>();
    return *stream_;
}

void DataBlock::SetData(TStream* stream) {
    if (stream != stream_.get()) stream_ = std::shared_ptr<TStream>(std::shared_ptr<TStream>(), stream);
    if (stream == nullptr) size_ = 0;
}

void DataBlock::SetDataSize(int64_t size) {
    if (auto* memory = dynamic_cast<TMemoryStream*>(&GetData())) memory->SetSize(size);
    size_ = size;
}

Bytes DataBlock::GetBytes() const {
    return BytesWrittenBy([&](TBitsEngine& engine) { WriteData(engine); });
}

void DataBlock::SetBytes(Bytes bytes) {
    // A tag read from a movie holds a copy of its bytes.
    ChargeModel(std::ssize(bytes));
    size_ = bytes.size();
    stream_ = std::make_shared<TMemoryStream>(std::move(bytes));
}

void DataBlock::WriteData(TBitsEngine& engine) const {
    if (size_ <= 0) return;
    // Data in memory is copied without moving through its stream, which copies of the block may be writing too.
    if (const auto* memory = dynamic_cast<const TCustomMemoryStream*>(stream_.get())) {
        const ByteSpan data = memory->Data();
        if (std::ssize(data) >= size_) return engine.Stream().WriteBuffer(data.data(), size_);
    }
    PositionRestorer restorer(*stream_);
    stream_->SetPosition(0);
    engine.Stream().CopyFrom(*stream_, size_);
}

const TStream* DataBlock::MovedStream() const {
    if (stream_ == nullptr || size_ <= 0) return nullptr;
    const auto* memory = dynamic_cast<const TCustomMemoryStream*>(stream_.get());
    return memory != nullptr && std::ssize(memory->Data()) >= size_ ? nullptr : stream_.get();
}

void DataBlock::Detach() {
    if (dynamic_cast<TMemoryStream*>(stream_.get()) != nullptr) SetBytes(GetBytes());
}

}  // namespace reelpost::swf
