#pragma once
// A console with an automatic mic mixer card on rack 5 (KPX port 1): its channels' returns
// on port 33 (0x21nn), its sends and group masters on port 83 (0x53nn), with the real input
// socket, insert and processing modules.
#include "foundation/ConsoleRacks.h"
#include "tests/io/PanelTestSupport.h"
#include "tests/modules/InputSocketModuleTestSupport.h"

namespace zx::ammtest {

class AMMFixture : public sockettest::SocketFixture {
protected:
    static constexpr int32_t AMMRack = 5;

    void SetUp() override {
        SocketFixture::SetUp();
        tRackRec& r = Rack(AMMRack);
        r.Kind = 53;
        r.PortCode = 32;
        r.StreamCode = 16;
        r.ConnectMode = 2;
        r.State = rsPresent;
        AddSocketPort(*Session().Console, AMMRack);
        Rec.Clear();
    }
    static void Settle() { paneltest::Settle(); }
};

} // namespace zx::ammtest
