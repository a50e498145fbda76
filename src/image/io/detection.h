#pragma once

#include "image/codecs/params/file_type.h"
#include "platform/base/stream.h"

// Recognising a format by its content. These never throw, and they restore the stream's position.

namespace reelpost::image {

TIOFileType DetectStreamFormat(TStream& stream);

/// The extension of a format added at run time overrules the content. With `check_extension`, content and extension
/// must agree; only icons and cursors pass under any known extension, as that extension's format.
TIOFileType DetectFileFormat(std::u16string_view file_name, bool check_extension = false);

bool IsAVIStream(TStream& stream);

}  // namespace reelpost::image
