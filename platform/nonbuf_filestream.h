#pragma once
// File streams that read and write whole files at once: a memory-mapped stream, and a
// stream that collects everything in memory and writes the file only on Commit().
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Streams.h"

namespace zx {

// Reads and writes a file through one mapping of MaxFileSize bytes (the file's own size
// in read mode). The file is held exclusively while the stream lives.
class TNonBufferedFileStream : public TStream {
public:
    // Raises EInOutError "Cannot access file %s\r\nPlease ensure drive is present and write-enabled".
    TNonBufferedFileStream(const std::string& fileName, uint32_t aMaxFileSize, uint16_t mode);
    TNonBufferedFileStream(const std::string& fileName, uint16_t mode)
        : TNonBufferedFileStream(fileName, 2097152, mode) {}
    ~TNonBufferedFileStream() override;
    TNonBufferedFileStream(const TNonBufferedFileStream&) = delete;
    TNonBufferedFileStream& operator=(const TNonBufferedFileStream&) = delete;

    int32_t Read(void* buffer, int32_t count) override;
    // Writes only within MaxFileSize; returns the bytes that fit.
    int32_t Write(const void* buffer, int32_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t GetSize() override { return CurrentFileSize; }
    // Raises "Can't set size in read only TNonBufferedFileStream (%s)" on a read-only stream.
    void SetSize(int64_t newSize) override;
    // The whole mapping, writable (null on a read-only stream or when there is no mapping).
    uint8_t* Memory();

    uint32_t MaxFileSize = 0;
    uint32_t CurrentFileOffset = 0;
    uint32_t CurrentFileSize = 0;
    std::string DiskFilename;
    std::string FileMappingName;

private:
    int FHandle = -1;
    bool FWritable = false;
    uint8_t* FMapping = nullptr;
    size_t FMappingSize = 0;
    int FMapError = 0;
};

// Collects writes in memory; in write and create modes the file is written only by
// Commit() (temporary file in the same folder, flushed, renamed over the target). A stream
// destroyed without a commit leaves the target untouched. Read mode reads the whole file
// into memory; read-write mode works on the file through a mapped stream.
class TNonBufferedFileStreamViaMem : public TStream {
public:
    TNonBufferedFileStreamViaMem(const std::string& fileName, uint16_t mode);
    // A stream over bytes already in memory, for reading (no file behind it).
    explicit TNonBufferedFileStreamViaMem(std::vector<uint8_t> data);
    // An empty in-memory stream for writing, with no file behind it.
    TNonBufferedFileStreamViaMem();
    // A stream reading Size bytes at Data that another holds, without a copy: they must
    // outlive it. Its position is its own (a second reader of a stream's bytes).
    TNonBufferedFileStreamViaMem(const uint8_t* Data, size_t Size);
    ~TNonBufferedFileStreamViaMem() override;

    int32_t Read(void* buffer, int32_t count) override;
    int32_t Write(const void* buffer, int32_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t GetSize() override;
    void SetSize(int64_t newSize) override;
    // Exactly count bytes, or nothing at all (false) when fewer are left or the stream works
    // on a mapped file. Straight from memory: a session is read in millions of small pieces.
    bool ReadExact(void* buffer, size_t count) {
        if (FReadMemory) return FReadMemory->ReadExact(buffer, count);
        if (FReadView) return FReadView->ReadExact(buffer, count);
        return !FShadow && FMemory.ReadExact(buffer, count);
    }
    // The bytes from the position on where they lie in memory, and how many (Left); null when
    // the stream works on a mapped file. SkipInPlace moves past count of those: a record is
    // then taken from where it lies instead of piece by piece.
    const uint8_t* InPlace(size_t& Left) const {
        if (FReadMemory) return FReadMemory->InPlace(Left);
        if (FReadView) return FReadView->InPlace(Left);
        if (!FShadow) return FMemory.InPlace(Left);
        Left = 0;
        return nullptr;
    }
    void SkipInPlace(size_t count) {
        if (FReadMemory) FReadMemory->SkipInPlace(count);
        else if (FReadView) FReadView->SkipInPlace(count);
        else if (!FShadow) FMemory.SkipInPlace(count);
    }
    // The bytes a stream reading from memory of its own reads (the file's, or those it was
    // made over): Size() of them. Null otherwise.
    const uint8_t* ReadMemory() const;

    // Reserves room for a write of about that many bytes in one piece, untouched until written
    // (collecting streams only). A guess too small costs a growth, one too large only address
    // space.
    void SetCapacity(size_t bytes);
    void SetDiskFileName(const std::string& name);
    void SetUseFileStreamForSaver(bool value);
    // Writes what was collected to the file. Raises EInOutError on failure, with the old
    // file untouched. Only in write and create modes.
    void Commit();
    // What was written so far (up to the highest position written), or the data read.
    std::vector<uint8_t> Bytes() const;
    // A stream made over bytes in memory, or one written, hands its bytes back without a
    // copy and is empty afterwards; a stream read from a file gives them as Bytes() does.
    std::vector<uint8_t> TakeBytes();

    const std::string& FileName() const { return FFileName; }
    uint16_t Mode() const { return FMode; }
    int32_t MaxPosition() const { return FMaxPosition; }
    size_t MemoryCapacity() const { return FMemory.Capacity(); }
    // Where a collecting stream's room lies (MemoryCapacity bytes): it moves when the room is
    // outgrown.
    const uint8_t* MemoryRoom() const { return FMemory.Memory(); }

private:
    bool FUseFileStreamForSaver = false;
    std::unique_ptr<TStream> FShadow;
    // FShadow when it is the memory the stream reads from; null otherwise.
    TMemoryStream* FReadMemory = nullptr;
    // FShadow when it reads borrowed bytes; null otherwise.
    TMemoryViewStream* FReadView = nullptr;
    std::string FFileName;
    uint16_t FMode = fmCreate;
    int32_t FMaxPosition = 0;
    TMemoryStream FMemory;
};

// Copies through the streams above; false when FailIfExists and the destination exists,
// or when the copy fails (the destination is then untouched).
bool CopyFileUnbuffered(const std::string& source, const std::string& destination, bool failIfExists);

} // namespace zx
