#pragma once

#include <gmock/gmock.h>

#include <thread>

#include "image/io/image_io.h"
#include "image/io/image_multi_io.h"
#include "platform/base/memory_stream.h"
#include "platform/base/text.h"

namespace reelpost::image {

constexpr TIOFileType kAddedFormat = TIOFileType{100};

inline std::u16string Wide(const Path& path) { return path.u16string(); }

inline TRasterBitmap Solid(int width, int height, TColor color) {
    TRasterBitmap image(width, height, ra24RGB);
    image.FillWithValue(color);
    return image;
}

inline Bytes Encoded(TIOFileType id, TColor color = clRed) {
    TImageIO io;
    io.TargetBitmap()->Assign(Solid(40, 30, color));
    TMemoryStream stream;
    io.SaveToStream(stream, id);
    return stream.Take();
}

/// Fails the test when it is touched from another thread.
class FakeView : public AttachableMultiView {
public:
    ~FakeView() override { DetachListeners(); }

    TColor Background() const override { return Here(clTeal); }
    TRasterBitmap* GetRasterBitmap() override { return Here(&image); }
    int DpiX() const override { return Here(dpi.X); }
    int DpiY() const override { return Here(dpi.Y); }
    void SetDpiX(int value) override { dpi.X = Here(value); }
    void SetDpiY(int value) override { dpi.Y = Here(value); }
    void Update() override { updates += Here(1); }

    void Post(std::function<void()> call) override { posted_.push_back(std::move(call)); }
    /// Only while no worker runs.
    void RunPosted() {
        for (const auto& call : std::exchange(posted_, {})) call();
    }

    int ImageCount() const override { return count; }
    TImageChangeKind GetChangeKind() const override { return kind_; }
    int GetChangeIndex() const override { return indexes_.X; }
    int GetChangeIndex2() const override { return indexes_.Y; }
    void InsertImageEx(int index) override { ++count, Announce(ckInserted, index); }
    void SetImage(int, const TRasterBitmap& bitmap) override { image.Assign(bitmap); }
    void SetImageDelayTime(int, int milliseconds) override { delay = milliseconds; }

    void Announce(TImageChangeKind kind, int index, int index2 = 0) {
        kind_ = kind;
        indexes_ = {index, index2};
        CallBitmapChangeListeners();
    }

    TRasterBitmap image;
    TPoint dpi;
    int updates = 0, count = 0, delay = 0;

private:
    template <typename Value>
    Value Here(Value value) const {
        EXPECT_EQ(std::this_thread::get_id(), thread_);
        return value;
    }

    std::thread::id thread_ = std::this_thread::get_id();
    std::vector<std::function<void()>> posted_;
    TImageChangeKind kind_ = ckNone;
    TPoint indexes_;
};

}  // namespace reelpost::image
