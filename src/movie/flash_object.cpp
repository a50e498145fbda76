#include "movie/flash_object.h"

#include "movie/flash_movie.h"

namespace reelpost::movie {

void TFlashObject::SetMovie(TFlashMovie* movie) {
    movie_ = movie;
    ChangeOwner();
}

void TFlashIDObject::Assign(const TBasedSWFObject& source) {
    const auto* object = dynamic_cast<const TFlashIDObject*>(&source);
    if (object == nullptr) throw swf::ESWFError("Only a character can be assigned to a character");
    if (Movie() == nullptr) SetMovie(object->Movie());
    SetCharacterId(object->GetCharacterId());
}

void TFlashIDObject::ReadFromXML(const XmlNode& node, swf::TXMLReadWriteSettings&) {
    if (node.Has("IDStr")) {
        if (Movie() == nullptr) throw EInvalidOperation("An object needs a movie to be named in");
        Movie()->NameList.emplace(node.GetString("IDStr"), GetCharacterId());
    } else if (node.Has("ID")) {
        SetCharacterId(node.GetIntOf<uint16_t>("ID"));
    }
}

}  // namespace reelpost::movie
