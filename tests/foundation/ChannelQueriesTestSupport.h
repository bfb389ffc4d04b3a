#pragma once
// A small console whose channels carry the modules and controllers that the channel and
// console queries look at, with stand-ins for the module classes that keep member lists,
// socket users and nodal solo flags.
#include <algorithm>
#include <bit>
#include <memory>
#include <string>
#include <vector>

#include "foundation/ChannelQueries.h"
#include "foundation/Gangs.h"
#include "foundation/SessionState.h"
#include "platform/UnitState.h"
#include "tests/foundation/ModuleTestSupport.h"

namespace zx::querytest {

// A control group or multi: fader modules by position.
class tMemberListModule : public moduletest::tRecordingModule {
public:
    using tRecordingModule::tRecordingModule;
    // Not owned. A null entry is an empty position, so code that walks the members must expect
    // nulls.
    std::vector<tModule*> Members;
    // Counts positions, not faders: gaps are included, and the count does not shrink when a fader
    // leaves.
    int32_t MemberCount() const override { return static_cast<int32_t>(Members.size()); }
    tModule* Member(int32_t Index) const override {
        return Index >= 0 && Index < MemberCount() ? Members[static_cast<size_t>(Index)] : nullptr;
    }
    // Joining at position 3 of an empty list makes the count 4, with positions 0 to 2 null. An
    // occupied position is overwritten, and a negative index is ignored.
    void JoinAt(tModule& Fader, int32_t Index) override {
        if (Index < 0) return;
        if (Index >= MemberCount()) Members.resize(static_cast<size_t>(Index) + 1, nullptr);
        Members[static_cast<size_t>(Index)] = &Fader;
    }
    // Positions are blanked rather than erased, so the faders behind keep their index. The cast is
    // needed because std::replace deduces one type from both the old and the new value.
    void Leave(tModule& Fader) override { std::replace(Members.begin(), Members.end(), &Fader, static_cast<tModule*>(nullptr)); }
};

// An input socket with the modules that use it.
class tSocketModule : public moduletest::tRecordingModule {
public:
    using tRecordingModule::tRecordingModule;
    // Filled directly by the test. Both the count and the tally list come from it, so they cannot
    // disagree.
    std::vector<tModule*> Users;
    int32_t GetUserCount() const override { return static_cast<int32_t>(Users.size()); }
    std::vector<tModule*> GetTallyModules() const override { return Users; }
};

// An aux send with its nodal-solo flag.
class tAuxSendModule : public moduletest::tRecordingModule {
public:
    using tRecordingModule::tRecordingModule;
    bool ActivatedSolo = false;
    bool GetNodalSoloActivatedChannelSolo() const override { return ActivatedSolo; }
    void SetNodalSoloActivatedChannelSolo(bool On) override { ActivatedSolo = On; }
};

// A module whose processing-active answer a test sets.
class tActiveModule : public moduletest::tRecordingModule {
public:
    using tRecordingModule::tRecordingModule;
    bool Active = false;
    bool ProcessingActive() const override { return Active; }
};

class tQueryFactory : public moduletest::tPlainFactory {
public:
    std::unique_ptr<tModule> CreateModule(tChannel& Channel, const tControlID& ID) override {
        switch (ID.Module) {
            case 2: return moduletest::MakeRecording<tAuxSendModule>(Journal, Channel, ID);
            case 4:
            case 28: return moduletest::MakeRecording<tActiveModule>(Journal, Channel, ID);
            case 16: return moduletest::MakeRecording<tMemberListModule>(Journal, Channel, ID);
            case 17: return moduletest::MakeRecording<tSocketModule>(Journal, Channel, ID);
            default: return moduletest::MakeRecording(Journal, Channel, ID);
        }
    }
};

// A form that counts what it was told.
class tCountingForm : public tChannelView {
public:
    // The form enters itself in the channel's list, so constructing one is enough for the channel
    // to notify it.
    explicit tCountingForm(tChannel& aChannel) : Channel(aChannel) { Channel.ChannelForms->Add(this); }
    ~tCountingForm() override {
        // CloseForm may already have taken the form out, hence the look-up before extracting. The
        // channel must still exist here, since its list is read.
        if (Channel.ChannelForms && Channel.ChannelForms->IndexOf(this) >= 0) Channel.ChannelForms->Extract(this);
    }
    // Only leaves the list and deletes nothing, so a test can still read the counters after
    // closing.
    void CloseForm() override { Channel.ChannelForms->Extract(this); }
    void SetSectionLabel() override { ++SectionLabels; }
    void SwitchMulti() override { ++MultiSwitches; }
    // Keeps only the latest pair of answers. The counter tells a call that passed false twice from
    // no call at all.
    void UpdateProcessingActiveSwitches(bool StandardActive, bool BrandedActive) override {
        Standard = StandardActive;
        Branded = BrandedActive;
        ++ProcessingUpdates;
    }
    tChannel& Channel;
    int SectionLabels = 0, MultiSwitches = 0, ProcessingUpdates = 0;
    bool Standard = false, Branded = false;
};

// Carries the 32 bits of the route unchanged inside a float; it is not a numeric conversion, so
// the reader must cast the bits back.
inline float RouteValue(int32_t Route) { return std::bit_cast<float>(Route); }
// The channel ID fills the upper 16 bits and the leg the next 8, with the lowest byte left 0:
// Route(0x0101, 1) is 0x01010100.
inline int32_t Route(uint16_t ChannelID, uint8_t Leg = 0) { return static_cast<int32_t>((ChannelID << 16) | (Leg << 8)); }

class QueryFixture : public moduletest::ModuleFixture {
protected:
    void SetUp() override {
        ModuleFixture::SetUp();
        tUpward<tModuleFactory>::Register(&Queries);
        DefineModules();
        Session().ConsoleType = 14;
    }
    void TearDown() override {
        // The console goes before the factory and definitions it was built with.
        ResetAllUnits();
        ModuleFixture::TearDown();
    }

