#pragma once

#include <QApplication>

#include "platform/base/warning.h"

namespace reelpost::inline platform {

/// The application object. It keeps the system colours in step with the theme and shows warnings in message boxes.
class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);

protected:
    bool event(QEvent* event) override;

private:
    ScopedWarningHandler warnings_;
};

}  // namespace reelpost::inline platform
