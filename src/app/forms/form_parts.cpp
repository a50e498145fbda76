#include "app/forms/form_parts.h"

#include <QLayout>
#include <QPainter>

#include "app/widgets/icons.h"
#include "platform/base/text.h"
#include "platform/gui/message_box.h"
#include "platform/gui/shell.h"

namespace reelpost::app {

void OpenPage(WebPage page) {
    OpenLink(PageLink(page), [page] {
        MessageDlg(LanguageTexts()(u"No web browser could be started. Please open this address in one:") + u"\n\n" +
                       PageAddress(page),
                   mtWarning);
    });
}

std::u16string DescribeFailures(const FailedFiles& failures) {
    constexpr size_t kMostShown = 5;
    std::string text;
    for (size_t i = 0; i < std::min(failures.size(), kMostShown); ++i) text += failures[i].reason + '\n';
    if (failures.size() > kMostShown) text += "... (" + std::to_string(failures.size() - kMostShown) + " more)";
    return ToUtf16(Trim(text));
}

void SetUpOkButton(unicode::TUniBitBtn& ok, std::u16string_view caption) {
    ok.SetKind(unicode::bkOK);
    ok.SetCaption(caption);
}

void SetUpOkAndCancel(unicode::TUniBitBtn& ok, unicode::TUniBitBtn& cancel, const LanguageTexts& texts) {
    SetUpOkButton(ok, texts(u"Ok"));
    cancel.SetKind(unicode::bkCancel);
    cancel.SetCaption(texts(u"Cancel"));
}

void SetEnabled(std::initializer_list<QWidget*> controls, bool enabled) {
    for (QWidget* control : controls) control->setEnabled(enabled);
}

void FitToContents(QWidget& dialog) {
    QLayout& layout = *dialog.layout();
    layout.activate();
    const int width = std::max(dialog.width(), layout.totalMinimumSize().width());
    const int height = layout.hasHeightForWidth() ? layout.totalHeightForWidth(width) : layout.totalSizeHint().height();
    dialog.setFixedSize(width, std::max(height, layout.totalMinimumSize().height()));
}

void MakeProgressWindow(QWidget& window) {
    window.setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowDoesNotAcceptFocus);
    window.setAttribute(Qt::WA_ShowWithoutActivating);
}

LinkLabel::LinkLabel(QWidget* parent) : TUniLabel(parent) {
    QFont underlined;
    underlined.setUnderline(true);
    setFont(underlined);
    // Navy cannot be read on a dark theme.
    QPalette colors;
    const bool dark = colors.window().color().lightness() < 128;
    colors.setColor(QPalette::WindowText, dark ? QColor(0x8AB4F8) : QColor(Qt::darkBlue));
    setPalette(colors);
    setCursor(Qt::PointingHandCursor);
}

void LinkLabel::SetPage(WebPage page) {
    SetCaption(PageAddress(page));
    OnClick = [page] { OpenPage(page); };
}

IconImage::IconImage(QWidget* parent) : QWidget(parent) { setFixedSize(48, 48); }

void IconImage::SetIcon(std::string_view name) {
    icon_ = Icon(name);
    update();
}

void IconImage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    icon_.paint(&painter, rect());
}

}  // namespace reelpost::app
