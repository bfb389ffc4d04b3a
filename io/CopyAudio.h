#pragma once
// Copied audio: an input socket's audio put straight onto unrouted output sockets, and the
// copy-audio presets, named pictures of which input every output socket carries.
//
// The copies themselves are controller values of the socket modules: an input socket's
// copy-to route (its own copy, its listen source) and an output socket's copied-to-by route.
// The presets hang off the session state (CopyAudioPresetsList()).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/PXLists.h"
#include "foundation/SessionState.h"
#include "platform/ShortString.h"

namespace zx {

class tChannel;

inline constexpr uint16_t CopyAudioPresetsObjectID = 229;
inline constexpr uint16_t CopyAudioPresetObjectID = 224;

// The console command sections of copied audio: the presets' commands and the copy itself
// (passed on to the networked consoles only).
inline constexpr uint16_t CopyAudioPresetCommandSection = 2012;
inline constexpr uint16_t CopyAudioCommandSection = 2010;

// Modes of CopyChannelAudio.
inline constexpr uint16_t caCopy = 1;
inline constexpr uint16_t caCopyAsListenSource = 2;   // the input's own copy route

// One output socket in a preset (8 bytes, stored raw).
struct tCopyAudioPresetRec {
    uint16_t OutputSocketID = 0;
    uint16_t InputSocketID = 0;     // 0 none
    bool ListenSource = false;      // the input's own copy route is this output

    static constexpr size_t StoredSize = 8;
    void ToBytes(uint8_t* out) const;
    static tCopyAudioPresetRec FromBytes(const uint8_t* in);
    friend bool operator==(const tCopyAudioPresetRec&, const tCopyAudioPresetRec&) = default;
};

class tCopyAudioPreset {
public:
    // An empty preset.
    tCopyAudioPreset() = default;
    // A preset of the current copies (tCopyAudioPreset.Create).
    static std::unique_ptr<tCopyAudioPreset> Create();
    // Reads a preset (its object ID already checked).
    static std::unique_ptr<tCopyAudioPreset> Load(tPXStream& S);
    void Store(tPXStream& S) const;

    tShortString<31> Name;
    double TimeStored = 0;
    // In console order of the output sockets when taken.
    std::vector<tCopyAudioPresetRec> SocketData;
    int32_t nSockets() const { return static_cast<int32_t>(SocketData.size()); }

    static constexpr uint16_t RecordSize = 12;

    // Takes the copies every output socket carries now.
    void Update();
    // Puts the copies back: an output whose record names no input loses its copy.
    void Recall() const;
    void AddSocket(const tChannel& aSocket);
    // Appends the output sockets of the console group of channel type aGroupID.
    void AddSockets(uint8_t aGroupID);
    // The records of inputs of that channel type name no input any more.
    void RemoveInputSockets(uint8_t aGroupID);
    // The records of outputs of that channel type go.
    void RemoveOutputSockets(uint8_t aGroupID);
};

class tCopyAudioPresetsList : public tPXList<tCopyAudioPreset>, public tSessionPart {
public:
    tCopyAudioPresetsList();
    // Reads the list and LastRecalledIndex (the section's object ID already checked).
    static std::unique_ptr<tCopyAudioPresetsList> Load(tPXStream& S);
    void Store(tPXStream& S) const override;

    // The preset last recalled, updated or created; -1 none.
    int32_t LastRecalledIndex = -1;

    void Clear() override;
    // Appends a preset of the current copies; it becomes the last recalled one.
    tCopyAudioPreset* CreatePreset();
    // Null outside 0 .. Count - 1.
    tCopyAudioPreset* Preset(int32_t anIndex) const;
    // The console added (removed) the socket group of channel type aGroupID.
    void AddSockets(uint8_t aGroupID);
    void RemoveSockets(uint8_t aGroupID);

    std::unique_ptr<tCopyAudioPreset> LoadItem(tPXStream& S) override;
    void StoreItem(tPXStream& S, const tCopyAudioPreset& Item) const override;
    std::string ClassName() const override { return "tCopyAudioPresetsList"; }
};

// The running session's presets (an empty list is made on first use).
tCopyAudioPresetsList& CopyAudioPresetsList();
tCopyAudioPresetsList* FindCopyAudioPresetsList();
// Puts Fresh in place (a new empty list when null) and returns the old one.
std::unique_ptr<tCopyAudioPresetsList> ReplaceCopyAudioPresetsList(std::unique_ptr<tCopyAudioPresetsList> Fresh);
// A copy of the list, taken through the stored form.
std::unique_ptr<tCopyAudioPresetsList> CopyOf(const tCopyAudioPresetsList& List);

// Sets (InputSocketID not 0) or clears the copy of an input socket onto an output socket; a
// routed output, or one the console cannot use, takes no copy. Local passes it on.
void CopyChannelAudio(uint16_t Mode, uint16_t OutputSocketID, uint16_t InputSocketID, bool Local);
// A copy received from a networked console (section 2010, never in the command list): Mode
// is the sub-ID, the sockets come as the command's index and value. Applied as a local copy,
// not passed on; an unknown mode or a socket ID outside 16 bits (an output of 0) is dropped.
void ReceiveCopyChannelAudio(uint16_t Mode, int32_t OutputSocketID, int32_t InputSocketID);

// The commands of section 2012 (registered by RegisterCopyAudioPresetCommands).
void RecallCopyAudioPresetCommand(int32_t Index, bool Local);
void NewCopyAudioPresetCommand(bool Local);
void UpdateCopyAudioPresetCommand(int32_t Index, bool Local);
void RenameCopyAudioPresetCommand(int32_t Index, const std::string& Text, bool Local);
void ClearAllCopiedAudioCommand();
void DeleteCopyAudioPresetCommand(int32_t Index, bool Local);
void RegisterCopyAudioPresetCommands();

} // namespace zx
