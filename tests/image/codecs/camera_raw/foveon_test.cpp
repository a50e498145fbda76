#include <gmock/gmock.h>

#include "image/codecs/camera_raw/camera_recognition.h"
#include "platform/base/memory_stream.h"
#include "raw_files.h"

namespace reelpost::image::test {
namespace {

constexpr Patches kSigmaPatches{
    {{3000, 900, 600, 0}, {700, 2800, 900, 0}, {500, 1000, 2600, 0}, {1800, 1800, 1800, 0}}};

TEST(CameraRawFoveon, LayerValuesDecodeFromTheirCodes) {
    TMemoryStream stream;
    stream.WriteText(SigmaFile(64, 48, kSigmaPatches));
    TRawDecoderState state;
    state.stream = &stream;
    ASSERT_TRUE(RecognizeCamera(state));
    EXPECT_EQ(std::tuple(state.make, state.model, state.width, state.height, state.cfa_pattern),
              std::tuple("SIGMA", "SD9", 64, 48, 0u));
    state.image_width = state.width;
    state.image_height = state.height;
    state.image.assign(64 * 48, {});
    state.loader(state);
    ASSERT_FALSE(state.damaged);
    for (int row = 0; row < 48; ++row) {
        for (int col = 0; col < 64; ++col) {
            const auto& patch = kSigmaPatches[(row >= 24) * 2 + (col >= 32)];
            const auto& pixel = state.image[row * 64 + col];
            ASSERT_EQ(std::tuple(pixel[0], pixel[1], pixel[2]), std::tuple(patch[0], patch[1], patch[2]))
                << row << ", " << col;
        }
    }
}

TEST(CameraRawFoveon, KeepsItsSizeAndItsColours) {
    RawRead read;
    ASSERT_TRUE(read.Read(SigmaFile(64, 48, kSigmaPatches)));
    EXPECT_EQ(read.params.RAWCamera, "SIGMA SD9 ");
    EXPECT_EQ(read.bitmap.Size(), (TSize{64, 48}));
    // The layers' strongest response stays the strongest colour.
    for (int q = 0; q < 3; ++q) {
        const std::array<int, 3> pixel = read.Pixel((q & 1) ? 48 : 16, (q & 2) ? 36 : 12);
        EXPECT_EQ(std::max_element(pixel.begin(), pixel.end()) - pixel.begin(), q) << "patch " << q;
    }
}

}  // namespace
}  // namespace reelpost::image::test
