// The late binding of the transform.engine remote library: the stand-in beside the program is
// bound entry by entry with its handle; absent, or giving no handle, the table stays unbound.
#include <gtest/gtest.h>

#include "external/FourierRemoteLib.h"
#include "tests/external/ExternalTestSupport.h"

namespace zx::test_FourierRemoteLibTest {

namespace {

using externaltest::tStandIns;

const std::string Remote = "CorvexFourierRemoteLib";

// Looks at the flag, the handle and three of the entries, not at the whole table.
bool Unbound(const tCorvexFourierRemoteLib& t) {
    return !t.Loaded && t.Handle == 0 && !t.Connect && !t.SendCueMessages && !t.RenumberCues;
}

TEST(FourierRemoteLibBinding, AbsentLibraryLeavesTheTableUnbound) {
    tStandIns standins;   // an empty program folder
    const tFourierRemoteEvents events;
    EXPECT_FALSE(BindFourierRemoteLib(&events));
    EXPECT_TRUE(Unbound(CorvexFourierRemoteLib()));
}

TEST(FourierRemoteLibBinding, LibraryWithoutAHandleLeavesTheTableUnbound) {
    tStandIns standins;
    standins.Put(Remote);
    // The library is found and opened here, but its open call answers with handle 0, which must
    // count as a failed bind.
    standins.SetResult(Remote, 0);
    const tFourierRemoteEvents events;
    EXPECT_FALSE(BindFourierRemoteLib(&events));
    EXPECT_TRUE(Unbound(CorvexFourierRemoteLib()));
    // The log ends after the open: a zero handle is not passed to CloseRemoteLib.
    EXPECT_EQ(standins.Calls(Remote), "OpenRemoteLib\n");
}

TEST(FourierRemoteLibBinding, TheStandInIsBoundWithItsHandleAndLetGoOnUnbind) {
    tStandIns standins;
    standins.Put(Remote);
    const tFourierRemoteEvents events;
    ASSERT_TRUE(BindFourierRemoteLib(&events));
    tCorvexFourierRemoteLib& t = CorvexFourierRemoteLib();
    EXPECT_TRUE(t.Loaded);
    // 0x5eed is 24301 in decimal, the form in which the handle appears in the call log below.
    EXPECT_EQ(t.Handle, 0x5eed);
    // The entries have different function types, so each is cast to void* to fit one list.
    for (const auto* entry :
         {(void*)t.Connect, (void*)t.Disconnect, (void*)t.StartPluginStream, (void*)t.StopPluginStream,
          (void*)t.SelectChannel, (void*)t.SelectPluginInstance, (void*)t.SendMouse, (void*)t.SendControlMessages,
          (void*)t.SendPluginMessages, (void*)t.SendCueMessages, (void*)t.SendPluginTemplateMessages,
          (void*)t.ResyncShow, (void*)t.RequestState, (void*)t.DeleteCues, (void*)t.InsertCue, (void*)t.CopyCue,
          (void*)t.UpdateCue, (void*)t.LoadShow, (void*)t.SaveShow, (void*)t.SetSyncState, (void*)t.NewShow,
          (void*)t.SyncShow, (void*)t.CreateUuid, (void*)t.SelectParameter, (void*)t.RenumberCues,
          (void*)t.SetCueNumbers})
        EXPECT_NE(entry, nullptr);
    EXPECT_TRUE(t.Usable(t.LoadShow));
    t.LoadShow(t.Handle, "Show 1", nullptr);
    // Unbinding closes the library with the handle it opened, which is why the log ends with
    // CloseRemoteLib 24301. The table is then read afresh through its accessor.
    UnbindFourierRemoteLib();
    EXPECT_TRUE(Unbound(CorvexFourierRemoteLib()));
    EXPECT_EQ(standins.Calls(Remote), "OpenRemoteLib\nLoadShow 24301 \"Show 1\"\nCloseRemoteLib 24301\n");
}

} // namespace

} // namespace zx::test_FourierRemoteLibTest
