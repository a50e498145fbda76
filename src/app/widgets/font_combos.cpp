#include "app/widgets/font_combos.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>

#include "app/widgets/icons.h"
#include "platform/base/scope_exit.h"
#include "platform/graphics/qt_bridge.h"

namespace reelpost::app {

namespace {

constexpr TSize kGlyphSize{20, 12};

bool IsTrueType(const QString& family) { return QFontDatabase::isSmoothlyScalable(family); }
bool IsAnsi(const QString& family) { return QFontDatabase::writingSystems(family).contains(QFontDatabase::Latin); }
/// Only the console's bitmap fonts still have the character set of the old terminals.
bool IsOem(const QString& family) { return !IsTrueType(family) && QFontDatabase::isFixedPitch(family); }

}  // namespace

void FontCombo::NotifyChange() {
    if (!updating_) unicode::Fire(OnChange);
}

TFontSizesCombo::TFontSizesCombo(QWidget* parent) : FontCombo(parent) {
    SetStyle(unicode::csDropDown);
    setMinimumContentsLength(3);
}

void TFontSizesCombo::SetFontName(std::u16string name) {
    if (name == face_) return;
    face_ = std::move(name);
    RebuildList();
}

void TFontSizesCombo::RebuildList() {
    Items().Clear();
    const QString family = ToQString(face_);
    const QList<int> sizes = IsTrueType(family) ? QList<int>(std::begin(StandardFontSizes), std::end(StandardFontSizes))
                                                : QFontDatabase::pointSizes(family);
    for (const int size : sizes) Items().Add(ToWide(QString::number(size)));
}

TFontNamesCombo::TFontNamesCombo(QWidget* parent) : FontCombo(parent) {
    OnDrawItem = [this](TCanvas& canvas, int index, const TRect& rect, auto...) { DrawItem(canvas, index, rect); };
    connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, this, &TFontNamesCombo::ResetList);
    RebuildList();
}

void TFontNamesCombo::SetFontName(const std::u16string& name) {
    if (name == Text()) return;
    SetItemIndex(findText(ToQString(name), Qt::MatchFixedString));
    NotifyChange();
}

void TFontNamesCombo::SetDevice(TFontDevice device) {
    if (std::exchange(device_, device) != device) ResetList();
}

void TFontNamesCombo::SetOptions(TFontListOptions options) {
    if (std::exchange(options_, options) != options) ResetList();
}

bool TFontNamesCombo::Lists(const QString& family) const {
    if (device_ == fdPrinter && !QFontDatabase::isScalable(family)) return false;
    return (!options_.Has(foAnsiOnly) || IsAnsi(family)) && (!options_.Has(foTrueTypeOnly) || IsTrueType(family)) &&
           (!options_.Has(foFixedPitchOnly) || QFontDatabase::isFixedPitch(family)) &&
           (!options_.Has(foOEMFontsOnly) || IsOem(family)) && (!options_.Has(foNoOEMFonts) || !IsOem(family)) &&
           (!options_.Has(foScalableOnly) || QFontDatabase::isScalable(family));
}

void TFontNamesCombo::RebuildList() {
    Items().Clear();
    QStringList families = QFontDatabase::families();
    // Qt lists a family once for each foundry that makes it, as "Family [Foundry]".
    for (QString& family : families) family = family.section(" [", 0, 0);
    families.removeDuplicates();
    families.sort(Qt::CaseInsensitive);
    for (const QString& family : families) {
        if (Lists(family)) Items().Add(ToWide(family));
    }
    SetItemIndex(-1);
}

void TFontNamesCombo::ResetList() {
    const std::u16string name = FontName();
    {
        updating_ = true;
        const ScopeExit done([this] { updating_ = false; });
        RebuildList();
        SetFontName(name);
    }
    if (FontName() != name) NotifyChange();
}

void TFontNamesCombo::NotifyChange() {
    if (FontSizesCombo) FontSizesCombo->SetFontName(FontName());
    FontCombo::NotifyChange();
}

void TFontNamesCombo::DrawItem(TCanvas& canvas, int index, const TRect& rect) {
    canvas.FillRect(rect);
    const QString family = itemText(index);
    if (QFontDatabase::isScalable(family)) {
        const TRect glyph = TRect::At({rect.Left + 2, (rect.Top + rect.Bottom - kGlyphSize.Height) / 2}, kGlyphSize);
        canvas.Paint(glyph, [&](QPainter& painter) {
            Icon(IsTrueType(family) ? "TRUETYPE_FNT" : "DEVICE_FNT").paint(&painter, ToQRect(glyph));
        });
    }
    canvas.Font.Name = ToWide(family);
    canvas.DrawText(canvas.Font.Name, {rect.Left + kGlyphSize.Width + 6, rect.Top, rect.Right, rect.Bottom},
                    {dtNoPrefix, dtSingleLine, dtVCenter});
}

}  // namespace reelpost::app
