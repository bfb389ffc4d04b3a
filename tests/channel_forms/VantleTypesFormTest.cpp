// The branded model list opened as the expanded forms open it, over a strip bound to a channel
// of a loaded console session with the branded processing: each module's table in its order,
// the insert-rack rows from the rack code's own table, the selected type read and written, a
// touched row writing its type into the channel's model controller, closing, and its picture.
#include <gtest/gtest.h>

#include <array>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "channel_forms/forms/VantleTypesForm.h"
#include "foundation/Channel.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Upward.h"
#include "platform/widgets/Input.h"
#include "tests/channel_forms/SectionFrameSupport.h"

namespace zx::test_VantleTypesFormTest {

namespace {

using namespace zx::sectionframes;

constexpr uint8_t BrandedConsole = 23;

using tRows = std::vector<std::pair<std::string, std::string>>;

class VantleTypesForm : public SectionFrameFixture {
protected:
    void TearDown() override {
        FreeList();
        MainThreadQueue().Drain();
        SectionFrameFixture::TearDown();
    }
    // Created, placed and filled as an expanded form at (100, 500) does.
    TVantleTypesForm& Open(int32_t ModuleType) {
        List = CreateForm<TVantleTypesForm>(Form);
        List->SetVarPointer(&List);
        const int32_t w = List->Width(), h = List->Height();
        List->SetBounds(100, 500 - h, w, h);
        List->SetVantleModuleType(ModuleType);
        List->OnTypeSelected = [this](TObject*) { Picked.push_back(List->GetTypeSelected()); };
        List->SetParentRect();
        List->Show();
        return *List;
    }
    void FreeList() {
        TVantleTypesForm* f = std::exchange(List, nullptr);
        if (f) f->Free();
    }
    tRows Rows() const {
        tRows r;
        for (int32_t row = 1; row < List->Grid->RowCount() && !List->Grid->Cells(0, row).empty(); ++row)
            r.emplace_back(List->Grid->Cells(0, row), List->Grid->Cells(1, row));
        return r;
    }
    // A finger on the row's description.
    void TouchRow(int32_t Row) {
        TStringGrid& g = *List->Grid;
        const TRect r = g.CellRect(1, Row);
        SimulateTouch(*List, TTouchAction::Down, g.Left() + 1 + r.Left + 5, g.Top() + 1 + r.Top + 5);
        SimulateTouch(*List, TTouchAction::Up, g.Left() + 1 + r.Left + 5, g.Top() + 1 + r.Top + 5);
        Settle();
    }

