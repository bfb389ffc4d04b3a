/*
 * Supplies versions as four 16-bit parts, the program's from build macros and a shared library's
 * from its resolved file name; the contents of a file are not read.
 */
#include "platform/Version.h"

#include <filesystem>
#include <regex>

#include "platform/Files.h"

#ifndef ZX_VERSION_MAJOR
#define ZX_VERSION_MAJOR 0
#define ZX_VERSION_MINOR 0
#define ZX_VERSION_PATCH 0
#endif

namespace zx {

TFileVersion ProgramVersion() {
    // The patch number goes into Build and Release stays 0, so 1.2.5 is reported as 1.2.0.5.
    return {ZX_VERSION_MAJOR, ZX_VERSION_MINOR, 0, ZX_VERSION_PATCH};
}

std::optional<TFileVersion> FileVersionOf(const std::string& fileName) {
    if (fileName.empty() || fileName == ProgramFileName()) return ProgramVersion();
    // A shared library carries its version in its file name, reached through its links:
    // lib<name>.so.<major>.<minor>.<release>.<build>.
    std::error_code ec;
    // Follows links to the real file and fails when it does not exist, which gives no version.
    const std::filesystem::path real = std::filesystem::canonical(fileName, ec);
    if (ec) return std::nullopt;
    static const std::regex versioned(R"(\.so\.(\d{1,5})\.(\d{1,5})\.(\d{1,5})\.(\d{1,5})$)");
    std::smatch m;
    const std::string name = real.filename().string();
    if (!std::regex_search(name, m, versioned)) return std::nullopt;
    const auto part = [&m](size_t i) { return static_cast<uint16_t>(std::stoul(m[i].str()) & 0xFFFF); };
    return TFileVersion{part(1), part(2), part(3), part(4)};
}

} // namespace zx
