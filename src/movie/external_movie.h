#pragma once

#include <set>

#include "movie/sprite.h"
#include "swf/io/stream_reader.h"

namespace reelpost::movie {

enum TImportMode : uint8_t {
    imAllFrames,
    imDefinitionsOnly,
    imCurrentFrame,  ///< Every frame's tags into the frame being built.
    imAsSprite,
};

/// The tags of another movie, written into this one in the way its import mode says.
class TFlashExternalMovie : public TFlashIDObject {
public:
    /// Throws for a file that is not a movie.
    TFlashExternalMovie(TFlashMovie* movie, const Path& file);
    TFlashExternalMovie(const TFlashExternalMovie&) = delete;
    TFlashExternalMovie& operator=(const TFlashExternalMovie&) = delete;

    void Assign(const swf::TBasedSWFObject&) override { throw EInvalidOperation("An external movie cannot be copied"); }
    /// The highest that the tags taken need.
    int MinVersion() const override;
    /// Writing leaves the external tags as they were read, so every writing gives the same bytes.
    void WriteToStream(swf::TBitsEngine& engine) override;

    swf::TSWFStreamReader& Reader() { return *reader_; }
    /// The character ids that the file uses.
    uint16_t CountCharacters() const;
    void RenumberFrom(uint16_t first_id) { reader_->RenumberCharacterIds(first_id); }
    /// The sprite of a movie imported as one, after the first writing or once the movie made it.
    TFlashSprite* Sprite() const { return sprite_.get(); }
    void SetSprite(std::unique_ptr<TFlashSprite> sprite) { sprite_ = std::move(sprite); }

    TImportMode ImportMode = imAllFrames;
    /// Prefixes the names of embedded fonts, so that they do not meet fonts of the same name.
    bool RenameFonts = true;
    std::function<void(swf::TSWFObject& tag, bool& include)> OnTag;

private:
    bool IsTaken(const swf::TSWFObject& tag) const;
    std::unique_ptr<swf::TSWFObject> Renamed(const swf::TSWFObject& tag, std::set<std::string>& renamed) const;
    std::string PrefixFaces(const std::string& html, const std::set<std::string>& renamed) const;

    std::unique_ptr<swf::TSWFStreamReader> reader_;
    std::unique_ptr<TFlashSprite> sprite_;
    /// Drawn once, so that the movie writes the same names each time.
    std::string prefix_;
};

}  // namespace reelpost::movie
