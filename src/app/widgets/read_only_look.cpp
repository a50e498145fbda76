#include "app/widgets/read_only_look.h"

#include <QAction>
#include <QEvent>
#include <QStyle>

namespace reelpost::app {

namespace {

class ReadOnlyLook : public QObject {
public:
    explicit ReadOnlyLook(QLineEdit& edit) : QObject(&edit), edit_(edit) { Apply(); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::PaletteChange) Apply();
        return false;
    }

private:
    void Apply() {
        QPalette palette = edit_.palette();
        bool changed = false;
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            if (palette.brush(group, QPalette::Base) == palette.brush(group, QPalette::Window)) continue;
            palette.setBrush(group, QPalette::Base, palette.brush(group, QPalette::Window));
            changed = true;
        }
        // Setting it changes the palette again, which then finds nothing to do.
        if (changed) edit_.setPalette(palette);
    }

    QLineEdit& edit_;
};

}  // namespace

void ShowAsReadOnly(QLineEdit& edit) {
    edit.setReadOnly(true);
    edit.installEventFilter(new ReadOnlyLook(edit));
}

void AddClearButton(QLineEdit& edit, std::function<void()> on_clear) {
    QAction* clear =
        edit.addAction(edit.style()->standardIcon(QStyle::SP_LineEditClearButton), QLineEdit::TrailingPosition);
    clear->setVisible(!edit.text().isEmpty());
    QObject::connect(&edit, &QLineEdit::textChanged, clear,
                     [clear](const QString& text) { clear->setVisible(!text.isEmpty()); });
    QObject::connect(clear, &QAction::triggered, &edit, [&edit, on_clear = std::move(on_clear)] {
        edit.clear();
        if (on_clear) on_clear();
    });
}

}  // namespace reelpost::app
