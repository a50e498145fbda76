#include "image/views/previews_dialog.h"

#include <QApplication>
#include <QResizeEvent>
#include <QScreen>
#include <optional>

#include "image/core/drawing/grey_backgrounds.h"
#include "image/core/pixels/bits.h"
#include "image/core/settings.h"
#include "image/core/support/nul_stream.h"
#include "image/views/image_view.h"
#include "platform/base/memory_stream.h"
#include "platform/graphics/qt_bridge.h"
#include "platform/gui/message_box.h"
#include "ui_previews_dialog.h"

namespace reelpost::image {

namespace {

constexpr int kAllPages = 0;
constexpr int kPageOfFileType = 1;

/// The page that shows the settings of a file type, if any.
std::optional<TPreviewPage> PageOfFileType(TIOFileType type) {
    switch (type) {
        case ioTIFF: return ppTIFF;
        case ioGIF: return ppGIF;
        case ioJPEG: return ppJPEG;
        case ioPCX: return ppPCX;
        case ioBMP: return ppBMP;
        case ioPNG: return ppPNG;
        case ioTGA: return ppTGA;
        case ioJP2:
        case ioJ2K: return ppJ2000;
        default: return std::nullopt;
    }
}

/// The hourglass, for as long as it lives.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

TfIOPreviews::TfIOPreviews(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint),
      ui_(std::make_unique<Ui_TfIOPreviews>()) {
    ui_->setupUi(this);
    FormCreate();
    ConnectControls();
}

TfIOPreviews::~TfIOPreviews() = default;

TImageView& TfIOPreviews::SourceView() const { return *ui_->ImageView1; }
TImageView& TfIOPreviews::ResultView() const { return *ui_->ImageView2; }

void TfIOPreviews::FormCreate() {
    for (TImageView* view : {ui_->ImageView1, ui_->ImageView2}) {
        view->SetBackground(clWhite);
        view->SetEnableAlphaChannel(true);
        view->GetIO().PreviewFont = TFont{.Name = u"MS Sans Serif", .Height = -11, .Color = clWindowText};
    }
    ui_->ImageView1->SetMouseInteract({miZoom, miScroll});
    ui_->ImageView1->SetCursor(crHand);
    ui_->ImageView2->SetMouseInteract({});
    ui_->ImageView2->SetCursor(crCross);
    for (QSlider* slider : findChildren<QSlider*>()) slider->setPageStep(slider->tickInterval());
    ui_->UpDown11->SetAssociate(ui_->Edit23);
    ui_->UpDown11->SetRange(0, std::numeric_limits<int>::max());
    ui_->UpDown1->SetAssociate(ui_->Edit1);
    ui_->UpDown1->SetRange(0, 1000);
    ui_->UpDown2->SetAssociate(ui_->Edit9);
    ui_->UpDown2->SetRange(0, 1000);
    const auto page = [](QWidget* sheet, TPreviewsFormat format, TPreviewPage bit, Page::Variant variant,
                         QLabel* original,
                         QLabel* compressed) { return Page{sheet, format, bit, variant, original, compressed}; };
    pages_table_ = {
        page(ui_->TabSheetJPEG1, pfJPEG, ppJPEG, Page::kFull, ui_->Label4, ui_->Label25),
        page(ui_->TabSheetJPEG2, pfJPEG, ppJPEG, Page::kSimplified, ui_->Label74, ui_->Label76),
        page(ui_->TabSheetTIFF1, pfTIFF, ppTIFF, Page::kFull, ui_->Label11, ui_->Label18),
        page(ui_->TabSheetTIFF2, pfTIFF, ppTIFF, Page::kSimplified, ui_->Label78, ui_->Label80),
        page(ui_->TabSheetGIF1, pfGIF, ppGIF, Page::kFull, ui_->Label28, ui_->Label30),
        page(ui_->TabSheetGIF2, pfGIF, ppGIF, Page::kSimplified, ui_->Label84, ui_->Label86),
        page(ui_->TabSheetBMP1, pfBMP, ppBMP, Page::kBoth, ui_->Label40, ui_->Label42),
        page(ui_->TabSheetPCX1, pfPCX, ppPCX, Page::kBoth, ui_->Label46, ui_->Label48),
        page(ui_->TabSheetPNG1, pfPNG, ppPNG, Page::kBoth, ui_->Label51, ui_->Label53),
        page(ui_->TabSheetTGA1, pfTGA, ppTGA, Page::kBoth, ui_->Label59, ui_->Label61),
        page(ui_->TabSheetJ20001, pfJ2000, ppJ2000, Page::kBoth, ui_->Label68, ui_->Label70),
    };
    ui_->Button4->setEnabled(false);
    ui_->Button4->setVisible(false);
    ui_->Button2->setAutoDefault(false);
    ui_->Button3->setAutoDefault(false);
    ui_->Button4->setAutoDefault(false);
}

void TfIOPreviews::ConnectControls() {
    const auto guard = [this](void (TfIOPreviews::*handler)()) {
        return [this, handler] { Guarded([&] { (this->*handler)(); }); };
    };
    const auto edited = [&](std::initializer_list<QLineEdit*> edits, void (TfIOPreviews::*handler)()) {
        for (QLineEdit* edit : edits) connect(edit, &QLineEdit::textChanged, this, guard(handler));
    };
    const auto picked = [&](std::initializer_list<QComboBox*> boxes, void (TfIOPreviews::*handler)()) {
        for (QComboBox* box : boxes) connect(box, &QComboBox::activated, this, guard(handler));
    };
    const auto ticked = [&](std::initializer_list<QCheckBox*> boxes, void (TfIOPreviews::*handler)()) {
        for (QCheckBox* box : boxes) connect(box, &QCheckBox::clicked, this, guard(handler));
    };
    const auto moved = [&](QSlider* slider, void (TfIOPreviews::*handler)()) {
        connect(slider, &QSlider::valueChanged, this, guard(handler));
    };

    edited({ui_->Edit22, ui_->Edit23}, &TfIOPreviews::Edit22Change);
    moved(ui_->TrackBar13, &TfIOPreviews::TrackBar13Change);
    picked({ui_->ComboBox1, ui_->ComboBox13}, &TfIOPreviews::TrackBar13Change);
    ticked({ui_->CheckBox2, ui_->CheckBox3}, &TfIOPreviews::TrackBar13Change);
    edited({ui_->Edit16}, &TfIOPreviews::Edit16Change);
    moved(ui_->TrackBar2, &TfIOPreviews::TrackBar2Change);
    edited({ui_->Edit15}, &TfIOPreviews::Edit15Change);
    moved(ui_->TrackBar1, &TfIOPreviews::TrackBar1Change);
    picked({ui_->ComboBox15}, &TfIOPreviews::TrackBar1Change);

    for (QComboBox* box : {ui_->ComboBox2, ui_->ComboBox3, ui_->ComboBox4})
        connect(box, &QComboBox::activated, this, [this, box] { Guarded([&] { ComboBox2Click(box); }); });
    for (QLineEdit* edit :
         {ui_->Edit1, ui_->Edit2, ui_->Edit3, ui_->Edit4, ui_->Edit5, ui_->Edit6, ui_->Edit7, ui_->Edit8})
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { Guarded([&] { ComboBox2Click(edit); }); });
    for (QComboBox* box : {ui_->ComboBox16, ui_->ComboBox17})
        connect(box, &QComboBox::activated, this, [this, box] { Guarded([&] { ComboBox16Change(box); }); });

