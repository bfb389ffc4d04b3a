// The macro libraries' registrations: their session sections, the lists the channel records
// refer to and the calls the lower libraries make into them.
#include <algorithm>

#include "foundation/CommandManager.h"
#include "foundation/LogFile.h"
#include "foundation/MacroCalls.h"
#include "macros/MacroCommands.h"
#include "macros/ChMacroCommands.h"
#include "macros/ChMacroData.h"
#include "macros/EncoderData.h"
#include "macros/EncoderFormCalls.h"
#include "macros/MacroData.h"
#include "macros/MurrenIntegration.h"
#include "session/Filing.h"

namespace zx {

namespace {

class tMacroListServices : public tListServices {
public:
    bool Exists(tRefList List) override {
        return List == tRefList::Macros || List == tRefList::Encoders || List == tRefList::ChannelMacros;
    }
    int32_t Count(tRefList List) override {
        switch (List) {
            case tRefList::Macros: return MacrosList().Count();
            case tRefList::Encoders: return EncodersList().Count();
            case tRefList::ChannelMacros: return ChMacrosList().Count();
            default: return 0;
        }
    }
    tListItem* Item(tRefList List, int32_t Index) override {
        switch (List) {
            case tRefList::Macros: return MacrosList().Macro(Index);
            case tRefList::Encoders: return EncodersList().Encoder(Index);
            case tRefList::ChannelMacros: return ChMacrosList().ChMacro(Index);
            default: return nullptr;
        }
    }
    int32_t IndexOf(tRefList List, const tListItem* Item) override {
        switch (List) {
            case tRefList::Macros: return MacrosList().IndexOf(dynamic_cast<const tMacroRec*>(Item));
            case tRefList::Encoders: return EncodersList().IndexOf(dynamic_cast<const tEncoderRec*>(Item));
            case tRefList::ChannelMacros: return ChMacrosList().IndexOf(dynamic_cast<const tChMacroRec*>(Item));
            default: return -1;
        }
    }
};

// Builds the trigger index again from the macros' conditions, in list order.
void RebuildMacroTriggerIndex() {
    CreateMacroTriggerIndex();
    for (tMacroRec* m : MacrosList())
        if (IsConditionalType(m->AssignedType))
            for (const tMacroTriggerRec* t : *m->TriggerList) AddToMacroTriggerList(m, *t);
}

class tMacroCallsImpl : public tMacroCalls {
public:
    // The lists' own operations for these do nothing.
    void FaderMacroTriggered(tListItem&, int32_t, int32_t) override {}
    void MuteMacroTriggered(tListItem&) override {}

    void DeleteMacroTriggersOfChannel(uint16_t ChannelID) override {
        for (tMacroRec* m : MacrosList()) {
            tTriggerList& list = *m->TriggerList;
            for (int32_t i = list.Count() - 1; i >= 0; --i)
                if (list.Items(i)->ChannelID() == ChannelID) {
                    RemoveTriggerFromList(*list.Items(i));
                    list.Delete(i);
                }
        }
        // A key another condition claimed too may have gone with it.
        RebuildMacroTriggerIndex();
    }

    void RemapMacroTriggers(const std::function<uint16_t(uint16_t)>& NewID) override {
        for (tMacroRec* m : MacrosList())
            for (tMacroTriggerRec* t : *m->TriggerList) t->ControlID.SetIDhi(NewID(t->ChannelID()));
        RebuildMacroTriggerIndex();
        // The channel index lists channels by ID.
        CreateChMacroChannelsIndex();
        RebuildChMacroChannelsIndex();
    }

    void NewMacrosList() override {
        // The prev/next slots and the trigger index named the old list's macros.
        MacroData().PrevNextMacros = {};
        ReplaceMacrosList(nullptr);
        CreateMacroTriggerIndex();
        if (!MacroListChanged().Empty()) MacroListChanged().Announce(tMacroListChange{-1, true});
    }
    void NewEncodersList() override { ReplaceEncodersList(nullptr); }
    void NewChMacrosList() override {
        ReplaceChMacrosList(nullptr);
        CreateChMacroChannelsIndex();
    }

    void MapMacroColours(const std::function<uint32_t(uint32_t)>& NewColour) override {
        for (tMacroRec* m : MacrosList()) m->Colour = NewColour(m->Colour);
    }

