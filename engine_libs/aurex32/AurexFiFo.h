#pragma once
// Aurex32's own rings of fixed-size elements. One slot always stays free; a Busy flag makes an
// operation that meets another one fail instead of waiting.
#include <cstdint>
#include <memory>

namespace zx::aurex {

class tFiFo {
public:
    // Null when FiFoSize is not a power of two or not a whole multiple of ElementSize.
    static std::unique_ptr<tFiFo> Create(uint32_t ElementSize, uint32_t FiFoSize);
    virtual ~tFiFo() = default;

    virtual void Clear();
    virtual bool Full() const;
    virtual bool Empty() const;
    virtual bool Store(const void* E);
    virtual bool Retrieve(void* E);
    virtual bool Peek(void* E) const;
    virtual uint8_t SpaceUsed() const;   // in 256ths
    virtual uint32_t SpaceFree() const;  // elements
    virtual void MoveVar(const void* From, void* To) const;
    uint32_t IncPos(uint32_t P) const { return (P + ElementSize) & SizeMask; }

    uint32_t ElementSize;
    uint32_t SizeMask;
    uint32_t InPos = 0;
    uint32_t OutPos = 0;
    uint32_t Count = 0;
    uint8_t Busy = 0;
    std::unique_ptr<uint8_t[]> Buffer;

protected:
    tFiFo(uint32_t ElementSize, uint32_t FiFoSize);
};

class tLongFiFo final : public tFiFo {
public:
    static std::unique_ptr<tLongFiFo> Create(uint32_t Entries);
    void MoveVar(const void* From, void* To) const override;

private:
    explicit tLongFiFo(uint32_t Bytes) : tFiFo(4, Bytes) {}
};

} // namespace zx::aurex
