#pragma once

#include "image/codecs/params/io_params.h"
#include "image/core/progress.h"
#include "platform/base/flag_set.h"

// The process-wide list of file formats: the built-in ones, then those added at run time. Any thread may use it.

namespace reelpost::image {

/// The pages of the parameter dialog.
enum TPreviewPage { ppJPEG = 2, ppTIFF, ppGIF, ppBMP, ppPCX, ppPNG, ppTGA, ppJ2000 };
using TPreviewPages = FlagSet<TPreviewPage, uint16_t>;

struct FileFormat {
    TIOFileType Id = ioUnknown;
    std::string Description;
    /// In upper case without dots, separated by ";", the preferred one first.
    std::string Extensions;
    /// `TImageIO` has its own operations for the format. Its routines then only say that it can be read or written.
    bool Internal = false;
    TPreviewPages DialogPages;
    std::function<void(TStream&, TRasterBitmap&, TIOParamsVals&, TProgressRecord&, bool params_only)> Read;
    std::function<void(TStream&, TRasterBitmap&, TIOParamsVals&, TProgressRecord&)> Write;
    std::function<bool(TStream&, TIOFileType)> Probe;
};

/// Stays valid when the format is removed meanwhile.
using FileFormatPtr = std::shared_ptr<const FileFormat>;

/// The formats as they are now, in order.
std::vector<FileFormatPtr> FileFormatRegistry();
/// Appends it, and answers its position.
int AddFileFormat(FileFormat format);
/// Removes the first with that id, if any.
void RemoveFileFormat(TIOFileType id);

/// Each answers the first match, or null.
FileFormatPtr FindFileFormatById(TIOFileType id);
/// In any case, with or without the dot.
FileFormatPtr FindFileFormatByExtension(std::u16string_view extension);
TIOFileType FormatIdByExtension(std::u16string_view extension);

int GetFileFormatExtensionCount(TIOFileType id);
/// Empty beyond the last one.
std::string GetFileFormatExtension(TIOFileType id, int index);

/// Whether a list in the form of `FileFormat::Extensions` has `extension`.
bool ListsExtension(std::string_view extensions, std::u16string_view extension);
/// With its dot; empty when there is none.
std::u16string_view ExtensionOf(std::u16string_view file_name);

}  // namespace reelpost::image