    TVantleTypesForm* List = nullptr;
    std::vector<int32_t> Picked;
};

TEST_F(VantleTypesForm, EachModuleShowsItsTableInTableOrder) {
    LoadConsole(BrandedConsole);
    struct tCase {
        int32_t ModuleType;
        const char* Title;
        tRows Rows;
        std::vector<int32_t> Values;
    };
    const tCase cases[] = {
        {26, "Tamblor Pre-Amplifier Models",
         {{"Tubes", "simple with multiple modes"}, {"Pre-Amp Modeller", "advanced with multiple parameters"}},
         {1, 0}},
        {29, "Tamblor Compressor Types",
         {{"DYN Alder", "Classic"}, {"DYN Birch", "Vintage VCA"}, {"DYN Cedar", "Optical Compressor"},
          {"DYN Hazel", "FET Limiter"}, {"DYN Larch", "Levelling Amp"}},
         {0, 3, 5, 4, 8}},
        {30, "Tamblor Dynamics 2 Types",
         {{"Gate", "Tamblor Gate"}, {"Duck", "Tamblor Ducker"}, {"MSE", "Tamblor Source Expander"}},
         {0, 1, 2}},
        // The rack code's table: the names the rack channels take as titles.
        {31, "Cargo Rack Types",
         {{"Brodek 6", "Classic 6-band compressor"}, {"Tovu 6", "6-band dynamic equaliser"}},
         {0, 1}},
        {27, "Tamblor Models", {}, {}},
        {28, "Tamblor Models", {}, {}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.ModuleType);
        Picked.clear();
        TVantleTypesForm& f = Open(c.ModuleType);
        EXPECT_EQ(f.TitleLabel1->Caption(), c.Title);
        EXPECT_EQ(f.Grid->Cells(0, 0), "name");
        EXPECT_EQ(f.Grid->Cells(1, 0), "description");
        EXPECT_EQ(Rows(), c.Rows);
        EXPECT_EQ(f.List.Count(), int32_t(c.Rows.size()));
        // Every row touched gives its own type value, in table order, not value order.
        for (int32_t row = 1; row <= int32_t(c.Rows.size()); ++row) TouchRow(row);
        EXPECT_EQ(Picked, c.Values);
        // Below the rows nothing is picked.
        Picked.clear();
        TouchRow(int32_t(c.Rows.size()) + 1);
        EXPECT_TRUE(Picked.empty());
        EXPECT_EQ(f.TitleLabel1->Font().Color() == 0x5050FF, c.ModuleType == 31);
        FreeList();
    }
}

TEST_F(VantleTypesForm, TheSelectedTypeIsReadAndWrittenByValue) {
    LoadConsole(BrandedConsole);
    TVantleTypesForm& f = Open(29);
    EXPECT_EQ(f.ActiveRow, 0);
    EXPECT_EQ(f.GetTypeSelected(), 0);
    f.SetTypeSelected(8);
    EXPECT_EQ(f.ActiveRow, 5);
    EXPECT_EQ(f.Grid->Cells(0, f.ActiveRow), "DYN Larch");
    EXPECT_EQ(f.GetTypeSelected(), 8);
    // No row has 7: the Larch stays selected.
    f.SetTypeSelected(7);
    EXPECT_EQ(f.ActiveRow, 5);
    EXPECT_EQ(f.GetTypeSelected(), 8);
    f.SetTypeSelected(4);
    EXPECT_EQ(f.ActiveRow, 4);
    EXPECT_EQ(f.Grid->Cells(0, 4), "DYN Hazel");
    // Another module's list holds the other table only.
    f.SetVantleModuleType(30);
    EXPECT_EQ(f.List.Count(), 3);
    f.SetTypeSelected(2);
    EXPECT_EQ(f.Grid->Cells(0, f.ActiveRow), "MSE");
    f.SetVantleModuleType(28);
    EXPECT_EQ(f.List.Count(), 0);
    EXPECT_EQ(f.GetTypeSelected(), 0);
    EXPECT_EQ(f.Grid->Cells(0, 1), "");
}

TEST_F(VantleTypesForm, APickedRowBecomesTheChannelsModelAndTheCloseKeyClosesTheList) {
    LoadConsole(BrandedConsole);
    tChannel* ch = ChannelOf(1, 1);
    ASSERT_NE(ch, nullptr);
    Strip->SetChannel(ch);
    tController* mode = ch->FindController(mtTamblorDyn1, 0, 11);
    ASSERT_NE(mode, nullptr);
    Recall(*ch, mtTamblorDyn1, 0, 11, 3);
    TVantleTypesForm& f = Open(29);
    f.SetTypeSelected(int32_t(mode->Value));
    EXPECT_EQ(f.Grid->Cells(0, f.ActiveRow), "DYN Birch");
    // The opener writes the pick into the model controller through the strip.
    f.OnTypeSelected = [&](TObject*) { Strip->UpdateController(*mode, float(f.GetTypeSelected())); };
    TouchRow(5);
    EXPECT_EQ(mode->Value, 8);
    TouchRow(3);
    EXPECT_EQ(mode->Value, 5);
    EXPECT_EQ(f.ActiveRow, 3);
    // The close key: the form goes, its list with it; the tables stay for the next one.
    const TPoint close = {f.CloseButton->Left() + f.CloseButton->Width() / 2,
                          f.CloseButton->Top() + f.CloseButton->Height() / 2};
    SimulateTouch(f, TTouchAction::Down, close.X, close.Y);
    SimulateTouch(f, TTouchAction::Up, close.X, close.Y);
    MainThreadQueue().Drain();
    EXPECT_EQ(List, nullptr);
    TVantleTypesForm& again = Open(29);
    EXPECT_EQ(again.Grid->Cells(0, 3), "DYN Cedar");
}

TEST_F(VantleTypesForm, TheRackRowsAreWhateverTheInsertRackServicesHold) {
    LoadConsole(BrandedConsole);
    // A rack code with a table of its own.
    class tOtherRacks : public tCargoRackServices {
    public:
        std::string RackTypeName(uint8_t) override { return {}; }
        std::span<const tCargoRackTypeRec> RackTypes() override { return Rows; }
        int32_t ObtainEngineChannels(tChannel&, bool, uint8_t) override { return -1; }
        void AssignEngineChannel(tChannel&, int32_t) override {}
        void UnAssignEngineChannels(tChannel&) override {}
        std::array<tCargoRackTypeRec, 3> Rows = {{{2, "Crate 4", "four bands"}, {0, "Box", "none"}, {5, "Bin", "five"}}};
    } other;
    tCargoRackServices* const before = tUpward<tCargoRackServices>::Register(&other);
    Open(31);
    EXPECT_EQ(Rows(), (tRows{{"Crate 4", "four bands"}, {"Box", "none"}, {"Bin", "five"}}));
    TouchRow(3);
    TouchRow(1);
    EXPECT_EQ(Picked, (std::vector<int32_t>{5, 2}));
    FreeList();
    // Without any: the title, no rows.
    tUpward<tCargoRackServices>::Register(nullptr);
    Open(31);
    EXPECT_EQ(List->TitleLabel1->Caption(), "Cargo Rack Types");
    EXPECT_TRUE(Rows().empty());
    tUpward<tCargoRackServices>::Register(before);
}

TEST_F(VantleTypesForm, PicturesOfTheListMatchTheirReferences) {
    LoadConsole(BrandedConsole);
    struct tCase {
        const char* Name;
        int32_t ModuleType, Selected;
    };
    for (const tCase& c : {tCase{"vantle_types_compressor", 29, 5}, tCase{"vantle_types_rack", 31, 1},
                           tCase{"vantle_types_preamp", 26, 0}}) {
        SCOPED_TRACE(c.Name);
        TVantleTypesForm& f = Open(c.ModuleType);
        f.SetTypeSelected(c.Selected);
        ExpectFramePicture(f, c.Name);
        FreeList();
    }
}

}  // namespace

} // namespace zx::test_VantleTypesFormTest
