#pragma once

#include "app/project/languages.h"
#include "app/project/outcome.h"
#include "app/project/web_links.h"
#include "unicode/controls/glyph_buttons.h"
#include "unicode/controls/label.h"

namespace reelpost::app {

// Small things that several windows have in common.

inline constexpr char16_t kProductTitle[] = u"Tessavine Reelpost";

void OpenPage(WebPage page);
/// A line for each of the first few.
std::u16string DescribeFailures(const FailedFiles& failures);

/// Makes them the default and the Escape button of their form, with the modal results to match.
void SetUpOkButton(unicode::TUniBitBtn& ok, std::u16string_view caption);
void SetUpOkAndCancel(unicode::TUniBitBtn& ok, unicode::TUniBitBtn& cancel, const LanguageTexts& texts);

void SetEnabled(std::initializer_list<QWidget*> controls, bool enabled);
/// Gives a dialog the height that its contents need at its width, and keeps it there: a dialog's border is fixed.
/// Call it again when its texts change.
void FitToContents(QWidget& dialog);
/// A tool window that stays on top and does not take the focus.
void MakeProgressWindow(QWidget& window);

/// Opens a web page when it is clicked.
class LinkLabel : public unicode::TUniLabel {
public:
    explicit LinkLabel(QWidget* parent = nullptr);

    /// Its caption is the page's address until it is given another.
    void SetPage(WebPage page);
};

/// One of the program's icons, as a dialog's picture.
class IconImage : public QWidget {
public:
    explicit IconImage(QWidget* parent = nullptr);

    void SetIcon(std::string_view name);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QIcon icon_;
};

}  // namespace reelpost::app
