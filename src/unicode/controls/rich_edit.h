#pragma once

#include "platform/base/file_stream.h"
#include "unicode/controls/memo.h"

namespace reelpost::unicode {

/// A memo whose characters and paragraphs have formats. Its lines load and save RTF unless `PlainText` is set.
class TUniRichEdit : public TUniMemo {
    Q_OBJECT

public:
    static constexpr int kMaxPointSize = 1638;

    explicit TUniRichEdit(QWidget* parent = nullptr);

    /// The format of the selection's first character, or of what would be typed.
    TFont SelAttributes() const;
    /// Each changes only its own attribute, of the selection or of what is typed next.
    void SetSelName(std::u16string_view face);
    void SetSelSize(int points) { setFontPointSize(std::clamp(points, 1, kMaxPointSize)); }
    void SetSelColor(TColor color);
    void SetSelStyle(TFontStyle style, bool on);
    /// The format of all text, as far as it was given none of its own.
    TFont DefAttributes() const { return FontOf({}); }
    void SetDefAttributes(const TFont& font);
    /// How a format looks in this control.
    TFont FontOf(const QTextCharFormat& format) const;

    TAlignment ParagraphAlignment() const;
    void SetParagraphAlignment(TAlignment alignment);

    /// Prints on the default printer, or into a PDF file when one is named.
    void Print(std::u16string_view document_name, const Path& file = {});

    bool PlainText = false;
    std::function<void()> OnSelectionChange;

private:
    void FollowSelection();

    std::pair<int, int> selection_;
    TColor default_color_ = clWindowText;
};

}  // namespace reelpost::unicode
