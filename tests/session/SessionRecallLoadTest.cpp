// A loaded session gives every controller its saved value: through the reader alone and
// through the converter's main form, channel by channel, and the snapshot the form takes after
// the load (what a save stores) holds the same values.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/Channel.h"
#include "foundation/Controller.h"
#include "foundation/Group.h"
#include "foundation/RTControls.h"
#include "foundation/SessionState.h"
#include "tests/session/MainUnitTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_SessionRecallLoadTest {

using namespace zx;
using namespace zx::mainunittest;

namespace {

struct tSavedValue {
    uint8_t Module, Band, Parameter;
    // The value of the k-th input channel.
    std::function<float(int)> ValueOf;
};

const std::vector<tSavedValue>& SavedValues() {
    static const std::vector<tSavedValue> values = {
        {12, 0, 33, [](int k) { return -30.0f - 0.5f * static_cast<float>(k); }},   // fader
        {2, 0, 1, [](int k) { return -20.0f - static_cast<float>(k); }},            // first aux send level
        {2, 0, 2, [](int k) { return static_cast<float>(k % 2); }},                 // first aux send on
    };
    return values;
}

class SessionRecallLoad : public MainFormFixture {
protected:
    // The input channels of the running console, in group order.
    static std::vector<tChannel*> Inputs() {
        std::vector<tChannel*> out;
        for (uint8_t t = 1; t <= 4; ++t)
            if (tGroup* g = Console()->FindGroup(t))
                for (tChannel* ch : *g) out.push_back(ch);
        return out;
    }

    // A type-14 session whose inputs carry values other than their defaults; the running
    // session is left empty afterwards.
    std::string WriteSessionWithValues() {
        const tConsoleRec rec = RecFor(14, 0, 1);
        ConsoleMapGlobals().ConsoleRec = rec;
        sessiontest::BuildConsole(14, rec);
        const std::vector<tChannel*> inputs = Inputs();
        EXPECT_GE(inputs.size(), 8u);
        for (size_t k = 0; k < inputs.size(); ++k)
            for (const tSavedValue& v : SavedValues()) {
                tController* c = inputs[k]->FindController(v.Module, v.Band, v.Parameter);
                EXPECT_NE(c, nullptr);
                if (!c) continue;
                c->Value = c->OutputValue = c->NextValue = v.ValueOf(static_cast<int>(k));
            }
        sessiontest::tSessionBuilder b;
        b.ConsoleType = 14;
        b.ConsoleRec = rec;
        b.AddRunningSession();
        const std::string file = b.Write(Folder + "/values.ses");
        ResetSession();
        ResetSnapshotGlobals();
        Session().ConsoleType = 0;
        return file;
    }

    // Every saved value on its controller (Field: the controller's value to compare).
    static void ExpectSavedValues(float tController::*Field) {
        const std::vector<tChannel*> inputs = Inputs();
        ASSERT_GE(inputs.size(), 8u);
        for (size_t k = 0; k < inputs.size(); ++k)
            for (const tSavedValue& v : SavedValues()) {
                SCOPED_TRACE(::testing::Message() << "channel " << inputs[k]->DataRec.ID << " module " << int(v.Module)
                                                  << " parameter " << int(v.Parameter));
                const tController* c = inputs[k]->FindController(v.Module, v.Band, v.Parameter);
                ASSERT_NE(c, nullptr);
                EXPECT_EQ(c->*Field, v.ValueOf(static_cast<int>(k)));
            }
    }
};

TEST_F(SessionRecallLoad, TheReaderGivesEveryControllerItsSavedValue) {
    const std::string file = WriteSessionWithValues();
    tLoadContext context;
    context.ConsoleType = 14;
    ASSERT_EQ(LoadSessionFile(file, fkDetect, false, context), frLoaded);
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    // Set as a recall sets them: the next values at once, the values when the input is processed.
    ExpectSavedValues(&tController::NextValue);
    ProcessInputQueue();
    ExpectSavedValues(&tController::Value);
    ExpectSavedValues(&tController::OutputValue);
}

TEST_F(SessionRecallLoad, TheMainFormShowsTheSavedValuesAndItsSnapshotHoldsThem) {
    const std::string file = WriteSessionWithValues();
    TMainForm& f = MakeForm();
    f.LoadSession(file);
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    ExpectSavedValues(&tController::Value);
    ExpectSavedValues(&tController::OutputValue);

    // The snapshot a save stores from is taken after the recall.
    const tConsoleSnapshot* snapshot = SessionSnapshot();
    ASSERT_NE(snapshot, nullptr);
    const std::vector<tChannel*> inputs = Inputs();
    for (size_t k = 0; k < inputs.size(); ++k) {
        const int i = snapshot->FindChannelIndex(inputs[k]->DataRec.ID);
        ASSERT_GE(i, 0);
        for (const tSavedValue& v : SavedValues()) {
            tControlID id;
            id.Module = v.Module;
            id.Band = v.Band;
            id.Parameter = v.Parameter;
            EXPECT_EQ(snapshot->Items(i)->GetControllerValue(id), v.ValueOf(static_cast<int>(k)))
                << "channel " << inputs[k]->DataRec.ID << " parameter " << int(v.Parameter);
        }
    }
}

TEST_F(SessionRecallLoad, ASessionWithoutSessionSnapshotKeepsTheDefaults) {
    const tConsoleRec rec = RecFor(14, 0, 1);
    ConsoleMapGlobals().ConsoleRec = rec;
    sessiontest::BuildConsole(14, rec);
    tController* fader = Inputs().front()->FindController(12, 0, 33);
    ASSERT_NE(fader, nullptr);
    const float fallback = fader->Value;
    fader->Value = fader->OutputValue = fader->NextValue = -12.0f;
    sessiontest::tSessionBuilder b;
    b.ConsoleRec = rec;
    b.AddRackTable().AddConsole().AddSnapshotList();
    const std::string file = b.Write(Folder + "/plain.ses");
    ResetSession();
    Session().ConsoleType = 0;

    tLoadContext context;
    context.ConsoleType = 14;
    ASSERT_EQ(LoadSessionFile(file, fkDetect, false, context), frLoaded);
    ProcessInputQueue();
    EXPECT_EQ(Inputs().front()->FindController(12, 0, 33)->Value, fallback);
}

} // namespace

}  // namespace zx::test_SessionRecallLoadTest
