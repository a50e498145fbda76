// Shows every control and widget in one window, to be looked at: widget-gallery [--dark] [PAGE]

#include <QStatusBar>

#include "pages.h"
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

}  // namespace

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    const QStringList arguments = TApplication::arguments();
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
