#pragma once

#include <QPointer>

#include "unicode/controls/edit.h"

namespace reelpost::unicode {

/// Two arrows that count a number up and down, which an associated edit shows.
class TUniUpDown : public Control<QWidget> {
    Q_OBJECT
    Q_PROPERTY(QString Hint READ HintProperty WRITE SetHintProperty)
    Q_PROPERTY(int Position READ Position WRITE SetPosition)

public:
    explicit TUniUpDown(QWidget* parent = nullptr);

    /// What the edit says, when that is a number.
    int Position() const;
    void SetPosition(int position);
    /// The edit's arrow keys count too.
    void SetAssociate(TUniEdit* edit);

    QSize sizeHint() const override { return {18, fontMetrics().height() + 10}; }

    int Min = 0, Max = 100, Increment = 1;

protected:
    bool eventFilter(QObject* edit, QEvent* event) override;

private:
    /// Also fires `OnClick`.
    void Step(int direction);

    int position_ = 0;
    QPointer<TUniEdit> associate_;
};

}  // namespace reelpost::unicode
