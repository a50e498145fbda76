#include "image/codecs/common/read_target.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <fstream>

#include "support/peak_memory.h"

namespace reelpost::image {
namespace {

// The most pixels that a reader takes, at one bit each, is a few megabytes; one more is refused unallocated, as is a
// file that cannot hold the picture, and each refusal says why.
TEST(ReadTarget, RefusesBeyondTheMostPixelsBeforeAllocatingAndSaysWhy) {
    const struct {
        int64_t width, height, most_pixels;
        bool admitted;
        TReadRefusal reason;
    } cases[] = {
        {kMostReadPixels, 1, kMostReadPixels, true, rrUnknown},
        {kMostReadPixels + 1, 1, INT64_MAX, false, rrTooLarge},
        {100000, 100000, INT64_MAX, false, rrTooLarge},
        {int64_t{1} << 31, int64_t{1} << 31, INT64_MAX, false, rrTooLarge},
        {2, 2, 3, false, rrTooLargeForFile},
        {2, 2, 4, true, rrUnknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        TIOParamsVals params;
        EXPECT_EQ(AdmitReadSize(params, c.width, c.height, c.most_pixels), c.admitted);
        EXPECT_EQ(params.ReadRefusal, c.reason);
        if (!c.admitted) {
            EXPECT_EQ(params.Width, std::min<int64_t>(c.width, INT32_MAX));
        }
        if (c.width > INT32_MAX) continue;
        TRasterBitmap bitmap;
        const test::WorkCost cost = test::CostOf([&] {
            EXPECT_EQ(AllocateReadTarget(bitmap, int(c.width), int(c.height), ra1g, params),
                      c.width * c.height <= kMostReadPixels);
        });
        test::ExpectCostWithin(cost, 64 << 20, 1);
        EXPECT_EQ(params.ReadRefusal, c.reason);
    }
}

// Memory that runs short is no damage of the file; an empty size is.
TEST(ReadTarget, TellsShortMemoryFromDamageAndNamesWhatIsNotRead) {
    TIOParamsVals params;
    TRasterBitmap bitmap;
    EXPECT_FALSE(AllocateReadTarget(bitmap, 0, 5, ra24RGB, params));
    EXPECT_EQ(params.ReadRefusal, rrDamaged);
    // The sanitizers reserve far more address space than any limit that would show this.
    if (test::kSanitizerCost == 1) {
        rlimit previous{};
        ::getrlimit(RLIMIT_AS, &previous);
        // Room for a hundred megabytes more than the process has mapped.
        std::ifstream status("/proc/self/status");
        rlim_t mapped = 0;
        for (std::string line; std::getline(status, line);)
            if (line.starts_with("VmSize:")) mapped = rlim_t{1024} * std::stoull(line.substr(7));
        const rlimit tight{mapped + (100 << 20), previous.rlim_max};
        ::setrlimit(RLIMIT_AS, &tight);
        const bool allocated = AllocateReadTarget(bitmap, 40000, 4000, ra24RGB, params);
        ::setrlimit(RLIMIT_AS, &previous);
        EXPECT_FALSE(allocated);
        EXPECT_EQ(params.ReadRefusal, rrOutOfMemory);
        EXPECT_EQ(params.Width, 40000);
    }
    RefuseUnsupported(params, "lossless JPEG");
    EXPECT_EQ(params.ReadRefusal, rrUnsupported);
    EXPECT_EQ(params.ReadUnsupported, "lossless JPEG");
    params.ResetInfo();
    EXPECT_EQ(params.ReadRefusal, rrUnknown);
    EXPECT_EQ(params.ReadUnsupported, "");
}

}  // namespace
}  // namespace reelpost::image
