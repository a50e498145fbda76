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

/// Below the space, and the delete code, are measured as a space.
bool MeasuredAsSpace(char c) { return uint8_t(c) <= 30 || uint8_t(c) == 127; }

TColor Inverted(TColor color) { return TColor(~uint32_t(color) & 0xFFFFFF); }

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

// ==== Layout and drawing ====

std::u16string TRasterTextMemo::Decode(char c) const {
    if (characters_code_page_ != CodePage) {
        for (int byte = 0; byte < 256; ++byte) {
            const char one = char(byte);
            const std::u16string decoded = DecodeCodePage(std::string_view(&one, 1), CodePage);
            characters_[byte] = decoded.empty() ? u'?' : decoded[0];
        }
        characters_code_page_ = CodePage;
    }
    return std::u16string(1, characters_[uint8_t(c)]);
}

void TRasterTextMemo::ApplyRecord(TRasterCanvas& canvas, const TMemoFormatRecord& r) const {
    TFont& font = canvas.GetFont();
    const std::u16string face = DecodeCodePage(mf::Face(r), CodePage);
    if (font.Name != face) font.Name = face;
    font.Height = mf::Height(r);
    font.Style = mf::Style(r);
    if (!AlphaPass) font.Color = mf::Color(r);
    if (!AlphaPass) canvas.Brush.SetColor(mf::BackColor(r));
    canvas.Brush.SetStyle(mf::BackStyle(r));
}

void TRasterTextMemo::ApplyFormat(TRasterCanvas& canvas, int index) const {
    if (uniform_format_) {
        TFont& font = canvas.GetFont();
        font.Name = Font.Name;
        font.Height = Font.Height;
        font.Style = Font.Style;
        if (!AlphaPass) font.Color = Font.Color;
        if (!AlphaPass) canvas.Brush.SetColor(TextBackground.Color);
        canvas.Brush.SetStyle(TextBackground.Style);
    } else if (index < Length()) {
        ApplyRecord(canvas, formats_.at(size_t(indexes_[index])));
    } else {
        ApplyRecord(canvas, current_format_);
    }
    if (AlphaPass) {
        canvas.GetFont().Color = Font.Color;
        canvas.Brush.SetColor(BoxBrush.Color);
    }
}

const TRasterTextMemo::Metrics& TRasterTextMemo::Measure(TRasterCanvas& canvas, int index) {
    ApplyFormat(canvas, index);
    Metrics& m = metrics_[index];
    if (m.width >= 0) return m;
    const char c = index < Length() ? text_[index] : ' ';
    m.width = canvas.TextWidth(Decode(MeasuredAsSpace(c) ? ' ' : c));
    if (FixedLineHeight != 0) {
        m.height = FixedLineHeight, m.leading = 0, m.descent = 0;
    } else {
        const TTextMetrics tm = canvas.GetHandle().TextMetrics();
        m.height = tm.Height;
        const int em = std::abs(canvas.GetFont().Height);
        m.leading = canvas.GetFont().Height < 0 ? std::abs(tm.Height - em) : 0;
        m.descent = std::abs(tm.Descent);
    }
    return m;
}

/// One pass of layout over the text: a measuring pass and a drawing pass for each display line.
class TRasterTextMemo::Layout {
public:
    Layout(TRasterTextMemo& memo, TRasterCanvas& canvas, int x, int y, int inner_width, int inner_height, int left,
           int top)
        : m_(memo), canvas_(canvas), x_(x), y_(y), w_(inner_width), h_(inner_height), l_(left), t_(top) {}

    /// False when the memo grew and the layout stopped for the repaint that follows.
    bool Run() {
        if (m_.text_.empty()) {
            Visit(0);
            return true;
        }
        int first = 0;
        while (true) {
            const int end = MeasureLine(first);
            if (end < 0) return true;
            LineOffset(end);
            const int next = DrawLine(first, end);
            if (next == kStopped) return false;
            if (next == kEnded) return true;
            NewLine(next);
            first = next;
        }
    }

    bool visited = false;

private:
    static constexpr int kEnded = -1, kStopped = -2;

    int Length() const { return m_.Length(); }
    char At(int i) const { return i < Length() ? m_.text_[i] : '\0'; }

    void Visit(int i) {
        m_.pos_x_[i] = e_ + l_;
        m_.pos_y_[i] = t_ + ytop_;
        visited = true;
    }

    void LineFeedCaret(int i) {
        if (i == 0 && m_.caret_ == 0) SetCaret(l_, t_);
        if (i < m_.caret_) SetCaret(l_, t_ + ytop_ + hmax_);
    }

    void SetCaret(int x, int y) {
        m_.caret_x_ = x, m_.caret_y_ = y;
        m_.caret_height_ = hmax_;
    }

