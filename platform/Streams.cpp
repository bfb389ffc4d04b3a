/*
 * Moves bytes between callers and memory or files through one interface. The concrete streams
 * supply Read, Write and Seek, which report shortfalls by their count, and the TStream helpers
 * build on these to raise errors or copy whole ranges. Each stream has one position shared by
 * reading and writing. The memory streams let Seek place it anywhere and check it when bytes are
 * moved.
 */
#include "platform/Streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/Exceptions.h"

namespace zx {

// Finds the size by seeking to the end and back, so it needs a seekable stream and moves the
// position for a moment. The memory streams override it.
int64_t TStream::GetSize() {
    int64_t pos = Seek(0, TSeekOrigin::soCurrent);
    int64_t size = Seek(0, TSeekOrigin::soEnd);
    Seek(pos, TSeekOrigin::soBeginning);
    return size;
}

void TStream::ReadBuffer(void* buffer, int32_t count) {
    if (count <= 0) return;
    // Taken before Read so that the error names where the block began, not where the data ran out.
    int64_t pos = Position();
    if (Read(buffer, count) != count) RaiseUnexpectedEnd(static_cast<uint64_t>(pos));
}

void TStream::WriteBuffer(const void* buffer, int32_t count) {
    if (count <= 0) return;
    if (Write(buffer, count) != count) throw EInOutError("Stream write error");
}

// Raises when source holds fewer than count bytes; blocks written before that stay written. A
// count of 0 rewinds source first, so its current position is lost.
int64_t TStream::CopyFrom(TStream& source, int64_t count) {
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    int64_t done = 0;
    // The buffer is at most 1 MiB: 2,500,000 bytes go as 1,048,576, 1,048,576 and 402,848. The
    // lower bound of 1 keeps the size valid when source is empty, and the loop then does not run.
    std::vector<uint8_t> buf(std::min<int64_t>(std::max<int64_t>(count, 1), 1 << 20));
    while (done < count) {
        int32_t n = static_cast<int32_t>(std::min<int64_t>(count - done, static_cast<int64_t>(buf.size())));
        source.ReadBuffer(buf.data(), n);
        WriteBuffer(buf.data(), n);
        done += n;
    }
    return done;
}

// --- TMemoryStream

int32_t TMemoryStream::Read(void* buffer, int32_t count) {
    if (count <= 0 || FPos < 0 || static_cast<size_t>(FPos) >= FData.size()) return 0;
    size_t n = std::min(static_cast<size_t>(count), FData.size() - static_cast<size_t>(FPos));
    std::memcpy(buffer, FData.data() + FPos, n);
    FPos += static_cast<int64_t>(n);
    return static_cast<int32_t>(n);
}

int32_t TMemoryStream::Write(const void* buffer, int32_t count) {
    if (count <= 0 || FPos < 0) return 0;
    const auto* src = static_cast<const uint8_t*>(buffer);
    const size_t pos = static_cast<size_t>(FPos);
    // A write past the end leaves zeros in the gap.
    if (pos > FData.size()) FData.resize(pos);
    // Splits the data into bytes that replace existing ones and bytes that are appended. With 10
    // bytes held, position 8 and count 5, two are overwritten and three added, giving size 13.
    const size_t overwrite = std::min(static_cast<size_t>(count), FData.size() - pos);
    if (overwrite > 0) std::memcpy(FData.data() + pos, src, overwrite);
    if (overwrite < static_cast<size_t>(count)) FData.insert(FData.end(), src + overwrite, src + count);
    FPos += count;
    return count;
}

// The result is not clamped: a position before the start or past the end is kept, and Read and
// Write deal with it.
int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
    switch (origin) {
        case TSeekOrigin::soBeginning: FPos = offset; break;
        case TSeekOrigin::soCurrent: FPos += offset; break;
        case TSeekOrigin::soEnd: FPos = static_cast<int64_t>(FData.size()) + offset; break;
    }
    return FPos;
}

void TMemoryStream::SetSize(int64_t newSize) {
    if (newSize < 0) newSize = 0;
    FData.resize(static_cast<size_t>(newSize));
    // Shrinking pulls the position back to the new end; growing leaves it where it was.
    if (FPos > newSize) FPos = newSize;
}

