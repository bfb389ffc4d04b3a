/*
 * Writes a ZIP archive through minizip. The constructor opens it, each Add call opens one entry,
 * feeds it in pieces and closes it, and Close finishes the archive. FHandle is null once closed,
 * and that is what makes later adds fail. Errors are thrown with an errno value, so errno is saved
 * close to the call that failed.
 */
#include "platform/ZipFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <minizip/zip.h>
#include <zlib.h>

#include "platform/Exceptions.h"
#include "platform/Files.h"

namespace zx {

namespace {

[[noreturn]] void ZipFail(const std::string& What, const std::string& Name, int Error) {
    throw EInOutError(What + " '" + Name + "': " + std::strerror(Error), 0, Error);
}

// The entry's date: now, local time (as archivers show it).
zip_fileinfo ZipEntryInfo() {
    zip_fileinfo info{};
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    info.tmz_date.tm_sec = static_cast<uInt>(t.tm_sec);
    info.tmz_date.tm_min = static_cast<uInt>(t.tm_min);
    info.tmz_date.tm_hour = static_cast<uInt>(t.tm_hour);
    info.tmz_date.tm_mday = static_cast<uInt>(t.tm_mday);
    info.tmz_date.tm_mon = static_cast<uInt>(t.tm_mon);
    // minizip wants the full year but, like tm, months from 0.
    info.tmz_date.tm_year = static_cast<uInt>(t.tm_year + 1900);
    return info;
}

} // namespace

tZipWriter::tZipWriter(const std::string& FileName) : FFileName(FileName) {
    errno = 0;
    FHandle = zipOpen64(FileName.c_str(), APPEND_STATUS_CREATE);
    // minizip can fail without a system call failing; errno then stays at the 0 set above and EIO
    // is reported.
    if (!FHandle) ZipFail("Cannot create archive", FileName, errno ? errno : EIO);
}

tZipWriter::~tZipWriter() {
    if (FHandle) zipClose(FHandle, nullptr);
}

void tZipWriter::OpenEntry(const std::string& EntryName, bool Large) {
    if (!FHandle) ZipFail("Archive is closed", FFileName, EBADF);
    const zip_fileinfo info = ZipEntryInfo();
    errno = 0;
    // The last argument adds the zip64 size fields, which an entry of 0xFFFFFFFF bytes or more
    // needs; it has to be decided before any data is written.
    if (zipOpenNewFileInZip64(FHandle, EntryName.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              Z_DEFAULT_COMPRESSION, Large ? 1 : 0) != ZIP_OK)
        ZipFail("Cannot add entry", EntryName, errno ? errno : EIO);
}

bool tZipWriter::WriteEntry(const void* Data, size_t Size) {
    const auto* bytes = static_cast<const uint8_t*>(Data);
    for (size_t done = 0; done < Size;) {
        // minizip takes the length as an unsigned int, so larger data goes in pieces of at most 1
        // MiB: 2.5 MiB is written as 1, 1 and 0.5. A size of 0 writes nothing and succeeds,
        // leaving an empty entry.
        const unsigned chunk = static_cast<unsigned>(std::min<size_t>(Size - done, 1u << 20));
        if (zipWriteInFileInZip(FHandle, bytes + done, chunk) != ZIP_OK) return false;
        done += chunk;
    }
    return true;
}

void tZipWriter::CloseEntry(const std::string& EntryName, bool Written, int Error) {
    // The close is evaluated first, so the entry is closed even after a failed write. The caller
    // passes the error in because closing may change errno.
    if (zipCloseFileInZip(FHandle) != ZIP_OK || !Written) ZipFail("Cannot write entry", EntryName, Error ? Error : ENOSPC);
}

void tZipWriter::AddBytes(const std::string& EntryName, const void* Data, size_t Size) {
    OpenEntry(EntryName, Size >= 0xFFFFFFFFu);
    // Cleared after OpenEntry, so that the number passed on comes from writing the data.
    errno = 0;
    const bool written = WriteEntry(Data, Size);
    CloseEntry(EntryName, written, errno);
}

void tZipWriter::AddFile(const std::string& FileName, const std::string& EntryName) {
    // Read in pieces: a system log may be larger than is sensible to hold whole.
    const int fd = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw EInOutError("Cannot open file " + FileName, 0, errno);
    // The size only chooses the large format; the loop below copies until read reports the end of
    // the file.
    const int64_t size = FileSizeOf(FileName);
    try {
        OpenEntry(EntryName, size >= 0xFFFFFFFFll);
    } catch (...) {
        ::close(fd);
        // The descriptor has no owning object, so it is closed by hand before the exception goes
        // on.
        throw;
    }
    std::vector<uint8_t> buffer(1u << 16);
    bool written = true;
    int error = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = errno;
            written = false;
            break;
        }
        if (n == 0) break;
        errno = 0;
        if (!WriteEntry(buffer.data(), static_cast<size_t>(n))) {
            // Saved at once, because closing the descriptor below may overwrite errno.
            error = errno;
            written = false;
            break;
        }
    }
    ::close(fd);
    CloseEntry(EntryName, written, error);
}

void tZipWriter::Close() {
    if (!FHandle) return;
    void* handle = FHandle;
    // Cleared before zipClose, so that after a failure the destructor does not close the same
    // handle again; a second Close does nothing.
    FHandle = nullptr;
    errno = 0;
    if (zipClose(handle, nullptr) != ZIP_OK) ZipFail("Cannot close archive", FFileName, errno ? errno : ENOSPC);
}

} // namespace zx
