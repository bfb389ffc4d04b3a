#pragma once
// The converter's main form and channel grid over consoles of the console models built with
// the processing modules, wired as the program is, for the tests of the conversion steps.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Group.h"
#include "foundation/SessionState.h"
#include "foundation/SocketMap.h"
#include "platform/widgets/Forms.h"
#include "platform/MainThread.h"
#include "platform/UnitState.h"
#include "session/forms/ChannelGrid.h"
#include "session/forms/MainUnit.h"
#include "tests/TestHex.h"
#include "tests/modules/ModuleFactoryTestSupport.h"

namespace zx::converttest {

class ConvertFixture : public factorytest::ProcessingModulesFixture {
protected:
    void SetUp() override {
        ProcessingModulesFixture::SetUp();
        WireProgram();
        Application().Initialize();
        Form = CreateForm<TMainForm>(nullptr);
    }
    void TearDown() override {
        Form->Free();
        MainThreadQueue().Drain();
        FreeConsole();
        ResetAllUnits();
        ProcessingModulesFixture::TearDown();
    }

    // The destination chosen on the main form.
    void Destination(uint8_t Type, uint8_t Extension = 0, uint8_t Column = 0) {
        tDestinationChoice& m = DestinationChoice();
        m.DestConsoleType = Type;
        m.DestExtension = Extension;
        m.DestVariantColumn = Column;
        m.Dest96kHz = false;
        m.DestBusMode = 1;
    }
    // The channel grid of the main form, filled from the running console.
    TChannelGridForm& Grid() {
        if (!MainUnit().ChannelGridForm) {
            MainUnit().ChannelGridForm = CreateForm<TChannelGridForm>(Form);
            MainUnit().ChannelGridForm->GetValues();
        }
        return *MainUnit().ChannelGridForm;
    }
    // Marks for deletion in the grid's sets, by channel ID.
    static void Mark(std::initializer_list<uint16_t> IDs) {
        for (uint16_t id : IDs) ChannelGridMarks().DeletionSets[size_t((id >> 8) - 1)].set(id & 0xFF);
    }

    tConsole& C() { return *Session().Console; }
    tChannel* Ch(uint16_t ID) { return Session().Console->FindChannelID(ID); }
    tChannel* Named(const std::string& Title) {
        for (tGroup* g : C())
            for (tChannel* ch : *g)
                if (ch->DataRec.Title.str() == Title) return ch;
        return nullptr;
    }
    int32_t Count(uint8_t acType) {
        const tGroup* g = C().FindGroup(acType);
        return g ? g->Count() : -1;
    }
    // The IDs of a group's channels in list order.
    std::vector<uint16_t> IDs(uint8_t acType) {
        std::vector<uint16_t> v;
        if (const tGroup* g = C().FindGroup(acType))
            for (const tChannel* ch : *g) v.push_back(ch->DataRec.ID);
        return v;
    }

    TMainForm* Form = nullptr;
};

// Card slot codes of a rack record: the bytes at 2 + 6k (inputs 0..7), then at 50 + 6k
// (outputs 0..7).
inline std::string RackSlotCodes(int32_t nRack) {
    const auto b = Rack(nRack).ToBytes();
    std::vector<uint8_t> v;
    for (size_t k = 0; k < 8; ++k) v.push_back(b[2 + 6 * k]);
    for (size_t k = 0; k < 8; ++k) v.push_back(b[50 + 6 * k]);
    return ToHex(v);
}

} // namespace zx::converttest
