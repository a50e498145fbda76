#pragma once

#include <QPlainTextEdit>
#include <QPointer>

#include "platform/graphics/alignment.h"
#include "tree/input/edit_link.h"

namespace reelpost::tree {

class TCustomLazyStringTree;
class TStringEditLink;

/// The text box over a cell: one line that grows with its text, or several for a node with `nsMultiline`.
class TTreeEdit : public QPlainTextEdit {
public:
    explicit TTreeEdit(TStringEditLink& link);
    ~TTreeEdit() override;

    /// With the kind of line break that it was given.
    std::u16string Text() const;
    virtual void FitWidthToText();
    /// Deletes it later, since one of its own handlers may be running.
    virtual void ReleaseEditor();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    friend class TStringEditLink;

    void Load(const std::u16string& text, bool multiline);
    bool IsLinked() const;
    void Finish(bool commit);

    /// Null once the edit is over.
    TStringEditLink* link_;
    bool multiline_ = false;
    QString line_break_;
};

/// Edits a string tree's cell in a `TTreeEdit`.
class TStringEditLink : public ITreeEditLink {
public:
    TStringEditLink();
    TStringEditLink(const TStringEditLink&) = delete;
    ~TStringEditLink() override;

    TTreeEdit* Edit() const { return edit_; }

    bool StartEdit() override;
    bool AbandonEdit() override;
    bool CommitEdit() override;
    bool SetupEdit(TBaseLazyTree& tree, PLazyNode node, TColumnIndex column) override;
    TRect EditorBounds() const override;
    void ForwardMessage(QEvent& event) override;
    void PlaceEditor(TRect rect) override;

private:
    friend class TTreeEdit;

    void Close();

    QPointer<TTreeEdit> edit_;
    TCustomLazyStringTree* tree_ = nullptr;
    PLazyNode node_ = nullptr;
    TColumnIndex column_ = kNoColumn;
    TAlignment alignment_ = taLeftJustify;
    bool stopping_ = false;
};

}  // namespace reelpost::tree
