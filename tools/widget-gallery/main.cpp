// Shows every control and widget in one window, to be looked at: widget-gallery [--dark] [PAGE]

#include <QStatusBar>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

#include "pages.h"
#include "platform/base/text.h"
#include "platform/graphics/qt_bridge.h"
#include "platform/gui/application.h"
#include "support/dark_palette.h"
#include "unicode/controls/form.h"
#include "unicode/controls/page_control.h"

using namespace reelpost;

namespace {

constexpr std::pair<std::u16string_view, void (*)(QWidget&)> kPages[] = {
    {u"Controls", gallery::FillControlsPage},
    {u"Image view", gallery::FillImageViewPage},
    {u"Lists", gallery::FillListsPage},
    {u"Thumbnails", gallery::FillThumbnailsPage},
    {u"Transitions", gallery::FillTransitionsPage},
    {u"Trees", gallery::FillTreesPage},
    {u"Widgets", gallery::FillWidgetsPage},
    {u"Vector view", gallery::FillVectorViewPage},
};

void PrintUsage(FILE* to) {
    std::string pages;
    for (const auto& [title, fill] : kPages) pages += "\n  \"" + ToUtf8(title) + "\"";
    std::fprintf(to,
                 "usage: widget-gallery [--dark] [PAGE]\nShows every control and widget in one window, on a dark "
                 "palette with --dark, with PAGE in front (letter case does not count):%s\n",
                 pages.c_str());
}

/// The first argument that is neither an option nor a page's title.
std::optional<QString> UnknownArgument(const QStringList& arguments) {
    for (const QString& argument : arguments.mid(1)) {
        const auto names_page = [&](const auto& page) {
            return argument.compare(ToQString(page.first), Qt::CaseInsensitive) == 0;
        };
        if (argument != "--dark" && !std::ranges::any_of(kPages, names_page)) return argument;
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    // Before the application, which would need a display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            PrintUsage(stdout);
            return 0;
        }
    }
    TApplication application(argc, argv);
    // The application has taken its own options by now.
    const QStringList arguments = TApplication::arguments();
    if (const std::optional<QString> unknown = UnknownArgument(arguments)) {
        std::fprintf(stderr, "widget-gallery: unknown argument \"%s\"\n", unknown->toLocal8Bit().constData());
        PrintUsage(stderr);
        return 2;
    }
    if (arguments.contains("--dark")) TApplication::setPalette(test::DarkPalette());

    unicode::TUniForm window;
    window.SetCaption(u"Widget gallery");
    auto* pages = new unicode::TUniPageControl;
    for (const auto& [title, fill] : kPages) {
        QWidget& page = pages->AddPage(title);
        fill(page);
        if (arguments.contains(ToQString(title), Qt::CaseInsensitive)) pages->SetActivePage(&page);
    }
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(pages, 1);
    layout->addWidget(new QStatusBar);
    window.show();
    return TApplication::exec();
}
