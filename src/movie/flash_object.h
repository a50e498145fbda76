#pragma once

#include "swf/tag.h"

namespace reelpost::movie {

class TFlashMovie;

/// An object of the movie builder. It stands in a movie's list beside plain tags, and writes tags of its own.
class TFlashObject : public swf::TBasedSWFObject {
public:
    explicit TFlashObject(TFlashMovie* movie) : movie_(movie) {}
    int ObjectLevel() const final { return 1; }

    TFlashMovie* Movie() const { return movie_; }
    void SetMovie(TFlashMovie* movie);

protected:
    /// The object now belongs to another movie.
    virtual void ChangeOwner() {}

private:
    TFlashMovie* movie_;
};

/// A builder object that defines a character.
class TFlashIDObject : public TFlashObject {
public:
    using TFlashObject::TFlashObject;

    /// Takes the source's id, and its movie when this object has none.
    void Assign(const TBasedSWFObject& source) override;
    /// "IDStr" names the id that the object was given; without it, "ID" replaces that id.
    void ReadFromXML(const XmlNode& node, swf::TXMLReadWriteSettings& settings) override;

    virtual uint16_t GetCharacterId() const { return character_id_; }
    virtual void SetCharacterId(uint16_t id) { character_id_ = id; }

private:
    uint16_t character_id_ = 0;
};

}  // namespace reelpost::movie
