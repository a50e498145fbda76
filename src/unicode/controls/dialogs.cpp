#include "unicode/controls/dialogs.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QSortFilterProxyModel>

#include "platform/base/folders.h"
#include "platform/base/text.h"
#include "platform/graphics/qt_bridge.h"
#include "platform/gui/message_box.h"
#include "unicode/controls/wide_properties.h"

namespace reelpost::unicode {

namespace {

/// Qt takes the patterns from the last parentheses, and is told to hide those.
QStringList NameFilters(std::u16string_view filter) {
    const QStringList parts = ToQString(filter).split('|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i] + " (" + QString(parts[i + 1]).replace("*.*", "*").replace(';', ' ') + ")";
    return filters;
}

/// Counted from 1. Qt's own dialog names the filter without the patterns that it hides.
int ChosenFilter(const QFileDialog& dialog) {
    const QStringList filters = dialog.nameFilters();
    const QString chosen = dialog.selectedNameFilter();
    for (int i = 0; i < filters.size(); ++i) {
        if (filters[i] == chosen || filters[i].left(filters[i].lastIndexOf('(')).trimmed() == chosen) return i + 1;
    }
    return 1;
}

/// Nothing when the dialog is the desktop's.
QCheckBox* AddReadOnlyBox(QFileDialog& dialog, bool checked) {
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    if (grid == nullptr) return nullptr;
    auto* box = new QCheckBox("Open as &read-only");
    box->setChecked(checked);
    grid->addWidget(box, grid->rowCount(), 1);
    return box;
}

class IncludeFilter : public QSortFilterProxyModel {
public:
    explicit IncludeFilter(const TUniOpenDialog& dialog) : dialog_(dialog) {}

private:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        const QFileInfo file =
            static_cast<QFileSystemModel*>(sourceModel())->fileInfo(sourceModel()->index(row, 0, parent));
        bool include = true;
        if (!file.isDir()) Guarded([&] { dialog_.OnIncludeItem(ToWide(file.filePath()), include); });
        return include;
    }

    const TUniOpenDialog& dialog_;
};

}  // namespace

class TUniOpenDialog::Dialog : public QFileDialog {
public:
    explicit Dialog(TUniOpenDialog& settings) : QFileDialog(settings.owner_), settings_(settings) {}

    void done(int result) override {
        bool can_close = result != Accepted;
        if (!can_close) Guarded([&] { can_close = settings_.DoCanClose(selectedFiles()); });
        if (can_close) QFileDialog::done(result);
    }

private:
    TUniOpenDialog& settings_;
};

void TUniOpenDialog::DefineProperties(TFiler& filer) {
    for (const char* name : {"DefaultExt", "FileName", "Filter", "InitialDir", "Title"})
        DefineWideStringProperty(filer, name);
}

namespace {

/// Where a dialog without an initial folder starts: where the last one was confirmed, else the documents folder, as
/// the platform's own dialogs do. The working folder means nothing to a user.
QString& LastChosenFolder() {
    static QString folder;
    return folder;
}

QString StartingFolder() {
    return LastChosenFolder().isEmpty() ? ToQString(DocumentsFolder().u16string()) : LastChosenFolder();
}

}  // namespace

void TUniOpenDialog::SetInitialDir(std::u16string folder) {
    if (folder.size() > 1 && folder.ends_with(u'/') && !folder.ends_with(u":/")) folder.pop_back();
    initial_dir_ = std::move(folder);
}

void TUniOpenDialog::Configure(QFileDialog& dialog) const {
    dialog.setOption(QFileDialog::DontUseNativeDialog, OnCanClose || OnIncludeItem);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !Options.Has(ofOverwritePrompt));
    dialog.setAcceptMode(IsForSaving() ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(Options.Has(ofAllowMultiSelect) ? QFileDialog::ExistingFiles
                       : Options.Has(ofFileMustExist)  ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    if (!Title.empty()) dialog.setWindowTitle(ToQString(Title));
    if (OnIncludeItem) dialog.setProxyModel(new IncludeFilter(*this));
    const QStringList filters = NameFilters(Filter);
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.value(FilterIndex - 1, filters.value(0)));
    dialog.setDefaultSuffix(ToQString(DefaultExt));
    dialog.setDirectory(initial_dir_.empty() ? StartingFolder() : ToQString(initial_dir_));
    dialog.selectFile(ToQString(FileName));
}

void TUniOpenDialog::TakeFiles(const QStringList& paths) {
    for (const QString& path : paths) files_.Add(ToWide(path));
    FileName = ToWide(paths.value(0));
}

bool TUniOpenDialog::DoCanClose(const QStringList& paths) {
    for (const QString& path : paths) {
        if (!Options.Has(ofNoReadOnlyReturn) || !QFileInfo::exists(path) || QFileInfo(path).isWritable()) continue;
        MessageDlg(ToWide(path) + u"\nThis file is read-only. Choose another name.", mtWarning);
        return false;
    }
    ScopeExit forget([&, name = FileName] {
        FileName = name;
        files_.Clear();
    });
    TakeFiles(paths);
    bool can_close = true;
    if (OnCanClose) OnCanClose(can_close);
    return can_close;
}

bool TUniOpenDialog::Execute() {
    files_.Clear();
    Dialog dialog(*this);
    Configure(dialog);
    const bool offers_read_only = !IsForSaving() && !Options.Has(ofHideReadOnly);
    const QCheckBox* read_only = offers_read_only ? AddReadOnlyBox(dialog, Options.Has(ofReadOnly)) : nullptr;
    if (dialog.exec() != QDialog::Accepted) return false;
    if (read_only != nullptr) Options.Set(ofReadOnly, read_only->isChecked());
    TakeFiles(dialog.selectedFiles());
    LastChosenFolder() = dialog.directory().absolutePath();
    FilterIndex = ChosenFilter(dialog);
    Options.Set(ofExtensionDifferent,
                !DefaultExt.empty() && !SameText(ToWide(QFileInfo(ToQString(FileName)).suffix()), DefaultExt));
    return true;
}

std::optional<TColor> ChooseColor(QWidget* owner, TColor initial) {
    const QColor color = QColorDialog::getColor(ToQColor(initial), owner);
    return color.isValid() ? std::optional(ToColor(color)) : std::nullopt;
}

}  // namespace reelpost::unicode
