#pragma once

#include <thread>

namespace reelpost::app {

/// Reads the system's font configuration and the built-in styles on a thread of its own, while the toolkit connects
/// to the display: the main window would otherwise wait for them as it is built. Call it first thing; the thread is
/// joined when the returned object goes.
std::jthread PreloadMeanwhile();

}  // namespace reelpost::app
