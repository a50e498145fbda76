#pragma once

#include <QDialog>
#include <memory>

#include "image/io/image_io.h"
#include "image/views/previews_values.h"

class Ui_TfIOPreviews;
class QLabel;

namespace reelpost::image {

class TImageView;
class TColorPanel;

/// The modal form in which the user picks the save settings of one format while watching their effect: the source
/// image beside the same image saved with those settings (and read back, or reduced to the chosen colours), with
/// the size of the saved data.
class TfIOPreviews : public QDialog {
public:
    explicit TfIOPreviews(QWidget* owner = nullptr);
    ~TfIOPreviews() override;

    // What the opener sets before showing it.

    /// Bit 0 asks for every page, bit 1 for the page of the edited record's file type, and the rest are
    /// `TPreviewPage`s. False when nothing is left to show.
    bool SetPages(TPreviewPages pages);
    TPreviewPages Pages() const { return pages_; }
    void SetLanguage(TMsgLanguage language);
    /// The record read when the form opens and written by OK and Apply. The caller keeps it alive.
    TIOParamsVals* EditedParams = nullptr;
    bool Simplified = false;
    /// Whether the lock box starts ticked.
    bool DefaultLock = false;
    TBilevelMethod DitherMethod = bmThreshold;
    void SetApplyButtonVisible(bool visible);

    TImageView& SourceView() const;
    TImageView& ResultView() const;

    /// Copies the edited record into the working values, which drops what was changed and not applied.
    void LoadWorkingValues();
    /// Puts the working values into the active page's controls.
    void ShowWorkingValues();
    /// Saves the source with the active page's settings and shows what comes of it. Nothing before the form opens.
    void UpdatePreview();
    const TPreviewsValues& WorkingValues() const { return values_; }
    /// The format of the page in front.
    TPreviewsFormat ActiveFormat() const;

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    /// One tab of the page control, with the two size values that every page shows.
    struct Page {
        enum Variant { kFull, kSimplified, kBoth };

        QWidget* sheet;
        TPreviewsFormat format;
        TPreviewPage bit;
        Variant variant;
        QLabel* original_size;
        QLabel* compressed_size;
    };

    void FormCreate();
    void ConnectControls();
    bool InVariant(const Page& page) const;
    void FitToVariant();
    void FormActivate();
    void FormResize();
    const Page& ActivePage() const;
    void ShowTIFFValues();
    void ShowSimplifiedTIFFValues();
    void ShowGIFValues();
    void SetSizeCaptions(TPreviewsFormat format, bool original, const QString& text);
    /// Runs a measuring save into `stream`, and sets the page's compressed size from it.
    void SaveForPreview(TStream& stream, TIOFileType id);
    void CopySourceToResult();
    void ReduceResult(bool keep_palette);
    void FollowSourceView();
    void OnProgress(int percent);
    static QString BytesText(int64_t count);

    // Handlers of the controls. Each ignores changes while the form fills its controls.
    void SettingChanged(bool changed, bool enable_apply = true);
    void Edit22Change();
    void TrackBar13Change();
    void Edit16Change();
    void TrackBar2Change();
    void Edit15Change();
    void TrackBar1Change();
    void ComboBox2Click(QObject* sender);
    void ComboBox16Change(QObject* sender);
    void ComboBox5Click();
    void ComboBox18Change();
    void ComboBox6Change();
    void ComboBox8Change();
    void ComboBox10Change();
    void ComboBox14Click();
    /// Offers the first `count` colours of the result's palette. True when one was picked.
    bool PickFromPalette(int count, TColorPanel& panel);
    void PaletteColorClick(TRGB& color, TColorPanel& panel);
    void ChooseColorClick(TRGB& color, TColorPanel& panel);
    void PageControl1Change();
    void Button3Click() { UpdatePreview(); }
    void SpeedButton1Click();
    void WriteActivePage();
    void Button1Click();
    void Button4Click();

    std::unique_ptr<Ui_TfIOPreviews> ui_;
    /// In the order in which the form offers them.
    std::vector<Page> pages_table_;
    TPreviewPages pages_;
    TPreviewsValues values_;
    bool activated_ = false;
    bool values_shown_ = false;
    int progress_offset_ = 0;
    int progress_divisor_ = 0;
    QString cancel_caption_ = "&Cancel";
};

/// Shows the form for a component's target and `FormatParams`, as its settings ask. True when OK was pressed.
bool ExecutePreviewsDialog(TImageIO& io, TPreviewPages pages);
/// Lets `TImageIO::DoPreviews` show the form.
void InstallPreviewsDialog();

}  // namespace reelpost::image
