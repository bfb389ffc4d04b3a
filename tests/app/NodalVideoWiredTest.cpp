// The nodal processor commands, the pool's renaming and the video link's acknowledged queue
// in the wired program after a session load.
#include <gtest/gtest.h>

#include "foundation/ChannelQueries.h"
#include "foundation/CommandManager.h"
#include "modules/NodalProcessors.h"
#include "modules/SendModules.h"
#include "modules/VideoLinkModule.h"
#include "tests/session/MainUnitTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_NodalVideoWiredTest {

namespace {

class WiredNodalVideo : public mainunittest::MainFormFixture {};

TEST_F(WiredNodalVideo, ALoadedSessionTakesANodalProcessorByCommand) {
    const std::string file = WriteSession("nodal.ses", 26);
    TMainForm& form = MakeForm();
    form.LoadSession(file);
    ASSERT_NE(Console(), nullptr);
    ASSERT_NE(NodalProcessors(), nullptr);
    tChannel* input = Console()->FindChannelID(0x0100);
    tChannel* aux = Console()->FindChannelID(0x0501);
    ASSERT_TRUE(input && aux);
    auto* send = dynamic_cast<tAuxSendModule*>(input->FindModule(mtAuxSend, 1));
    ASSERT_NE(send, nullptr);

    CommandList().Execute(NodalCommandSection, AddNodalProcessorCommand, 0, 0x0100, false);
    ASSERT_EQ(send->NodalProcessorID, FirstNodalProcessorID);
    tChannel* node = FindProcessor(FirstNodalProcessorID);
    ASSERT_NE(node, nullptr);
    // A rename reaches the pool through the wired processing modules.
    SetChannelName(*aux, "Wedge");
    EXPECT_EQ(node->DataRec.Title.str(), input->DataRec.Title.str() + " > Wedge");
    CommandList().Execute(NodalCommandSection, RemoveNodalProcessorCommand, 0, 0x0100, false);
    EXPECT_EQ(send->NodalProcessorID, 0);
    EXPECT_EQ(node->nAudioChannel, -1);
}

TEST_F(WiredNodalVideo, TheVideoLinkQueueMovesOnAfterALostAcknowledgement) {
    const std::string file = WriteSession("video.ses", 26);
    TMainForm& form = MakeForm();
    form.LoadSession(file);
    tVideoLinkModule* video = VideoLinkModule(0);
    ASSERT_NE(video, nullptr);
    video->SendCommand(VideoCommandHeader(vcCameraMirror), 1);
    video->SendCommand(VideoCommandHeader(vcCameraFormat), 0);
    ASSERT_TRUE(video->CommandTimer->Enabled());
    for (int i = 0; i < AckWaitTicks * (MaxCommandRetries + 1); ++i) video->CommandTimer->Fire();
    EXPECT_EQ(video->HeaderWaitingAck, VideoCommandHeader(vcCameraFormat));
    ReceiveVideoLinkAcknowledge(VideoCommandHeader(vcCameraFormat), 0);
    EXPECT_FALSE(video->CommandPending());
    EXPECT_FALSE(video->CommandTimer->Enabled());
}

} // namespace

}  // namespace zx::test_NodalVideoWiredTest
