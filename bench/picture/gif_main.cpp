#include <gif_lib.h>

#include <random>

#include "picture/gif_picture.h"
#include "platform/base/memory_stream.h"
#include "support/comparison.h"

namespace reelpost::picture {
namespace {

constexpr int kWidth = 6000, kHeight = 4000;

/// Counts what is written and keeps none of it.
class NulStream : public TStream {
public:
    size_t Read(void*, size_t) override { return 0; }
    size_t Write(const void*, size_t count) override {
        position_ += count;
        return count;
    }
    int64_t Seek(int64_t offset, TSeekOrigin origin) override {
        return position_ = SeekTarget(offset, origin, position_, position_);
    }

private:
    int64_t position_ = 0;
};

/// Gradients with some grain, as in a photograph reduced to 256 colours.
std::unique_ptr<TGIFPicture> Scene() {
    auto image = std::make_unique<TGIFPicture>();
    for (int i = 0; i < 256; ++i) image->GlobalColorMap().Add(RGB(i, 255 - i, 80));
    auto frame = std::make_unique<TGIFSubImage>(image.get());
    frame->SetBounds(0, 0, kWidth, kHeight);
    std::minstd_rand random;
    for (int y = 0; y < kHeight; ++y) {
        uint8_t* row = frame->GetScanline(y);
        for (int x = 0; x < kWidth; ++x) row[x] = x / 70 + y / 20 + random() % 4;
    }
    image->Add(std::move(frame));
    return image;
}

Bytes SceneFile() {
    TMemoryStream out;
    Scene()->SaveToStream(out);
    return out.Take();
}

void OurRead(ByteSpan file) {
    TGIFPicture image;
    ViewStream in(file);
    image.LoadFromStream(in);
}

void PeerRead(ByteSpan file) {
    ViewStream in(file);
    const auto read = [](GifFileType* self, GifByteType* data, int count) -> int {
        return static_cast<ViewStream*>(self->UserData)->Read(data, count);
    };
    GifFileType* gif = DGifOpen(&in, read, nullptr);
    if (gif == nullptr || DGifSlurp(gif) != GIF_OK) throw Exception("giflib cannot read the file");
    DGifCloseFile(gif, nullptr);
}

void PeerWrite(const TGIFSubImage& frame, TStream& out) {
    const auto write = [](GifFileType* self, const GifByteType* data, int count) -> int {
        return static_cast<TStream*>(self->UserData)->Write(data, count);
    };
    GifFileType* gif = EGifOpen(&out, write, nullptr);
    ColorMapObject* colors = GifMakeMapObject(256, nullptr);
    EGifPutScreenDesc(gif, kWidth, kHeight, 8, 0, colors);
    EGifPutImageDesc(gif, 0, 0, kWidth, kHeight, false, nullptr);
    for (int y = 0; y < kHeight; ++y)
        EGifPutLine(gif, const_cast<uint8_t*>(frame.Data() + int64_t{y} * kWidth), kWidth);
    EGifCloseFile(gif, nullptr);
    GifFreeMapObject(colors);
}

std::vector<bench::Comparison> Comparisons() {
    constexpr double kPixels = double{kWidth} * kHeight;
    return {
        {"GIF picture, 24 megapixels, read: time / giflib", 1.0,
         [] {
             const Bytes file = SceneFile();
             return bench::TimeRatio([&] { OurRead(file); }, [&] { PeerRead(file); });
         }},
        {"GIF picture, 24 megapixels, write: time / giflib", 1.0,
         [] {
             const auto image = Scene();
             NulStream out;
             return bench::TimeRatio([&] { image->SaveToStream(out); }, [&] { PeerWrite(*image->Images()[0], out); },
                                     3);
         }},
        {"GIF picture, 24 megapixels, read: peak memory / pixels", 1.25,
         [] {
             const Bytes file = SceneFile();
             return bench::PeakMemoryOf([&] { OurRead(file); }) / kPixels;
         }},
        {"GIF picture, 24 megapixels, write: peak memory / pixels", 1.25,
         [] {
             const auto image = Scene();
             NulStream out;
             return bench::PeakMemoryOf([&] { image->SaveToStream(out); }) / kPixels;
         }},
    };
}

}  // namespace
}  // namespace reelpost::picture

int main(int argc, char** argv) {
    return reelpost::bench::RunComparisons(argc, argv, reelpost::picture::Comparisons());
}
