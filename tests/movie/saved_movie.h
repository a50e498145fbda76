#pragma once

#include "movie/flash_movie.h"
#include "platform/base/file_stream.h"
#include "support/temp_folder.h"
#include "swf/io/stream_reader.h"

namespace reelpost::movie {

/// Writes the movie's body and saves it in the folder.
inline Path SavedMovie(TFlashMovie& movie, const test::TempFolder& folder, const std::string& name = "movie.swf") {
    movie.MakeStream();
    const Path swf = folder / name;
    TFileStream file(swf, fmCreate);
    movie.SaveToStream(file);
    return swf;
}

/// The movie's body written, and read back tag by tag.
class MovieTags {
public:
    explicit MovieTags(TFlashMovie& movie) {
        movie.MakeStream();
        movie.SaveToStream(file_);
        file_.SetPosition(0);
        reader_ = std::make_unique<swf::TSWFStreamReader>(file_);
        reader_->ScanTags(true, true);
    }

    const auto& Tags() const { return reader_->Tags; }
    /// The tags of that class, in file order, alive as long as this object.
    template <typename Tag>
    std::vector<const Tag*> All() const {
        std::vector<const Tag*> found;
        for (const swf::TSWFTagInfo& entry : reader_->Tags)
            if (const auto* tag = dynamic_cast<const Tag*>(entry.TagObject.get())) found.push_back(tag);
        return found;
    }

private:
    TMemoryStream file_;
    std::unique_ptr<swf::TSWFStreamReader> reader_;
};

}  // namespace reelpost::movie
