#include <QColorDialog>

#include "image/core/pixels/bits.h"
#include "image/views/image_view.h"
#include "image/views/palette_dialog.h"
#include "image/views/previews_dialog.h"
#include "platform/graphics/qt_bridge.h"
#include "ui_previews_dialog.h"

// How the form shows its working values, and how its controls change them.

namespace reelpost::image {
namespace {

/// The number in an edit, or `fallback` when it holds none.
int IntOf(const QLineEdit* edit, int fallback) {
    bool ok = false;
    const int value = edit->text().trimmed().toInt(&ok);
    return ok ? value : fallback;
}

void SetItem(QComboBox* box, int item) { box->setCurrentIndex(std::clamp(item, 0, box->count() - 1)); }
void SetNumber(QLineEdit* edit, int value) { edit->setText(QString::number(value)); }
void SetText(QLineEdit* edit, const std::string& text) { edit->setText(QString::fromStdString(text)); }

/// Keeps an edit's text, and the caret, when it already says the same.
void ShowNumber(QLineEdit* edit, int value) {
    if (IntOf(edit, value + 1) != value) SetNumber(edit, value);
}

int Permille(double rate) { return Round(rate * 1000); }

/// The item of the full TIFF colour list for a pixel format; -1 for none.
int TIFFColorsItem(int samples, int bits) {
    if (samples == 3) return bits == 8 ? 4 : -1;
    if (samples != 1) return -1;
    if (bits == 1) return 0;
    if (bits >= 2 && bits <= 4) return 1;
    if (bits >= 5 && bits <= 8) return 2;
    return bits == 16 ? 3 : -1;
}

/// The same for the simplified list "2", "16", "256", "16777216".
int SimplifiedTIFFColorsItem(int samples, int bits) {
    const int item = TIFFColorsItem(samples, bits);
    return item == 3 ? -1 : item == 4 ? 3 : item;
}

bool IsFaxCompression(TTIFFCompression compression) { return compression >= tcCCITT1D && compression <= tcG4Fax; }

template <typename T, typename U>
bool Store(T& value, U wanted) {
    if (value == static_cast<T>(wanted)) return false;
    value = static_cast<T>(wanted);
    return true;
}

}  // namespace

QString TfIOPreviews::BytesText(int64_t count) { return QString::number(count) + " bytes"; }

void TfIOPreviews::ShowWorkingValues() {
    values_shown_ = false;
    const TRasterBitmap* image = ui_->ImageView1->GetRasterBitmap();
    const int64_t size = image ? int64_t{image->RowLength()} * image->Height() : 0;
    const Page& page = ActivePage();
    page.original_size->setText(BytesText(size));
    const TPreviewsValues& v = values_;
    QWidget* sheet = page.sheet;
    if (sheet == ui_->TabSheetJPEG1) {
        SetNumber(ui_->Edit22, v.JPEGQuality);
        ui_->TrackBar13->setValue(v.JPEGQuality);
        SetItem(ui_->ComboBox13, v.JPEGColorSpace);
        SetItem(ui_->ComboBox1, v.JPEGDCTMethod);
        ui_->CheckBox2->setChecked(v.JPEGOptimalHuffman);
        ui_->CheckBox3->setChecked(v.JPEGProgressive);
        SetNumber(ui_->Edit23, v.JPEGSmooth);
    } else if (sheet == ui_->TabSheetJPEG2) {
        SetNumber(ui_->Edit16, v.JPEGQuality);
        ui_->TrackBar2->setValue(v.JPEGQuality);
    } else if (sheet == ui_->TabSheetJ20001) {
        SetNumber(ui_->Edit15, Permille(v.J2000Rate));
        ui_->TrackBar1->setValue(Permille(v.J2000Rate));
        SetItem(ui_->ComboBox15, v.J2000ColorSpace);
    } else if (sheet == ui_->TabSheetTIFF1) {
        ShowTIFFValues();
    } else if (sheet == ui_->TabSheetTIFF2) {
        ShowSimplifiedTIFFValues();
    } else if (sheet == ui_->TabSheetGIF1) {
        ShowGIFValues();
    } else if (sheet == ui_->TabSheetGIF2) {
        SetItem(ui_->ComboBox18, v.GIFColorBits - 1);
    } else if (sheet == ui_->TabSheetBMP1) {
        ui_->ComboBox6->setCurrentIndex(v.BMPRunLength ? 1 : 0);
        SetItem(ui_->ComboBox7, v.BMPColors);
    } else if (sheet == ui_->TabSheetPCX1) {
        ui_->ComboBox8->setCurrentIndex(v.PCXRunLength ? 1 : 0);
        SetItem(ui_->ComboBox9, v.PCXColors);
    } else if (sheet == ui_->TabSheetPNG1) {
        SetItem(ui_->ComboBox10, v.PNGColors);
        ui_->CheckBox6->setChecked(v.PNGInterlaced);
        ui_->Panel1->SetColor(TRGBToColor(v.PNGBackground));
        SetItem(ui_->ComboBox11, v.PNGFilter);
        SetItem(ui_->ComboBox12, v.PNGCompression);
    } else if (sheet == ui_->TabSheetTGA1) {
        SetItem(ui_->ComboBox14, v.TGAColors);
        ui_->Panel5->SetColor(TRGBToColor(v.TGAKeyColor));
        ui_->CheckBox1->setChecked(v.TGARunLength);
        SetText(ui_->Edit13, v.TGAJobName);
        SetText(ui_->Edit14, v.TGAImageId);
    }
    values_shown_ = true;
}

void TfIOPreviews::ShowTIFFValues() {
    const TPreviewsValues& v = values_;
    if (const int item = TIFFColorsItem(v.SamplesPerPixel, v.BitsPerSample); item >= 0)
        ui_->ComboBox4->setCurrentIndex(item);
    ui_->ComboBox2->setCurrentIndex(TIFFCompressionToIndex(v.TIFFCompression, LZWAvailable()));
    SetNumber(ui_->Edit1, v.TIFFImageIndex);
    SetItem(ui_->ComboBox3, v.TIFFPhotometric);
    const int photometric = ui_->ComboBox3->currentIndex();
    if (photometric >= tpCMYK) {
        ui_->ComboBox4->setCurrentIndex(4);
    } else if (photometric > tpBlackIsZero) {
        if (ui_->ComboBox4->currentIndex() == 0) ui_->ComboBox4->setCurrentIndex(4);
    } else {
        ui_->ComboBox4->setCurrentIndex(v.BitsPerSample == 1 ? 0 : 2);
    }
    SetText(ui_->Edit4, v.TIFFDocumentName);
    SetText(ui_->Edit5, v.TIFFImageDescription);
    SetText(ui_->Edit6, v.TIFFPageName);
    SetNumber(ui_->Edit7, v.TIFFPageNumber);
    SetNumber(ui_->Edit8, v.TIFFPageCount);
    SetNumber(ui_->Edit2, v.TIFFXPos);
    SetNumber(ui_->Edit3, v.TIFFYPos);
}

void TfIOPreviews::ShowSimplifiedTIFFValues() {
    TPreviewsValues& v = values_;
    ui_->ComboBox16->setCurrentIndex(TIFFCompressionToIndex(v.TIFFCompression, LZWAvailable()));
    // Fax coding holds black and white only, and JPEG colour only: the pixel format follows.
    if (IsFaxCompression(v.TIFFCompression)) {
        v.SamplesPerPixel = v.BitsPerSample = 1;
    } else if (v.TIFFCompression == tcJPEG) {
        v.BitsPerSample = 8;
        v.SamplesPerPixel = 3;
    }
    if (const int item = SimplifiedTIFFColorsItem(v.SamplesPerPixel, v.BitsPerSample); item >= 0)
        ui_->ComboBox17->setCurrentIndex(item);
}

void TfIOPreviews::ShowGIFValues() {
    const TPreviewsValues& v = values_;
    SetItem(ui_->ComboBox5, v.GIFColorBits - 1);
    SetNumber(ui_->Edit9, v.GIFImageIndex);
    ui_->CheckBox4->setChecked(v.GIFTransparent);
    ui_->Label34->setEnabled(v.GIFTransparent);
    ui_->Panel3->setEnabled(v.GIFTransparent);
    ui_->Panel3->SetColor(TRGBToColor(v.GIFTransparentColor));
    ui_->CheckBox5->setChecked(v.GIFInterlaced);
    SetNumber(ui_->Edit10, v.GIFXPos);
    SetNumber(ui_->Edit11, v.GIFYPos);
    SetNumber(ui_->Edit12, v.GIFDelayTime);
    ui_->Panel4->SetColor(TRGBToColor(v.GIFBackground));
}

void TfIOPreviews::SettingChanged(bool changed, bool enable_apply) {
    if (changed && ui_->chkLockPreview->isChecked()) {
        UpdatePreview();
        ui_->ImageView2->update();
    }
    if (enable_apply) ui_->Button4->setEnabled(true);
}

void TfIOPreviews::Edit22Change() {
    if (!values_shown_) return;
    const int quality = IntOf(ui_->Edit22, 50), smoothing = IntOf(ui_->Edit23, 0);
    if (quality == values_.JPEGQuality && smoothing == values_.JPEGSmooth) return SettingChanged(false);
    ui_->TrackBar13->setValue(quality);
    TrackBar13Change();
    ui_->Button4->setEnabled(true);
}

void TfIOPreviews::TrackBar13Change() {
    if (!values_shown_) return;
    TPreviewsValues& v = values_;
    const int smoothing = IntOf(ui_->Edit23, 0);
    bool changed = Store(v.JPEGQuality, ui_->TrackBar13->value());
    changed |= Store(v.JPEGColorSpace, ui_->ComboBox13->currentIndex());
    changed |= Store(v.JPEGDCTMethod, ui_->ComboBox1->currentIndex());
    changed |= Store(v.JPEGOptimalHuffman, ui_->CheckBox2->isChecked());
    changed |= Store(v.JPEGSmooth, smoothing);
    changed |= Store(v.JPEGProgressive, ui_->CheckBox3->isChecked());
    if (!changed) return;
    ShowNumber(ui_->Edit22, v.JPEGQuality);
    SettingChanged(true);
}

void TfIOPreviews::Edit16Change() {
    if (!values_shown_) return;
    const int quality = IntOf(ui_->Edit16, 50);
    if (quality != values_.JPEGQuality) {
        ui_->TrackBar2->setValue(quality);
        TrackBar2Change();
    }
    ui_->Button4->setEnabled(true);
}

void TfIOPreviews::TrackBar2Change() {
    if (!values_shown_ || !Store(values_.JPEGQuality, ui_->TrackBar2->value())) return;
    ShowNumber(ui_->Edit16, values_.JPEGQuality);
    SettingChanged(true);
}

void TfIOPreviews::Edit15Change() {
    if (!values_shown_) return;
    const double rate = IntOf(ui_->Edit15, 1000) / 1000.0;
    if (rate != values_.J2000Rate) {
        ui_->TrackBar1->setValue(Permille(rate));
        TrackBar1Change();
    }
    ui_->Button4->setEnabled(true);
}

void TfIOPreviews::TrackBar1Change() {
    if (!values_shown_) return;
    TPreviewsValues& v = values_;
    const int position = ui_->TrackBar1->value();
    if (position == Permille(v.J2000Rate) && ui_->ComboBox15->currentIndex() == v.J2000ColorSpace) return;
    v.J2000Rate = position / 1000.0;
    v.J2000ColorSpace = static_cast<TJ2000ColorSpace>(ui_->ComboBox15->currentIndex());
    ShowNumber(ui_->Edit15, Permille(v.J2000Rate));
    SettingChanged(true);
}

void TfIOPreviews::ComboBox2Click(QObject* sender) {
    if (!values_shown_) return;
    QComboBox* photometric = ui_->ComboBox3;
    QComboBox* colors = ui_->ComboBox4;
    // The photometric and the colours must agree: the one that the user changed decides.
    if (sender == photometric) {
        switch (photometric->currentIndex()) {
            case tpWhiteIsZero:
            case tpBlackIsZero:
                if (colors->currentIndex() > 0) colors->setCurrentIndex(2);
                break;
            case tpPalette: colors->setCurrentIndex(2); break;
            case tpTransparencyMask: break;
            default: colors->setCurrentIndex(4); break;
        }
    } else if (sender == colors) {
        const int current = photometric->currentIndex();
        switch (colors->currentIndex()) {
            case 0:
                if (current > tpBlackIsZero) photometric->setCurrentIndex(tpBlackIsZero);
                break;
            case 1: photometric->setCurrentIndex(tpPalette); break;
            case 2:
                if (current == tpRGB || current > tpPalette) photometric->setCurrentIndex(tpPalette);
                break;
            default: break;
        }
    }
    TPreviewsValues& v = values_;
    const auto chosen = static_cast<TTIFFPhotometric>(photometric->currentIndex());
    const TBitsAndSamples format = chosen == tpCMYK ? TBitsAndSamples{8, 4} : TIFFColorsFormat(colors->currentIndex());
    bool changed = Store(v.TIFFCompression, IndexToTIFFCompression(ui_->ComboBox2->currentIndex(), LZWAvailable()));
    changed |= Store(v.TIFFPhotometric, chosen);
    changed |= Store(v.SamplesPerPixel, format.Samples);
    changed |= Store(v.BitsPerSample, format.Bits);
    v.TIFFImageIndex = IntOf(ui_->Edit1, 0);
    v.TIFFXPos = IntOf(ui_->Edit2, 0);
    v.TIFFYPos = IntOf(ui_->Edit3, 0);
    v.TIFFDocumentName = ui_->Edit4->text().toStdString();
    v.TIFFImageDescription = ui_->Edit5->text().toStdString();
    v.TIFFPageName = ui_->Edit6->text().toStdString();
    v.TIFFPageNumber = IntOf(ui_->Edit7, 0);
    v.TIFFPageCount = IntOf(ui_->Edit8, 0);
    SettingChanged(changed);
}

void TfIOPreviews::ComboBox16Change(QObject* sender) {
    if (!values_shown_) return;
    TPreviewsValues& v = values_;
    TTIFFCompression compression = v.TIFFCompression;
    TTIFFPhotometric photometric = v.TIFFPhotometric;
    TBitsAndSamples format{v.BitsPerSample, v.SamplesPerPixel};
    if (sender == ui_->ComboBox16) {
        compression = IndexToTIFFCompression(ui_->ComboBox16->currentIndex(), LZWAvailable());
        if (IsFaxCompression(compression)) {
            ui_->ComboBox17->setCurrentIndex(0);
            format = {1, 1};
            photometric = tpBlackIsZero;
        } else if (compression == tcJPEG) {
            ui_->ComboBox17->setCurrentIndex(3);
            format = {8, 3};
            photometric = tpYCbCr;
        }
    } else {
        constexpr std::array<TBitsAndSamples, 4> kColors{{{1, 1}, {4, 1}, {8, 1}, {8, 3}}};
        format = kColors.at(std::clamp(ui_->ComboBox17->currentIndex(), 0, 3));
        // Colours that the compression cannot hold leave the image uncompressed.
        if ((IsFaxCompression(compression) && format.Bits > 1) ||
            (compression == tcJPEG && format.Bits != 8 && format.Samples != 3)) {
            compression = tcNone;
            ui_->ComboBox16->setCurrentIndex(0);
        }
    }
    bool changed = Store(v.TIFFCompression, compression);
    changed |= Store(v.TIFFPhotometric, photometric);
    changed |= Store(v.BitsPerSample, format.Bits);
    changed |= Store(v.SamplesPerPixel, format.Samples);
    SettingChanged(changed);
}

void TfIOPreviews::ComboBox5Click() {
    if (!values_shown_) return;
    TPreviewsValues& v = values_;
    bool changed = Store(v.GIFColorBits, ui_->ComboBox5->currentIndex() + 1);
    changed |= Store(v.GIFInterlaced, ui_->CheckBox5->isChecked());
    v.GIFImageIndex = IntOf(ui_->Edit9, 0);
    v.GIFXPos = IntOf(ui_->Edit10, 0);
    v.GIFYPos = IntOf(ui_->Edit11, 0);
    v.GIFDelayTime = IntOf(ui_->Edit12, 0);
    v.GIFTransparent = ui_->CheckBox4->isChecked();
    ui_->Label34->setEnabled(v.GIFTransparent);
    ui_->Panel3->setEnabled(v.GIFTransparent);
    SettingChanged(changed);
}

void TfIOPreviews::ComboBox18Change() {
    if (!values_shown_) return;
    SettingChanged(Store(values_.GIFColorBits, ui_->ComboBox18->currentIndex() + 1));
}

void TfIOPreviews::ComboBox6Change() {
    if (!values_shown_) return;
    bool changed = Store(values_.BMPColors, ui_->ComboBox7->currentIndex());
    changed |= Store(values_.BMPRunLength, ui_->ComboBox6->currentIndex() != 0);
    SettingChanged(changed);
}

void TfIOPreviews::ComboBox8Change() {
    if (!values_shown_) return;
    bool changed = Store(values_.PCXColors, ui_->ComboBox9->currentIndex());
    changed |= Store(values_.PCXRunLength, ui_->ComboBox8->currentIndex() != 0);
    SettingChanged(changed);
}

void TfIOPreviews::ComboBox10Change() {
    if (!values_shown_) return;
    TPreviewsValues& v = values_;
    bool changed = Store(v.PNGColors, ui_->ComboBox10->currentIndex());
    changed |= Store(v.PNGFilter, ui_->ComboBox11->currentIndex());
    changed |= Store(v.PNGInterlaced, ui_->CheckBox6->isChecked());
    changed |= Store(v.PNGCompression, ui_->ComboBox12->currentIndex());
    SettingChanged(changed);
}

void TfIOPreviews::ComboBox14Click() {
    if (!values_shown_) return;
    TPreviewsValues& v = values_;
    bool changed = Store(v.TGAColors, ui_->ComboBox14->currentIndex());
    changed |= Store(v.TGARunLength, ui_->CheckBox1->isChecked());
    v.TGAJobName = ui_->Edit13->text().toStdString();
    v.TGAImageId = ui_->Edit14->text().toStdString();
    SettingChanged(changed);
}

bool TfIOPreviews::PickFromPalette(int count, TColorPanel& panel) {
    const std::vector<TRGB>& palette = ui_->ImageView2->GetIO().FormatParams().ColorMap;
    TImagePaletteDialog dialog(this);
    dialog.SetPalette(std::span(palette).first(std::min<size_t>(std::max(count, 0), palette.size())));
    dialog.CancelButton().setText(cancel_caption_);
    if (!dialog.Execute()) return false;
    panel.SetColor(dialog.SelectedColor());
    return true;
}

void TfIOPreviews::PaletteColorClick(TRGB& color, TColorPanel& panel) {
    const int count = ColorCountFromBits(values_.GIFColorBits, 1);
    // A preview made while the lock was off may be of other colours: the palette must hold what the user picks from.
    if (static_cast<int>(ui_->ImageView2->GetIO().FormatParams().ColorMap.size()) != count) UpdatePreview();
    PickFromPalette(count, panel);
    color = ColorToTRGB(panel.Color());
    ui_->Button4->setEnabled(true);
}

void TfIOPreviews::ChooseColorClick(TRGB& color, TColorPanel& panel) {
    const TIOParamsVals& result = ui_->ImageView2->GetIO().FormatParams();
    if (!result.ColorMap.empty()) {
        PickFromPalette(ColorCountFromBits(result.BitsPerSample, result.SamplesPerPixel), panel);
    } else {
        const TRGB now = ColorToTRGB(panel.Color());
        const QColor chosen = QColorDialog::getColor(QColor(now.R, now.G, now.B), this);
        if (chosen.isValid()) panel.SetColor(RGB(chosen.red(), chosen.green(), chosen.blue()));
    }
    color = ColorToTRGB(panel.Color());
    ui_->Button4->setEnabled(true);
}

void TfIOPreviews::PageControl1Change() {
    values_shown_ = true;
    LoadWorkingValues();
    ShowWorkingValues();
    if (ui_->chkLockPreview->isChecked()) UpdatePreview();
    ui_->Button4->setEnabled(false);
}

void TfIOPreviews::SpeedButton1Click() {
    const bool locked = ui_->chkLockPreview->isChecked();
    if (locked) UpdatePreview();
    ui_->Button3->setEnabled(!locked);
}

void TfIOPreviews::WriteActivePage() {
    if (EditedParams) values_.Write(ActiveFormat(), *EditedParams);
}

void TfIOPreviews::Button1Click() {
    WriteActivePage();
    accept();
}

void TfIOPreviews::Button4Click() {
    WriteActivePage();
    ui_->Button4->setEnabled(false);
}

}  // namespace reelpost::image
