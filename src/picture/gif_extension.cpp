#include "picture/gif_extension.h"

#include <cstring>
#include <mutex>
#include <utility>

#include "picture/gif_bytes.h"
#include "picture/gif_exception.h"
#include "picture/gif_picture.h"

namespace reelpost::picture {

namespace {

constexpr uint8_t kIntroducer = '!';

template <typename Extension>
std::unique_ptr<TGIFExtension> Make(TGIFSubImage& frame) {
    return std::make_unique<Extension>(frame);
}

const TGIFExtensionClass* ItSelf(const TGIFExtensionClass& self, TStream&) { return &self; }

const TGIFExtensionClass kUnknownApplicationClass{Make<TGIFUnknownAppExtension>, ItSelf};
const TGIFExtensionClass kLoopClass{Make<TGIFAppExtNSLoop>, ItSelf};

const TGIFExtensionClass* FindApplicationClass(const TGIFExtensionClass& self, TStream& stream);
const TGIFExtensionClass kApplicationClass{Make<TGIFUnknownAppExtension>, FindApplicationClass};
const TGIFExtensionClass kTextClass{Make<TGIFTextExtension>, ItSelf};
const TGIFExtensionClass kControlClass{Make<TGIFGraphicControlExtension>, ItSelf};
const TGIFExtensionClass kCommentClass{Make<TGIFCommentExtension>, ItSelf};

struct Registries {
    std::mutex mutex;
    std::vector<std::pair<uint8_t, const TGIFExtensionClass*>> labels{
        {0x01, &kTextClass},
        {0xF9, &kControlClass},
        {0xFE, &kCommentClass},
        {0xFF, &kApplicationClass},
    };
    std::vector<std::pair<TGIFApplicationIdent, const TGIFExtensionClass*>> applications{
        {{'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'}, &kLoopClass},
        {{'A', 'N', 'I', 'M', 'E', 'X', 'T', 'S', '1', '.', '0'}, &kLoopClass},
    };
};

/// Made on first use. It only refers to the classes, which their registrars keep.
Registries& TheRegistries() {
    static Registries registries;
    return registries;
}

const TGIFExtensionClass* FindApplicationClass(const TGIFExtensionClass& self, TStream& stream) {
    const int64_t start = stream.Position();
    const int size = ReadByte(stream);
    if (size < 0) return nullptr;
    TGIFApplicationIdent ident{};
    if (size == 10) return stream.Read(ident.data(), 10) == 10 ? &kUnknownApplicationClass : nullptr;
    if (size == 11 && stream.Read(ident.data(), 11) == 11) {
        Registries& registries = TheRegistries();
        std::lock_guard lock(registries.mutex);
        for (auto it = registries.applications.rbegin(); it != registries.applications.rend(); ++it)
            if (it->first == ident) return it->second;
        return &kUnknownApplicationClass;
    }
    stream.SetPosition(start);
    return &self;
}

}  // namespace

void RegisterExtension(uint8_t label, const TGIFExtensionClass& extension_class) {
    Registries& registries = TheRegistries();
    std::lock_guard lock(registries.mutex);
    registries.labels.emplace_back(label, &extension_class);
}

void RegisterApplicationExtension(const TGIFApplicationIdent& ident, const TGIFExtensionClass& extension_class) {
    Registries& registries = TheRegistries();
    std::lock_guard lock(registries.mutex);
    registries.applications.emplace_back(ident, &extension_class);
}

const TGIFExtensionClass* FindExtension(TStream& stream) {
    PositionRestorer restore(stream);
    const int label = ReadByte(stream);
    if (label < 0) return nullptr;
    const TGIFExtensionClass* found = nullptr;
    {
        Registries& registries = TheRegistries();
        std::lock_guard lock(registries.mutex);
        for (auto it = registries.labels.rbegin(); it != registries.labels.rend() && found == nullptr; ++it)
            if (it->first == label) found = it->second;
    }
    // Each more specific class reads further; the chain ends at a class that knows no better.
    for (int depth = 0; found != nullptr && depth < 8; ++depth) {
        const TGIFExtensionClass* sub = found->find_sub_extension(*found, stream);
        if (sub == found) break;
        found = sub;
    }
    return found;
}

void TGIFExtensionList::LoadFromStream(TStream& stream, TGIFSubImage& parent) {
    bool left_out = false;
    int byte = ReadByte(stream);
    if (byte < 0) return;
    while (byte != ',' && byte != ';') {
        if (byte != kIntroducer) {
            parent.ReportWarning("Invalid extension introducer");
            break;
        }
        const TGIFExtensionClass* extension_class = FindExtension(stream);
        if (extension_class == nullptr) Error("Unknown extension type");
        stream.Seek(-1, soCurrent);
        std::unique_ptr<TGIFExtension> extension = extension_class->create(parent);
        extension->LoadFromStream(stream);
        if (TGIFPicture* image = parent.OwnerImage(); !image || image->KeepExtension()) {
            Add(std::move(extension));
        } else if (!std::exchange(left_out, true)) {
            parent.ReportWarning("Too many extensions; the rest are left out");
        }
        // Padding between blocks is no block.
        do byte = ReadByte(stream);
        while (byte == 0);
        if (byte < 0) return;
    }
    stream.Seek(-1, soCurrent);
}

// TGIFExtension

TGIFExtension::TGIFExtension(TGIFSubImage& frame) : TGIFItem(frame.OwnerImage()), frame_(frame) {}

void TGIFExtension::SaveToStream(TStream& stream) {
    WriteByte(stream, kIntroducer);
    WriteByte(stream, GetExtensionType());
}

void TGIFExtension::LoadFromStream(TStream& stream) {
    uint8_t bytes[2];
    ReadCheck(stream, bytes, 2);
    if (bytes[0] != kIntroducer) Error("Invalid extension introducer");
    if (bytes[1] != GetExtensionType()) Error("Internal error: Extension Instance does not match Extension Label");
}

// Graphic control

TGIFGraphicControlExtension::TGIFGraphicControlExtension(TGIFSubImage& frame) : TGIFExtension(frame) {
    if (frame.ControlExtension() == nullptr) frame.SetControlExtension(this);
}

TGIFGraphicControlExtension::~TGIFGraphicControlExtension() {
    if (Transparent()) Frame().SetTransparentFlag(false);
    if (Frame().ControlExtension() == this) Frame().SetControlExtension(nullptr);
}

void TGIFGraphicControlExtension::SetTransparent(bool transparent) {
    packed_ = (packed_ & ~1) | (transparent ? 1 : 0);
    if (transparent) Frame().SetTransparentFlag(true);
}

void TGIFGraphicControlExtension::SetTransparentColorIndex(int index) {
    const int count = Frame().ActiveColorMap().Count();
    if (count > 0 && index >= count) {
        ReportWarning(kInvalidColorIndex);
        index = 0;
    }
    transparent_index_ = index;
}

void TGIFGraphicControlExtension::SaveToStream(TStream& stream) {
    TGIFExtension::SaveToStream(stream);
    const uint8_t block[6] = {
        4, packed_, static_cast<uint8_t>(delay_), static_cast<uint8_t>(delay_ >> 8), transparent_index_, 0};
    stream.WriteBuffer(block, 6);
}

void TGIFGraphicControlExtension::LoadFromStream(TStream& stream) {
    TGIFExtension::LoadFromStream(stream);
    uint8_t block[6];
    if (stream.Read(block, 6) < 6) return ReportWarning(kPrematureEnd);
    packed_ = block[1];
    delay_ = block[2] | block[3] << 8;
    transparent_index_ = block[4];
    if (Transparent()) Frame().SetTransparentFlag(true);
}

void TGIFGraphicControlExtension::Assign(const TPersistent& source) {
    const auto* other = dynamic_cast<const TGIFGraphicControlExtension*>(&source);
    if (other == nullptr) return TGIFExtension::Assign(source);
    packed_ = other->packed_;
    delay_ = other->delay_;
    transparent_index_ = other->transparent_index_;
    if (Transparent()) Frame().SetTransparentFlag(true);
}

// Plain text and comments

void TGIFTextExtension::SaveToStream(TStream& stream) {
    TGIFExtension::SaveToStream(stream);
    uint8_t block[13] = {12};
    Store<uint16_t>(block + 1, Left);
    Store<uint16_t>(block + 3, Top);
    Store<uint16_t>(block + 5, GridWidth);
    Store<uint16_t>(block + 7, GridHeight);
    block[9] = CharWidth;
    block[10] = CharHeight;
    block[11] = ForegroundIndex;
    block[12] = BackgroundIndex;
    stream.WriteBuffer(block, 13);
    WriteStrings(stream, Text);
}

void TGIFTextExtension::LoadFromStream(TStream& stream) {
    TGIFExtension::LoadFromStream(stream);
    uint8_t block[13];
    ReadCheck(stream, block, 13);
    Left = Load<uint16_t>(block + 1);
    Top = Load<uint16_t>(block + 3);
    GridWidth = Load<uint16_t>(block + 5);
    GridHeight = Load<uint16_t>(block + 7);
    CharWidth = block[9];
    CharHeight = block[10];
    ForegroundIndex = block[11];
    BackgroundIndex = block[12];
    Text = ReadStrings(stream);
}

void TGIFCommentExtension::SaveToStream(TStream& stream) {
    TGIFExtension::SaveToStream(stream);
    WriteStrings(stream, Text);
}

void TGIFCommentExtension::LoadFromStream(TStream& stream) {
    TGIFExtension::LoadFromStream(stream);
    Text = ReadStrings(stream);
}

// Application data

void TGIFApplicationExtension::SaveToStream(TStream& stream) {
    TGIFExtension::SaveToStream(stream);
    WriteByte(stream, 11);
    stream.WriteBuffer(Ident.data(), Ident.size());
    SaveData(stream);
}

void TGIFApplicationExtension::LoadFromStream(TStream& stream) {
    TGIFExtension::LoadFromStream(stream);
    const int size = ReadByte(stream);
    if (size < 10) Error("Unsupported Application Extension block size");
    // A longer block holds data in front of the sub-blocks that no reader here knows how to take apart.
    if (size > 11) Error("Unsupported Application Extension block size");
    ReadCheck(stream, Ident.data(), 11);
    if (size == 10) stream.Seek(-1, soCurrent);
    LoadData(stream);
}

void TGIFUnknownAppExtension::LoadData(TStream& stream) {
    Blocks.clear();
    for (int size; (size = ReadByte(stream)) > 0;) {
        TGIFBlock block(size);
        ReadCheck(stream, block.data(), size);
        Blocks.push_back(std::move(block));
    }
}

void TGIFUnknownAppExtension::SaveData(TStream& stream) {
    for (const auto& block : Blocks) {
        WriteByte(stream, block.size());
        stream.WriteBuffer(block.data(), block.size());
    }
    WriteByte(stream, 0);
}

TGIFAppExtNSLoop::TGIFAppExtNSLoop(TGIFSubImage& frame) : TGIFApplicationExtension(frame) {
    std::memcpy(Ident.data(), "NETSCAPE2.0", 11);
}

void TGIFAppExtNSLoop::LoadData(TStream& stream) {
    for (int size; (size = ReadByte(stream)) > 0;) {
        const int id = ReadByte(stream);
        if (id < 0) Error(kPrematureEnd);
        int skip = size - 1;
        if ((id & 7) == 1) {
            if (size < 3) Error("Invalid GIF data");
            uint8_t count[2];
            ReadCheck(stream, count, 2);
            LoopCount = Load<uint16_t>(count);
            skip = size - 3;
        } else if ((id & 7) == 2) {
            if (size < 5) Error("Invalid GIF data");
            uint8_t bytes[4];
            ReadCheck(stream, bytes, 4);
            BufferSize = Load<uint32_t>(bytes);
            skip = size - 5;
        }
        stream.Seek(skip, soCurrent);
    }
}

void TGIFAppExtNSLoop::SaveData(TStream& stream) {
    const uint8_t loop[4] = {3, 1, static_cast<uint8_t>(LoopCount), static_cast<uint8_t>(LoopCount >> 8)};
    stream.WriteBuffer(loop, 4);
    if (BufferSize != 0) {
        uint8_t buffer[6] = {5, 2};
        Store<uint32_t>(buffer + 2, BufferSize);
        stream.WriteBuffer(buffer, 6);
    }
    WriteByte(stream, 0);
}

}  // namespace reelpost::picture
