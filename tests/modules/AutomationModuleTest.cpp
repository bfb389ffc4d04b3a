// The automation module: record and play presses step the channel's automation mode through
// the transition tables, the lamps show the mode, and a mode change reaches every other
// module of the channel and the members of a multi-signal output. No engine message is sent.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "modules/AutomationModule.h"
#include "tests/modules/ModuleFactoryTestSupport.h"
#include "tests/TestConsole.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_AutomationModuleTest {

namespace {

using namespace zx;
using namespace zx::factorytest;

// Every mode a module of the channel was given: "channel module mode".
std::vector<std::string>& ModesGiven() {
    static std::vector<std::string> v;
    return v;
}

// Stands in for every module but the automation module and notes the modes it is given.
class tModeRecordingModule : public tModule {
public:
    using tModule::tModule;
    void ChangeMode(uint8_t NewMode) override {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%04x %d %d", Channel() ? Channel()->DataRec.ID : 0, ID.Module, NewMode);
        ModesGiven().push_back(buf);
    }
};

class tModeFactory : public tModuleFactory {
public:
    std::string ChannelModuleTypes(uint8_t ChannelType) override {
        return ProcessingModuleFactory().ChannelModuleTypes(ChannelType);
    }
    std::unique_ptr<tModule> CreateModule(tChannel& Channel, const tControlID& ID) override {
        if (ID.Module == mtAutomation) return ProcessingModuleFactory().CreateModule(Channel, ID);
        return std::make_unique<tModeRecordingModule>(&Channel, ID);
    }
};

class AutomationModuleTest : public ProcessingModulesFixture {
protected:
    void SetUp() override {
        ProcessingModulesFixture::SetUp();
        tUpward<tModuleFactory>::Register(&Factory);
        ModesGiven().clear();
    }
    void TearDown() override {
        ProcessingModulesFixture::TearDown();
        ModesGiven().clear();
    }
    tConsole& BuildConsole() {
        ChooseModel(21, false);
        Session().Console =
            ::testsupport::NewConsole(::testsupport::ConsoleRecOf({.Inputs = {2}, .Auxes = {1}, .Groups = {1, 1}}));
        Engine.Messages.clear();
        return *Session().Console;
    }
    tAutomationModule& Auto(uint16_t ID) {
        tChannel* ch = Session().Console->FindChannelID(ID);
        EXPECT_NE(ch, nullptr);
        auto* a = ch ? dynamic_cast<tAutomationModule*>(ch->FindFirstModule(mtAutomation)) : nullptr;
        EXPECT_NE(a, nullptr) << std::hex << ID;
        return *a;
    }
    // A press from the surface, as the input queue processes it.
    static void Press(tController& Button) {
        Button.SetFromSurface(false, 1);
        ProcessInputQueue();
    }
    std::vector<std::string> TakeModes() {
        std::vector<std::string> v = std::move(ModesGiven());
        ModesGiven().clear();
        return v;
    }

    tModeFactory Factory;
};

// Every module of channel 0x0100 but the automation module, given mode m.
std::vector<std::string> InputModesOf(const tChannel& Ch, int Mode) {
    std::vector<std::string> v;
    for (const tModule* m : Ch)
        if (m->ID.Module != mtAutomation) v.push_back("0100 " + std::to_string(m->ID.Module) + " " + std::to_string(Mode));
    return v;
}

TEST_F(AutomationModuleTest, PressesFollowTheTransitionTablesAndTheButtonsSnapBack) {
    BuildConsole();
    tAutomationModule& a = Auto(0x0100);
    const tChannel& ch = *a.Channel();
    ASSERT_EQ(a.AutoMode, 1);
    const struct {
        uint8_t Mode, Record, Play, RecordLamp, PlayLamp;
    } table[] = {{1, 4, 2, 0, 0}, {2, 3, 1, 0, 1}, {3, 5, 2, 3, 1}, {4, 1, 2, 1, 0}, {5, 4, 6, 1, 1}, {6, 5, 3, 1, 3}};
    for (const auto& row : table) {
        SCOPED_TRACE(int(row.Mode));
        a.UpdateMode(row.Mode);
        for (tController* button : {a.RecController, a.PlayController}) {
            const float lamp = button == a.RecController ? row.RecordLamp : row.PlayLamp;
            const int asked = button == a.RecController ? row.Record : row.Play;
            ASSERT_EQ(button->OutputValue, lamp);
            TakeModes();
            Press(*button);
            EXPECT_EQ(TakeModes(), InputModesOf(ch, asked));
            // The module's own mode waits for the channel to report it.
            EXPECT_EQ(a.AutoMode, row.Mode);
            EXPECT_EQ(a.ModeController->OutputValue, row.Mode);
            // The button shows its lamp again and takes the next press.
            EXPECT_EQ(button->OutputValue, lamp);
            EXPECT_EQ(button->NextValue, 0.0f);
            Press(*button);
            EXPECT_EQ(TakeModes(), InputModesOf(ch, asked));
            // A release asks for nothing, nor does a 0 that reaches the button directly.
            button->SetFromSurface(false, 0);
            ProcessInputQueue();
            button->DirectInput(0, 0);
            EXPECT_TRUE(TakeModes().empty());
            EXPECT_EQ(button->OutputValue, lamp);
        }
    }
    EXPECT_TRUE(Engine.Messages.empty());
}

TEST_F(AutomationModuleTest, LampsShowTheModeAndFlash) {
    BuildConsole();
    tAutomationModule& a = Auto(0x0100);
    const struct {
        uint8_t Mode;
        float Record, Play;
    } cases[] = {{3, 3, 1}, {6, 1, 3}, {5, 1, 1}, {1, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Mode));
        a.UpdateMode(c.Mode);
        EXPECT_EQ(a.AutoMode, c.Mode);
        EXPECT_EQ(a.ModeController->OutputValue, c.Mode);
        EXPECT_EQ(a.RecController->OutputValue, c.Record);
        EXPECT_EQ(a.PlayController->OutputValue, c.Play);
        EXPECT_EQ(a.RecController->FlashLevel != 0, c.Record == 3);
        EXPECT_EQ(a.PlayController->FlashLevel != 0, c.Play == 3);
    }
    // The same mode again changes nothing; nor does a mode outside 1..6.
    for (uint8_t mode : {1, 0, 7}) {
        a.RecController->SetOutputValue(false, false, 9);
        a.UpdateMode(mode);
        EXPECT_EQ(a.AutoMode, 1);
        EXPECT_EQ(a.RecController->OutputValue, 9.0f) << int(mode);
    }
    EXPECT_TRUE(Engine.Messages.empty());
}