    void DefineModules() {
        auto& route0 = Defs.Controller(0, 0, 2);
        auto& route1 = Defs.Controller(0, 1, 2);
        auto& alt = Defs.Controller(14, 0, 0);
        auto& listen0 = Defs.Controller(128, 0, 0);
        auto& listen1 = Defs.Controller(128, 1, 0);
        for (uint8_t v : {1, 2}) Defs.Module(1, v, {&route0, &route1, &alt, &listen0, &listen1});
        Defs.Module(11, 0, {&Defs.Controller(56, 0, 0), &listen1});
        std::vector<tControllerLibrary*> fader;
        for (uint8_t p : {33, 3, 16, 18, 19, 27, 31, 223, 231, 252, 253}) fader.push_back(&Defs.Controller(p, 0, 0));
        fader.push_back(&Defs.Controller(255, 0, 4));
        Defs.Module(12, 0, fader);
        for (uint8_t v = 0; v < 4; ++v)
            Defs.Module(2, v, {&Defs.Controller(8), &Defs.Controller(10), &Defs.Controller(242), &Defs.Controller(11)});
        for (uint8_t v : {0, 1})
            Defs.Module(8, v, {&Defs.Controller(0, 0, 2), &Defs.Controller(254, 0, 2), &Defs.Controller(2, 0, 0),
                               &Defs.Controller(225, 0, 0)});
        Defs.Module(5, 0, {&Defs.Controller(11, 3, 0)});
        Defs.Module(5, 1, {&Defs.Controller(22, 1, 2)});
        Defs.Module(14, 0, {&Defs.Controller(254, 0, 2)});
        for (uint8_t v : {0, 1}) Defs.Module(16, v, {&Defs.Controller(29, 0, 0)});
        Defs.Module(17, 0, {&Defs.Controller(253, 0, 0)});
        Defs.Module(18, 0, {&route0, &route1});
        Defs.Module(19, 0, {&Defs.Controller(9), &Defs.Controller(8), &Defs.Controller(5)});
        Defs.Module(21, 0, {&Defs.Controller(128, 0, 0), &route0});
        Defs.Module(26, 0, {&Defs.Controller(225, 0, 0), &Defs.Controller(241, 0, 0)});
        Defs.Module(28, 0, {&Defs.Controller(244, 0, 0)});
        Defs.Module(4, 0, {&Defs.Controller(5, 0, 1)});
        Defs.Module(15, 0, {&route0});
        Defs.Module(31, 0, {&route0});

        // The length is given explicitly and must change with the literal, or added bytes would be
        // cut off.
        for (uint8_t bank = 1; bank <= 4; ++bank)
            Queries.Types[bank] = std::string("\x01\x05\x05\x08\x08\x0c\x02\x0e\x1a\x1c\x04\x13", 12);
        Queries.Types[ctAuxOutputs] = "\x0b\x0c\x0e";
        Queries.Types[ctGroupOutputs] = "\x0b\x0c\x0e";
        Queries.Types[ctControlGroups] = "\x10";
        Queries.Types[ctSolo] = "\x0c\x0e";
        Queries.Types[ctTalkbackInput] = "\x01\x0c\x0e";
        Queries.Types[ctFX] = "\x15";
        Queries.Types[ctMatrixInputs] = "\x01";
        Queries.Types[ctMultis] = "\x10";
        Queries.Types[ctGraphicEQs] = "\x0f";
        Queries.Types[ctCargoRack] = "\x1f";
    }

