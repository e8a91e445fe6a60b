#pragma once
// The program's name and version, as the screens, the option help and the farewell line show them.

namespace zentrova {

inline constexpr const char* kProgramName = "Zentrova";
inline constexpr const char* kVersion = "1.19940811";

}  // namespace zentrova