TEST_F(AutomationModuleTest, ModeControllerAsksForItsRoundedValue) {
    BuildConsole();
    tAutomationModule& a = Auto(0x0100);
    const tChannel& ch = *a.Channel();
    a.ModeController->SetFromSurfaceNow(false, 4.6f);
    EXPECT_EQ(TakeModes(), InputModesOf(ch, 5));
    EXPECT_EQ(a.ModeController->OutputValue, 1.0f);
    // A mode outside 1..6 reaches no module.
    for (float v : {0.0f, 7.0f, -1.0f}) {
        a.ModeController->SetFromSurfaceNow(false, v);
        EXPECT_TRUE(TakeModes().empty()) << v;
        EXPECT_EQ(a.ModeController->OutputValue, 1.0f);
    }
}

TEST_F(AutomationModuleTest, StereoGroupPassesItsModeToItsMember) {
    BuildConsole();
    tAutomationModule& group = Auto(0x0601);
    ASSERT_EQ(group.Channel()->DataRec.BussID, 0x0700);
    group.ChangeMode(4);
    int own = 0, member = 0;
    for (const std::string& s : TakeModes()) {
        own += s.rfind("0601 ", 0) == 0;
        member += s.rfind("0700 ", 0) == 0;
        EXPECT_EQ(s.back(), '4') << s;
    }
    EXPECT_EQ(own, group.Channel()->Count() - 1);
    EXPECT_EQ(member, Session().Console->FindChannelID(0x0700)->Count() - 1);
    // A mono group has no member to tell.
    Auto(0x0600).ChangeMode(4);
    for (const std::string& s : TakeModes()) EXPECT_EQ(s.rfind("0600 ", 0), 0u) << s;
}

TEST_F(AutomationModuleTest, TheChannelReportsItsModeToItsAutomationModule) {
    BuildConsole();
    tAutomationModule& a = Auto(0x0100);
    tChannel& ch = *a.Channel();
    ch.AutoModule = &a;
    ch.ChildModeChanged(1, 4);
    EXPECT_EQ(a.AutoMode, 4);
    EXPECT_EQ(a.RecController->OutputValue, 1.0f);
    EXPECT_EQ(a.PlayController->OutputValue, 0.0f);
    ch.ChildModeChanged(4, 1);
    EXPECT_EQ(a.AutoMode, 1);
    EXPECT_EQ(a.RecController->OutputValue, 0.0f);
    ch.AutoModule = nullptr;
}

TEST_F(AutomationModuleTest, GangedModulesActAsIfPressedDirectly) {
    BuildConsole();
    tAutomationModule& a = Auto(0x0100);
    a.GangedInput(*a.PlayController, 1);
    EXPECT_TRUE(TakeModes().empty());   // through the input queue
    ProcessInputQueue();
    EXPECT_EQ(TakeModes(), InputModesOf(*a.Channel(), 2));
    a.GangedTouch(*a.PlayController, true);
    a.GangedTouch(*a.PlayController, false);
    EXPECT_TRUE(TakeModes().empty());
    EXPECT_TRUE(Engine.Messages.empty());
}

}  // namespace

}  // namespace zx::test_AutomationModuleTest