    // Inputs: 1 mono, 2 stereo, 3 and 4 mono; auxes 1 mono, 2 stereo; groups 1 mono, 2
    // stereo (the master); 2 control groups, 1 multi, 1 matrix input and output, 1 graphic EQ.
    static tConsoleRec Record() {
        // Pairs give the mono count, then the stereo count. The four inputs of {3, 1} match the
        // four bytes of Build's default InputModes.
        return ::testsupport::ConsoleRecOf({.Inputs = {3, 1},
                                            .Auxes = {1, 1},
                                            .Groups = {1, 1},
                                            .ControlGroups = 2,
                                            .MatrixOutputs = 1,
                                            .MatrixInputs = 1,
                                            .GraphicEQs = 1,
                                            .MultiGroups = 1});
    }

    // InputModes holds one stereo mode per input, so a record with other inputs needs its own
    // string. Calling this again destroys the previous console, and references taken from it must
    // not be used afterwards.
    tConsole& Build(const tConsoleRec& Rec = Record(), std::vector<uint16_t> InputIDs = {},
                    std::string InputModes = std::string("\x01\x02\x01\x01", 4)) {
        // Set before the console is constructed, because channels read the global record while
        // they are being built, for example to number their engine channels.
        ConsoleMapGlobals().ConsoleRec = Rec;
        Session().Console = std::make_unique<tConsole>(Rec, std::move(InputIDs), std::vector<uint16_t>{},
                                                       std::vector<uint16_t>{}, std::vector<uint16_t>{},
                                                       std::move(InputModes), "", "", "");
        Con = Session().Console.get();
        return *Con;
    }

    tChannel& Ch(uint16_t ChannelID) {
        tChannel* c = Con->FindChannelID(ChannelID);
        EXPECT_NE(c, nullptr) << "channel " << ChannelID;
        // The expectation above only records the failure. A method returning a reference has
        // nothing to return here, so the throw ends the test.
        if (!c) throw std::runtime_error("missing channel");
        return *c;
    }
    // Null when the channel lacks the controller, while a missing channel throws in Ch.
    tController* Ctl(uint16_t ChannelID, uint8_t Module, uint8_t Band, uint8_t Parameter) {
        return Ch(ChannelID).FindController(Module, Band, Parameter);
    }
    // An FX channel appended to the FX group.
    tChannel& AddFX() {
        tGroup* fx = Con->FindGroup(ctFX);
        // The ID uses the count before the channel is added: with one channel already in the
        // group, the new one gets ctFX * 256 + 1.
        auto ch = std::make_unique<tChannel>(fx, 1, 0, static_cast<uint16_t>(ctFX * 256 + fx->Count()));
        // Taken before the move, which leaves ch empty.
        tChannel* p = ch.get();
        fx->Add(std::move(ch));
        return *p;
    }

    // Registered by address, so it has to outlive the console built with it.
    tQueryFactory Queries;
    // Owned by the session and null until Build, which must therefore come before Ch, Ctl and
    // AddFX.
    tConsole* Con = nullptr;
};

} // namespace zx::querytest
