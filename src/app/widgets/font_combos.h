#pragma once

#include <QPointer>

#include "platform/base/flag_set.h"
#include "unicode/controls/combo_box.h"

namespace reelpost::app {

constexpr int StandardFontSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

/// A combo box about fonts, whose `OnChange` is held back while its list is rebuilt.
class FontCombo : public unicode::TUniComboBox {
    Q_OBJECT

public:
    using TUniComboBox::TUniComboBox;

protected:
    virtual void RebuildList() = 0;
    virtual void NotifyChange();
    void Select() override { NotifyChange(); }

    bool updating_ = false;
};

/// The sizes that one font comes in.
class TFontSizesCombo : public FontCombo {
    Q_OBJECT

public:
    explicit TFontSizesCombo(QWidget* parent = nullptr);

    const std::u16string& FontName() const { return face_; }
    void SetFontName(std::u16string name);

protected:
    void RebuildList() override;

private:
    std::u16string face_;
};

/// The desktop prints with its screen fonts, as far as they can be scaled.
enum TFontDevice { fdScreen, fdPrinter, fdBoth };
enum TFontListOption { foAnsiOnly, foTrueTypeOnly, foFixedPitchOnly, foNoOEMFonts, foOEMFontsOnly, foScalableOnly };
using TFontListOptions = FlagSet<TFontListOption>;

/// The installed fonts, each drawn in its own face behind a mark for its kind.
class TFontNamesCombo : public FontCombo {
    Q_OBJECT

public:
    explicit TFontNamesCombo(QWidget* parent = nullptr);

    std::u16string FontName() const { return Text(); }
    /// Case does not count; a name that is not listed selects nothing.
    void SetFontName(const std::u16string& name);
    TFontDevice Device() const { return device_; }
    void SetDevice(TFontDevice device);
    TFontListOptions Options() const { return options_; }
    void SetOptions(TFontListOptions options);

    /// Follows the chosen font.
    QPointer<TFontSizesCombo> FontSizesCombo;

protected:
    void RebuildList() override;
    void NotifyChange() override;

private:
    bool Lists(const QString& family) const;
    void ResetList();
    void DrawItem(TCanvas& canvas, int index, const TRect& rect);

    TFontDevice device_ = fdScreen;
    TFontListOptions options_;
};

}  // namespace reelpost::app
