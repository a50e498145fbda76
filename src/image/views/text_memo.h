#pragma once

#include <array>
#include <string>
#include <vector>

#include "image/core/drawing/raster_canvas.h"
#include "image/views/vector_object.h"

namespace reelpost::image {

/// The fields of a 280-byte character format, which memos keep the same in memory, on the clipboard and in files.
namespace memo_format {

int32_t UseCount(const TMemoFormatRecord& record);
void SetUseCount(TMemoFormatRecord& record, int32_t count);
/// The face, up to 255 bytes of 8-bit text.
std::string Face(const TMemoFormatRecord& record);
void SetFace(TMemoFormatRecord& record, std::string_view face);
int32_t Height(const TMemoFormatRecord& record);
void SetHeight(TMemoFormatRecord& record, int32_t height);
TFontStyles Style(const TMemoFormatRecord& record);
void SetStyle(TMemoFormatRecord& record, TFontStyles style);
TColor Color(const TMemoFormatRecord& record);
void SetColor(TMemoFormatRecord& record, TColor color);
TColor BackColor(const TMemoFormatRecord& record);
void SetBackColor(TMemoFormatRecord& record, TColor color);
TBrushStyle BackStyle(const TMemoFormatRecord& record);
void SetBackStyle(TMemoFormatRecord& record, TBrushStyle style);
/// 0 left, 1 right, 2 centred, 3 justified.
uint8_t Alignment(const TMemoFormatRecord& record);
void SetAlignment(TMemoFormatRecord& record, uint8_t alignment);
/// The same format: every byte but the use count.
bool SameFormat(const TMemoFormatRecord& a, const TMemoFormatRecord& b);

}  // namespace memo_format

/// A memo: 8-bit text in which every character has a format of its own, laid out in a box with margins, with a
/// caret and a selection. It edits and draws without a window; the text control adds the window, the keys, the mouse
/// and the clipboard.
class TRasterTextMemo {
public:
    TRasterTextMemo();
    virtual ~TRasterTextMemo() = default;
    TRasterTextMemo(const TRasterTextMemo&) = delete;
    TRasterTextMemo& operator=(const TRasterTextMemo&) = delete;

    // ==== The buffers, which their owner hands over and takes back ====

    /// Text with line feeds between paragraphs, its format indexes and the formats that they name. Empty indexes
    /// become all 0, and an empty list one format of the memo's settings.
    void SetBuffers(std::string text, std::vector<int32_t> indexes, std::vector<TMemoFormatRecord> formats);
    std::string TakeText() { return std::exchange(text_, {}); }
    std::vector<int32_t> TakeIndexes() { return std::exchange(indexes_, {}); }
    std::vector<TMemoFormatRecord> TakeFormats() { return std::exchange(formats_, {}); }
    const std::string& Text() const { return text_; }
    const std::vector<int32_t>& Indexes() const { return indexes_; }
    const std::vector<TMemoFormatRecord>& Formats() const { return formats_; }
    int Length() const { return int(text_.size()); }

    /// The selection and the caret to the start, the metrics forgotten, the format for typing from the settings.
    void Init();
    /// Lays out and draws the memo with its box at (x, y); `width` and `height` are scaled by the zoom.
    void PaintTo(TRasterCanvas& canvas, int x, int y, int width, int height);
    /// Frees the formats that no character uses, renumbering the indexes.
    void RemoveUnusedFormats();
    void SetUniformFormat(bool on);
    bool UniformFormat() const { return uniform_format_; }
    /// Forgets the layout, so that the next paint measures again.
    virtual void Update();

    // ==== Editing ====

    void InsertChar(char c);
    void DeleteChar(int index);
    void DeleteSelection();
    void ClearSelection() { sel_start_ = sel_end_ = 0; }
    void ExtendSelection(int old_caret, TShiftState shift);
    int FindFormat(const TMemoFormatRecord& record) const;
    void SetCharFormat(int index, const TMemoFormatRecord& record);
    /// The format of the character, clamped to the text; `record` stays as it was for an empty text.
    void GetCharFormat(int index, TMemoFormatRecord& record) const;
    void ClearMetrics(int index, int count);
    /// Puts the caret before the character under the point, by the last layout.
    void PosFromPoint(int x, int y);

