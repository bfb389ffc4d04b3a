#include "io/MonitorCommands.h"

#include <algorithm>
#include <memory>

#include "foundation/Controller.h"
#include "foundation/LinkCalls.h"
#include "foundation/MonitorSources.h"
#include "modules/CRModule.h"

namespace zx {

namespace {

tCRModule* ControlRoom() { return dynamic_cast<tCRModule*>(ModuleRefs().ControlRoomModule); }

// The source's button is lit in the control room: the engine carries the source now.
bool SourceConnected(const tCRModule& CR, const tAudioSource& Source) {
    const uint8_t button = Source.AssignedButton;
    return button != 0 && button < CR.SourcesSelected.size() && CR.SourcesSelected.test(button);
}

int32_t* SpeakerRoute(tSpeakers& Set, uint16_t Kind, size_t Leg) {
    switch (Kind) {
        case spcSendRoute: return &Set.SpeakerData[Leg].SendRoute;
        case spcReturnRoute: return &Set.SpeakerData[Leg].ReturnRoute;
        case spcOutputRoute: return &Set.SpeakerData[Leg].OutputRoute;
        case spcPreOutputRoute: return Leg < Set.PreOutputRoutes.size() ? &Set.PreOutputRoutes[Leg] : nullptr;
        default: return nullptr;
    }
}

void PassOn(uint16_t Index, int32_t Data, int32_t Value, bool ToNetwork) {
    if (ToNetwork) LinkCalls().NetBroadcastCommand(SourceCommandSection, Index, Data, Value);
}

// A lit source button goes dark before its source loses it.
void Unassign(tAudioSource& Source) {
    tCRModule* cr = ControlRoom();
    const uint8_t button = Source.AssignedButton;
    if (cr && SourceConnected(*cr, Source) && cr->SourceControls[button])
        cr->SourceControls[button]->SetFromSurfaceNow(false, 0);
    Source.AssignedButton = 0;
}

} // namespace

void SourceCommand(uint16_t Index, int32_t Data, int32_t Value, bool ToNetwork) {
    tSourcesList& sources = MonitorSources();
    if (Index == scNewSource) {
        if (Value < 1 || Value > 8) return;
        sources.Add(std::make_unique<tAudioSource>(static_cast<uint8_t>(Value)));
        PassOn(Index, Data, Value, ToNetwork);
        return;
    }
    tAudioSource* source = sources.AudioSource(Data);
    if (!source) return;
    if (Index == scAssignSource) {
        if (Value < 0 || Value > 12) return;
        Unassign(*source);
        source->AssignedButton = static_cast<uint8_t>(Value);
    } else if (Index == scDeleteSource) {
        Unassign(*source);
        sources.FreeItem(source);
    } else {
        return;
    }
    PassOn(Index, Data, Value, ToNetwork);
}

void SourceRenameCommand(int32_t Data, const std::string& Text, bool ToNetwork) {
    tAudioSource* source = MonitorSources().AudioSource(Data);
    if (!source) return;
    source->Name = Text;
    if (ToNetwork) LinkCalls().NetBroadcastCommandText(SourceCommandSection, scRenameSource, Data, Text);
}

void SourceRouteCommand(int32_t Data, int32_t Route, bool ToNetwork) {
    tAudioSource* source = MonitorSources().AudioSource(Data >> 16);
    tFeedMatrix* leg = source && Data >= 0 ? source->GetFeedMatrix(Data & 0xFFFF) : nullptr;
    if (!leg) return;
    tCRModule* cr = ControlRoom();
    const bool connected = cr && SourceConnected(*cr, *source);
    if (connected) cr->ConnectSource(source->AssignedButton, false);
    leg->SignalID = std::max(Route, 0);
    if (connected) cr->ConnectSource(source->AssignedButton, true);
    if (ToNetwork) LinkCalls().NetBroadcastCommand(SourceCommandSection, scSourceRoute, Data, Route);
}

void SpeakerRouteCommand(uint16_t Kind, int32_t Data, int32_t Route, bool ToNetwork) {
    tSpeakers* set = Data >= 0 ? SpeakerSets().Speakers(Data >> 16) : nullptr;
    const size_t leg = static_cast<size_t>(Data & 0xFFFF);
    if (!set || leg >= set->SpeakerData.size()) return;
    int32_t* route = SpeakerRoute(*set, Kind, leg);
    if (!route) return;
    tCRModule* cr = ControlRoom();
    const bool isReturn = Kind == spcReturnRoute;
    if (cr) {
        if (isReturn) cr->DisconnectReturns(*set);
        else cr->DisconnectSpeakers(*set);
    }
    *route = std::max(Route, 0);
    if (cr) {
        if (isReturn) cr->ConnectReturns(*set);
        else cr->ConnectSpeakers(*set);
        cr->ResendCurrentSpeakerOutputs();
    }
    if (ToNetwork) LinkCalls().NetBroadcastCommand(SpeakerCommandSection, Kind, Data, Route);
}

} // namespace zx
