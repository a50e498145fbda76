#include "image/views/text_memo.h"

#include <cmath>
#include <cstring>

#include "platform/base/code_page.h"

namespace reelpost::image {

// ==== Character formats ====

namespace memo_format {

namespace {

constexpr size_t kUseCount = 0, kFace = 4, kHeight = 260, kStyle = 264, kColor = 268, kBackColor = 272,
                 kBackStyle = 276, kAlignment = 277;
constexpr size_t kMaxFace = 255;

int32_t Int(const TMemoFormatRecord& r, size_t at) {
    return int32_t(uint32_t(r[at]) | uint32_t(r[at + 1]) << 8 | uint32_t(r[at + 2]) << 16 | uint32_t(r[at + 3]) << 24);
}

void SetInt(TMemoFormatRecord& r, size_t at, int32_t value) {
    for (int i = 0; i < 4; ++i) r[at + i] = uint8_t(uint32_t(value) >> (8 * i));
}

}  // namespace

int32_t UseCount(const TMemoFormatRecord& r) { return Int(r, kUseCount); }
void SetUseCount(TMemoFormatRecord& r, int32_t count) { SetInt(r, kUseCount, count); }
std::string Face(const TMemoFormatRecord& r) {
    return std::string(r.begin() + kFace + 1, r.begin() + kFace + 1 + r[kFace]);
}
void SetFace(TMemoFormatRecord& r, std::string_view face) {
    const size_t length = std::min(face.size(), kMaxFace);
    std::fill(r.begin() + kFace, r.begin() + kHeight, 0);
    r[kFace] = uint8_t(length);
    std::copy_n(face.begin(), length, r.begin() + kFace + 1);
}
int32_t Height(const TMemoFormatRecord& r) { return Int(r, kHeight); }
void SetHeight(TMemoFormatRecord& r, int32_t height) { SetInt(r, kHeight, height); }
TFontStyles Style(const TMemoFormatRecord& r) { return TFontStyles::FromBits(r[kStyle] & 0x0F); }
void SetStyle(TMemoFormatRecord& r, TFontStyles style) { r[kStyle] = style.Bits(); }
TColor Color(const TMemoFormatRecord& r) { return TColor(Int(r, kColor)); }
void SetColor(TMemoFormatRecord& r, TColor color) { SetInt(r, kColor, int32_t(color)); }
TColor BackColor(const TMemoFormatRecord& r) { return TColor(Int(r, kBackColor)); }
void SetBackColor(TMemoFormatRecord& r, TColor color) { SetInt(r, kBackColor, int32_t(color)); }
TBrushStyle BackStyle(const TMemoFormatRecord& r) { return TBrushStyle(std::min<uint8_t>(r[kBackStyle], bsPattern)); }
void SetBackStyle(TMemoFormatRecord& r, TBrushStyle style) { r[kBackStyle] = uint8_t(style); }
uint8_t Alignment(const TMemoFormatRecord& r) { return r[kAlignment]; }
void SetAlignment(TMemoFormatRecord& r, uint8_t alignment) { r[kAlignment] = alignment; }
bool SameFormat(const TMemoFormatRecord& a, const TMemoFormatRecord& b) {
    return std::memcmp(a.data() + kFace, b.data() + kFace, a.size() - kFace) == 0;
}

}  // namespace memo_format

namespace mf = memo_format;

namespace {

bool IsBlank(char c) { return uint8_t(c) <= 32; }

}  // namespace

TRasterTextMemo::TRasterTextMemo() { current_format_ = FormatFromSettings(); }

TMemoFormatRecord TRasterTextMemo::FormatFromSettings() const {
    TMemoFormatRecord record{};
    mf::SetFace(record, EncodeCodePage(Font.Name, CodePage));
    mf::SetHeight(record, Font.Height);
    mf::SetStyle(record, Font.Style);
    mf::SetColor(record, Font.Color);
    mf::SetBackColor(record, TextBackground.Color);
    mf::SetBackStyle(record, TextBackground.Style);
    mf::SetAlignment(record, Alignment);
    return record;
}

void TRasterTextMemo::SetBuffers(std::string text, std::vector<int32_t> indexes,
                                 std::vector<TMemoFormatRecord> formats) {
    text_ = std::move(text);
    indexes_ = std::move(indexes);
    formats_ = std::move(formats);
}

void TRasterTextMemo::Init() {
    sel_start_ = sel_end_ = caret_ = 0;
    const int length = Length();
    // Indexes that name no format, or that are too few, fall back to the first format.
    indexes_.resize(size_t(length), 0);
    if (formats_.empty() && length > 0) {
        TMemoFormatRecord record = FormatFromSettings();
        mf::SetUseCount(record, length);
        formats_.push_back(record);
    }
    for (int32_t& index : indexes_)
        if (index < 0 || size_t(index) >= formats_.size()) index = 0;
    metrics_.assign(size_t(length) + 1, {});
    pos_x_.assign(size_t(length) + 1, -1);
    pos_y_.assign(size_t(length) + 1, -1);
    current_format_ = FormatFromSettings();
}

void TRasterTextMemo::Update() { ClearMetrics(0, Length()); }

void TRasterTextMemo::SetUniformFormat(bool on) {
    uniform_format_ = on;
    Update();
}

void TRasterTextMemo::SetSelection(int start, int end) {
    sel_start_ = std::clamp(std::min(start, end), 0, Length());
    sel_end_ = std::clamp(std::max(start, end), 0, Length());
}

void TRasterTextMemo::RemoveUnusedFormats() {
    for (size_t r = 0; r < formats_.size();) {
        if (mf::UseCount(formats_[r]) != 0) {
            ++r;
            continue;
        }
        for (int32_t& index : indexes_)
            if (index > int32_t(r)) --index;
        formats_.erase(formats_.begin() + r);
    }
}

// ==== Editing primitives ====

void TRasterTextMemo::OpenGap(int at) {
    metrics_.insert(metrics_.begin() + at, Metrics{});
    pos_x_.insert(pos_x_.begin() + at, -1);
    pos_y_.insert(pos_y_.begin() + at, -1);
}

void TRasterTextMemo::InsertChar(char c) {
    caret_ = std::clamp(caret_, 0, Length());
    text_.insert(text_.begin() + caret_, c);
    indexes_.insert(indexes_.begin() + caret_, 0);
    metrics_.resize(text_.size(), {});
    pos_x_.resize(text_.size(), -1);
    pos_y_.resize(text_.size(), -1);
    OpenGap(caret_);
    SetCharFormat(caret_, current_format_);
    ClearMetrics(caret_, Length() + 1 - caret_);
    ++caret_;
}

void TRasterTextMemo::ReleaseUse(int index) {
    TMemoFormatRecord& record = formats_.at(size_t(indexes_.at(size_t(index))));
    mf::SetUseCount(record, std::max(mf::UseCount(record) - 1, 0));
}

void TRasterTextMemo::DeleteChar(int index) {
    if (index < 0 || index >= Length()) return;
    ReleaseUse(index);
    text_.erase(text_.begin() + index);
    indexes_.erase(indexes_.begin() + index);
    metrics_.erase(metrics_.begin() + index);
    pos_x_.erase(pos_x_.begin() + index);
    pos_y_.erase(pos_y_.begin() + index);
    ClearMetrics(index, Length() + 1 - index);
}

void TRasterTextMemo::DeleteSelection() {
    if (sel_start_ >= sel_end_) return;
    for (int i = sel_end_ - 1; i >= sel_start_; --i) DeleteChar(i);
    caret_ = sel_start_;
    ClearSelection();
}

void TRasterTextMemo::ExtendSelection(int old_caret, TShiftState shift) {
    if (!shift.Has(ssShift)) return ClearSelection();
    if (sel_end_ == 0) {
        sel_start_ = old_caret;
        sel_end_ = caret_;
    } else if (old_caret < caret_) {
        (sel_end_ < caret_ ? sel_end_ : sel_start_) = caret_;
    } else {
        (caret_ < sel_start_ ? sel_start_ : sel_end_) = caret_;
    }
    if (sel_end_ < sel_start_) std::swap(sel_start_, sel_end_);
}

int TRasterTextMemo::FindFormat(const TMemoFormatRecord& record) const {
    for (size_t i = 0; i < formats_.size(); ++i)
        if (mf::SameFormat(formats_[i], record)) return int(i);
    return -1;
}

void TRasterTextMemo::SetCharFormat(int index, const TMemoFormatRecord& record) {
    int position = FindFormat(record);
    if (position < 0) {
        TMemoFormatRecord copy = record;
        mf::SetUseCount(copy, 0);
        formats_.push_back(copy);
        position = int(formats_.size()) - 1;
    }
    indexes_.at(size_t(index)) = position;
    mf::SetUseCount(formats_[position], mf::UseCount(formats_[position]) + 1);
}

void TRasterTextMemo::GetCharFormat(int index, TMemoFormatRecord& record) const {
    if (text_.empty()) return;
    index = std::clamp(index, 0, Length() - 1);
    record = formats_.at(size_t(indexes_.at(size_t(index))));
}

void TRasterTextMemo::ClearMetrics(int index, int count) {
    const int end = std::min<int>(index + count, int(metrics_.size()));
    for (int i = std::max(index, 0); i < end; ++i) {
        metrics_[i] = {};
        pos_x_[i] = pos_y_[i] = -1;
    }
}

// ==== Caret movement, by the last layout ====

void TRasterTextMemo::PosFromPoint(int x, int y) {
    const int length = Length();
    caret_ = 0;
    while (caret_ < length && pos_y_[caret_] < y) ++caret_;
    if (caret_ > 0 && pos_y_[caret_] >= y) --caret_;
    while (caret_ >= 0 && x < pos_x_[caret_] - 1) --caret_;
    caret_ = std::max(caret_, 0);
    GetCharFormat(caret_ - 1, current_format_);
}

bool TRasterTextMemo::CaretLeft() {
    if (caret_ <= 0) return false;
    --caret_;
    return true;
}

bool TRasterTextMemo::CaretRight() {
    if (caret_ >= Length()) return false;
    ++caret_;
    return true;
}

void TRasterTextMemo::LineHome() {
    const int line = caret_y_;
    while (caret_ > 0 && pos_y_[caret_] >= line) --caret_;
    if (caret_ != 0) ++caret_;
}

void TRasterTextMemo::LineEnd() {
    const int length = Length(), line = caret_y_;
    while (caret_ < length && pos_y_[caret_] == line) ++caret_;
    if (caret_ != length) --caret_;
}

void TRasterTextMemo::LineUp() {
    const int from = caret_;
    int i = caret_;
    while (i > 0 && pos_y_[i] >= caret_y_) --i;
    if (pos_y_[i] == pos_y_[from]) return;
    const int line = pos_y_[i];
    caret_ = i;
    while (caret_ > 0 && pos_x_[caret_] > caret_x_) --caret_;
    if (caret_ + 1 <= Length() && pos_y_[caret_ + 1] == pos_y_[caret_] &&
        std::abs(pos_x_[caret_ + 1] - caret_x_) < std::abs(pos_x_[caret_] - caret_x_))
        ++caret_;
    if (pos_y_[caret_] != line) caret_ = i;
}

void TRasterTextMemo::LineDown() {
    const int length = Length(), from = caret_;
    int i = caret_;
    while (i < length && pos_y_[i] == caret_y_) ++i;
    if (pos_y_[i] == pos_y_[from]) return;
    const int line = pos_y_[i];
    caret_ = i;
    while (caret_ < length && pos_x_[caret_] < caret_x_) ++caret_;
    if (caret_ > 0 && pos_y_[caret_ - 1] == pos_y_[caret_] &&
        std::abs(pos_x_[caret_ - 1] - caret_x_) < std::abs(pos_x_[caret_] - caret_x_))
        --caret_;
    if (pos_y_[caret_] != line) caret_ = i;
}

void TRasterTextMemo::WordLeft() {
    int p = caret_ - 1;
    while (p >= 1 && IsBlank(text_[p])) --p;
    while (p > 0 && !IsBlank(text_[p])) --p;
    p = std::max(p, 0);
    if (p < Length() && IsBlank(text_[p])) ++p;
    caret_ = std::clamp(p, 0, std::max(Length() - 1, 0));
}

void TRasterTextMemo::WordRight() {
    const int length = Length();
    int p = caret_ + 1;
    while (p < length && IsBlank(text_[p])) ++p;
    while (p < length && !IsBlank(text_[p])) ++p;
    caret_ = std::clamp(p, 0, std::max(length - 1, 0));
}

void TRasterTextMemo::SelectWordAtCaret() {
    if (text_.empty()) return;
    ClearSelection();
    // Searching from just past a word's first letter finds that word, not the one before it.
    if (caret_ < Length() && !IsBlank(text_[caret_])) ++caret_;
    WordLeft();
    const int start = caret_;
    WordRight();
    while (caret_ > 0 && IsBlank(text_[caret_])) --caret_;
    GetCharFormat(caret_, current_format_);
    caret_ = std::min(caret_ + 1, Length());
    ExtendSelection(start, {ssShift});
}

// ==== Format changes ====

template <typename Change>
void TRasterTextMemo::ChangeSelected(Change change) {
    for (int i = sel_start_; i < sel_end_; ++i) {
        TMemoFormatRecord record = formats_.at(size_t(indexes_[i]));
        change(record);
        ReleaseUse(i);
        SetCharFormat(i, record);
    }
    ClearMetrics(sel_start_, Length() + 1 - sel_start_);
}

void TRasterTextMemo::SetParagraphAlignment(uint8_t alignment) {
    int i = caret_ - 1;
    while (i > 0 && text_[i] != '\n') --i;
    i = std::max(i, 0);
    if (i < Length() && text_[i] == '\n') ++i;
    for (; i < Length() && text_[i] != '\n'; ++i) {
        TMemoFormatRecord record = formats_.at(size_t(indexes_[i]));
        mf::SetAlignment(record, alignment);
        ReleaseUse(i);
        SetCharFormat(i, record);
    }
    mf::SetAlignment(current_format_, alignment);
}

void TRasterTextMemo::SetSelectionFont(const TFont& font) {
    if (sel_start_ >= sel_end_) return;
    const auto apply = [&](TMemoFormatRecord& r) {
        mf::SetFace(r, EncodeCodePage(font.Name, CodePage));
        mf::SetHeight(r, font.Height);
        mf::SetStyle(r, font.Style);
        mf::SetColor(r, font.Color);
    };
    ChangeSelected(apply);
    apply(current_format_);
}

void TRasterTextMemo::SetSelectionBackColor(TColor color) {
    if (sel_start_ >= sel_end_) return;
    const auto apply = [&](TMemoFormatRecord& r) { mf::SetBackColor(r, color); };
    ChangeSelected(apply);
    apply(current_format_);
}

namespace {

int32_t AwayFromZero(int32_t height) {
    const int32_t grown = height < 0 ? height - 1 : height + 1;
    return grown == 0 ? 1 : grown;
}

int32_t TowardZero(int32_t height) {
    const int32_t shrunk = height < 0 ? height + 1 : height - 1;
    return shrunk == 0 ? 1 : shrunk;
}

}  // namespace

void TRasterTextMemo::GrowFont() {
    if (sel_start_ >= sel_end_) return;
    const auto apply = [](TMemoFormatRecord& r) { mf::SetHeight(r, AwayFromZero(mf::Height(r))); };
    ChangeSelected(apply);
    apply(current_format_);
}

void TRasterTextMemo::ShrinkFont() {
    if (sel_start_ >= sel_end_) return;
    const auto apply = [](TMemoFormatRecord& r) { mf::SetHeight(r, TowardZero(mf::Height(r))); };
    ChangeSelected(apply);
    apply(current_format_);
}

void TRasterTextMemo::ToggleStyle(TFontStyle style) {
    if (sel_start_ >= sel_end_) {
        TFontStyles styles = mf::Style(current_format_);
        styles.Set(style, !styles.Has(style));
        return mf::SetStyle(current_format_, styles);
    }
    TFontStyles styles = mf::Style(formats_.at(size_t(indexes_[sel_start_])));
    styles.Set(style, !styles.Has(style));
    ChangeSelected([&](TMemoFormatRecord& r) { mf::SetStyle(r, styles); });
}

}  // namespace reelpost::image
