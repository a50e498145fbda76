#include "swf/io/data_block.h"

#include "swf/io/model_allowance.h"

namespace reelpost::swf {

namespace {

thread_local std::shared_ptr<const TCustomMemoryStream> shared_body;
thread_local int64_t bytes_shared = 0;

/// Some bytes of a body, and the body, which they keep.
struct BodyView {
    BodyView(std::shared_ptr<const TCustomMemoryStream> shown, ByteSpan bytes) : body(std::move(shown)), view(bytes) {}

    std::shared_ptr<const TCustomMemoryStream> body;
    ViewStream view;
};

}  // namespace

SharedBody::SharedBody(std::shared_ptr<const TCustomMemoryStream> body) : previous_(std::move(shared_body)) {
    shared_body = std::move(body);
}

SharedBody::~SharedBody() { shared_body = std::move(previous_); }

const std::shared_ptr<const TCustomMemoryStream>& SharedBody::Current() { return shared_body; }

int64_t SharedBody::BytesShared() { return bytes_shared; }

TStream& DataBlock::GetData() {
    if (!stream_) stream_ = std::make_shared<TMemoryStream>();
    if (IsShared()) SetBytes(GetBytes());
    return *stream_;
}

bool DataBlock::IsShared() const {
    // A stream that the caller lends is owned by no one here, and stays the caller's whatever its kind.
    return stream_.use_count() > 0 && dynamic_cast<const ViewStream*>(stream_.get()) != nullptr;
}

void DataBlock::ReadRest(TStream& stream) {
    const auto* memory = dynamic_cast<const TCustomMemoryStream*>(&stream);
    const std::shared_ptr<const TCustomMemoryStream>& body = SharedBody::Current();
    if (memory == nullptr || body == nullptr) return SetBytes(stream.ReadToEnd());
    const ByteSpan rest = memory->Data().subspan(std::min<size_t>(memory->Offset(), memory->Data().size()));
    const ByteSpan shared = body->Data();
    if (rest.empty() || rest.data() < shared.data() || rest.data() + rest.size() > shared.data() + shared.size())
        return SetBytes(stream.ReadToEnd());
    // A view costs a small object, whatever the bytes it shows.
    ChargeModel(sizeof(BodyView) + 4 * sizeof(void*));
    auto view = std::make_shared<BodyView>(body, rest);
    stream_ = std::shared_ptr<TStream>(view, &view->view);
    size_ = std::ssize(rest);
    bytes_shared += size_;
    stream.Seek(0, soEnd);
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
