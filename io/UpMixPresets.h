#pragma once
// Up-mix presets: named copies of the feed gains of an audio source of one stereo mode (a
// monitor source, a group buss's group-to-group matrix or a solo mix matrix), recalled onto
// any source of the same mode. One list per session, stored as its own section; edited
// through the preset commands below.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/ChannelServices.h"
#include "foundation/Listeners.h"
#include "foundation/PXLists.h"
#include "foundation/SessionState.h"

namespace zx {

class tChannel;

inline constexpr uint16_t UpMixPresetsObjectID = 236;

class tUpMixPresetsList : public tPXList<tAudioSource>, public tSessionPart {
public:
    tUpMixPresetsList() : tPXList(16, "UpMixPresets") {}

    // Fills an empty list with the stored presets.
    void LoadPresets(tPXStream& S);
    std::unique_ptr<tAudioSource> LoadItem(tPXStream& S) override;
    void StoreItem(tPXStream& S, const tAudioSource& Item) const override;
    std::string ClassName() const override { return "tUpMixPresetsList"; }
};

// The running session's presets.
tUpMixPresetsList& UpMixPresets();
// Puts a list just read in place of the session's.
void ReplaceUpMixPresets(std::unique_ptr<tUpMixPresetsList> List);

// ---- The preset commands (never registered: called directly, passed on as they are) ----

inline constexpr uint16_t UpMixPresetCommandSection = 1640;
inline constexpr int32_t upRecall = 200;
inline constexpr int32_t upNew = 201;
inline constexpr int32_t upUpdate = 204;
inline constexpr int32_t upEditName = 205;
inline constexpr int32_t upRename = 206;
inline constexpr int32_t upDelete = 209;

// The audio source a command source names: up to 65535 an index of the monitor sources;
// above, a channel ID in the upper half: the solo mix matrix of the stereo mode in the low
// byte for the solo channel type, else that channel's group-to-group matrix. Channel
// receives the channel (null for a monitor source). Null when nothing is found.
tAudioSource* CommandAudioSource(int32_t CommandSource, tChannel** Channel = nullptr);

// Actions 200 recall, 201 new, 204 update and 209 delete. Data is the preset index, Value
// the command source; ToNetwork passes a change on to the networked consoles.
void UpMixPresetCommand(int32_t Action, int32_t Data, int32_t Value, bool ToNetwork);
// Action 206: the preset's name becomes the text (its first 15 characters).
void UpMixPresetRename(int32_t Data, const std::string& Text, bool ToNetwork);

// Announced after actions 201, 204, 206 and 209 changed the list (the open presets form refills).
tListenerList<int32_t>& UpMixPresetsChanged();

// A changed group-to-group or solo mix matrix M of channel ChannelID reaches the engine: for
// the solo channel type the solo modules recompute their nodes of M's stereo mode, else the
// channel's group sends resend their group-to-group gains.
void GroupMatrixChanged(uint16_t ChannelID, const tAudioSource& M);
// Announced by that step with the group's channel ID and its matrix (the open group-to-group
// forms showing it redisplay).
tListenerList<uint16_t, const tAudioSource*>& GroupMatricesChanged();
// New gains of a monitor source reach the engine when its source button is lit in the
// control room (the source is let go and connected again).
void MonitorSourceChanged(const tAudioSource& Source);

} // namespace zx
