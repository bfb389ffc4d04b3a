/*
 * Provides two file streams and a file copy built on them. The first maps the file and copies to
 * and from the mapping, keeping its own offset and logical size. The second either collects writes
 * in memory until Commit puts the file in place, or passes its calls to a shadow stream: a mapped
 * file for read-write, a memory stream or view for reading. Whether FShadow is set decides the
 * path in nearly all its methods, and it does not change after construction.
 */
#include "platform/nonbuf_filestream.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/Exceptions.h"
#include "platform/Files.h"

namespace zx {

// --- TNonBufferedFileStream

TNonBufferedFileStream::TNonBufferedFileStream(const std::string& fileName, uint32_t aMaxFileSize, uint16_t mode)
    : DiskFilename(fileName), FileMappingName(ExtractFileName(fileName)) {
    int flags = O_CLOEXEC;
    // Create is recognised by the high byte alone, so the low byte may hold other bits; the modes
    // after it are told apart by single bits.
    if ((mode & 0xFF00) == fmCreate) {
        flags |= O_RDWR | O_CREAT | O_TRUNC;
        FWritable = true;
    } else if (mode & fmOpenReadWrite) {
        flags |= O_RDWR;
        FWritable = true;
    } else if (mode & fmOpenWrite) {
        // Opened for reading too, because a shared writable mapping needs a descriptor that can
        // read.
        flags |= O_RDWR | O_TRUNC;
        FWritable = true;
    } else {
        flags |= O_RDONLY;
        // A reader maps just the file as it is, whatever maximum the caller gave.
        aMaxFileSize = 0;
    }
    FHandle = ::open(fileName.c_str(), flags, 0666);
    // Writers exclude everyone and readers share. The lock does not wait: one held elsewhere ends
    // in the same exception as a failed open.
    if (FHandle >= 0 && ::flock(FHandle, (FWritable ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        ::close(FHandle);
        FHandle = -1;
    }
    if (FHandle < 0)
        throw EInOutError(FormatText("Cannot access file %s\r\nPlease ensure drive is present and write-enabled",
                                     fileName.c_str()));
    struct stat st;
    CurrentFileSize = (::fstat(FHandle, &st) == 0) ? static_cast<uint32_t>(st.st_size) : 0;
    MaxFileSize = aMaxFileSize == 0 ? CurrentFileSize : aMaxFileSize;
    // A mapping larger than the file grows the file to the mapping's size; the destructor
    // cuts it back to the logical size.
    if (FWritable && MaxFileSize > CurrentFileSize && ::ftruncate(FHandle, MaxFileSize) != 0) FMapError = errno;
    FMappingSize = MaxFileSize;
    // mmap refuses a length of 0, so an empty file has no mapping and Write then takes nothing.
    // Creating a file to be written here therefore needs a maximum size above 0.
    if (FMappingSize > 0 && FMapError == 0) {
        void* p = ::mmap(nullptr, FMappingSize, FWritable ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, FHandle, 0);
        if (p == MAP_FAILED) FMapError = errno;
        else FMapping = static_cast<uint8_t*>(p);
    }
}

// The order matters: flush and unmap first, then cut the file, so that no live mapping reaches
// past its end. Closing the descriptor comes last and also releases the lock.
TNonBufferedFileStream::~TNonBufferedFileStream() {
    if (FMapping) {
        if (FWritable) ::msync(FMapping, FMappingSize, MS_SYNC);
        ::munmap(FMapping, FMappingSize);
    }
    if (FHandle >= 0) {
        if (FWritable) {
            struct stat st;
            // A file of 1000 bytes mapped at 1500 and written up to 1200 is cut here from 1500 to
            // 1200.
            if (::fstat(FHandle, &st) == 0 && static_cast<uint64_t>(st.st_size) != CurrentFileSize)
                (void)::ftruncate(FHandle, CurrentFileSize);
            ::fsync(FHandle);
        }
        ::close(FHandle);
    }
}

int32_t TNonBufferedFileStream::Read(void* buffer, int32_t count) {
    if (count <= 0 || CurrentFileOffset >= CurrentFileSize) return 0;
    // Reads stop at the logical size: with 100 bytes and the offset at 90, a request for 20 gives
    // 10.
    uint32_t n = std::min<uint32_t>(static_cast<uint32_t>(count), CurrentFileSize - CurrentFileOffset);
    if (!FMapping) {
        if (FMapError) throw EOSError(std::strerror(FMapError), FMapError);
        return 0;
    }
    // SetSize can raise the logical size beyond the mapping; this second limit keeps the copy
    // inside it.
    n = std::min<uint32_t>(n, static_cast<uint32_t>(FMappingSize > CurrentFileOffset ? FMappingSize - CurrentFileOffset : 0));
    std::memcpy(buffer, FMapping + CurrentFileOffset, n);
    CurrentFileOffset += n;
    return static_cast<int32_t>(n);
}

int32_t TNonBufferedFileStream::Write(const void* buffer, int32_t count) {
    if (count <= 0 || !FWritable || !FMapping || CurrentFileOffset >= FMappingSize) return 0;
    // The mapping never grows, so a write past its end is shortened: at offset 1400 of 1500, 200
    // bytes become 100. Callers must look at the returned count.
    uint32_t n = std::min<uint32_t>(static_cast<uint32_t>(count), static_cast<uint32_t>(FMappingSize - CurrentFileOffset));
    std::memcpy(FMapping + CurrentFileOffset, buffer, n);
    // The flush that follows starts at the mapping's first byte, as msync needs a page-aligned
    // address, and rounds the new offset up to 4096: 5000 flushes 8192 bytes.
    CurrentFileOffset += n;
    ::msync(FMapping, (CurrentFileOffset + 4095u) & ~4095u, MS_SYNC);
    if (CurrentFileOffset > CurrentFileSize) CurrentFileSize = CurrentFileOffset;
    return static_cast<int32_t>(n);
}

int64_t TNonBufferedFileStream::Seek(int64_t offset, TSeekOrigin origin) {
    int64_t pos = CurrentFileOffset;
    switch (origin) {
        case TSeekOrigin::soBeginning: pos = offset; break;
        case TSeekOrigin::soCurrent: pos += offset; break;
        // The offset counts back from the end: 10 in a file of 100 bytes gives 90.
        case TSeekOrigin::soEnd: pos = static_cast<int64_t>(CurrentFileSize) - offset; break;
    }
    // A position before the start becomes 0. One past the end is kept; Read then returns 0.
    CurrentFileOffset = static_cast<uint32_t>(std::max<int64_t>(pos, 0));
    return CurrentFileOffset;
}

void TNonBufferedFileStream::SetSize(int64_t newSize) {
    if (!FWritable)
        throw EInOutError(FormatText("Can't set size in read only TNonBufferedFileStream (%s)", DiskFilename.c_str()));
    // Changes only the logical size. The file keeps its mapped length until the destructor adjusts
    // it, and the offset is not moved.
    CurrentFileSize = static_cast<uint32_t>(std::max<int64_t>(newSize, 0));
}

// Null for a read-only stream and also when nothing is mapped; the pointer is good only while the
// stream lives.
uint8_t* TNonBufferedFileStream::Memory() { return FWritable ? FMapping : nullptr; }

// --- TNonBufferedFileStreamViaMem

TNonBufferedFileStreamViaMem::TNonBufferedFileStreamViaMem(const std::string& fileName, uint16_t mode)
    : FFileName(fileName), FMode(mode) {
    // With no shadow, later calls work on FMemory and the file is not touched before Commit.
    if ((mode & 0xFF00) == fmCreate || mode == fmOpenWrite) return;   // collect in memory
    if (mode == fmOpenReadWrite) {
        int64_t s = FileSizeOf(fileName);
        if (s < 0)
            throw EInOutError(FormatText("Cannot access file %s\r\nPlease ensure drive is present and write-enabled",
                                         fileName.c_str()));
        // The mapping gets half the size again as room to grow: 1000 bytes are mapped as 1500, and
        // what stays unused is cut off when the shadow is destroyed.
        FShadow = std::make_unique<TNonBufferedFileStream>(fileName, static_cast<uint32_t>(s + s / 2), mode);
        return;
    }
    // Read: the whole file at once.
    if (!FileExists(fileName)) throw EInOutError("Cannot open file " + fileName);
    auto memory = std::make_unique<TMemoryStream>(ReadFileBytes(fileName));
    // A plain pointer to the object that FShadow owns, taken before the move empties the local
    // one; the object itself stays where it is.
    FReadMemory = memory.get();
    FShadow = std::move(memory);
}

TNonBufferedFileStreamViaMem::TNonBufferedFileStreamViaMem(std::vector<uint8_t> data) : FMode(fmOpenRead) {
    auto memory = std::make_unique<TMemoryStream>(std::move(data));
    FReadMemory = memory.get();
    FShadow = std::move(memory);
}

TNonBufferedFileStreamViaMem::TNonBufferedFileStreamViaMem() : FMode(fmCreate) {}

TNonBufferedFileStreamViaMem::TNonBufferedFileStreamViaMem(const uint8_t* Data, size_t Size) : FMode(fmOpenRead) {
    auto view = std::make_unique<TMemoryViewStream>(Data, Size);
    FReadView = view.get();
    FShadow = std::move(view);
}

// Gives a pointer only for a stream that read a file whole or was made over a vector; the other
// kinds return null.
const uint8_t* TNonBufferedFileStreamViaMem::ReadMemory() const {
    if (FReadMemory) return FReadMemory->Memory();
    return nullptr;
}

TNonBufferedFileStreamViaMem::~TNonBufferedFileStreamViaMem() = default;

int32_t TNonBufferedFileStreamViaMem::Read(void* buffer, int32_t count) {
    return FShadow ? FShadow->Read(buffer, count) : FMemory.Read(buffer, count);
}

int32_t TNonBufferedFileStreamViaMem::Write(const void* buffer, int32_t count) {
    if (FShadow) return FShadow->Write(buffer, count);
    if (count <= 0) return 0;
    int64_t end = FMemory.Position() + count;
    // FMaxPosition is the furthest end of any write. Seeking back to overwrite a header leaves it
    // alone, so Commit still writes everything.
    if (end > FMaxPosition) {
        // Whole MiB, and at least half as much again: a large save grows its buffer a few
        // times, not once per MiB with a copy of everything written so far each time.
        if (static_cast<size_t>(end) > FMemory.Capacity()) {
            // With 4 MiB full, one more byte asks for 6 MiB, and the rounding below makes it 7. A
            // first write of 10 bytes reserves 1 MiB.
            const int64_t wanted = std::max(end, static_cast<int64_t>(FMemory.Capacity() / 2 * 3));
            FMemory.SetCapacity(static_cast<size_t>((wanted + 1048576) & ~int64_t(0xFFFFF)));
        }
        FMaxPosition = static_cast<int32_t>(end);
    }
    return FMemory.Write(buffer, count);
}

int64_t TNonBufferedFileStreamViaMem::Seek(int64_t offset, TSeekOrigin origin) {
    return FShadow ? FShadow->Seek(offset, origin) : FMemory.Seek(offset, origin);
}

int64_t TNonBufferedFileStreamViaMem::GetSize() { return FShadow ? FShadow->GetSize() : FMemory.GetSize(); }

void TNonBufferedFileStreamViaMem::SetSize(int64_t newSize) {
    if (FShadow) return;
    FMemory.SetSize(newSize);
    // Shrinking lowers the mark, but enlarging does not raise it, so Commit and Bytes still go by
    // what was written.
    if (FMaxPosition > newSize) FMaxPosition = static_cast<int32_t>(newSize);
}

void TNonBufferedFileStreamViaMem::SetCapacity(size_t bytes) {
    if (!FShadow) FMemory.SetCapacity(bytes);
}

void TNonBufferedFileStreamViaMem::SetDiskFileName(const std::string& name) {
    // A stream with a shadow keeps its name, as its source was settled at construction.
    if (!FShadow) FFileName = name;
}

void TNonBufferedFileStreamViaMem::SetUseFileStreamForSaver(bool value) {
    if (!FShadow) FUseFileStreamForSaver = value;
}

void TNonBufferedFileStreamViaMem::Commit() {
    if (FShadow) return;   // read modes write nothing; read-write wrote through its mapping
    if (FFileName.empty()) throw EInOutError("No file name to write to");
    std::string folder = ExtractFilePath(FFileName);
    if (!folder.empty() && !DirectoryExists(folder)) ForceDirectories(folder);
    // Cuts the buffer to what was written, dropping any size set beyond it.
    FMemory.SetSize(FMaxPosition);
    // Both saver kinds end in the same place: a complete new file renamed over the old one.
    WriteFileAtomic(FFileName, FMemory.Memory(), static_cast<size_t>(FMaxPosition));
}

std::vector<uint8_t> TNonBufferedFileStreamViaMem::Bytes() const {
    if (FShadow) {
        // Only a shadow that is a memory stream can give its bytes; any other kind yields an empty
        // vector.
        if (auto m = dynamic_cast<const TMemoryStream*>(FShadow.get())) return m->Bytes();
        return {};
    }
    std::vector<uint8_t> out(FMemory.Memory(), FMemory.Memory() + FMaxPosition);
    return out;
}

std::vector<uint8_t> TNonBufferedFileStreamViaMem::TakeBytes() {
    // The cast of a null FShadow is null as well, so a collecting stream passes both tests and
    // reaches the code below.
    if (auto m = dynamic_cast<TMemoryStream*>(FShadow.get())) return m->TakeBytes();
    if (FShadow) return Bytes();
    // What was written goes over whole: a save of a large show would otherwise hold its
    // bytes twice. The stream is empty afterwards, like one made over bytes.
    FMemory.SetSize(FMaxPosition);
    // Reset only after SetSize has used it; left as it was, a later Bytes would read beyond the
    // emptied buffer.
    FMaxPosition = 0;
    return FMemory.TakeBytes();
}

// Copies by way of memory, so the destination is not touched until the source has been read. Any
// Exception on the way is turned into false.
bool CopyFileUnbuffered(const std::string& source, const std::string& destination, bool failIfExists) {
    if (failIfExists && FileExists(destination)) return false;
    try {
        TNonBufferedFileStream src(source, fmOpenRead);
        TNonBufferedFileStreamViaMem dst(destination, fmCreate);
        std::vector<uint8_t> buf(src.GetSize());
        // An empty source skips the transfer, but Commit still runs and creates an empty
        // destination.
        if (!buf.empty()) {
            src.ReadBuffer(buf.data(), static_cast<int32_t>(buf.size()));
            dst.WriteBuffer(buf.data(), static_cast<int32_t>(buf.size()));
        }
        dst.Commit();
        return true;
    } catch (const Exception&) {
        return false;
    }
}

} // namespace zx
