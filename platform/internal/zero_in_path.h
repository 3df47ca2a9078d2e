// Paths that hold a zero character. The system calls take a path up to its first zero, so
// "Passwrd\0.htm" would open "Passwrd": such a path names no entry at all, and each file service
// refuses it before any call, with the platform's invalid-name code (never a "not found", which
// would count a guard file as absent).
#pragma once

namespace platform::internal {

template <class Text>
bool HoldsZero(const Text& path) {
  return path.find(typename Text::value_type()) != Text::npos;
}

}  // namespace platform::internal
