#include "app/project/project_file.h"

#include <unistd.h>

#include "app/project/color_text.h"
#include "app/project/media_folder.h"
#include "app/project/option_value.h"
#include "app/project/web_page.h"
#include "platform/base/atomic_file.h"
#include "platform/base/folders.h"
#include "platform/base/number_text.h"
#include "platform/base/text.h"
#include "platform/base/xml_document.h"

namespace reelpost::app {

namespace {

// Every text goes through `WebText`: what XML 1.0 cannot carry would make other programs refuse the whole file.

void WriteStyle(const TStyleRecord& style, XmlNode& node) {
    node.SetString("slideshowName", WebText(style.Name));
    for (const TStyleParam& param : style.Params) {
        node.AddChild(ToUtf8(param.Name.SlotText())).SetText(WebText(param.Value.SlotText()));
    }
}

void WriteItems(const VideoList& videos, const std::function<std::string(const std::u16string&)>& stored_path,
                XmlNode& items) {
    for (const TVideoItem& video : videos) {
        XmlNode& item = items.AddChild("item");
        item.SetString("StrFile", stored_path(video.File));
        const std::string poster = IsExistingFile(video.Poster) ? stored_path(video.Poster) : "";
        if (!poster.empty()) item.SetString("StrImage", poster);
        item.SetString("StrTitle", WebText(video.Title));
        item.SetString("StrDescription", WebText(video.Description));
    }
}

void ReadStyle(const XmlNode& node, Project& project) {
    TStyleRecord saved{.Name = ToUtf16(node.GetString("slideshowName"))};
    for (const XmlNode& option : node.Children()) {
        TStyleParam& param = saved.Params.emplace_back();
        param.Name.StoreSlotText(ToUtf16(option.Name()));
        param.Value.StoreSlotText(ToUtf16(option.Text()));
    }
    const auto style = std::ranges::find_if(
        project.Styles, [&](const TStyleRecord& known) { return SameText(known.Name, saved.Name); });
    if (style == project.Styles.end()) return;
    MergeStyleValues(*style, saved);
    std::ranges::for_each(style->Params, CheckOptionValue);
    project.StyleIndex = style - project.Styles.begin();
}

TVideoItem ReadItem(const XmlNode& node, const std::optional<Path>& media_origin) {
    const auto path_in = [&](std::string_view attribute) {
        const std::u16string stored = ToUtf16(node.GetString(attribute));
        if (stored.find(u'\0') != std::u16string::npos) node.RejectAttribute(attribute);
        return media_origin ? ResolveProjectPath(stored, *media_origin) : stored;
    };
    return {.File = path_in("StrFile"),
            .Title = ToUtf16(node.GetString("StrTitle")),
            .Description = ToUtf16(node.GetString("StrDescription")),
            .Poster = node.Has("StrImage") ? path_in("StrImage") : u""};
}

/// Beside the new copies until they are in place: the name of the project file that they belong to, a line break,
/// and the file's content.
constexpr std::string_view kOwnerFile = ".reelpost-project";

Path MediaFolderOf(const Path& project) {
    return AbsolutePath(project).parent_path() / (project.stem().string() + "_files");
}

std::string OwnerRecord(const Path& project, std::string_view content) {
    return project.filename().string() + "\n" + std::string(content);
}

/// A save that was stopped after writing its project file, but before its copies took the old ones' place, left
/// them complete in a temporary folder, together with the record of their owner: this puts them in place. Every
/// other temporary that a stopped save or publish left in the folder goes.
void FinishInterruptedSaves(const Path& folder) {
    std::error_code ignored;
    RemoveStaleTemporaries(folder);
    RemoveStaleTemporaryFolders(folder, [&](const Path& staging) {
        try {
            const Bytes record = ReadFileBytes(staging / kOwnerFile);
            const std::string_view text = AsText(record);
            const Path project = folder / Path(text.substr(0, text.find('\n'))).filename();
            if (text.find('\n') == text.npos || OwnerRecord(project, AsText(ReadFileBytes(project))) != text)
                return false;
            const Path media_folder = MediaFolderOf(project);
            ExchangeFolders(staging, media_folder);
            std::filesystem::remove_all(staging, ignored);
            std::filesystem::remove(media_folder / kOwnerFile, ignored);
            return true;
        } catch (const EStreamError&) {
            return false;
        }
    });
}

/// The folder that the project goes into exists, and takes new files. An error names the project file, not the
/// temporary names that its parts are built under.
void PrepareFolderOf(const Path& project) {
    const Path folder = AbsolutePath(project).parent_path();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (!error && !std::filesystem::is_directory(folder, error))
        error = std::make_error_code(std::errc::not_a_directory);
    if (!error && ::access(folder.c_str(), W_OK | X_OK) != 0) error = std::error_code(errno, std::generic_category());
    if (error) throw EFCreateError(FileErrorMessage("Cannot create file", project, error.value()));
}

/// Runs `work`, which builds the new copies beside the media folder: an error that names their temporary folder, or
/// anything in it, names the media folder instead, which the user knows.
void NamingTheFolder(const Path& media_folder, const std::function<void()>& work) {
    try {
        work();
    } catch (const EStreamError& error) {
        std::string message = error.what();
        const std::string temporary = (media_folder.parent_path() / ".reelpost-").string();
        constexpr size_t kNumberAndSuffix = 8 + std::string_view(".tmp").size();
        for (size_t at = message.find(temporary); at != std::string::npos; at = message.find(temporary, at)) {
            message.replace(at, temporary.size() + kNumberAndSuffix, media_folder.string());
        }
        if (dynamic_cast<const EWriteError*>(&error)) throw EWriteError(message);
        if (dynamic_cast<const EFCreateError*>(&error)) throw EFCreateError(message);
        if (dynamic_cast<const EReadError*>(&error)) throw EReadError(message);
        if (dynamic_cast<const EFOpenError*>(&error)) throw EFOpenError(message);
        throw EStreamError(message);
    }
}

/// The new folder of copies holds one of `file`.
bool IsCopied(const MediaFolder& media, const TemporaryFolder& staging, const std::u16string& file) {
    const std::string name = media.NameOf(file);
    std::error_code absent;
    return !name.empty() && std::filesystem::is_regular_file(staging.Name() / name, absent);
}

/// The names of the copies in the media folder that the project file at `path` names, which a new save may drop.
/// The folder's other files are the user's.
std::set<Path> EarlierCopies(const Path& path, const Path& media_folder) {
    std::set<Path> names;
    try {
        const Bytes content = ReadFileBytes(path);
        for (const TVideoItem& video : ParseProjectFile(AsText(content), media_folder.parent_path()).Videos) {
            for (const std::u16string& file : {video.File, video.Poster}) {
                const Path copy = ToPath(file).lexically_normal();
                if (!file.empty() && copy.parent_path() == media_folder.lexically_normal())
                    names.insert(copy.filename());
            }
        }
    } catch (const Exception&) {
        // No earlier project, or one that cannot be read: nothing in the folder is known to be its copy.
    }
    return names;
}

/// Copies the media into `staging`, made beside the media folder. Each copy that failed says what the project names.
FailedFiles CopyMedia(const MediaFolder& media, const Path& project, const Path& media_folder,
                      std::optional<TemporaryFolder>& staging, const ProgressHandler& on_progress) {
    FailedFiles uncopied;
    const std::set<Path> earlier_copies = EarlierCopies(project, media_folder);
    NamingTheFolder(media_folder, [&] {
        staging.emplace(media_folder.parent_path());
        uncopied = media.CopyFilesInto(staging->Name(), on_progress, earlier_copies);
    });
    for (FailedFile& failure : uncopied) {
        if (!failure.reason.ends_with('.')) failure.reason += '.';
        const std::u16string file = ToUtf16(failure.file.string());
        failure.reason += IsCopied(media, *staging, file) ? " The project keeps its earlier copy."
                          : IsExistingFile(file)          ? " The project names it where it is."
                                                          : " The project names it where it was.";
    }
    return uncopied;
}

/// Without the steps back that a relative path takes, unless a link on the way makes them lead elsewhere.
Path FullPath(const Path& path) {
    const Path absolute = AbsolutePath(path), normal = absolute.lexically_normal();
    std::error_code absent;
    return std::filesystem::equivalent(absolute, normal, absent) ? normal : absolute;
}

FailedFiles MissingVideos(const VideoList& videos) {
    FailedFiles missing;
    for (const TVideoItem& video : videos) {
        if (!IsExistingFile(video.File)) {
            missing.push_back(
                {ToPath(video.File), "\"" + ToUtf8(video.File) + "\" is missing. The project names it where it was."});
        }
    }
    return missing;
}

}  // namespace

FailedFiles SaveProjectFile(const Project& project, const Path& path, bool copy_media,
                            const ProgressHandler& on_progress) {
    const Path media_folder = MediaFolderOf(path), folder = media_folder.parent_path();
    const std::string media_name = media_folder.filename();
    PrepareFolderOf(path);
    FinishInterruptedSaves(folder);

    // The old project and its copies stay whole until the new file is in place, and the new copies are complete
    // before that. The folders change places afterwards, in one step.
    const MediaFolder media(media_folder, copy_media ? project.Videos : VideoList{}, {});
    std::optional<TemporaryFolder> staging;
    FailedFiles failures =
        copy_media ? CopyMedia(media, path, media_folder, staging, on_progress) : MissingVideos(project.Videos);
    const FailedFiles missing_posters = MissingPosters(project.Videos, "the project does not name it.");
    failures.insert(failures.end(), missing_posters.begin(), missing_posters.end());

    XmlNode root("config");
    root.SetString("Version", "1.0");
    root.SetString("bSavedFiles", copy_media ? "True" : "False");
    WriteStyle(project.CurrentStyle(), root.AddChild("slideshow").AddChild("slideshowStyle"));
    // A name such as "Q: answers" would read back as a drive.
    const Path stored_folder = HasDriveLetter(ToUtf16(media_name)) ? Path(".") / media_name : Path(media_name);
    const auto stored_path = [&](const std::u16string& file) {
        // A file that could not be copied keeps its own path, which opens wherever the project goes on this system.
        if (copy_media && IsCopied(media, *staging, file))
            return WebText(ToUtf16((stored_folder / media.NameOf(file)).string()));
        // Beside copies, a relative path reads back from the project's folder.
        const bool relative = copy_media && !ToPath(file).is_absolute() && !HasDriveLetter(file);
        const std::u16string named = relative ? ToUtf16(FullPath(ToPath(file)).string()) : file;
        std::string stored = WebText(named);
        if (stored != ToUtf8(named)) {
            failures.push_back({ToPath(file), "\"" + stored +
                                                  "\" is named wrongly in the project file: XML cannot "
                                                  "carry some characters of its name."});
        }
        return stored;
    };
    WriteItems(project.Videos, stored_path, root.AddChild("items"));
    const std::string content = FormatXml(root);
    if (staging) {
        NamingTheFolder(media_folder, [&] {
            WriteFileAtomically(staging->Name() / kOwnerFile, AsBytes(OwnerRecord(path, content)), Durability::kCached);
        });
    }
    WriteFileAtomically(path, AsBytes(content));
    if (staging) {
        try {
            staging->Replace(media_folder);
        } catch (const Exception&) {
            // The project file names the new copies already: the next save or opening puts them in place.
            staging->Keep();
            throw;
        }
        std::error_code reported_by_the_writes;
        std::filesystem::remove(media_folder / kOwnerFile, reported_by_the_writes);
    }
    return failures;
}

std::optional<Project> LoadProjectFile(const Path& path) {
    std::error_code absent;
    if (!std::filesystem::is_regular_file(path, absent)) return std::nullopt;
    FinishInterruptedSaves(AbsolutePath(path).parent_path());
    std::filesystem::remove(MediaFolderOf(path) / kOwnerFile, absent);
    const Bytes content = ReadFileBytes(path);
    try {
        return ParseProjectFile(AsText(content), AbsolutePath(path).parent_path());
    } catch (const Exception& error) {
        throw EConvertError("\"" + path.string() + "\" is not a valid project file. " + error.what());
    }
}

Project ParseProjectFile(std::string_view content, const Path& project_folder) {
    const XmlNode root = ParseXml(content, XmlCharacters::kXml10);
    const auto media_origin = root.GetBool("bSavedFiles") ? std::optional(project_folder) : std::nullopt;
    Project project;
    for (const XmlNode& section : root.Children()) {
        if (SameText(section.Name(), "slideshow")) ReadStyle(section.Child("slideshowStyle"), project);
        if (!SameText(section.Name(), "items")) continue;
        for (const XmlNode& item : section.Children()) project.Videos.push_back(ReadItem(item, media_origin));
    }
    return project;
}

std::u16string ResolveProjectPath(std::u16string_view path, const Path& project_folder) {
    if (path.empty() || path.starts_with(u'/') || HasDriveLetter(path)) return std::u16string(path);
    const std::u16string folder = ToUtf16((project_folder / "").string());
    // "\" separates in files from Windows, but here it can also be part of a name.
    const std::u16string as_stored = folder + std::u16string(path);
    return IsExistingFile(as_stored) ? as_stored : folder + ReplaceAll(path, u"\\", u"/");
}

}  // namespace reelpost::app
