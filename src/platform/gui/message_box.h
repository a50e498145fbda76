#pragma once

#include <functional>
#include <string>
#include <vector>

namespace reelpost::inline platform {

enum TModalResult { mrNone, mrOk, mrCancel, mrAbort, mrRetry, mrIgnore, mrYes, mrNo };
enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

struct MessageRequest {
    /// Plain text, never markup.
    std::u16string text;
    TMsgDlgType type = mtCustom;
    /// The answers offered; the first is the default.
    std::vector<TModalResult> buttons{mrOk};
    /// Empty for the application's name.
    std::u16string title;
};

/// Shows a modal message box over the active window.
TModalResult MessageDlg(const MessageRequest& request);
inline void MessageDlg(std::u16string text, TMsgDlgType type) { MessageDlg({std::move(text), type}); }
inline void ShowMessage(std::u16string text) { MessageDlg(std::move(text), mtCustom); }

/// Runs `action`, and shows what it throws unless that is `EAbort`. An exception must never unwind through Qt,
/// so every slot and event handler that can throw goes through here.
void Guarded(const std::function<void()>& action);

/// The same for paint handlers, which may open no window and would fail again behind one: it writes to standard error.
void GuardedPaint(const std::function<void()>& paint);

/// Answers message boxes in the user's place for as long as it lives.
class ScopedMessageHandler {
public:
    using Handler = std::function<TModalResult(const MessageRequest&)>;

    explicit ScopedMessageHandler(Handler handler);
    ScopedMessageHandler(const ScopedMessageHandler&) = delete;
    ~ScopedMessageHandler();

private:
    Handler previous_;
};

}  // namespace reelpost::inline platform
