#pragma once
// The assignable encoders: encoder records with their commands, the session's encoder list
// (section 253) and the encoders' assignments to surface rotaries and channels.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "macros/MacroData.h"

namespace zx {

class tChannel;
class tController;

inline constexpr uint16_t EncodersListObjectID = 253;

// One command of an encoder (16 bytes when made).
class tEncoderCommandRec : public tChannelCommandBlock {
public:
    static constexpr uint16_t HeaderSize = 15;
    static constexpr uint16_t MinSize = 16;

    explicit tEncoderCommandRec(uint16_t aSize = MinSize) : tChannelCommandBlock(MinSize, aSize) {}
    static std::unique_ptr<tEncoderCommandRec> Read(tPXStream& S);
    // A record received as a command's data: null when its size word is below the fixed
    // fields or claims more bytes than came.
    static std::unique_ptr<tEncoderCommandRec> FromReceived(std::span<const uint8_t> Bytes);

private:
    explicit tEncoderCommandRec(std::vector<uint8_t> Block) : tChannelCommandBlock(std::move(Block)) {}
};

class tEncoderCommandList : public tPXList<tEncoderCommandRec> {
public:
    explicit tEncoderCommandList(int aCapacity = 4, const std::string& aDescription = "Encoder CommandList")
        : tPXList(aCapacity, aDescription) {}
    static std::unique_ptr<tEncoderCommandList> Load(tPXStream& S);

    tEncoderCommandRec* CreateItem(int32_t AfterIndex, const tEncoderCommandRec* CommandRec);
    // Steps command Index's target by Change on behalf of surface ToSurface (0..3; -1 for the
    // infinity rotary): a controller by table positions, a console command by its value.
    void Recall(int32_t ToSurface, int32_t Index, int32_t Change) const;
    // Toggles the switch that belongs to the first command's control.
    void RecallSwitch(int32_t ToSurface) const;
    // The switch of a rotary's control; Module 0 (all of Parameter, Module, Band and Channel 0)
    // for none.
    static tControlID GetAssociatedSwitchID(const tControlID& aControlID);
    std::unique_ptr<tEncoderCommandRec> LoadItem(tPXStream& S) override;
    void StoreItem(tPXStream& S, const tEncoderCommandRec& Item) const override;
    int32_t GetHashTotal() const;
};

// One encoder; the first three fields (38 bytes) are stored.
struct tEncoderRec : tListItem {
    static constexpr size_t StoredSize = 38;
    uint16_t ID = 0;
    tShortString<31> Name;
    TColor LEDColour = 0;
    std::unique_ptr<tEncoderCommandList> CommandList;

    std::array<uint8_t, StoredSize> ToBytes() const;
    void FromBytes(const uint8_t* b);
};
using pEncoderRec = tEncoderRec*;

// The surfaces and rotaries of the default assignment.
inline constexpr int32_t EncoderSurfaces = 4;
inline constexpr int32_t EncoderRotaries = 4;

class tEncodersList : public tPXList<tEncoderRec> {
public:
    // The default list: Aux 1 to Aux 4 on the rotaries of every surface.
    tEncodersList();
    // Reads section 253 after its object ID.
    static std::unique_ptr<tEncodersList> Load(tPXStream& S);
    ~tEncodersList() override;

    // Not owned.
    std::array<std::array<pEncoderRec, EncoderRotaries>, EncoderSurfaces> DefaultAssignment{};
    pEncoderRec InfinityAssignment = nullptr;
    // Run-time only: the controller whose tally drives each encoder switch LED.
    std::array<std::array<tController*, EncoderRotaries>, EncoderSurfaces> SwitchControllers{};

    void Store(tPXStream& S) const override;
    std::unique_ptr<tEncoderRec> LoadItem(tPXStream& S) override;
    void StoreItem(tPXStream& S, const tEncoderRec& Item) const override;
    void FreeItem(tEncoderRec* Item) override;

    pEncoderRec CreateItem(int32_t AfterIndex);
    pEncoderRec DuplicateItem(int32_t Index);
    void DeleteEncoder(int32_t Index);
    // Null outside the list.
    pEncoderRec Encoder(int32_t Index) const;
    // Clears the default and infinity assignments of anEncoder, or every one for null.
    void ClearDefaultAssignment(pEncoderRec anEncoder);
    void AssignDefault(int32_t EncoderIndex, int32_t SurfaceIndex, int32_t RotaryIndex);
    void AssignInfinity(int32_t EncoderIndex);
    void AssignToChannel(int32_t EncoderIndex, tChannel* aChannel, int32_t RotaryIndex);
    // Turns the positions the channel records were read with into encoders (none outside
    // the list), for every channel.
    void SetChannelEncoderMacros();
    int32_t GetHashTotal() const;

    // Every command of the encoder in order; nothing for none.
    void RecallEncoder(const tEncoderRec* anEncoder, int32_t ToSurface, int32_t Change) const;
    void RecallSwitch(const tEncoderRec* anEncoder, int32_t ToSurface) const;
    // The selected channel's encoder on the rotary, else the surface's default one.
    pEncoderRec GetAssignedEncoder(int32_t SurfaceIndex, int32_t RotaryIndex) const;
    // The surfaces' events: a rotary turned, a switch pressed, the infinity rotary turned.
    void ReceiveEncoderRotary(int32_t SurfaceIndex, int32_t RotaryIndex, int32_t TurnedBy) const;
    void ReceiveEncoderSwitch(int32_t SurfaceIndex, int32_t SwitchIndex, bool Pressed) const;
    void ReceiveInfinityRotary(int32_t TurnedBy) const;
    // The surface's rotary rings, encoder LCD names and switch LEDs show what is assigned.
    void RefreshSurfaceEncoders(int32_t SurfaceIndex);
    // The rings of every rotary the encoder at EncoderIndex is assigned to.
    void RefreshRotaryRing(int32_t EncoderIndex) const;
    void ClearSwitchController(int32_t SurfaceIndex, int32_t SwitchIndex);
    void SetSwitchController(int32_t SurfaceIndex, int32_t SwitchIndex, const tEncoderCommandRec& Command);
    // Before the console goes: no switch stays in a controller's tally list.
    void ClearSwitchControllers();
    // Where the encoder is assigned, as "L1 C4 R2 A2 oo " (at most 31 characters).
    std::string GetAssignedString(const tEncoderRec* anEncoder) const;

private:
    struct tEmpty {};
    explicit tEncodersList(tEmpty);
    int32_t PositionOf(const tEncoderRec* e) const { return e ? IndexOf(e) : -1; }
};

// The session's encoder state.
struct tEncoderData : tSessionPart {
    tEncoderData();
    ~tEncoderData() override;
    std::unique_ptr<tEncodersList> EncodersList;
};

tEncoderData& EncoderData();
tEncodersList& EncodersList();
void ReplaceEncodersList(std::unique_ptr<tEncodersList> List);

// Section 253.
void LoadEncodersSection(tPXStream& S);
void StoreEncodersSection(tPXStream& S);

} // namespace zx
