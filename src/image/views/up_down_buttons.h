#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace reelpost::image {

/// Two small arrows beside an edit, which step the number in it within a range.
class TUpDownButtons : public QWidget {
public:
    explicit TUpDownButtons(QWidget* parent = nullptr);

    void SetAssociate(QLineEdit* edit) { associate_ = edit; }
    void SetRange(int minimum, int maximum);

    /// Text that is not a number counts as the minimum.
    int Position() const;
    void SetPosition(int position);

private:
    void Step(int delta);

    QLineEdit* associate_ = nullptr;
    int minimum_ = 0;
    int maximum_ = 100;
    QToolButton* up_;
    QToolButton* down_;
};

}  // namespace reelpost::image
