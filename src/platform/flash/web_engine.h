#pragma once

namespace reelpost::inline platform {

/// Whether the Flash control can start here. Starts nothing, so it is cheap to ask; needs the application object.
bool IsFlashAvailable();

/// The URL scheme of everything that the control's page loads.
inline constexpr char kFlashScheme[] = "reelpost-flash";

/// Makes the settings that the web engine and the toolkit read once. Call it before the application object is made.
void PrepareWebEngine();

}  // namespace reelpost::inline platform