    void Take(const Metrics& metrics) {
        last_ = metrics;
        hmax_ = std::max(hmax_, metrics.height);
        lmax_ = std::max(lmax_, metrics.leading);
        dmax_ = std::max(dmax_, metrics.descent);
    }

    /// The index that ends the line, or -1 when a character too wide for any line stops the layout.
    int MeasureLine(int first) {
        s_ = e_ = 0;
        wrap_ = -1;
        for (int i = first;; ++i) {
            Visit(i);
            const char c = At(i);
            if (i >= Length()) return i;
            const Metrics& metrics = m_.Measure(canvas_, i);
            Take(metrics);
            if (c == '\n') {
                LineFeedCaret(i);
                return i;
            }
            if (s_ + metrics.width + 2 >= w_) {
                int wrap = i;
                for (int j = i; j > first; --j)
                    if (At(j) == ' ') {
                        wrap = j + 1;
                        break;
                    }
                if (wrap == first) return -1;
                wrap_ = wrap;
                return wrap;
            }
            s_ += metrics.width;
            e_ = s_;
        }
    }

    void LineOffset(int end) {
        f_ = 1.0;
        a_ = 0;
        const uint8_t alignment = m_.uniform_format_ ? m_.Alignment
                                  : end == 0         ? mf::Alignment(FormatOf(0))
                                                     : mf::Alignment(FormatOf(end - 1));
        if (alignment != 0) {
            int k = end - 1;
            if (k >= 0 && At(k) == '\n') --k;
            if (k >= 0 && At(k) == ' ') --k;
            if (k >= 0) {
                const int right = m_.pos_x_[k] + m_.metrics_[k].width;
                if (alignment == 1) a_ = w_ - right - 1;
                if (alignment == 2) a_ = (w_ - right) / 2;
                const bool ends_paragraph = At(k + 1) == '\0' || At(k + 1) == '\n' || (k + 2 >= Length());
                if (alignment == 3 && !ends_paragraph && right != -1) f_ = double(w_) / (right + 1);
            }
        }
        s_ = e_ = a_;
        p_ = 0;
    }

    const TMemoFormatRecord& FormatOf(int i) const {
        return i < Length() ? m_.formats_.at(size_t(m_.indexes_[i])) : m_.current_format_;
    }

    /// The first index of the next line, or whether the layout ended or stopped.
    int DrawLine(int first, int end) {
        for (int i = first;; ++i) {
            Visit(i);
            if (i >= Length()) return kEnded;
            const char c = At(i);
            if (c == '\n') {
                m_.Measure(canvas_, i);
                LineFeedCaret(i);
                return i + 1 >= Length() ? kEnded : i + 1;
            }
            if (i == wrap_ && i == end) return i;
            const Metrics metrics = m_.Measure(canvas_, i);
            const int baseline = y_ + t_ + ytop_ + hmax_ - lmax_;
            const int draw_x = x_ + l_ + e_;
            if (baseline + dmax_ < y_ + t_ + h_) {
                DrawCharacter(i, c, metrics, baseline, draw_x);
            } else if (m_.AutoSize && m_.CanGrow()) {
                m_.Grow(int(std::trunc((baseline + dmax_ + hmax_) * m_.Zoom)));
                return kStopped;
            }
            if (i == m_.caret_) SetCaret(e_ + l_, t_ + ytop_);
            if (i < m_.caret_) SetCaret(e_ + l_ + metrics.width, t_ + ytop_);
            s_ += metrics.width;
            p_ = e_ + metrics.width;
            e_ = int(std::trunc(s_ * f_));
        }
    }

    void DrawCharacter(int i, char c, const Metrics& metrics, int baseline, int draw_x) {
        const bool deferred = m_.Zoom != 1.0;
        if (i >= m_.sel_start_ && i < m_.sel_end_) Invert(canvas_);
        if (s_ != e_ && p_ < e_) {
            // The gap that justification opened takes the character background.
            if (deferred) {
                m_.deferred_.push_back({x_ + l_ + p_, baseline, ' ', i});
            } else {
                const int space = std::max(canvas_.TextWidth(u" "), 1);
                for (int x = x_ + l_ + p_; x <= x_ + l_ + e_ - 1; x += space) Out(x, baseline, u" ");
            }
        }
        if (draw_x + metrics.width < x_ + l_ + w_) {
            if (deferred)
                m_.deferred_.push_back({draw_x, baseline, c, i});
            else
                Out(draw_x, baseline, m_.Decode(c));
        }
        if (m_.CollectPlainText) m_.plain_text_ += c;
    }

    void Out(int x, int baseline, std::u16string_view text) {
        canvas_.TextOut(x, baseline - canvas_.GetHandle().TextMetrics().Ascent, text);
    }

