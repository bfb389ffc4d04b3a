#include "platform/ZipFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

#include <minizip/zip.h>
#include <zlib.h>

#include "platform/Exceptions.h"
#include "platform/Files.h"

namespace zx {

namespace {

[[noreturn]] void Fail(const std::string& What, const std::string& Name, int Error) {
    throw EInOutError(What + " '" + Name + "': " + std::strerror(Error), 0, Error);
}

// The entry's date: now, local time (as archivers show it).
zip_fileinfo EntryInfo() {
    zip_fileinfo info{};
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    info.tmz_date.tm_sec = static_cast<uInt>(t.tm_sec);
    info.tmz_date.tm_min = static_cast<uInt>(t.tm_min);
    info.tmz_date.tm_hour = static_cast<uInt>(t.tm_hour);
    info.tmz_date.tm_mday = static_cast<uInt>(t.tm_mday);
    info.tmz_date.tm_mon = static_cast<uInt>(t.tm_mon);
    info.tmz_date.tm_year = static_cast<uInt>(t.tm_year + 1900);
    return info;
}

} // namespace

tZipWriter::tZipWriter(const std::string& FileName) : FFileName(FileName) {
    errno = 0;
    FHandle = zipOpen64(FileName.c_str(), APPEND_STATUS_CREATE);
    if (!FHandle) Fail("Cannot create archive", FileName, errno ? errno : EIO);
}

tZipWriter::~tZipWriter() {
    if (FHandle) zipClose(FHandle, nullptr);
}

void tZipWriter::AddBytes(const std::string& EntryName, const void* Data, size_t Size) {
    if (!FHandle) Fail("Archive is closed", FFileName, EBADF);
    const zip_fileinfo info = EntryInfo();
    errno = 0;
    if (zipOpenNewFileInZip64(FHandle, EntryName.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              Z_DEFAULT_COMPRESSION, Size >= 0xFFFFFFFFu ? 1 : 0) != ZIP_OK)
        Fail("Cannot add entry", EntryName, errno ? errno : EIO);
    const auto* bytes = static_cast<const uint8_t*>(Data);
    size_t done = 0;
    bool ok = true;
    while (ok && done < Size) {
        const unsigned chunk = static_cast<unsigned>(std::min<size_t>(Size - done, 1u << 20));
        ok = zipWriteInFileInZip(FHandle, bytes + done, chunk) == ZIP_OK;
        done += chunk;
    }
    const int error = errno ? errno : ENOSPC;
    if (zipCloseFileInZip(FHandle) != ZIP_OK || !ok) Fail("Cannot write entry", EntryName, error);
}

void tZipWriter::AddFile(const std::string& FileName, const std::string& EntryName) {
    const std::vector<uint8_t> bytes = ReadFileBytes(FileName);
    AddBytes(EntryName, bytes.data(), bytes.size());
}

void tZipWriter::Close() {
    if (!FHandle) return;
    void* handle = FHandle;
    FHandle = nullptr;
    errno = 0;
    if (zipClose(handle, nullptr) != ZIP_OK) Fail("Cannot close archive", FFileName, errno ? errno : ENOSPC);
}

} // namespace zx
