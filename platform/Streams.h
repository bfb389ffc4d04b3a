#pragma once
// The stream model: read, write, seek, size. Read returns fewer bytes at the end of the
// data; ReadBuffer/WriteBuffer raise when they cannot move all bytes.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace zx {

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

// Open modes as the original platform numbers them.
constexpr uint16_t fmOpenRead = 0x0000;
constexpr uint16_t fmOpenWrite = 0x0001;
constexpr uint16_t fmOpenReadWrite = 0x0002;
constexpr uint16_t fmCreate = 0xFF00;

class TStream {
public:
    virtual ~TStream() = default;
    virtual int32_t Read(void* buffer, int32_t count) = 0;
    virtual int32_t Write(const void* buffer, int32_t count) = 0;
    virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
    virtual int64_t GetSize();
    virtual void SetSize(int64_t newSize) = 0;

    int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
    void SetPosition(int64_t pos) { Seek(pos, TSeekOrigin::soBeginning); }
    int64_t Size() { return GetSize(); }

    // Raise EInOutError "Damaged file: unexpected end of data at position %.8X" when short.
    void ReadBuffer(void* buffer, int32_t count);
    // Raises EInOutError when not all bytes are written.
    void WriteBuffer(const void* buffer, int32_t count);
    // Copies count bytes (0 = all from position 0) from source; returns the bytes copied.
    int64_t CopyFrom(TStream& source, int64_t count);
};

class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::vector<uint8_t> data) : FData(std::move(data)) {}
    int32_t Read(void* buffer, int32_t count) override;
    // Bytes appended are copied in once: room reserved ahead is never zero-filled first.
    int32_t Write(const void* buffer, int32_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t GetSize() override { return static_cast<int64_t>(FData.size()); }
    // Bytes a larger size adds read as zeros.
    void SetSize(int64_t newSize) override;

    // Exactly count bytes from the position, or nothing at all (false) when fewer are left.
    bool ReadExact(void* buffer, size_t count) {
        if (FPos < 0 || count > FData.size() - std::min(static_cast<size_t>(FPos), FData.size())) return false;
        if (count > 0) std::memcpy(buffer, FData.data() + FPos, count);
        FPos += static_cast<int64_t>(count);
        return true;
    }
    // The bytes from the position on, where they lie, and how many (Left); null when the
    // position is outside them. SkipInPlace moves past count of those.
    const uint8_t* InPlace(size_t& Left) const {
        if (FPos < 0 || static_cast<size_t>(FPos) > FData.size()) return Left = 0, nullptr;
        Left = FData.size() - static_cast<size_t>(FPos);
        return FData.data() + FPos;
    }
    void SkipInPlace(size_t count) { FPos += static_cast<int64_t>(count); }

    // Reserved bytes (at least Size).
    size_t Capacity() const { return FData.capacity(); }
    // Reserves room for that many bytes without touching it; never below what is held.
    void SetCapacity(size_t bytes);
    uint8_t* Memory() { return FData.data(); }
    const uint8_t* Memory() const { return FData.data(); }
    std::vector<uint8_t> Bytes() const { return FData; }
    void Clear() {
        std::vector<uint8_t>().swap(FData);
        FPos = 0;
    }
    // Hands the bytes over without a copy; the stream is empty afterwards.
    std::vector<uint8_t> TakeBytes() {
        std::vector<uint8_t> out = std::move(FData);
        Clear();
        return out;
    }

private:
    // Exactly the stream's bytes: its size is the stream's size.
    std::vector<uint8_t> FData;
    int64_t FPos = 0;
};

// Reads bytes it does not own, which must outlive it; its position is its own. Several
// threads may read one buffer at once, each through a stream of its own. Writes fail.
class TMemoryViewStream : public TStream {
public:
    TMemoryViewStream(const uint8_t* data, size_t size) : FData(data), FSize(size) {}
    int32_t Read(void* buffer, int32_t count) override;
    int32_t Write(const void* buffer, int32_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t GetSize() override { return static_cast<int64_t>(FSize); }
    // The bytes are not its own: the size stays.
    void SetSize(int64_t newSize) override;

    // Exactly count bytes from the position, or nothing at all (false) when fewer are left.
    bool ReadExact(void* buffer, size_t count) {
        if (FPos < 0 || count > FSize - std::min(static_cast<size_t>(FPos), FSize)) return false;
        if (count > 0) std::memcpy(buffer, FData + FPos, count);
        FPos += static_cast<int64_t>(count);
        return true;
    }
    // As TMemoryStream's.
    const uint8_t* InPlace(size_t& Left) const {
        if (FPos < 0 || static_cast<size_t>(FPos) > FSize) return Left = 0, nullptr;
        Left = FSize - static_cast<size_t>(FPos);
        return FData + FPos;
    }
    void SkipInPlace(size_t count) { FPos += static_cast<int64_t>(count); }

private:
    const uint8_t* FData;
    size_t FSize;
    int64_t FPos = 0;
};

// A plain unbuffered file stream on a descriptor.
class TFileStream : public TStream {
public:
    // Mode: fmCreate creates or truncates; fmOpenRead, fmOpenWrite, fmOpenReadWrite open existing.
    // Raises EInOutError "Cannot open file %s" / "Cannot create file %s".
    TFileStream(const std::string& fileName, uint16_t mode);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    int32_t Read(void* buffer, int32_t count) override;
    int32_t Write(const void* buffer, int32_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    void SetSize(int64_t newSize) override;
    // Flushes to disk; false on failure.
    bool Flush();
    const std::string& FileName() const { return FFileName; }

private:
    std::string FFileName;
    int FHandle = -1;
};

} // namespace zx
