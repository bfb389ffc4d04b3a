#include "platform/Version.h"

#include "platform/Files.h"

#ifndef ZX_VERSION_MAJOR
#define ZX_VERSION_MAJOR 0
#define ZX_VERSION_MINOR 0
#define ZX_VERSION_PATCH 0
#endif

namespace zx {

TFileVersion ProgramVersion() {
    return {ZX_VERSION_MAJOR, ZX_VERSION_MINOR, 0, ZX_VERSION_PATCH};
}

std::optional<TFileVersion> FileVersionOf(const std::string& fileName) {
    if (fileName.empty() || fileName == ProgramFileName()) return ProgramVersion();
    return std::nullopt;
}

} // namespace zx
