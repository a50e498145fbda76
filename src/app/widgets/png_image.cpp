#include "app/widgets/png_image.h"

#include <QBuffer>
#include <QPainter>

#include "platform/base/memory_stream.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/picture.h"
#include "platform/graphics/qt_bridge.h"

namespace reelpost::app {

namespace {

/// The size of a BMP file header; no picture is shorter.
constexpr size_t kMinimumSize = 14;

QImage Decode(Bytes bytes) {
    if (bytes.size() < kMinimumSize) return {};
    if (bytes[0] != 'B' || bytes[1] != 'M') return QImage::fromData(bytes.data(), bytes.size());
    try {
        TMemoryStream stream(std::move(bytes));
        TBitmap bitmap;
        bitmap.LoadFromStream(stream);
        return ToQImage(bitmap);
    } catch (const Exception&) {
        return {};
    }
}

/// An enlarged image takes one pixel less of the source, so that its edge is not smeared.
int SourceLength(int source, int target) { return target > source && source > 1 ? source - 1 : source; }

}  // namespace

void TGPPNGImage::Register() {
    TPicture::RegisterFileFormat({"PNG", "Portable Network Graphics", "TGPPNGImage",
                                  []() -> std::unique_ptr<TGraphic> { return std::make_unique<TGPPNGImage>(); }});
}

void TGPPNGImage::SetImage(QImage image) {
    image_ = std::move(image);
    Changed();
}

void TGPPNGImage::Assign(const TPersistent& source) {
    if (const auto* bitmap = dynamic_cast<const TBitmap*>(&source)) return AssignFromGraphic(*bitmap);
    if (const auto* other = dynamic_cast<const TGPPNGImage*>(&source)) return SetImage(other->image_);
    TGraphic::Assign(source);
}

void TGPPNGImage::AssignTo(TPersistent& target) const {
    if (auto* bitmap = dynamic_cast<TBitmap*>(&target)) return bitmap->Assign(ToBitmap());
    TGraphic::AssignTo(target);
}

void TGPPNGImage::AssignFromGraphic(const TBitmap& source) { SetImage(ToQImage(source)); }

TBitmap TGPPNGImage::ToBitmap() const {
    TBitmap bitmap;
    if (!Empty()) AssignQImage(bitmap, image_.convertToFormat(QImage::Format_ARGB32));
    return bitmap;
}

void TGPPNGImage::Draw(TCanvas& canvas, const TRect& rect) const {
    DrawToDCRect(canvas, rect, {0, 0, Width(), Height()});
}

void TGPPNGImage::DrawToDCRect(TCanvas& canvas, const TRect& target, const TRect& source) const {
    if (Empty() || target.IsEmpty() || source.IsEmpty()) return;
    const QRect part(source.Left, source.Top, SourceLength(source.Width(), target.Width()),
                     SourceLength(source.Height(), target.Height()));
    canvas.Paint(target, [&](QPainter& painter) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(ToQRect(target), image_, part);
    });
}

void TGPPNGImage::LoadFromStream(TStream& stream) {
    Bytes bytes(std::max<int64_t>(0, stream.Size() - stream.Position()));
    stream.ReadBuffer(bytes.data(), bytes.size());
    SetImage(Decode(std::move(bytes)));
}

void TGPPNGImage::SaveToStream(TStream& stream) const {
    if (Empty()) return;
    QBuffer buffer;
    if (!image_.save(&buffer, "PNG")) throw EInvalidGraphic("The picture could not be encoded as PNG");
    stream.WriteBuffer(buffer.data().constData(), buffer.size());
}

}  // namespace reelpost::app
