#pragma once

#include <QKeySequence>
#include <functional>

#include "platform/base/component.h"

namespace reelpost::unicode {

class ActionClient;

/// What an action shares with the controls and menu items that carry it out.
struct ActionState {
    std::u16string Caption, Hint;
    bool Enabled = true, Visible = true, Checked = false;
    QKeySequence ShortCut;
};

/// A command. Each of its clients follows its caption and hint only as long as the client's own equal them.
class TUniAction : public TComponent {
public:
    /// Takes another action's state, or a control's caption and hint.
    void Assign(const TPersistent& source) override;
    void DefineProperties(TFiler& filer) override;

    const ActionState& State() const { return state_; }
    const std::u16string& Caption() const { return state_.Caption; }
    const std::u16string& Hint() const { return state_.Hint; }
    void SetCaption(std::u16string caption) { Change(&ActionState::Caption, std::move(caption)); }
    void SetHint(std::u16string hint) { Change(&ActionState::Hint, std::move(hint)); }
    void SetEnabled(bool enabled) { Change(&ActionState::Enabled, enabled); }
    void SetVisible(bool visible) { Change(&ActionState::Visible, visible); }
    void SetChecked(bool checked) { Change(&ActionState::Checked, checked); }
    void SetShortCut(QKeySequence short_cut) { Change(&ActionState::ShortCut, std::move(short_cut)); }

    /// Updates itself first. Answers whether it was enabled and had something to do.
    virtual bool Execute();
    void Update();

    std::function<void()> OnExecute;
    /// Fired whenever the program is idle, for an action with a client on a visible form.
    std::function<void()> OnUpdate;

protected:
    void Notification(TComponent& component, TOperation operation) override;

private:
    friend class ActionClient;

    template <typename T>
    void Change(T ActionState::*field, T value) {
        ActionState state = state_;
        state.*field = std::move(value);
        SetState(std::move(state));
    }
    void SetState(ActionState state);

    ActionState state_;
    std::vector<ActionClient*> clients_;
};

/// Shows its hint in the status bars of the visible windows.
class TUniHintAction : public TUniAction {
public:
    bool Execute() override;
};

/// Anything with a caption and a hint that can be clicked and can carry an action.
class ActionClient : public TComponent {
public:
    virtual std::u16string Caption() const = 0;
    virtual void SetCaption(std::u16string_view caption) = 0;
    /// "short|long": the first is shown beside the mouse, the second goes to the application's hint.
    const std::u16string& Hint() const { return hint_; }
    virtual void SetHint(std::u16string_view hint) { hint_ = hint; }

    TUniAction* Action() const { return action_; }
    /// With `check_defaults` the client keeps a caption and a hint of its own.
    void SetAction(TUniAction* action, bool check_defaults = false);
    /// Whether the action supplies the text, which a form then need not store.
    bool IsCaptionLinked() const { return action_ != nullptr && SameCaption(action_->Caption()); }
    bool IsHintLinked() const { return action_ != nullptr && action_->Hint() == hint_; }

    /// Fires `OnClick`, or else executes the action.
    virtual void Click();
    std::function<void()> OnClick;

    // For the properties that form descriptions set.
    QString CaptionProperty() const;
    void SetCaptionProperty(const QString& caption);
    QString HintProperty() const;
    void SetHintProperty(const QString& hint);

protected:
    /// Takes over all but the texts. `before` is none for a newly attached action.
    virtual void ActionChange(const ActionState& state, const ActionState* before) = 0;
    virtual bool SameCaption(std::u16string_view other) const { return Caption() == other; }
    virtual bool HasDefaultCaption() const { return Caption().empty(); }
    void Notification(TComponent& component, TOperation operation) override;

private:
    friend class TUniAction;

    std::u16string hint_;
    TUniAction* action_ = nullptr;
};

}  // namespace reelpost::unicode
