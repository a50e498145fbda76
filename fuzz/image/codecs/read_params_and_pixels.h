#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <type_traits>

#include "image/codecs/common/read_target.h"
#include "image/codecs/params/io_params.h"
#include "image/core/progress.h"
#include "platform/base/memory_stream.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define REELPOST_FUZZ_COUNTS_HEAP 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define REELPOST_FUZZ_COUNTS_HEAP 1
#endif
// The heap's hooks are declared only by the fuzzers' own compiler; a build by another counts time alone.
#if defined(REELPOST_FUZZ_COUNTS_HEAP) && !__has_include(<sanitizer/allocator_interface.h>)
#undef REELPOST_FUZZ_COUNTS_HEAP
#endif
#ifdef REELPOST_FUZZ_COUNTS_HEAP
#include <sanitizer/allocator_interface.h>

#include <atomic>
#endif

namespace reelpost::image {

/// What a picture may cost its reader. One of P pixels that is opened, or found damaged as it is decoded, takes at
/// most 64 MB + 20 bytes a pixel and 1 s + 150 ns a pixel + 0.3 s a megabyte of file; a refusal, 100 MB and 1 s +
/// 0.3 s a megabyte. The fuzz build's
/// sanitizers and lack of optimisation make the time `kSlowdown` times as long; the heap is counted as asked for.
struct ReadAllowance {
    static constexpr int64_t kMB = 1 << 20;
    static constexpr double kSlowdown = 8;

    static int64_t Bytes(int64_t pixels) { return pixels > 0 ? 64 * kMB + 20 * pixels : 100 * kMB; }
    static double Seconds(int64_t pixels, size_t file_bytes) {
        return kSlowdown * (1 + 150e-9 * double(std::max<int64_t>(0, pixels)) + 0.3 * double(file_bytes) / kMB);
    }
    /// The most pixels that `file_bytes` can hold at the densest its format allows, from the environment that
    /// fuzz/run.sh sets for each fuzzer; without it, the most that any reader takes.
    static int64_t MostPixels(size_t file_bytes) {
        static const int64_t per_byte = [] {
            const char* text = std::getenv("REELPOST_FUZZ_PIXELS_PER_BYTE");
            return text ? std::max<int64_t>(1, std::atoll(text)) : kMostReadPixels;
        }();
        return std::min<int64_t>(kMostReadPixels, per_byte * int64_t(file_bytes));
    }
};

#ifdef REELPOST_FUZZ_COUNTS_HEAP
/// Counts the heap that a read takes, and stops the fuzzer the moment it passes what the input could be allowed.
namespace heap_count {
inline std::atomic<int64_t> live{0}, peak{0};
inline int64_t start = 0, ceiling = INT64_MAX;

inline void OnMalloc(const volatile void*, size_t size) {
    const int64_t now = live += int64_t(size);
    for (int64_t high = peak; now > high && !peak.compare_exchange_weak(high, now);) {
    }
    if (now - start > ceiling) {
        // What reports the finding allocates too.
        ceiling = INT64_MAX;
        std::fprintf(stderr, "A read took %lld MB of heap, beyond any picture its input can hold\n",
                     static_cast<long long>((now - start) >> 20));
        std::abort();
    }
}

inline void OnFree(const volatile void* pointer) {
    if (pointer) live -= int64_t(__sanitizer_get_allocated_size(pointer));
}

inline void Start(int64_t most_bytes) {
    [[maybe_unused]] static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
    start = peak = live.load();
    ceiling = most_bytes;
}

inline int64_t Peak() { return peak - start; }
}  // namespace heap_count
#endif

/// Calls `read(stream, bitmap, params, progress, params_only)` for the parameters, and then for the pixels, at
/// whatever size the file declares, and stops the fuzzer where either costs more than `ReadAllowance` grants the
/// picture it opened, or its refusal. A `read` that opens more than the bitmap, as the layers of a document, returns
/// the pixels of what else it opened.
template <typename Read>
int ReadParamsAndPixels(ByteSpan file, Read read) {
    TIOParamsVals params;
    params.NativePixelFormat = file.size() % 2 != 0;
    params.EnableAdjustOrientation = true;
    for (bool params_only : {true, false}) {
        ViewStream stream(file);
        TRasterBitmap bitmap;
        TProgressRecord progress;
#ifdef REELPOST_FUZZ_COUNTS_HEAP
        heap_count::Start(ReadAllowance::Bytes(ReadAllowance::MostPixels(file.size())));
#endif
        const auto start = std::chrono::steady_clock::now();
        int64_t more_pixels = 0;
        if constexpr (std::is_void_v<decltype(read(stream, bitmap, params, progress, params_only))>)
            read(stream, bitmap, params, progress, params_only);
        else
            more_pixels = read(stream, bitmap, params, progress, params_only);
        const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
        // Layers that a read returns beside its picture count as pixels it made.
        const bool opened = !params_only && !progress.Aborted() && (!bitmap.HasNoImage() || more_pixels > 0);
        // A file found damaged as it is decoded may have cost what its picture would; a refusal for its size or
        // structure comes before anything of that size.
        const bool refused_unread = params_only || (params.ReadRefusal != rrDamaged && params.ReadRefusal != rrUnknown);
        const int64_t declared =
            std::min(kMostReadPixels, int64_t{std::max(0, params.Width)} * std::max(0, params.Height));
        const int64_t made = (bitmap.HasNoImage() ? 0 : int64_t{bitmap.Width()} * bitmap.Height()) + more_pixels;
        const int64_t pixels = opened ? made : refused_unread ? 0 : declared;
        int64_t peak = 0;
#ifdef REELPOST_FUZZ_COUNTS_HEAP
        peak = heap_count::Peak();
#endif
        if (peak > ReadAllowance::Bytes(pixels) || seconds.count() > ReadAllowance::Seconds(pixels, file.size())) {
            std::fprintf(stderr, "A read of %lld pixels took %lld MB of heap and %.2f s\n",
                         static_cast<long long>(pixels), static_cast<long long>(peak >> 20), seconds.count());
            std::abort();
        }
    }
    return 0;
}

}  // namespace reelpost::image
