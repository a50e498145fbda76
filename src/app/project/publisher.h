#pragma once

#include "app/project/outcome.h"
#include "app/project/project.h"
#include "platform/base/atomic_file.h"

namespace reelpost::app {

struct PublishOptions {
    /// For the copies of videos and posters; empty puts them beside the player.
    std::u16string Subfolder = u"videos";
    /// Adds the scripts that play the videos where there is no Flash.
    bool SupportHtml5 = true;
    /// Every file replaces its old version only once complete, at any setting. Published files are not flushed by
    /// default: publishing again makes them anew, like the media copies, which are never flushed. A flush after the
    /// copies would wait until the file system had written all their bytes to the disk.
    Durability Safety = Durability::kCached;
};

/// What one publish wrote, for the result window.
struct Publication {
    Path FPublishedSwf;
    Path FPublishedHtml;
    Path FPublishedXml;
    std::u16string FPublishedSubfolder;
    int FPublishedWidth = 1;
    int FPublishedHeight = 1;
    bool SupportHtml5 = false;
    /// The places in the project's list of the videos that its play list names, in order.
    std::vector<size_t> Listed;
    /// The media, page or start-up script that are missing from it.
    FailedFiles Failures;

    std::string EmbedCode() const;
};

/// Empty when the sub-folder lies inside the player's folder, else why it does not: the copies must go where the
/// page is uploaded.
std::string CheckSubfolder(std::u16string_view subfolder);

/// Writes the player at `swf`, and beside it the play list, the media, the scripts and the page.
/// Throws when the sub-folder leaves the player's folder, or the player, the play list or a library script cannot be
/// written. No earlier file is ever left damaged.
[[nodiscard]] Publication PublishPlayer(const Project& project, const Path& swf, const PublishOptions& options,
                                        const ProgressHandler& on_progress = {});

/// Publishes into the folder "preview" of the application's data folder.
[[nodiscard]] Publication PublishPreview(const Project& project, const Path& data_folder,
                                         const ProgressHandler& on_progress = {});

/// "jquery_js" gives "jquery.js"; the suffix goes before the extension.
std::string ResourceFileName(std::string_view resource, std::string_view suffix = {});

}  // namespace reelpost::app