    picked({ui_->ComboBox5}, &TfIOPreviews::ComboBox5Click);
    ticked({ui_->CheckBox4, ui_->CheckBox5}, &TfIOPreviews::ComboBox5Click);
    edited({ui_->Edit9, ui_->Edit10, ui_->Edit11, ui_->Edit12}, &TfIOPreviews::ComboBox5Click);
    picked({ui_->ComboBox18}, &TfIOPreviews::ComboBox18Change);
    picked({ui_->ComboBox6, ui_->ComboBox7}, &TfIOPreviews::ComboBox6Change);
    picked({ui_->ComboBox8, ui_->ComboBox9}, &TfIOPreviews::ComboBox8Change);
    picked({ui_->ComboBox10, ui_->ComboBox11, ui_->ComboBox12}, &TfIOPreviews::ComboBox10Change);
    ticked({ui_->CheckBox6}, &TfIOPreviews::ComboBox10Change);
    picked({ui_->ComboBox14}, &TfIOPreviews::ComboBox14Click);
    ticked({ui_->CheckBox1}, &TfIOPreviews::ComboBox14Click);
    edited({ui_->Edit13, ui_->Edit14}, &TfIOPreviews::ComboBox14Click);

    ui_->Panel3->OnClick = [this] { Guarded([&] { PaletteColorClick(values_.GIFTransparentColor, *ui_->Panel3); }); };
    ui_->Panel4->OnClick = [this] { Guarded([&] { PaletteColorClick(values_.GIFBackground, *ui_->Panel4); }); };
    ui_->Panel1->OnClick = [this] { Guarded([&] { ChooseColorClick(values_.PNGBackground, *ui_->Panel1); }); };
    ui_->Panel5->OnClick = [this] { Guarded([&] { ChooseColorClick(values_.TGAKeyColor, *ui_->Panel5); }); };

