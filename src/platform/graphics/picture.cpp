#include "platform/graphics/picture.h"

#include <mutex>

#include "platform/base/text.h"

namespace reelpost::inline platform {

namespace {

std::mutex formats_mutex;

std::vector<PictureFormat>& Formats() {
    static std::vector<PictureFormat> formats{
        {"bmp", "Bitmaps", "TBitmap", []() -> std::unique_ptr<TGraphic> { return std::make_unique<TBitmap>(); }}};
    return formats;
}

std::unique_ptr<TGraphic> Create(std::string PictureFormat::*field, std::string_view value) {
    for (const PictureFormat& format : TPicture::FileFormats()) {
        if (SameText(format.*field, value)) return format.create();
    }
    return nullptr;
}

std::unique_ptr<TGraphic> CreateOfClass(const std::string& name) {
    if (auto graphic = Create(&PictureFormat::class_name, name)) return graphic;
    throw EInvalidGraphic("Class " + name + " not found");
}

}  // namespace

void TPicture::RegisterFileFormat(const PictureFormat& format) {
    std::lock_guard lock(formats_mutex);
    std::erase_if(Formats(), [&](const PictureFormat& known) {
        return known.class_name == format.class_name && SameText(known.extension, format.extension);
    });
    Formats().insert(Formats().begin(), format);
}

std::vector<PictureFormat> TPicture::FileFormats() {
    std::lock_guard lock(formats_mutex);
    return Formats();
}

void TPicture::Assign(const TPersistent& source) {
    const auto* picture = dynamic_cast<const TPicture*>(&source);
    const auto* graphic = picture != nullptr ? picture->Graphic() : dynamic_cast<const TGraphic*>(&source);
    if (graphic == nullptr) return picture != nullptr ? SetGraphic(nullptr) : TPersistent::Assign(source);
    auto copy = CreateOfClass(graphic->ClassName());
    copy->Assign(*graphic);
    SetGraphic(std::move(copy));
}

void TPicture::SetGraphic(std::unique_ptr<TGraphic> graphic) {
    graphic_ = std::move(graphic);
    if (graphic_) graphic_->OnChange = [this] { Changed(); };
    Changed();
}

TBitmap& TPicture::Bitmap() {
    if (dynamic_cast<TBitmap*>(Graphic()) == nullptr) SetGraphic(std::make_unique<TBitmap>());
    return static_cast<TBitmap&>(*graphic_);
}

void TPicture::LoadFromFile(const Path& path) {
    const std::string extension = path.has_extension() ? path.extension().string().substr(1) : "";
    auto graphic = Create(&PictureFormat::extension, extension);
    if (!graphic) throw EInvalidGraphic("Unknown picture file extension (." + extension + ")");
    graphic->LoadFromFile(path);
    SetGraphic(std::move(graphic));
}

void TPicture::ReadData(TStream& stream) {
    const std::string name(AsText(stream.ReadBytes(stream.ReadValue<uint8_t>())));
    if (name.empty()) return SetGraphic(nullptr);
    auto graphic = CreateOfClass(name);
    graphic->LoadFromStream(stream);
    SetGraphic(std::move(graphic));
}

void TPicture::WriteData(TStream& stream) const {
    const std::string name = graphic_ ? graphic_->ClassName() : "";
    stream.WriteValue<uint8_t>(name.size());
    stream.WriteText(name);
    if (graphic_) graphic_->WriteData(stream);
}

void TPicture::Changed() {
    if (OnChange) OnChange();
}

}  // namespace reelpost::inline platform