    void ClearDefaultEncoderAssignments() override { EncodersList().ClearDefaultAssignment(nullptr); }
    void ReceiveEncoderRotary(int32_t Surface, int32_t Index, int32_t Steps) override {
        EncodersList().ReceiveEncoderRotary(Surface, Index, Steps);
    }
    void ReceiveEncoderSwitch(int32_t Surface, int32_t Index, bool Down) override {
        EncodersList().ReceiveEncoderSwitch(Surface, Index, Down);
    }
    void ReceiveInfinityRotary(int32_t Steps) override { EncodersList().ReceiveInfinityRotary(Steps); }
    // The open encoder editor follows the last assigned channel.
    void SetEncoderChannel(tChannel* Channel) override {
        if (EncoderFormCalls().EncoderEditorOpen()) EncoderFormCalls().EncoderChannelChanged(Channel);
    }
    void SetChannelMacroChannel(uint16_t ChannelID) override { ChMacroSetChannelCommand(ChannelID, false); }
    void RecallChMacro(tChannel& Channel, tListItem& Macro, int32_t /*Source*/) override {
        ChMacrosList().RecallChMacro(&Channel, dynamic_cast<tChMacroRec*>(&Macro));
    }

    std::vector<int32_t> MacrosOfCommand(uint16_t CommandGroup, uint16_t Command, uint16_t SubID,
                                         int32_t Count) override {
        std::vector<int32_t> out(static_cast<size_t>(std::max(Count, 0)), -1);
        const tMacrosList& list = MacrosList();
        for (int32_t m = 0; m < list.Count(); ++m)
            for (const tMacroCommandRec* c : *list.Items(m)->CommandList) {
                // A console command's ID holds the sub-ID in its low word, the command in its high one.
                const tControlID id = c->ControlID();
                if (c->CommandGroup() == CommandGroup && id.IDhi() == Command && id.IDlo() == SubID && c->Index() >= 1 &&
                    c->Index() <= Count)
                    out[static_cast<size_t>(c->Index() - 1)] = m;
            }
        return out;
    }
    std::string MacroName(int32_t Index) override {
        const tMacroRec* m = MacrosList().Macro(Index);
        return m ? m->Name.str() : std::string();
    }
    std::string MacroAssignedString(int32_t Index) override {
        const tMacrosList& list = MacrosList();
        return list.GetAssignedString(list.Macro(Index));
    }

    bool IgnoreGPIoff() override { return MacroGlobals().IgnoreGPIoff; }
    void SetIgnoreGPIoff(bool Value) override { MacroGlobals().IgnoreGPIoff = Value; }
    // A bank key of the master section shows its smart-key bank.
    void BankButtonPress(int32_t Index, bool Down) override { MacrosList().BankButtonPress(Index, Down); }
    void AssignButtonPress(bool Down) override { MacrosList().AssignButtonPress(Down); }
    void MacroSwitchReceived(int32_t /*Surface*/, int32_t Key, bool Down) override {
        MacrosList().MacroButtonPress(Key, Down);
    }
    void FireButton(uint8_t Type, uint8_t Index) override { MacrosList().FireButton(Type, Index); }
    void FireMacro(int32_t Index, bool FromNetwork) override { MacrosList().Fire(Index, FromNetwork); }
    // The bytes of one command record, as a peer or a protocol handed them: its size word must
    // lie within them.
    void ExecuteMacroCommand(std::span<const uint8_t> Command, int32_t Source) override {
        std::unique_ptr<tMacroCommandRec> rec;
        try {
            tPXStream S(std::vector<uint8_t>(Command.begin(), Command.end()));
            rec = tMacroCommandRec::Read(S);
        } catch (const std::exception& E) {
            WriteLogLine(std::string("Macro command refused: ") + E.what(), "Macros", "", "ExecuteMacroCommand");
            return;
        }
        zx::ExecuteMacroCommand(*rec, Source);
    }
};

tMacroListServices& ListServices() {
    static tMacroListServices s;
    return s;
}

tMacroCallsImpl& Calls() {
    static tMacroCallsImpl c;
    return c;
}

} // namespace

void RegisterMacroSectionOwners() {
    RegisterSectionOwner(MacrosListObjectID, {LoadMacrosSection, StoreMacrosSection, {}});
    // The encoders list always exists and carries the default assignments even without an
    // encoder; channel macros are kept while there are any (the file's directory has room for
    // 38 sections, fewer than the catalogue has, and an absent list loads as an empty one).
    RegisterSectionOwner(EncodersListObjectID, {LoadEncodersSection, StoreEncodersSection, [] { return true; }});
    RegisterSectionOwner(ChMacrosListObjectID,
                         {LoadChMacrosSection, StoreChMacrosSection, [] { return ChMacrosList().Count() > 0; }});
}

void RegisterMacroServices() {
    tListServicesOf<tRefList::Macros>::Register(&ListServices());
    tListServicesOf<tRefList::Encoders>::Register(&ListServices());
    tListServicesOf<tRefList::ChannelMacros>::Register(&ListServices());
    tUpward<tMacroCalls>::Register(&Calls());
    ListenForBridgeChanges();
    ListenForMurrenSnapshotRecalls();
}

} // namespace zx