void TMemoryStream::SetCapacity(size_t bytes) {
    if (bytes > FData.capacity()) FData.reserve(bytes);
}

// --- TMemoryViewStream

int32_t TMemoryViewStream::Read(void* buffer, int32_t count) {
    if (count <= 0 || FPos < 0 || static_cast<size_t>(FPos) >= FSize) return 0;
    const size_t n = std::min(static_cast<size_t>(count), FSize - static_cast<size_t>(FPos));
    std::memcpy(buffer, FData + FPos, n);
    FPos += static_cast<int64_t>(n);
    return static_cast<int32_t>(n);
}

int32_t TMemoryViewStream::Write(const void* buffer, int32_t count) {
    (void)buffer;
    (void)count;
    // A count of 0 makes WriteBuffer raise for any non-empty block.
    return 0;
}

int64_t TMemoryViewStream::Seek(int64_t offset, TSeekOrigin origin) {
    switch (origin) {
        case TSeekOrigin::soBeginning: FPos = offset; break;
        case TSeekOrigin::soCurrent: FPos += offset; break;
        case TSeekOrigin::soEnd: FPos = static_cast<int64_t>(FSize) + offset; break;
    }
    return FPos;
}

void TMemoryViewStream::SetSize(int64_t newSize) { (void)newSize; }

// --- TFileStream

TFileStream::TFileStream(const std::string& fileName, uint16_t mode) : FFileName(fileName) {
    int flags = O_CLOEXEC;
    // Tested first because the low two bits of fmCreate are 0 and would otherwise select
    // read-only.
    if ((mode & 0xFF00) == fmCreate) {
        flags |= O_RDWR | O_CREAT | O_TRUNC;
    } else {
        // Just the low two bits choose the access; other bits are ignored, so 0x0042 opens for
        // reading and writing.
        switch (mode & 3) {
            case fmOpenWrite: flags |= O_WRONLY; break;
            case fmOpenReadWrite: flags |= O_RDWR; break;
            default: flags |= O_RDONLY; break;
        }
    }
    FHandle = ::open(fileName.c_str(), flags, 0666);
    if (FHandle < 0) {
        if ((mode & 0xFF00) == fmCreate) throw EInOutError("Cannot create file " + fileName);
        throw EInOutError("Cannot open file " + fileName);
    }
}

TFileStream::~TFileStream() {
    if (FHandle >= 0) ::close(FHandle);
}

// Repeats because the system may deliver less than asked before the end. An error stops the loop
// just as the end of the data does, so the caller sees a short count in both cases.
int32_t TFileStream::Read(void* buffer, int32_t count) {
    if (count <= 0) return 0;
    auto p = static_cast<uint8_t*>(buffer);
    int32_t done = 0;
    while (done < count) {
        ssize_t n = ::read(FHandle, p + done, static_cast<size_t>(count - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<int32_t>(n);
    }
    return done;
}

// Continues after partial writes; a short count means the system refused the rest, and WriteBuffer
// turns that into an exception.
int32_t TFileStream::Write(const void* buffer, int32_t count) {
    if (count <= 0) return 0;
    auto p = static_cast<const uint8_t*>(buffer);
    int32_t done = 0;
    while (done < count) {
        ssize_t n = ::write(FHandle, p + done, static_cast<size_t>(count - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<int32_t>(n);
    }
    return done;
}

// Returns -1 when the system refuses the move, for example to a negative position.
int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
    int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET : origin == TSeekOrigin::soCurrent ? SEEK_CUR : SEEK_END;
    return ::lseek(FHandle, offset, whence);
}

// The position does not move, even when it now lies past the end, unlike in TMemoryStream. Bytes
// gained by growing read as zeros.
void TFileStream::SetSize(int64_t newSize) {
    if (::ftruncate(FHandle, newSize) != 0) RaiseLastOSError("SetSize " + FFileName);
}

// Write leaves its data with the system, which may hold it in memory; fsync waits until it has
// been passed to the disk.
bool TFileStream::Flush() { return ::fsync(FHandle) == 0; }

} // namespace zx
