#pragma once

#include <QPalette>

namespace reelpost::test {

/// The dark palette that controls are tried with, in tests and in the widget gallery.
inline QPalette DarkPalette() {
    QPalette palette(QColor(0x35, 0x35, 0x35));
    palette.setColor(QPalette::Base, QColor(0x22, 0x22, 0x22));
    palette.setColor(QPalette::Highlight, QColor(0x2A, 0x82, 0xDA));
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, Qt::gray);
    return palette;
}

}  // namespace reelpost::test