    bool CaretLeft();
    bool CaretRight();
    void LineHome();
    void LineEnd();
    void LineUp();
    void LineDown();
    void WordLeft();
    void WordRight();
    /// Selects the word at the caret, and the caret goes after its last visible character.
    void SelectWordAtCaret();

    void SetParagraphAlignment(uint8_t alignment);
    void SetSelectionFont(const TFont& font);
    void SetSelectionBackColor(TColor color);
    void GrowFont();
    void ShrinkFont();
    /// With a selection, every selected character takes the first one's styles with `style` toggled.
    void ToggleStyle(TFontStyle style);

    int Caret() const { return caret_; }
    void SetCaret(int caret) { caret_ = std::clamp(caret, 0, Length()); }
    int SelStart() const { return sel_start_; }
    int SelEnd() const { return sel_end_; }
    void SetSelection(int start, int end);
    /// The caret of the last layout, relative to its origin.
    TRect CaretRect() const { return {caret_x_, caret_y_, caret_x_ + 1, caret_y_ + caret_height_}; }
    int CharX(int index) const { return pos_x_.at(index); }
    int CharY(int index) const { return pos_y_.at(index); }
    const TMemoFormatRecord& CurrentFormat() const { return current_format_; }
    TMemoFormatRecord& CurrentFormat() { return current_format_; }
    /// A format made of the memo's own settings.
    TMemoFormatRecord FormatFromSettings() const;
    /// The characters of the last paint, a line feed after each display line, while `CollectPlainText` is on.
    const std::string& PlainText() const { return plain_text_; }

    // ==== Settings ====

    TFont Font{.Name = u"Arial", .Height = -13, .Color = clBlack};
    TBrush TextBackground{.Color = clWhite, .Style = bsSolid};
    TPen BorderPen{.Color = clBlack, .Style = psSolid};
    TBrush BoxBrush{.Color = clWhite, .Style = bsSolid};
    bool InsertMode = true;
    uint8_t Alignment = 0;
    double Zoom = 1.0;
    /// Draws the shape's coverage: text and outline in the font's colour, character backgrounds in the box's.
    bool AlphaPass = false;
    bool AutoSize = false;
    int LineSpacing = 0;
    /// 0 takes line heights from the fonts.
    int FixedLineHeight = 0;
    bool CollectPlainText = false;
    /// Percent of the box's width (left, right) and height (top, bottom).
    double MarginLeft = 0, MarginTop = 0, MarginRight = 0, MarginBottom = 0;
    /// The code page of the 8-bit text.
    int CodePage = 1252;

protected:
    /// A window can grow to show every line; the bare memo cannot.
    virtual bool CanGrow() const { return false; }
    virtual void Grow(int /*height*/) {}

private:
    struct Metrics {
        int width = -1, height = 0, leading = 0, descent = 0;
    };
    struct Deferred {
        int x, baseline;
        char c;
        int index;
    };
    class Layout;

    void ApplyFormat(TRasterCanvas& canvas, int index) const;
    void ApplyRecord(TRasterCanvas& canvas, const TMemoFormatRecord& record) const;
    const Metrics& Measure(TRasterCanvas& canvas, int index);
    std::u16string Decode(char c) const;
    void ReleaseUse(int index);
    /// Gives each selected character a changed copy of its format.
    template <typename Change>
    void ChangeSelected(Change change);
    void OpenGap(int at);

    std::string text_;
    std::vector<int32_t> indexes_;
    std::vector<TMemoFormatRecord> formats_;
    int caret_ = 0, sel_start_ = 0, sel_end_ = 0;
    int caret_x_ = 0, caret_y_ = 0, caret_height_ = 0;
    TMemoFormatRecord current_format_{};
    bool uniform_format_ = false;
    std::vector<Metrics> metrics_;
    std::vector<int> pos_x_, pos_y_;
    std::string plain_text_;
    std::vector<Deferred> deferred_;
    /// Each byte's character in `CodePage`, made when the page is first used.
    mutable std::array<char16_t, 256> characters_{};
    mutable int characters_code_page_ = 0;
};

}  // namespace reelpost::image
