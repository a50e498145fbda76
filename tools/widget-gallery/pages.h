#pragma once

#include <QFormLayout>
#include <QHBoxLayout>

namespace reelpost::gallery {

// Each fills an empty page, and has a file of its own.
void FillControlsPage(QWidget& page);
void FillImageViewPage(QWidget& page);
void FillVectorViewPage(QWidget& page);
void FillListsPage(QWidget& page);
void FillThumbnailsPage(QWidget& page);
void FillTransitionsPage(QWidget& page);
void FillTreesPage(QWidget& page);
void FillWidgetsPage(QWidget& page);

/// Adds a labelled row of widgets.
inline void AddRow(QFormLayout& form, const QString& label, const QList<QWidget*>& widgets) {
    auto* row = new QHBoxLayout;
    for (QWidget* widget : widgets) row->addWidget(widget);
    row->addStretch();
    form.addRow(label, row);
}

template <typename T>
T* Captioned(std::u16string_view caption) {
    auto* control = new T;
    control->SetCaption(caption);
    return control;
}

}  // namespace reelpost::gallery
