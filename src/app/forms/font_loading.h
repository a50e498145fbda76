#pragma once

#include <thread>

namespace reelpost::app {

/// Reads the system's font configuration and its list of fonts on a thread of its own, while the toolkit connects to
/// the display: the first text that the main window measures would otherwise wait for them. Call it first thing; the
/// thread is joined when the returned object goes.
std::jthread LoadFontsMeanwhile();

}  // namespace reelpost::app
