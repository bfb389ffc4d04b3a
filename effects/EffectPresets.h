#pragma once
// Effect presets: channel presets of FX channels, told apart by their program. The factory
// presets (one per program, in groups, locked), the name of a new effect preset, and the
// commands that recall an effect preset onto an FX channel and delete an FX channel. The
// presets themselves live in the console's one preset list, which serves them through
// tFXPresetList.
#include <cstdint>
#include <string>

#include "foundation/Listeners.h"
#include "foundation/SessionState.h"
#include "foundation/Upward.h"

namespace zx {

class tChannel;
class tGroup;

// What an effect preset made here carries besides its channel snapshot.
struct tFXPresetFields {
    std::string Name;        // at most 31 characters
    std::string GroupName;
    uint16_t FXResource = 0;
    uint8_t LockFlag = 0;    // 2: a factory preset
    double TimeStored = 0;
};

// The console's preset list as the effect presets use it.
class tFXPresetList {
public:
    virtual ~tFXPresetList() = default;
    virtual int32_t Count() = 0;
    // Of the preset at Index (an index outside the list: 0 and empty).
    virtual uint16_t FXResource(int32_t Index) = 0;
    virtual uint8_t LockFlag(int32_t Index) = 0;
    virtual std::string Name(int32_t Index) = 0;
    // A preset made from Source (its title and controller values) with the fields set: it
    // takes Index's place (the preset there is freed), or is appended when Index is -1.
    virtual void PutPreset(int32_t Index, tChannel& Source, const tFXPresetFields& Fields) = 0;
    // Recalls the preset at Index onto the channel for the effect module only and makes it
    // the channel's preset; false for an index outside the list.
    virtual bool RecallFXPreset(int32_t Index, tChannel& Channel) = 0;
    // The insert-rack type the preset holds (module 31, parameter 128 of its first channel
    // snapshot, rounded); -1 when it holds none.
    virtual int32_t RackType(int32_t Index) = 0;
    // Recalls the preset at Index onto the channel as the general preset recall does and
    // makes it the channel's preset; false for an index outside the list.
    virtual bool RecallPreset(int32_t Index, tChannel& Channel) = 0;
};
// The list registered as tUpward<tFXPresetList>; null when none (the effect presets then do
// nothing and the log says so once).
tFXPresetList* FXPresetList();
// The presets of the running session (its section 219) as the effect presets use them; the
// composition root registers it.
tFXPresetList& SessionFXPresetList();

// The group of a program's factory preset; empty for a program without one.
std::string FXPresetGroupName(uint16_t ProgramID);
// Builds the factory presets into the preset list, one per program: a factory preset there
// already is replaced in place, a missing one appended; user presets are never touched.
// OnCreation: only while the list is empty.
void CreateFactoryFXPresets(tGroup& FXGroup, bool OnCreation);
// The name of a new preset made from an FX channel of that title: the title without its
// number and the next free number of the effect presets of that name.
std::string NextFXPresetName(const std::string& Title);

// Command 439/200 "Recall FX Preset" and 440/0 "Delete FX".
void RecallFXPresetCommand(int32_t PresetIndex, int32_t Data, bool Send);
void DeleteFXCommand(int32_t Data, bool Send);
void RegisterFXPresetCommands();

// Changes of the running session's FX channels that several views follow: a session part, so
// a replaced session drops their subscribers with it.
struct tFXListeners : tSessionPart {
    // An FX channel came, went or changed its effect: the effects list shows its panels again.
    tListenerList<> ChannelsChanged{"Effects.ChannelsChanged"};
    // An FX channel changed its effect: the macro editor lists the FX commands again.
    tListenerList<> EffectChanged{"Effects.EffectChanged"};
};
tFXListeners& FXListeners();

} // namespace zx
