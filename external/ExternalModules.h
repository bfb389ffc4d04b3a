#pragma once
// The external control module of every input channel, group buss and soft channel: what an
// outside spatial processor or OSC device needs per channel (the kind of external control,
// the external channel or object number, and rotaries and buttons whose meaning depends on
// the kind). Also the map from external channel or object numbers to console channels
// (ExternalChannels), which the modules keep as their channel numbers change.
#include <cstdint>
#include <string>

#include "foundation/ExternalData.h"
#include "foundation/Module.h"
#include "foundation/PXLists.h"
#include "foundation/SessionState.h"
#include "macros/MacroData.h"
#include "platform/ShortString.h"

namespace zx {

class tChannel;

// Kinds of external control (the value of the external type controller) and their elements
// of the console's ExternalOptions.
inline constexpr uint8_t ekNone = 0;
inline constexpr uint8_t ekGenericOSC = 1;
inline constexpr uint8_t ekLISA = 2;
inline constexpr uint8_t ekDnB = 4;
inline constexpr uint8_t ekAFM = 5;
inline constexpr uint8_t ekSpacemap = 6;

// Items of 11 bytes, sorted by the key (the external number), duplicates allowed: size,
// key, area (d&b mapping area or AFM mapping, 0 when none), the console channel's main
// channel type and logical number, and whether it stands for the right object of a stereo
// channel.
class tExternalChannelList : public tDataList {
public:
    static constexpr uint16_t ItemSize = 11;

    tExternalChannelList();

    // The entry of the key that points at the channel, or -1.
    int FindChannelIndex(uint16_t Key, const tChannel& Channel) const;
    bool ContainsChannel(uint8_t ChannelType, uint16_t ChannelNumber) const;
    bool CheckForExtChannelInList(uint16_t Key) const;
    // The console channel of the last entry of the key; null when the key is absent.
    tChannel* ReturnChannelOfExtChannel(uint16_t Key) const;
    // A known pair only takes the new area.
    void AddChannel(uint16_t Key, uint16_t Area, const tChannel& Channel, bool RightLeg);
    void RemoveChannel(uint16_t Key, const tChannel& Channel);
    void RemoveAllChannels() { Clear(); }

    // An incoming external command (a macro command record) applied to the console channels
    // mapped to the external number in its Channel byte; executed with change source 3.
    void ProcessMessage(const tMacroCommandRec& Command) const;
    // A Spacemap command: the low 16 bits of its Index name the object.
    void ProcessMeyerMessage(const tMacroCommandRec& Command) const;

    // The fields of an entry.
    static uint16_t Area(const tDataItem& Item);
    static uint16_t ChannelType(const tDataItem& Item);
    static uint16_t ChannelNumber(const tDataItem& Item);
    static bool RightLeg(const tDataItem& Item);

    std::string ClassName() const override { return "tExternalChannelList"; }
};

// The session's list (capacity 128, "ExtChannelList"): a load builds its own as the values
// reach the external channel controllers of its console.
struct tExternalChannelsPart : tSessionPart {
    tExternalChannelList List;
};
tExternalChannelList& ExternalChannels();
void RemoveAllExternalChannels();

// The current AFM layer (1..12) that incoming AFM commands of a layer must name.
int32_t& CurrentAFMLayer();


class tExternalModule : public tModule {
public:
    tExternalModule(tChannel* Parent, const tControlID& aID);
    // The channel's pair leaves ExternalChannels.
    ~tExternalModule() override;

    tController* FaderControl = nullptr;          // 33 (soft module)
    tController* MuteControl = nullptr;           // 34 (soft module)
    tController* SoloControl = nullptr;           // 3 (soft module)
    tController* ChannelNumberControl = nullptr;  // 5 "external channel"
    tController* ExternalTypeControl = nullptr;   // 9
    tController* ExternalViewControl = nullptr;   // 8
    tController* LISAEnabledControl = nullptr;    // 7
    tController* LISAPanControl = nullptr;        // 10 rotary A
    tController* LISAStereoControl = nullptr;     // 6
    tController* AFMStereoControl = nullptr;      // 19 button E
    tController* LISADistanceControl = nullptr;   // 12 rotary B
    tController* AFMRPanControl = nullptr;        // 20 rotary F
    tController* AFMRDistanceControl = nullptr;   // 22 rotary G
    tController* AFMWidthControl = nullptr;       // 14 rotary C
    tController* AFMWidthRControl = nullptr;      // 29 button J
    tController* AFMSpreadControl = nullptr;      // 24 rotary H
    tController* AFMRevControl = nullptr;         // 16 rotary D
    tController* AFMRevRControl = nullptr;        // 26 rotary I
    tController* AFMSubControl = nullptr;         // 18 rotary E
    tController* AFMSubRControl = nullptr;        // 28 rotary J
    tController* AFMOffsetControl = nullptr;      // never assigned
    tController* AFMDelayControl = nullptr;       // never assigned
    tController* AFMDelayRControl = nullptr;      // 21 button F
    tController* AFMRevMuteControl = nullptr;     // 13 button B
    tController* AFMRevRMuteControl = nullptr;    // 23 button G
    tController* AFMSubMuteControl = nullptr;     // 15 button C
    tController* AFMSubRMuteControl = nullptr;    // 25 button H
    tController* DnBMappingControl = nullptr;     // 11 button A
    tController* AFMMappingControl = nullptr;     // 17 button D
    tController* AFMMappingRControl = nullptr;    // never assigned
    tController* AFMPrevChannelNumber = nullptr;  // 27 button I

    std::string ClassName() const override { return "tExternalModule"; }

    void ResendControllers() override;
    void ProcessOutput(tController& Controller) override;
    void ProcessExternalChannelNumber() override;
    std::string ExternalControllerString(const tController& Controller, float Value) const override;

    // The defaults of the chosen kind of external control.
    void SetDefaults();
    // The channel's fader and mute macros (parameters 33 and 34).
    void CheckFaderStarts(uint8_t ParameterID, int32_t OldPos, int32_t NewPos, int32_t Lower, int32_t Upper);
    bool CheckIfExtChannelNumberInList(uint16_t Number) const;
    // The channel-type short name and number of the channel mapped to Number; "" when none.
    std::string ReturnRealChannelString(uint16_t Number) const;
    // A value as the user gives it (macro editors) as the controller's value.
    float UserToConsoleValue(const tController& Controller, float UserValue) const override;

private:
    tController* Param(uint8_t Parameter) const;
    bool Stereo() const;
};

} // namespace zx
