#pragma once

#include <gmock/gmock.h>

#include <QVBoxLayout>

#include "support/user_input.h"
#include "unicode/controls/form.h"

namespace reelpost::unicode {

using namespace test;
using testing::ElementsAre;
using testing::IsEmpty;

/// A form to put controls on, and a log of the events that they fire.
class FormFixture : public testing::Test {
protected:
    template <typename T>
    T& Add(std::u16string_view caption = {}) {
        auto* control = new T(&form);
        if constexpr (std::is_base_of_v<UniControl, T>) control->SetCaption(caption);
        layout->addWidget(control);
        return *control;
    }

    std::function<void()> Logs(std::string event) {
        return [this, event] { log.push_back(event); };
    }
    std::vector<std::string> TakeLog() { return std::exchange(log, {}); }

    std::vector<std::string> log;
    TUniForm form;
    QVBoxLayout* layout = new QVBoxLayout(&form);
};

}  // namespace reelpost::unicode
