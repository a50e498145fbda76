#pragma once

#include <optional>
#include <unordered_map>

#include "swf/tag.h"

namespace reelpost::movie {

/// Where the objects of a list stand, found without walking the list. Others change the list as they please: a
/// remembered position is checked against the list before it is answered, objects appended since are read when one
/// is asked for, and any other change has the list read again.
class TObjectPositions {
public:
    explicit TObjectPositions(swf::ObjectList& objects) : objects_(objects) {}
    TObjectPositions(const TObjectPositions&) = delete;
    TObjectPositions& operator=(const TObjectPositions&) = delete;

    /// None when the list does not hold the object.
    std::optional<size_t> Find(const swf::TBasedSWFObject& object);
    /// Where the object stands when that is after `position`; none when it stands there or before, or nowhere.
    std::optional<size_t> FindAfter(const swf::TBasedSWFObject& object, size_t position);
    /// Moves the object at `from` back to `to`; those from `to` on move one place on.
    void MoveBack(size_t from, size_t to);

private:
    std::optional<size_t> Remembered(const swf::TBasedSWFObject& object) const;
    void ReadFrom(size_t first);

    swf::ObjectList& objects_;
    /// Holds every object before `read_` at its place, unless others changed the list there.
    std::unordered_map<const swf::TBasedSWFObject*, size_t> positions_;
    size_t read_ = 0;
};

}  // namespace reelpost::movie
