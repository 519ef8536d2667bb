#pragma once

namespace tressidor {

// The game's listing page in the app store, opened by the rate buttons.
inline constexpr const char* kStorePage = "https://play.google.com/store/apps/details?id=com.Pimbrook.Tressidor";

}  // namespace tressidor
