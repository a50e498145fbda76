#pragma once

#include <QFileDialog>

#include "platform/base/color.h"
#include "platform/base/component.h"
#include "platform/base/flag_set.h"
#include "unicode/text/uni_string_list.h"

namespace reelpost::unicode {

enum TOpenOption {
    ofAllowMultiSelect,
    ofFileMustExist,
    ofOverwritePrompt,
    ofNoReadOnlyReturn,
    /// The state of the "Open as read-only" box before and after. Only Qt's own dialog has room for that box.
    ofReadOnly,
    ofHideReadOnly,
    /// Set by `Execute` when the chosen name's extension is not the default one.
    ofExtensionDifferent,
};

/// Asks for files to open. It is the desktop's dialog, unless an event needs Qt's own.
class TUniOpenDialog : public TComponent {
public:
    explicit TUniOpenDialog(QWidget* owner = nullptr) : owner_(owner) {}
    void DefineProperties(TFiler& filer) override;

    /// Cancelling empties `Files` and changes nothing else.
    bool Execute();
    const TUniStringList& Files() const { return files_; }

    const std::u16string& InitialDir() const { return initial_dir_; }
    /// Drops a trailing separator, except that of a root.
    void SetInitialDir(std::u16string folder);

    std::u16string FileName, Title;
    /// Without the dot; added to a name that has no extension.
    std::u16string DefaultExt;
    /// Descriptions and patterns in turn: "Images|*.png;*.gif|All|*.*".
    std::u16string Filter;
    /// Counted from 1; 0 also means the first.
    int FilterIndex = 1;
    FlagSet<TOpenOption> Options;

    /// `FileName` and `Files` hold the pending choice. Clear the flag to keep the dialog open.
    std::function<void(bool& can_close)> OnCanClose;
    /// Clear the flag to hide a file from the list.
    std::function<void(const std::u16string& path, bool& include)> OnIncludeItem;

protected:
    virtual bool IsForSaving() const { return false; }

private:
    class Dialog;
    void Configure(QFileDialog& dialog) const;
    void TakeFiles(const QStringList& paths);
    bool DoCanClose(const QStringList& paths);

    QWidget* owner_;
    std::u16string initial_dir_;
    TUniStringList files_;
};

class TSaveDialog : public TUniOpenDialog {
public:
    using TUniOpenDialog::TUniOpenDialog;

protected:
    bool IsForSaving() const override { return true; }
};

/// The desktop's colour dialog; nothing when it is cancelled.
std::optional<TColor> ChooseColor(QWidget* owner, TColor initial);

}  // namespace reelpost::unicode