    connect(ui_->PageControl1, &QTabWidget::currentChanged, this, [this] {
        if (!activated_) return;
        values_shown_ = false;
        Guarded([&] { PageControl1Change(); });
    });
    connect(ui_->Button1, &QPushButton::clicked, this, [this] { Guarded([&] { Button1Click(); }); });
    connect(ui_->Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_->Button3, &QPushButton::clicked, this, guard(&TfIOPreviews::Button3Click));
    connect(ui_->Button4, &QPushButton::clicked, this, guard(&TfIOPreviews::Button4Click));
    connect(ui_->chkLockPreview, &QCheckBox::clicked, this, guard(&TfIOPreviews::SpeedButton1Click));

    ui_->ImageView1->OnViewChange = [this](TComponent*, int) { FollowSourceView(); };
    for (TImageView* view : {ui_->ImageView1, ui_->ImageView2})
        view->SetOnProgress([this](TComponent*, int percent) { OnProgress(percent); });
}

void TfIOPreviews::SetApplyButtonVisible(bool visible) { ui_->Button4->setVisible(visible); }

bool TfIOPreviews::SetPages(TPreviewPages pages) {
    pages_ = pages;
    if (pages.Has(static_cast<TPreviewPage>(kPageOfFileType)) && EditedParams != nullptr)
        if (const auto page = PageOfFileType(EditedParams->FileType)) pages_.Include(*page);
    return pages_.Bits() != 1 << kPageOfFileType;
}

void TfIOPreviews::SetLanguage(TMsgLanguage language) {
    const auto word = [language](TWordId id) { return ToQString(GetLocalizedWord(id, language)); };
    const auto label = [&](TWordId id) { return word(id) + ":"; };
    const auto set = [](std::initializer_list<auto*> controls, const QString& text) {
        for (auto* control : controls) control->setText(text);
    };
    setWindowTitle(word(wdParametersPreview));
    ui_->Label1->setText(label(wdOriginal));
    ui_->Label2->setText(label(wdResult));
    ui_->Button1->setText(word(wdOK));
    ui_->Button2->setText(word(wdCancel));
    cancel_caption_ = "&" + word(wdCancel);
    ui_->Button3->setText(word(wdPreview));
    ui_->chkLockPreview->setText(word(wdLockPreview));
    ui_->Button4->setText(word(wdApply));
    set({ui_->Label23, ui_->Label72}, label(wdQuality));
    ui_->Label26->setText(label(wdDCTMethod));
    ui_->Label27->setText(label(wdSmoothingFactor));
    ui_->CheckBox2->setText(word(wdOptimalHuffman));
    set({ui_->Label3, ui_->Label73, ui_->Label67, ui_->Label9, ui_->Label77, ui_->Label22, ui_->Label83, ui_->Label39,
         ui_->Label45, ui_->Label50, ui_->Label58},
        label(wdOriginalSize));
    set({ui_->Label24, ui_->Label75, ui_->Label69, ui_->Label17, ui_->Label79, ui_->Label29, ui_->Label85, ui_->Label41,
         ui_->Label47, ui_->Label52, ui_->Label60},
        label(wdCompressedSize));
    for (QGroupBox* group : {ui_->GroupBox5, ui_->GroupBox2, ui_->GroupBox3})
        group->setTitle(" " + word(wdAdvanced) + " ");
    ui_->GroupBox1->setTitle(" " + word(wdScannedDocumentInfo) + " ");
    ui_->CheckBox3->setText(word(wdProgressive));
    set({ui_->Label5, ui_->Label81, ui_->Label37, ui_->Label43, ui_->Label56}, label(wdCompression));
    ui_->CheckBox1->setText(label(wdCompression));
    set({ui_->Label6, ui_->Label20}, label(wdImageIndex));
    set({ui_->Label71, ui_->Label7}, label(wdPhotometric));
    set({ui_->Label12, ui_->Label64}, label(wdName));
    set({ui_->Label13, ui_->Label65}, label(wdDescription));
    ui_->Label14->setText(label(wdPageName));
    ui_->Label15->setText(label(wdPageNumber));
    ui_->Label16->setText(word(wdOf));
    ui_->Label8->setText(label(wdHorizPositionInch));
    ui_->Label10->setText(label(wdVertPositionInch));
    set({ui_->Label19, ui_->Label82, ui_->Label21, ui_->Label87, ui_->Label38, ui_->Label44, ui_->Label49,
         ui_->Label62},
        label(wdColors));
    ui_->CheckBox4->setText(label(wdTransparent));
    ui_->Label34->setText(label(wdTransparentColor));
    ui_->CheckBox5->setText(label(wdInterlaced));
    ui_->CheckBox6->setText(word(wdInterlaced));
    set({ui_->Label35, ui_->Label54, ui_->Label63}, label(wdBackground));
    ui_->Label31->setText(label(wdHorizPosition));
    ui_->Label32->setText(label(wdVertPosition));
    ui_->Label33->setText(label(wdDelayTime));
    ui_->Label55->setText(label(wdFilter));
    ui_->Label66->setText(label(wdRate));
}

void TfIOPreviews::setVisible(bool visible) {
    // The form takes its size and place before it appears, when its variant is known.
    if (visible && !activated_ && !isVisible()) FitToVariant();
    QDialog::setVisible(visible);
}

bool TfIOPreviews::InVariant(const Page& page) const {
    return page.variant == Page::kBoth || (page.variant == Page::kSimplified) == Simplified;
}

void TfIOPreviews::FitToVariant() {
    // The other variant's pages take no room, so that the simplified form is also the smaller one.
    for (const Page& page : pages_table_)
        if (!InVariant(page)) page.sheet->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    if (Simplified) {
        for (QWidget* part : std::initializer_list<QWidget*>{ui_->Label54, ui_->Panel1, ui_->GroupBox3, ui_->Label63,
                                                             ui_->Panel5, ui_->Label64, ui_->Edit13, ui_->Label65,
                                                             ui_->Edit14, ui_->Label71, ui_->ComboBox15})
            part->hide();
    }
    ensurePolished();
    layout()->activate();
    resize(Simplified ? minimumSizeHint() : size().expandedTo(minimumSizeHint()));
    move(screen()->availableGeometry().center() - rect().center());
}

void TfIOPreviews::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The form also becomes active again whenever one of its own dialogs closes; only the first time counts.
    if (!activated_) Guarded([&] { FormActivate(); });
}

