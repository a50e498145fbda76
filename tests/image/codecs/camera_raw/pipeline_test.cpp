#include <gmock/gmock.h>

#include "image/codecs/camera_raw/huffman.h"
#include "image/codecs/camera_raw/raw_color.h"

namespace reelpost::image::test {
namespace {

/// Each colour a ramp of its own direction, which averaging symmetric neighbours reproduces exactly.
int Ramp(int color, int row, int col) {
    return 1000 + (color + 1) * (color % 2 ? 37 * row : 23 * col) + 11 * (row + col);
}

TEST(CameraRawPipeline, InterpolationRebuildsEachColoursRamp) {
    for (auto [pattern, colors] : {std::pair{0x94949494u, 3}, {0x16161616u, 3}, {0xB4B4B4B4u, 4}, {0xE1E4E1E4u, 4}}) {
        TRawDecoderState state;
        state.cfa_pattern = pattern;
        state.colors = colors;
        state.width = 12;
        state.height = 10;
        state.image_width = 12;
        state.image.assign(120, {});
        for (int row = 0; row < 10; ++row)
            for (int col = 0; col < 12; ++col) state.PutSample(row, col, Ramp(state.FilterColor(row, col), row, col));
        BilinearInterpolate(state);
        for (int row = 1; row < 9; ++row) {
            for (int col = 1; col < 11; ++col) {
                for (int c = 0; c < colors; ++c) {
                    // A colour that a neighbourhood lacks altogether stays 0.
                    const int value = state.image[row * 12 + col][c];
                    if (value != 0) {
                        EXPECT_NEAR(value, Ramp(c, row, col), 1) << pattern << " " << row << "," << col;
                    }
                }
            }
        }
        // The border keeps only its own colour.
        const auto& corner = state.image[0];
        EXPECT_EQ(std::count(corner.begin(), corner.end(), 0), 3);
    }
}

TEST(CameraRawPipeline, FourColourMatrixRowsSumToOne) {
    TRawDecoderState state;
    DeriveFourColourMatrix(state);
    EXPECT_TRUE(state.use_matrix);
    for (const auto& row : state.camera_matrix) EXPECT_NEAR(row[0] + row[1] + row[2] + row[3], 1, 1e-6);
}

TEST(CameraRawPipeline, ScalingClipsAndKeepsZeros) {
    TRawDecoderState state;
    state.colors = 3;
    state.black = 512;
    state.white_level = 4095;
    state.image = {{4095, 0, 5000, 0}, {600, 700, 0, 0}};
    state.channel_multipliers = {1, 2, 1, 1};
    ApplyWhiteBalance(state);
    EXPECT_EQ(state.image[0], (std::array<uint16_t, 4>{3583, 0, 3583, 0}));
    EXPECT_EQ(state.image[1], (std::array<uint16_t, 4>{88, 376, 0, 0}));
    // The file's balance takes over when the white block has nothing.
    TRawDecoderState camera;
    camera.camera_white_balance = true;
    camera.cfa_pattern = 0x94949494;
    camera.camera_red_multiplier = 2;
    camera.camera_blue_multiplier = 1.5f;
    ApplyWhiteBalance(camera);
    EXPECT_EQ(camera.channel_multipliers, (std::array<float, 4>{2, 1, 1.5f, 1}));
}

TEST(CameraRawPipeline, ADamagedBalanceLeavesTheSamplesUnscaledAndAHugeOneClips) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN(), kInfinity = std::numeric_limits<float>::infinity();
    struct Case {
        float camera_red, red_scale;
        uint16_t red;
    };
    // A sample of 1000 over a black of 100; the white level is 4095.
    const Case cases[] = {
        {kNaN, 1, 900}, {kInfinity, 1, 900}, {0, 1, 900}, {-3, 1, 900}, {2, kNaN, 900}, {2, 0, 900}, {2, 1e30f, 3995},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.camera_red << " " << c.red_scale);
        TRawDecoderState state;
        state.colors = 3;
        state.cfa_pattern = 0x94949494;
        state.black = 100;
        state.white_level = 4095;
        state.camera_white_balance = true;
        state.camera_red_multiplier = c.camera_red;
        state.camera_blue_multiplier = 1;
        state.red_scale = c.red_scale;
        state.image = {{1000, 1000, 1000, 0}};
        ApplyWhiteBalance(state);
        EXPECT_EQ(state.image[0], (std::array<uint16_t, 4>{c.red, 900, 900, 0}));
    }
    // A white level beyond what a sample holds clips there.
    TRawDecoderState deep;
    deep.colors = 3;
    deep.white_level = 100000;
    deep.channel_multipliers = {100, 1, 1, 1};
    deep.image = {{1000, 1000, 1000, 0}};
    ApplyWhiteBalance(deep);
    EXPECT_EQ(deep.image[0], (std::array<uint16_t, 4>{65535, 1000, 1000, 0}));
    EXPECT_EQ(deep.white_level, 65535);
    // So does the conversion to RGB, where a file leaves the balance out.
    deep.width = deep.height = 1;
    deep.white_level = 100000;
    deep.use_matrix = true;
    deep.camera_matrix = {{{3, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
    deep.image = {{30000, 1000, 1000, 0}};
    ConvertCameraRgb(deep);
    EXPECT_EQ(deep.image[0][0], 65535);
}

/// The depth of each leaf below `node`, by symbol.
void Depths(const TRawDecoderState& state, uint16_t node, int depth, std::map<int, int>& depths) {
    const HuffmanNode& here = state.node_pool[node];
    if (!here.child[0]) {
        depths[here.leaf] = depth;
        return;
    }
    Depths(state, here.child[0], depth + 1, depths);
    Depths(state, here.child[1], depth + 1, depths);
}

TEST(CameraRawPipeline, HuffmanTreeGivesTheCodeLengthsOfItsCounts) {
    const uint8_t source[] = {0, 1, 5, 1, 1, 1, 1, 1, 1, 2, 0, 0,  0,  0,  0,
                              0, 5, 4, 3, 6, 2, 7, 1, 0, 8, 9, 11, 10, 12, 99};
    TRawDecoderState state;
    ResetHuffmanPool(state);
    std::map<int, int> depths;
    Depths(state, BuildHuffmanTree(state, source), 0, depths);
    EXPECT_EQ(depths, (std::map<int, int>{{5, 2},
                                          {4, 3},
                                          {3, 3},
                                          {6, 3},
                                          {2, 3},
                                          {7, 3},
                                          {1, 4},
                                          {0, 5},
                                          {8, 6},
                                          {9, 7},
                                          {11, 8},
                                          {10, 9},
                                          {12, 10},
                                          {99, 10}}));
    // Trees that together need more nodes than the pool holds.
    uint8_t wide[16 + 255]{};
    wide[15] = 255;
    ResetHuffmanPool(state);
    EXPECT_THROW(for (int i = 0; i < 8; ++i) BuildHuffmanTree(state, wide), Exception);
}

TEST(CameraRawPipeline, ABlackAboveTheWhiteLevelLeavesEverySampleBlack) {
    // A black level taken from masked columns can exceed what the camera names as white.
    for (bool matrix : {false, true}) {
        TRawDecoderState state;
        state.width = state.height = state.image_width = 2;
        state.image.assign(4, {9000, 12000, 15000, 0});
        state.black = 15000;
        state.white_level = 0x4000 - 2000;
        if (matrix) SetSonyMatrix(state);
        ApplyWhiteBalance(state);
        ConvertCameraRgb(state);
        for (const auto& pixel : state.image) EXPECT_THAT(pixel, testing::Each(0)) << matrix;
    }
}

}  // namespace
}  // namespace reelpost::image::test
