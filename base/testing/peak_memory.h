#pragma once

// This process's resident memory, and its peak since the last reset, read from
// /proc/self/status: what a test or benchmark bounds when it checks that an
// operation holds no more than it should.

#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

namespace quillmar::testing {

// A field of /proc/self/status given in kB ("VmRSS", "VmHWM"), in bytes; 0
// when it is missing.
inline std::uint64_t status_bytes(std::string_view field) {
  std::ifstream status("/proc/self/status");
  const std::string prefix = std::string(field) + ":";
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(prefix)) return std::stoull(line.substr(prefix.size())) * 1024;
  }
  return 0;
}

inline std::uint64_t resident_bytes() { return status_bytes("VmRSS"); }
inline std::uint64_t peak_resident_bytes() { return status_bytes("VmHWM"); }

// Lets the next peak be measured from the present use; false when the system
// does not allow it.
inline bool reset_peak_resident_bytes() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return static_cast<bool>(clear);
}

}  // namespace quillmar::testing
