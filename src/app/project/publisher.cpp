#include "app/project/publisher.h"

#include "app/project/media_folder.h"
#include "app/project/skin.h"
#include "app/project/web_page.h"
#include "platform/base/text.h"
#include "platform/base/xml_document.h"

namespace reelpost::app {

namespace {

constexpr std::string_view kScriptFolder = "js";

void CreateFolder(const Path& folder) {
    std::error_code reported_by_the_writes;
    std::filesystem::create_directories(folder, reported_by_the_writes);
}

/// Makes `relative` a real folder inside `base`, step by step: a link on the way, left by anyone, would lead the
/// files written into it outside the folder that the user chose. A folder that cannot be made shows in the errors
/// of the files written into it.
Path RealFolder(const Path& base, const Path& relative) {
    Path folder = base;
    for (const Path& step : relative) {
        if (step.empty()) continue;
        folder /= step;
        std::error_code ignored;
        if (std::filesystem::is_symlink(folder, ignored)) std::filesystem::remove(folder, ignored);
        std::filesystem::create_directory(folder, ignored);
    }
    return folder;
}

/// Links in the folder are replaced, never written through.
constexpr AtomicFile::Options kInFolder{.at_link = AtLink::kReplace};

/// One publish in progress.
class Publisher {
public:
    Publisher(const Project& project, const PublishOptions& options, Publication& result,
              const ProgressHandler& on_progress)
        : project_(project), options_(options), result_(result), on_progress_(on_progress) {}

    void WritePlayer() const {
        // As the play list's folder is made, with all that is missing on the way; a folder that cannot be made
        // shows in the error of the player written into it.
        CreateFolder(Folder());
        RemoveStaleTemporaries(Folder());
        WriteFileAtomically(result_.FPublishedSwf, BuildPlayerSwf(project_.CurrentStyle(), on_progress_),
                            options_.Safety, kInFolder);
    }

    /// The play list names only the copies that the folder holds, so that the page asks for nothing that is not there.
    void WritePlaylistXml() {
        const std::string prefix = options_.Subfolder.empty() ? "" : ToUtf8(options_.Subfolder) + "/";
        const Path folder = RealFolder(Folder(), Path(prefix).relative_path());
        const MediaFolder media(folder, project_.Videos,
                                {result_.FPublishedSwf, result_.FPublishedXml, result_.FPublishedHtml});
        result_.Failures = media.CopyFiles(on_progress_);
        const FailedFiles missing = MissingPosters(project_.Videos, "the player shows none.");
        result_.Failures.insert(result_.Failures.end(), missing.begin(), missing.end());
        const auto copy_of = [&](const std::u16string& file) {
            const std::string name = file.empty() ? "" : media.NameOf(file);
            std::error_code absent;
            return !name.empty() && std::filesystem::is_regular_file(folder / name, absent) ? prefix + name : "";
        };

        XmlNode list("videolist");
        for (size_t i = 0; i < project_.Videos.size(); ++i) {
            const TVideoItem& item = project_.Videos[i];
            const std::string file = copy_of(item.File);
            if (file.empty()) continue;
            result_.Listed.push_back(i);
            XmlNode& video = list.AddChild("video");
            video.AddChild("file").SetText(file);
            video.AddChild("image").SetText(copy_of(item.Poster));
            video.AddChild("title").SetText(WebText(item.Title));
            video.AddChild("description").SetText(WebText(item.Description));
        }
        Write(result_.FPublishedXml, FormatXml(list));
    }

    void WriteIPadScripts() {
        const Path folder = RealFolder(Folder(), kScriptFolder);
        RemoveStaleTemporaries(folder);
        for (std::string_view resource : {"jquery_js", "tessavineipadvideo_js"}) {
            Write(folder / ResourceFileName(resource), AsText(PlayerResource(resource)));
        }
        WriteOrNote(folder / "initipadvideo.js", MakeStartupScript(project_.CurrentStyle()));
    }

    void WritePage() { WriteOrNote(result_.FPublishedHtml, MakeHtmlPage(result_.EmbedCode())); }

private:
    Path Folder() const { return result_.FPublishedSwf.parent_path(); }

    void Write(const Path& file, std::string_view content) const {
        WriteFileAtomically(file, AsBytes(content), options_.Safety, kInFolder);
    }

    void WriteOrNote(const Path& file, std::string_view content) {
        NoteFailure(result_.Failures, file, [&] { Write(file, content); });
    }

    const Project& project_;
    const PublishOptions& options_;
    Publication& result_;
    const ProgressHandler& on_progress_;
};

}  // namespace

std::string Publication::EmbedCode() const {
    return MakeEmbedCode(FPublishedSwf, FPublishedWidth, FPublishedHeight, SupportHtml5);
}

std::string CheckSubfolder(std::u16string_view subfolder) {
    // "\\" separates in a name typed on Windows, and a browser takes it for "/" in an address.
    const std::u16string steps = ReplaceAll(subfolder, u"\\", u"/");
    const bool climbs = std::ranges::any_of(Split(steps, u'/'), [](std::u16string_view step) { return step == u".."; });
    if (!steps.starts_with(u'/') && !HasDriveLetter(steps) && !climbs) return {};
    return "The sub-folder \"" + ToUtf8(subfolder) +
           "\" lies outside the player's folder. Name a folder inside it, such as \"videos\", without \"..\" "
           "and without a leading \"/\".";
}

Publication PublishPlayer(const Project& project, const Path& swf, const PublishOptions& options,
                          const ProgressHandler& on_progress) {
    if (const std::string refusal = CheckSubfolder(options.Subfolder); !refusal.empty()) throw EInOutError(refusal);
    const StyleSizes sizes = CollectStyleOptions(project.CurrentStyle());
    const Path player = std::filesystem::absolute(swf);
    Publication result{.FPublishedSwf = player,
                       .FPublishedHtml = Path(player).replace_extension(".html"),
                       .FPublishedXml = Path(player).replace_extension(".xml"),
                       .FPublishedSubfolder = options.Subfolder,
                       .FPublishedWidth = sizes.FMovieWidth,
                       .FPublishedHeight = sizes.FMovieHeight,
                       .SupportHtml5 = options.SupportHtml5};
    if (player == result.FPublishedHtml || player == result.FPublishedXml) {
        throw EInOutError("The player cannot be named \"" + player.filename().string() +
                          "\": its page or play list has that name");
    }

    Publisher publisher(project, options, result, on_progress);
    publisher.WritePlayer();
    publisher.WritePlaylistXml();
    if (options.SupportHtml5) publisher.WriteIPadScripts();
    publisher.WritePage();
    return result;
}

Publication PublishPreview(const Project& project, const Path& data_folder, const ProgressHandler& on_progress) {
    CreateFolder(data_folder / "preview");
    return PublishPlayer(project, data_folder / "preview/preview.swf",
                         {.SupportHtml5 = false, .Safety = Durability::kCached}, on_progress);
}

std::string ResourceFileName(std::string_view resource, std::string_view suffix) {
    std::string name = ReplaceAll(resource, "_", ".");
    return name.insert(std::min(name.rfind('.'), name.size()), suffix);
}

}  // namespace reelpost::app
