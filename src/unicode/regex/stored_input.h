#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace reelpost::unicode::regex {

/// The private copy of a search's input. It is made in one pass over the text, piece by piece, which also finds
/// the zero that ends the input and notes where one character stands, so that a search for that character need
/// not read the text again.
class StoredInput {
public:
    /// Copies `text` up to its first zero byte, and notes each place of `noted` in it (nothing for 0).
    void Assign(std::string_view text, uint8_t noted);
    /// The same, keeping the caller's text instead of a copy.
    void Assign(std::string&& text, uint8_t noted);

    /// The text, which a zero follows.
    std::string_view Text() const { return text_; }
    uint8_t Noted() const { return noted_; }
    /// Whether every place of the noted character is noted: it is rare.
    bool NotedThroughout() const { return noted_until_ >= text_.size(); }
    /// The first place of the noted character at or after `from`, or `std::string_view::npos`.
    size_t FindNoted(size_t from) const;

private:
    /// Copies (unless `from` is the stored text itself) up to the first zero, and notes what it copied.
    void Take(std::string_view from, uint8_t noted);
    /// Where the processor allows, copies and notes a first part of the text a block at a time, in a single pass,
    /// and answers its length. Noting has kept up as far as `noted_until_` says.
    size_t TakeBlocks(std::string_view from, bool copy, size_t most_places);
    /// Notes the places in [`from`, `to`) of the text; false once there are too many to keep.
    bool Note(size_t from, size_t to, size_t most);

    std::string text_;
    uint8_t noted_ = 0;
    /// Every place of the noted character before `noted_until_`, in order. A character so common that the list
    /// would grow large is noted only up to there, and looked for in the text beyond.
    std::vector<size_t> places_;
    size_t noted_until_ = 0;
    /// The index in `places_` of the last answer, where the next search is likely to begin.
    mutable size_t next_place_ = 0;
};

}  // namespace reelpost::unicode::regex
