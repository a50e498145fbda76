// How a memo is laid out in its box, line by line, and drawn.
#include <cmath>

#include "image/views/text_memo.h"
#include "platform/base/code_page.h"

namespace reelpost::image {

namespace mf = memo_format;

namespace {

/// Below the space, and the delete code, are measured as a space.
bool MeasuredAsSpace(char c) { return uint8_t(c) <= 30 || uint8_t(c) == 127; }

TColor Inverted(TColor color) { return TColor(~uint32_t(color) & 0xFFFFFF); }

}  // namespace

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
