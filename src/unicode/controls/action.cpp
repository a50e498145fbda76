#include "unicode/controls/action.h"

#include <QApplication>
#include <QStatusBar>

#include "platform/graphics/qt_bridge.h"
#include "unicode/controls/wide_properties.h"

namespace reelpost::unicode {

void TUniAction::Assign(const TPersistent& source) {
    if (const auto* action = dynamic_cast<const TUniAction*>(&source)) {
        SetState(action->state_);
        OnExecute = action->OnExecute;
        OnUpdate = action->OnUpdate;
    } else if (const auto* client = dynamic_cast<const ActionClient*>(&source)) {
        SetCaption(client->Caption());
        SetHint(client->Hint());
    } else {
        TComponent::Assign(source);
    }
}

void TUniAction::DefineProperties(TFiler& filer) {
    for (const char* name : {"Caption", "Hint"}) DefineWideStringProperty(filer, name);
}

void TUniAction::SetState(ActionState state) {
    const ActionState before = std::exchange(state_, std::move(state));
    for (ActionClient* client : std::vector(clients_)) {
        if (state_.Caption != before.Caption && client->SameCaption(before.Caption)) client->SetCaption(state_.Caption);
        if (client->Hint() == before.Hint) client->SetHint(state_.Hint);
        client->ActionChange(state_, &before);
    }
}

void TUniAction::Update() {
    if (OnUpdate) OnUpdate();
}

bool TUniAction::Execute() {
    Update();
    if (!state_.Enabled || !OnExecute) return false;
    OnExecute();
    return true;
}

void TUniAction::Notification(TComponent& component, TOperation operation) {
    if (operation == opRemove) std::erase_if(clients_, [&](const TComponent* client) { return client == &component; });
}

bool TUniHintAction::Execute() {
    bool shown = false;
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible()) continue;
        for (QStatusBar* bar : window->findChildren<QStatusBar*>()) {
            bar->showMessage(ToQString(Hint()));
            shown = true;
        }
    }
    return TUniAction::Execute() || shown;
}

void ActionClient::SetAction(TUniAction* action, bool check_defaults) {
    if (action_ != nullptr) {
        std::erase(action_->clients_, this);
        RemoveFreeNotification(*action_);
    }
    action_ = action;
    if (action == nullptr) return;
    action->clients_.push_back(this);
    FreeNotification(*action);
    if (!check_defaults || HasDefaultCaption()) SetCaption(action->Caption());
    if (!check_defaults || hint_.empty()) SetHint(action->Hint());
    ActionChange(action->State(), nullptr);
}

void ActionClient::Click() {
    if (OnClick) return OnClick();
    if (action_ != nullptr) action_->Execute();
}

void ActionClient::Notification(TComponent& component, TOperation operation) {
    if (operation == opRemove && &component == action_) action_ = nullptr;
}

QString ActionClient::CaptionProperty() const { return ToQString(Caption()); }
void ActionClient::SetCaptionProperty(const QString& caption) { SetCaption(ToWide(caption)); }
QString ActionClient::HintProperty() const { return ToQString(hint_); }
void ActionClient::SetHintProperty(const QString& hint) { SetHint(ToWide(hint)); }

}  // namespace reelpost::unicode
