#pragma once

#include <cstdint>
#include <filesystem>

// The image library's process-wide settings. Nothing locks them: change them only while no other thread works on
// an image.

namespace reelpost::image {

/// The resolution that readers report for a file that states none.
inline int DefaultDpiX = 300;
inline int DefaultDpiY = 300;

/// The screen's logical resolution. The views set it when they start.
inline int ScreenPixelsPerInchX = 96;
inline int ScreenPixelsPerInchY = 96;

/// What each channel adds to a grey level, in hundredths.
inline int RedToGrayWeight = 21;
inline int GreenToGrayWeight = 71;
inline int BlueToGrayWeight = 8;

/// Whether readers and writers convert pixels through an image's colour profile.
inline bool ColorManagementEnabled = false;

/// What lies behind the previews of the library's dialogs.
enum TDialogsBackground : uint8_t { dbPlain, dbGreyStripes, dbGreyNoiseGradient };
inline TDialogsBackground DialogsBackground = dbPlain;

/// The size in bytes above which new images keep their pixels in a temporary file; -1 derives it from the
/// machine's memory.
inline int64_t MemoryThresholdOverride = -1;

/// Where temporary files go; empty for the system's folder.
inline std::filesystem::path ImageTempFolder;

/// Whether readers count a file's offsets from where the stream stands rather than from its beginning.
inline bool BufferedStreamRelative = false;

enum TQuantizerMethod : int { qmAutomatic = -1, qmNeuQuant, qmBoxSplit };
inline TQuantizerMethod QuantizerMethod = qmAutomatic;

/// From 0 (learn from every thirtieth pixel) to 100 (from all); -1 chooses by the size of the image.
inline int NeuQuantQuality = -1;

}  // namespace reelpost::image