void TfIOPreviews::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    FormResize();
}

void TfIOPreviews::FormResize() {
    if (DialogsBackground == dbPlain) return;
    TBitmap picture;
    DialogsBackground == dbGreyStripes ? FillGreyStripes(picture, width(), height())
                                       : FillGreyNoiseGradient(picture, width(), height());
    QPalette colors = palette();
    colors.setBrush(QPalette::Window, QPixmap::fromImage(ToQImage(picture)));
    setPalette(colors);
}

void TfIOPreviews::FormActivate() {
    values_shown_ = true;
    ui_->chkLockPreview->setChecked(DefaultLock);
    ui_->Button3->setEnabled(!DefaultLock);
    ui_->PageControl1->hide();
    for (int index = 0; index < ui_->PageControl1->count(); ++index) ui_->PageControl1->setTabVisible(index, false);

    const FileFormatPtr format = EditedParams ? FindFileFormatById(EditedParams->FileType) : nullptr;
    for (const Page& page : pages_table_) {
        if (!InVariant(page)) continue;
        const int index = ui_->PageControl1->indexOf(page.sheet);
        const bool visible = pages_.Has(static_cast<TPreviewPage>(kAllPages)) || pages_.Has(page.bit);
        ui_->PageControl1->setTabVisible(index, visible);
        if (visible && format && format->DialogPages.Has(page.bit)) ui_->PageControl1->setCurrentIndex(index);
    }

    QStringList compressions{"UNCOMPRESSED", "CCITT1D", "G3FAX1D", "G3FAX2D", "G4FAX"};
    if (LZWAvailable()) compressions << "LZW";
    compressions << "JPEG"
                 << "PACKBITS"
                 << "ZIP";
    for (QComboBox* box : {ui_->ComboBox2, ui_->ComboBox16}) {
        box->clear();
        box->addItems(compressions);
    }
    for (TImageView* view : {ui_->ImageView1, ui_->ImageView2}) view->SetChessboardStyle(12, bsSolid);

    ui_->PageControl1->show();
    LoadWorkingValues();
    ShowWorkingValues();
    ui_->ImageView1->ZoomToFit();
    QApplication::processEvents();
    PageControl1Change();
    activated_ = true;
    UpdatePreview();
}

