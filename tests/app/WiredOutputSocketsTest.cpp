// The output sockets of a session loaded through the wired main form: every output socket
// channel holds an output socket module, and routing an input to a local output lists the
// socket with the input while no engine, rack link or I/O device is there.
#include <gtest/gtest.h>

#include <cstdint>

#include "foundation/Gangs.h"
#include "foundation/Group.h"
#include "modules/OutputSocketModule.h"
#include "tests/app/WiredSocketsTestSupport.h"
#include "tests/session/MainUnitTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_WiredOutputSocketsTest {

namespace {

class WiredOutputSockets : public mainunittest::MainFormFixture {};

TEST_F(WiredOutputSockets, ALoadedSessionsOutputSocketsTakeTheirSources) {
    const std::string file = WriteSession("outsockets.ses", 14);
    TMainForm& form = MakeForm();
    form.LoadSession(file);
    tConsole* console = Console();
    ASSERT_NE(console, nullptr) << (Messages.empty() ? "" : Messages.back());

    EXPECT_GT(wiredsockets::CountSocketModules<tOutputSocketModule>(*console, ctInternalSocketOutputs, 126), 8);

    tChannel* input = console->FindChannelID(0x0100);
    tChannel* socket = console->FindChannelID(0x4E00);
    ASSERT_NE(input, nullptr);
    ASSERT_NE(socket, nullptr);
    ASSERT_NE(input->OutputSockets, nullptr);
    auto* s = dynamic_cast<tOutputSocketModule*>(socket->Items(0));
    ASSERT_NE(s, nullptr);
    s->SourceRouteControl->SetFromSurfaceNow(false, BitsSingle(0x01000000));
    EXPECT_EQ(SingleBits(s->SourceRouteControl->OutputValue), 0x01000000);
    EXPECT_GE(input->OutputSockets->IndexOf(0x4E000000), 0);
    s->SourceRouteControl->SetFromSurfaceNow(false, 0);
    EXPECT_LT(input->OutputSockets->IndexOf(0x4E000000), 0);
}

} // namespace

}  // namespace zx::test_WiredOutputSocketsTest
