// The window's design-time values, shared with the run without a window so
// that the same options mean the same in both.
#pragma once

#include <cstdint>

namespace kelvane {

inline constexpr const char* kDesignDatabaseBox = "demo_daten_v2.mdb";
inline constexpr const char* kDesignTableBox = "Edit6";
inline constexpr const char* kDesignShownTable = "cdypflan";
inline constexpr std::int32_t kDesignPauseMilliseconds = 50;

}  // namespace kelvane