const TfIOPreviews::Page& TfIOPreviews::ActivePage() const {
    QWidget* sheet = ui_->PageControl1->currentWidget();
    for (const Page& page : pages_table_)
        if (page.sheet == sheet) return page;
    return pages_table_.front();
}

TPreviewsFormat TfIOPreviews::ActiveFormat() const { return ActivePage().format; }

void TfIOPreviews::LoadWorkingValues() {
    if (EditedParams) values_.Load(*EditedParams);
}

void TfIOPreviews::SetSizeCaptions(TPreviewsFormat format, bool original, const QString& text) {
    for (const Page& page : pages_table_)
        if (page.format == format) (original ? page.original_size : page.compressed_size)->setText(text);
}

void TfIOPreviews::UpdatePreview() {
    if (!activated_) return;
    const WaitCursor wait;
    TMemoryStream encoded;
    TNulStream counted;
    TImageIO& source = ui_->ImageView1->GetIO();
    TImageIO& result = ui_->ImageView2->GetIO();
    source.SetDitherMethod(DitherMethod);
    progress_offset_ = 0;
    progress_divisor_ = 1;
    TIOParamsVals& params = source.FormatParams();
    const TPreviewsValues& v = values_;
    // The page's settings as OK writes them, so that the measured size is that of the file the user will get.
    v.Write(ActiveFormat(), params);
    // Lossless formats are only measured; their result is the source reduced to the chosen colours.
    const auto measure_and_reduce = [&](TIOFileType id, bool keep_palette) {
        SaveForPreview(counted, id);
        CopySourceToResult();
        ReduceResult(keep_palette);
    };
    const auto reload = [&](TIOFileType id) {
        progress_divisor_ = 2;
        SaveForPreview(encoded, id);
        encoded.SetPosition(0);
        progress_offset_ = 50;
        result.LoadFromStreamFormat(encoded, id);
    };
    switch (ActiveFormat()) {
        case pfJPEG: reload(ioJPEG); break;
        case pfJ2000:
            params.SamplesPerPixel = 3;
            reload(ioJ2K);
            break;
        case pfTIFF: {
            params.TIFFLZWDecompressor = v.TIFFLZWDecompressor;
            params.TIFFLZWCompressor = v.TIFFLZWCompressor;
            SaveForPreview(counted, ioTIFF);
            CopySourceToResult();
            const bool grey = v.TIFFPhotometric <= tpBlackIsZero && v.BitsPerSample == 8 && v.SamplesPerPixel == 1;
            if (grey) {
                ui_->ImageView2->GetProc().ConvertToGray();
                result.FormatParams().ColorMap.clear();
            } else if (v.TIFFPhotometric < tpCMYK) {
                ReduceResult(/*keep_palette=*/true);
            }
            break;
        }
        case pfGIF:
            params.SamplesPerPixel = 1;
            measure_and_reduce(ioGIF, /*keep_palette=*/true);
            break;
        case pfBMP: measure_and_reduce(ioBMP, /*keep_palette=*/false); break;
        case pfPCX: measure_and_reduce(ioPCX, /*keep_palette=*/false); break;
        case pfPNG: measure_and_reduce(ioPNG, /*keep_palette=*/true); break;
        case pfTGA: measure_and_reduce(ioTGA, /*keep_palette=*/true); break;
    }
    ui_->ProgressBar1->setValue(0);
    FollowSourceView();
}

