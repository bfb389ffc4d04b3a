// The audio I/O subsystem's registrations.
#include "io/AudioIO.h"

#include "foundation/ChannelServices.h"
#include "foundation/SessionState.h"
#include "io/AudioIOCommands.h"
#include "io/ChannelNames.h"
#include "io/CopyAudio.h"
#include "io/HDSDI.h"
#include "io/Relays.h"
#include "io/IOCalls.h"
#include "io/MatrixInputs.h"
#include "io/Oscillator.h"
#include "session/Filing.h"
#include "snapshots/Presets.h"

namespace zx {

// Each section owner is a set of callbacks filled in here and then moved into the registry under
// its object ID, so the local records must not be used after their registration. Callbacks that a
// section does not need are left unset.
void RegisterPresetSectionOwners() {
    RegisterIOCalls();
    tListServicesOf<tRefList::Presets>::Register(&PresetListServices());

    tSectionOwner presets;
    presets.Load = [](tPXStream& S) { LoadPresetsSection(S); };
    presets.Store = [](tPXStream& S) {
        S.WriteObjectID(PresetsObjectID);
        PresetsList().Store(S);
    };
    // The console's presets outlive a session that holds none.
    presets.Keep = [](tSessionState& Running) {
        // Running's list is const and stays with its session state, so a copy of it replaces the
        // current list.
        if (const tPresetsList* kept = Running.FindPart<tPresetsList>()) ReplacePresetsList(kept->Copy());
    };
    RegisterSectionOwner(PresetsObjectID, std::move(presets));

    tSectionOwner copyAudio;
    copyAudio.Load = [](tPXStream& S) {
        // The object ID is checked before anything is read, as the list's own Load starts after
        // it.
        S.CheckObjectID(CopyAudioPresetsObjectID, "CopyAudioPresetsList");
        ReplaceCopyAudioPresetsList(tCopyAudioPresetsList::Load(S));
    };
    copyAudio.Store = [](tPXStream& S) {
        S.WriteObjectID(CopyAudioPresetsObjectID);
        CopyAudioPresetsList().Store(S);
    };
    RegisterSectionOwner(CopyAudioPresetsObjectID, std::move(copyAudio));

    tSectionOwner names;
    names.Load = [](tPXStream& S) { LoadChannelNamesSection(S); };
    names.Store = [](tPXStream& S) { StoreChannelNamesSection(S); };
    // The names section is the one that supplies Written, answering whether it has anything to
    // store.
    names.Written = [] { return ChannelNamesWritten(); };
    names.Keep = [](tSessionState& Running) {
        // Only the lines are taken over; the list object itself stays in place.
        if (const tChannelNamesList* kept = Running.FindPart<tChannelNamesList>()) ChannelNamesList().Lines = kept->Lines;
    };
    RegisterSectionOwner(ChannelNamesObjectID, std::move(names));

    RegisterCopyAudioPresetCommands();
    RegisterChannelNamesCommands();
    RegisterRelaysCommands();
    RegisterAudioIOCommands();
    RegisterHDSDICommands();
    RegisterOscillatorCommands();
    RegisterMatrixInputsCommands();
}

} // namespace zx
