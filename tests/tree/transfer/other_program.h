#pragma once

#include <QTest>
#include <future>

#include "support/command.h"

namespace reelpost::tree {

constexpr int kPatience = 60000;

/// Runs a program that needs this one to answer the display meanwhile.
inline std::string OutputWhileServing(const std::vector<std::string>& arguments) {
    auto output = std::async(std::launch::async, [&] { return test::OutputOf(arguments); });
    while (output.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready)
        QCoreApplication::processEvents();
    return output.get();
}

}  // namespace reelpost::tree
