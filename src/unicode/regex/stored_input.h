#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace reelpost::unicode::regex {

/// What is worth noting in an input: the places of a character, or, where `distance` is not 0, only those that
/// `second` follows that far on.
struct NoteKey {
    NoteKey(uint8_t first = 0, uint8_t second = 0, uint8_t distance = 0)
        : first(first), second(second), distance(distance) {}
    bool operator==(const NoteKey&) const = default;

    uint8_t first;
    uint8_t second;
    uint8_t distance;
};

/// The private copy of a search's input. It is made in one pass over the text, piece by piece, which also finds
/// the zero that ends the input and notes where one character stands, so that a search for that character need
/// not read the text again.
class StoredInput {
public:
    /// Copies `text` up to its first zero byte, and notes each place of `noted` in it (nothing for 0).
    void Assign(std::string_view text, NoteKey noted);
    /// The same, keeping the caller's text instead of a copy.
    void Assign(std::string&& text, NoteKey noted);
    /// The same, sharing a text that stays unchanged as long as anyone holds it, so that it is read in place.
    void Assign(std::shared_ptr<const std::string> text, NoteKey noted);

    /// The text, which a zero follows.
    std::string_view Text() const { return {shared_ ? shared_->data() : own_.data(), length_}; }
    /// A number that no other text stored before or after has had; 0 before the first.
    uint64_t TextNumber() const { return text_number_; }
    NoteKey Noted() const { return noted_; }
    /// Whether every place of the noted character is noted: it is rare.
    bool NotedThroughout() const { return noted_until_ >= length_; }
    /// The first place of the noted character at or after `from`, or `std::string_view::npos`. Where a second
    /// character is noted as well, it may pass over those places that lack it.
    size_t FindNoted(size_t from) const;

private:
    /// What was taken of a part of the text: how far it goes before a zero, whether one ended it, and the places
    /// of the noted character, every one before `noted_until`.
    struct Piece {
        size_t length = 0;
        bool ended = false;
        std::vector<size_t> places;
        size_t noted_until = 0;
    };

    /// Copies `from` to `to` (unless that is none) up to the first zero, notes what it took, and makes the result
    /// the text.
    void Take(std::string_view from, char* to, NoteKey noted);
    /// Takes [`begin`, `end`) of `text` in a single pass, a block at a time where the processor allows, and piece
    /// by piece after, each piece still in the nearest cache when it has been searched for the zero, copied and
    /// noted. At most `most_places` are noted.
    static Piece TakePiece(std::string_view text, size_t begin, size_t end, char* to, NoteKey noted,
                           size_t most_places);
    /// Notes the places in [`from`, `to`); false once there are too many to keep.
    static bool Note(std::string_view text, size_t from, size_t to, NoteKey noted, size_t most, Piece& piece);
    /// Takes a long text in parts on several threads at once; false, having done nothing, for a short one.
    static bool TakeSplit(std::string_view from, char* to, NoteKey noted, size_t most_places, Piece& taken);

    /// The copy, or the text that was handed over.
    std::string own_;
    /// A text that is shared instead, or none.
    std::shared_ptr<const std::string> shared_;
    /// The length of the part of one of the two before its first zero. It is kept as a length, not as a view of
    /// the text, so that a copy of the input reads its own copy of the text.
    size_t length_ = 0;
    uint64_t text_number_ = 0;
    NoteKey noted_;
    /// Every place of the noted character before `noted_until_`, in order. A character so common that the list
    /// would grow large is noted only up to there, and looked for in the text beyond.
    std::vector<size_t> places_;
    size_t noted_until_ = 0;
    /// The index in `places_` of the last answer, where the next search is likely to begin.
    mutable size_t next_place_ = 0;
};

}  // namespace reelpost::unicode::regex
