#pragma once

#include <cerrno>
#include <vector>

#include "platform/base/file_stream.h"

namespace reelpost::unicode {

enum TFileAttribute : int32_t {
    faReadOnly = 0x01,
    faHidden = 0x02,    ///< The name starts with a dot.
    faSysFile = 0x04,   ///< A device, pipe or socket.
    faVolumeID = 0x08,  ///< No entry has it.
    faDirectory = 0x10,
    faArchive = 0x20,  ///< Every ordinary file.
    faAnyFile = 0x3F,
};

constexpr int32_t kInvalidFileAttributes = -1;
/// What a search answers once it has no more entries.
constexpr int kNoMoreFiles = ENODATA;

/// `kInvalidFileAttributes`, with the reason in `errno`, when the name does not exist.
int32_t WideFileGetAttr(std::u16string_view name);
bool WideDirectoryExists(std::u16string_view name);
/// False for a folder. With wildcards, the first match decides; without, case counts, as it does when opening.
bool WideFileExists(std::u16string_view name);

/// One directory search, and the entry that it stands on.
struct TWideSearchRec {
    /// The local time of the last write: a DOS date above a DOS time.
    int32_t Time = 0;
    int64_t Size = 0;
    int32_t Attr = 0;
    std::u16string Name;
    int32_t ExcludeAttr = 0;
    /// The matches yet to be visited, the next one last.
    std::vector<Path> Pending;
};

/// The last name of `pattern` may hold "*" and "?", and ignores case; a closing ".*" also matches no extension.
/// Hidden and system entries and folders are found only when `attributes` names them. Entries come in the order of
/// their names. Both answer 0 or an `errno` value.
int WideFindFirst(std::u16string_view pattern, int32_t attributes, TWideSearchRec& search);
int WideFindNext(TWideSearchRec& search);
void WideFindClose(TWideSearchRec& search);

}  // namespace reelpost::unicode