    void NewLine(int next) {
        if (m_.CollectPlainText) m_.plain_text_ += '\n';
        ytop_ += hmax_ + m_.LineSpacing;
        hmax_ = last_.height, lmax_ = last_.leading, dmax_ = last_.descent;
        s_ = e_ = p_ = 0;
        f_ = 1.0;
        (void)next;
    }

public:
    static void Invert(TRasterCanvas& canvas) {
        canvas.Brush.SetColor(Inverted(canvas.Brush.Color()));
        canvas.GetFont().Color = Inverted(canvas.GetFont().Color);
        canvas.Brush.SetStyle(bsSolid);
    }

private:
    TRasterTextMemo& m_;
    TRasterCanvas& canvas_;
    int x_, y_, w_, h_, l_, t_;
    int ytop_ = 0, hmax_ = 0, lmax_ = 0, dmax_ = 0;
    int s_ = 0, e_ = 0, p_ = 0, a_ = 0, wrap_ = -1;
    double f_ = 1.0;
    Metrics last_;
};

void TRasterTextMemo::PaintTo(TRasterCanvas& canvas, int x, int y, int width, int height) {
    if (width <= 1 || height <= 1) return;
    plain_text_.clear();
    deferred_.clear();
    if (metrics_.size() != text_.size() + 1) {
        metrics_.assign(text_.size() + 1, {});
        pos_x_.assign(text_.size() + 1, -1);
        pos_y_.assign(text_.size() + 1, -1);
    }
    canvas.Pen.SetWidth(1);
    canvas.GetFont().Color = Font.Color;
    canvas.Pen.SetColor(Font.Color);
    canvas.Pen.SetStyle(BorderPen.Style);
    if (!AlphaPass) canvas.Pen.SetColor(BorderPen.Color);
    canvas.Pen.SetMode(pmCopy);
    canvas.Brush.SetColor(BoxBrush.Color);
    canvas.Brush.SetStyle(BoxBrush.Style);
    canvas.Rectangle({x, y, x + int(std::nearbyint(width * Zoom)), y + int(std::nearbyint(height * Zoom))});
    canvas.Pen.SetStyle(psSolid);

    const int inner_width = int(std::trunc(width - width * MarginRight / 100 - width * MarginLeft / 100)) - 2;
    const int inner_height = int(std::trunc(height - height * MarginBottom / 100 - height * MarginTop / 100)) - 2;
    const int left = int(std::trunc(width * MarginLeft / 100)) + 1;
    const int top = int(std::trunc(height * MarginTop / 100)) + 1;
    Layout layout(*this, canvas, x, y, inner_width, inner_height, left, top);
    if (!layout.Run()) return;
    if (text_.empty()) {
        caret_x_ = left, caret_y_ = top;
        caret_height_ = canvas.GetFont().Height;
    }
    if (Zoom != 1.0) {
        for (size_t d = 0; d < deferred_.size(); ++d) {
            const Deferred& entry = deferred_[d];
            ApplyFormat(canvas, entry.index);
            canvas.GetFont().Height = int(std::trunc(canvas.GetFont().Height * Zoom));
            const int zx = int(std::trunc((entry.x - x) * Zoom)), zy = int(std::trunc((entry.baseline - y) * Zoom));
            if (entry.index >= sel_start_ && entry.index < sel_end_) Layout::Invert(canvas);
            const int ascent = canvas.GetHandle().TextMetrics().Ascent;
            if (d + 1 < deferred_.size() && deferred_[d + 1].baseline == entry.baseline) {
                const int until = x + int(std::trunc((deferred_[d + 1].x - x) * Zoom));
                const int space = std::max(canvas.TextWidth(u" "), 1);
                for (int sx = x + zx; sx < until; sx += space) canvas.TextOut(sx, y + zy - ascent, u" ");
            }
            canvas.TextOut(x + zx, y + zy - ascent, Decode(entry.c));
        }
        for (int i = 0; i < Length(); ++i) {
            pos_x_[i] = int(std::trunc(pos_x_[i] * Zoom));
            pos_y_[i] = int(std::trunc(pos_y_[i] * Zoom));
        }
        caret_x_ = int(std::trunc(caret_x_ * Zoom));
        caret_y_ = int(std::trunc(caret_y_ * Zoom));
        caret_height_ = int(std::trunc(caret_height_ * Zoom));
    }
    if (AutoSize && CanGrow() && caret_y_ + caret_height_ > int(std::trunc(inner_height * Zoom)))
        Grow(caret_y_ + caret_height_ + metrics_[std::min<size_t>(caret_, metrics_.size() - 1)].descent);
    pos_x_[caret_] = caret_x_;
    pos_y_[caret_] = caret_y_;
}

}  // namespace reelpost::image
