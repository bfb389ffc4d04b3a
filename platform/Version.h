#pragma once
// The program's version, taken from the build's project version.
#include <cstdint>
#include <optional>
#include <string>

namespace zx {

struct TFileVersion {
    uint16_t Major = 0, Minor = 0, Release = 0, Build = 0;
};

// The running program's version.
TFileVersion ProgramVersion();
// The version of a file: the running program's for "" or the program's own file name; a
// shared library's from the name its links lead to (lib<name>.so.1.0.0.2232); other files
// carry no version on this platform.
std::optional<TFileVersion> FileVersionOf(const std::string& fileName);

} // namespace zx