void TfIOPreviews::SaveForPreview(TStream& stream, TIOFileType id) {
    ui_->ImageView1->GetIO().SaveToStream(stream, id);
    SetSizeCaptions(ActiveFormat(), /*original=*/false, BytesText(stream.Size()));
}

void TfIOPreviews::CopySourceToResult() {
    try {
        ui_->ImageView2->Assign(*ui_->ImageView1);
    } catch (const std::exception&) {
        setWindowTitle("Result can not be shown but parameters may be entered");
    }
    ui_->ImageView2->GetIO().FormatParams().Assign(ui_->ImageView1->GetIO().FormatParams());
}

void TfIOPreviews::ReduceResult(bool keep_palette) {
    TIOParamsVals& params = ui_->ImageView2->GetIO().FormatParams();
    const int colors = ColorCountFromBits(params.BitsPerSample, params.SamplesPerPixel);
    const bool use_threshold = DitherMethod == bmThreshold;
    TImageProc& proc = ui_->ImageView2->GetProc();
    if (!keep_palette) {
        if (colors <= 256) proc.ConvertTo(colors, use_threshold);
        params.ColorMap.clear();
    } else if (colors > 256) {
        params.ColorMap.clear();
    } else {
        params.ColorMap = proc.ConvertToPalette(colors, use_threshold);
        params.ColorMap.resize(colors);
    }
}

void TfIOPreviews::FollowSourceView() {
    TImageView& result = *ui_->ImageView2;
    const TImageView& source = *ui_->ImageView1;
    result.LockUpdate();
    result.SetZoom(source.ZoomX());
    result.SetViewXY(source.ViewX(), source.ViewY());
    result.UnlockUpdate();
}

void TfIOPreviews::OnProgress(int percent) {
    if (progress_divisor_ == 0) return;
    ui_->ProgressBar1->setValue(Round(static_cast<double>(percent) / progress_divisor_) + progress_offset_);
}

bool ExecutePreviewsDialog(TImageIO& io, TPreviewPages pages) {
    TRasterBitmap* target = io.TargetBitmap();
    if (target == nullptr) return false;
    // The form shows colour in 24 bits, or black and white. Any other image is shown, and measured, as a converted
    // copy: opening the form, or cancelling it, must leave the user's image as it was.
    std::optional<TRasterBitmap> converted;
    if (target->PixelFormat() != ra24RGB && target->PixelFormat() != ra1g) {
        converted.emplace(*target);
        converted->ChangePixelFormat(ra24RGB);
        target = &*converted;
    }
    TfIOPreviews form;
    form.DefaultLock = io.PreviewsParams.Has(ioppDefaultLockPreview);
    form.SetApplyButtonVisible(io.PreviewsParams.Has(ioppApplyButton));
    form.EditedParams = &io.FormatParams();
    form.Simplified = io.SimplifiedParamsDialogs;
    form.DitherMethod = io.DitherMethod();
    form.SetLanguage(io.MsgLanguage);
    form.setFont(ToQFont(io.PreviewFont));
    form.SourceView().SetExternalBitmap(target);
    form.SourceView().Update();
    form.ResultView().ResetImage();
    bool accepted = false;
    if (form.SetPages(pages)) {
        if (io.OnIOPreview) io.OnIOPreview(&io, form);
        accepted = form.exec() == QDialog::Accepted;
    }
    form.SourceView().SetExternalBitmap(nullptr);
    io.UpdateView();
    return accepted;
}

void InstallPreviewsDialog() { SetPreviewsDialog(ExecutePreviewsDialog); }

}  // namespace reelpost::image
