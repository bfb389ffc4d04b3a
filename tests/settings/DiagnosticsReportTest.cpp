// The diagnostics report's text for consoles in different link states, compared with the text
// written out by hand, and the Optocore sample rates.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "external/Sv8SerialPorts.h"
#include "foundation/IOServices.h"
#include "foundation/SessionState.h"
#include "links/EngineReceive.h"
#include "links/KPXCards.h"
#include "links/KestrinHost.h"
#include "links/LocalIOInterface.h"
#include "links/Optocore.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "settings/DiagnosticsReport.h"
#include "surfaces/SurfaceMessenger.h"

namespace zx::test_DiagnosticsReportTest {

namespace {

// A surface link on this machine (not started), with what its unit would have reported.
std::unique_ptr<tSurfaceMessenger> Link(uint16_t Version, uint16_t Temperature, uint8_t Dual, uint16_t DualID,
                                        bool Up = true) {
    auto m = std::make_unique<tSurfaceServerMessenger>(0, 0, "127.0.0.1");
    // The credit in AYTCount is what makes the report count a link as up. With Up false the count
    // is 0, and the report gives only "Present": false, whatever version and temperature were set
    // below.
    m->AYTCount = Up ? AYTCredit : 0;
    m->fFirmwareVersion = Version;
    m->fTemperature = Temperature;
    // The expected texts fix the bits used here: 0x01 is side A active, 0x02 side B active, 0x10
    // side A connected and 0x20 side B connected. So 0x21 reads "act" for side A and "con" for
    // side B.
    m->DualStatus = Dual;
    m->SetDualID(DualID);
    return m;
}

// Day, month, century, year as BCD bytes, first byte lowest.
constexpr uint32_t Date15032024 = 0x24200315;
// Read from the lowest byte up: 01, 12, 20, 19, which the report prints as "01/12/2019". The
// digits are BCD, so the hex constant shows them directly.
constexpr uint32_t Date01122019 = 0x19201201;

// Fills in the engine alone, with no surface, local IO or card. It counts on ResetAllUnits having
// run before, since the words it leaves alone must be zero for their devices to read as absent.
void EngineOnly() {
    tKestrinHost& host = MakeEngineHost();
    // The report prints the version as one decimal number: 1 * 16777216 + 2 * 65536 + 3 * 256 + 4
    // = 16909060.
    host.HostVersion = 0x01020304;
    host.HostTemperature = 45;
    tEngineReceiveState& s = EngineReceiveState();
    // Code words come in pairs for each device, SHARC first and then FPGA, so device n has 2 * (n
    // - 1) and the word after it. A zero word means that the part is absent.
    s.CodeWords[0] = Date01122019;   // device 1 SHARC
    s.CodeWords[1] = Date15032024;   // device 1 FPGA
    // Temperatures are indexed by the device number itself, unlike the code words: entry 1 belongs
    // to device 1.
    s.Temperatures[1] = 52;
    // Device 1 has its VccInt at 0 and its VccAux five places on, at 5. Both values are exact in
    // binary, so they print as 1.0 and 2.5 with no stray digits.
    s.Voltages[0] = 1.0f;
    s.Voltages[5] = 2.5f;
    // Device 2 reports a temperature but no FPGA date: absent all the same.
    s.Temperatures[2] = 60;
    // Word 4 is 2 * (3 - 1), the SHARC of device 3. Its FPGA word, 5, stays zero, so the same
    // device is present in one list and absent in the other.
    s.CodeWords[4] = Date15032024;   // device 3 SHARC only
}

// Adds cards, both Optocore loops, surfaces and the local IO to the engine of EngineOnly, so the
// engine's part of FullText must stay in step with EngineOnlyText.
void Full() {
    EngineOnly();
    // E9 is a single byte for é, not valid UTF-8 on its own. The expected text holds the é as a
    // character, so this checks that the serial number is converted on its way into the JSON.
    ConsoleIdentity().SerialNumber = "SN-7\xE9";
    ConsoleIdentity().ComputerManufacturer = "Acme";
    KPXCards()[0] = std::make_unique<tKPXCard>();
    // Only the type is set, so the report has the name "DANTE" but the card's initial values for
    // the rest: version 0, an empty FPGA date and temperature 0.
    KPXCards()[0]->CardType = 27;   // kind 47, "KPX Dante"
    // The report must look into the object and not just at the pointer: slot 2 is expected as not
    // present although its pointer is set.
    KPXCards()[1] = std::make_unique<tKPXCard>();   // a card object without a card
    IOServices().OptocoreLoop = true;
    IOServices().OptocoreUsesLoop1 = true;
    IOServices().OptocoreUsesLoop2 = true;
    IOServices().OptocoreOwnID = {3, 3};
    // The first index is the loop and the second picks link speed (0) or sample rate (1). Speed 1
    // on loop A reads "2Gb"; loop B's speed is left as the reset made it and reads "1Gb".
    OptocoreState().OptocoreLoopStatus[0][0] = 1;
    OptocoreState().OptocoreLoopStatus[0][1] = 4;   // 44.1kHz
    // A rate that reads "err" has no number, so loop B is still present but its SampleRate is
    // null.
    OptocoreState().OptocoreLoopStatus[1][1] = 9;   // err
    // Three slots give three entries in the report, with the index as SurfaceType. Slot 0 stays a
    // null pointer and must come out as not present, just like the link that is down in slot 2.
    SurfaceMessengers().resize(3);
    // On this console the side comes from the dual ID and not from the engine's slot: the slot is
    // A, but ID 1 picks side B, whose active bit 0x02 gives "act".
    SurfaceMessengers()[1] = Link(258, 41, 0x02, 1);   // reports side B, which is active
    SurfaceMessengers()[2] = Link(1, 1, 0, 0, false);
    LocalIOBoard().Messenger = Link(7, 30, 0x10, 0);
    // The first three readings are in tenths of a volt and the last in whole volts: 50 becomes
    // 5.0, 150 becomes 15.0 and 48 becomes 48.0. The -15V supply is reported without a sign.
    LocalIOBoard().SupplyReadings[0] = {50, 150, 150, 48};
    // The second set would show up as 0.1 and 1.0 volts. None of these are in FullText, which pins
    // down that the report takes set 0.
    LocalIOBoard().SupplyReadings[1] = {1, 1, 1, 1};
}

// Fills in a console of type 26, the type for which the report adds secondary statuses, detected
// engines, cards and SMARCs. It needs the slot setting "b" from the case table, because the
// statuses are seen from the console's own side.
void Solvane8() {
    Session().ConsoleType = 26;
    SurfaceMessengers().resize(1);
    // Side A active, side B connected; this console sits in slot B.
    SurfaceMessengers()[0] = Link(3, 0, 0x21, 0);
    // Only side A is active here and nothing is set for side B, this console's own side. So Status
    // is null and SecondaryStatus, the other side's, is "act".
    LocalIOBoard().Messenger = Link(9, 33, 0x01, 1);
    // On this model the first supply is labelled 7V, and 70 reads 7.0. The 151 and 149 have no
    // exact float, so the JSON shows the widened values 15.100000381469727 and 14.899999618530273;
    // a change of the arithmetic's precision would alter these digits.
    LocalIOBoard().SupplyReadings[0] = {70, 151, 149, 47};
    LocalIOBoard().StateBits = 0x09;   // card 0, engine A
    // Three entries, all null at first. Entry 0 has no location and is left out, entry 1 gets the
    // board below, and entry 2 stays null, so it is reported as location 2, not present.
    VIDODBoards() = std::make_unique<std::vector<std::unique_ptr<tVIDODBoard>>>(3);
    auto board = std::make_unique<tVIDODBoard>();
    board->Present = true;
    board->VersionText = "2.1";
    // 12.5 and 40.25 are exact as floats, so they print without the long tails that the supply
    // voltages have.
    board->Voltage = 12.5f;
    board->Temperature = 40.25f;
    board->CPULoad = 17;
    (*VIDODBoards())[1] = std::move(board);
}

// The frame of the report with nothing linked. The five FPGAs, five SHARCs, two KPX slots and two
// loops are listed even when absent, while the host and the local IO are null and the surfaces an
// empty list. The comparison is of whole strings, so key order, the indent of four and the missing
// final newline count too.
const char* const NoneText = R"({
    "Engine": {
        "Slot": "A",
        "Serial": "",
        "EngineAudio": {
            "IMXHost": null,
            "FPGAs": [
                {
                    "ID": 1,
                    "Present": false
                },
                {
                    "ID": 2,
                    "Present": false
                },
                {
                    "ID": 3,
                    "Present": false
                },
                {
                    "ID": 4,
                    "Present": false
                },
                {
                    "ID": 5,
                    "Present": false
                }
            ],
            "SHARCs": [
                {
                    "ID": 1,
                    "Present": false
                },
                {
                    "ID": 2,
                    "Present": false
                },
                {
                    "ID": 3,
                    "Present": false
                },
                {
                    "ID": 4,
                    "Present": false
                },
                {
                    "ID": 5,
                    "Present": false
                }
            ],
            "KPXCards": [
                {
                    "Slot": 1,
                    "Present": false
                },
                {
                    "Slot": 2,
                    "Present": false
                }
            ],
            "Optocore": [
                {
                    "Loop": "A",
                    "Present": false
                },
                {
                    "Loop": "B",
                    "Present": false
                }
            ]
        },
        "EnginePC": {
            "Manufacturer": ""
        }
    },
    "Surfaces": [],
    "LocalIO": null
})";

// Differs from NoneText only in IMXHost, FPGA 1 and SHARCs 1 and 3. FPGA 2 stays absent despite
// its temperature of 60, because presence hangs on the date.
const char* const EngineOnlyText = R"({
    "Engine": {
        "Slot": "A",
        "Serial": "",
        "EngineAudio": {
            "IMXHost": {
                "Version": 16909060,
                "Temperature": 45
            },
            "FPGAs": [
                {
                    "ID": 1,
                    "Present": true,
                    "Date": "15/03/2024",
                    "Temperature": 52,
                    "VccInt": 1.0,
                    "VccAux": 2.5
                },
                {
                    "ID": 2,
                    "Present": false
                },
                {
                    "ID": 3,
                    "Present": false
                },
                {
                    "ID": 4,
                    "Present": false
                },
                {
                    "ID": 5,
                    "Present": false
                }
            ],
            "SHARCs": [
                {
                    "ID": 1,
                    "Present": true,
                    "Date": "01/12/2019"
                },
                {
                    "ID": 2,
                    "Present": false
                },
                {
                    "ID": 3,
                    "Present": true,
                    "Date": "15/03/2024"
                },
                {
                    "ID": 4,
                    "Present": false
                },
                {
                    "ID": 5,
                    "Present": false
                }
            ],
            "KPXCards": [
                {
                    "Slot": 1,
                    "Present": false
                },
                {
                    "Slot": 2,
                    "Present": false
                }
            ],
            "Optocore": [
                {
                    "Loop": "A",
                    "Present": false
                },
                {
                    "Loop": "B",
                    "Present": false
                }
            ]
        },
        "EnginePC": {
            "Manufacturer": ""
        }
    },
    "Surfaces": [],
    "LocalIO": null
})";

// The é in the serial number must be stored as UTF-8 in the source, since it is compared byte by
// byte with the report.
const char* const FullText = R"({
    "Engine": {
        "Slot": "A",
        "Serial": "SN-7é",
        "EngineAudio": {
            "IMXHost": {
                "Version": 16909060,
                "Temperature": 45
            },
            "FPGAs": [
                {
                    "ID": 1,
                    "Present": true,
                    "Date": "15/03/2024",
                    "Temperature": 52,
                    "VccInt": 1.0,
                    "VccAux": 2.5
                },
                {
                    "ID": 2,
                    "Present": false
                },
                {
                    "ID": 3,
                    "Present": false
                },
                {
                    "ID": 4,
                    "Present": false
                },
                {
                    "ID": 5,
                    "Present": false
                }
            ],
            "SHARCs": [
                {
                    "ID": 1,
                    "Present": true,
                    "Date": "01/12/2019"
                },
                {
                    "ID": 2,
                    "Present": false
                },
                {
                    "ID": 3,
                    "Present": true,
                    "Date": "15/03/2024"
                },
                {
                    "ID": 4,
                    "Present": false
                },
                {
                    "ID": 5,
                    "Present": false
                }
            ],
            "KPXCards": [
                {
                    "Slot": 1,
                    "Present": true,
                    "Name": "DANTE",
                    "Version": 0,
                    "FPGADate": "",
                    "Temperature": 0
                },
                {
                    "Slot": 2,
                    "Present": false
                }
            ],
            "Optocore": [
                {
                    "Loop": "A",
                    "Present": true,
                    "LinkSpeed": "2Gb",
                    "SampleRate": 44100
                },
                {
                    "Loop": "B",
                    "Present": true,
                    "LinkSpeed": "1Gb",
                    "SampleRate": null
                }
            ]
        },
        "EnginePC": {
            "Manufacturer": "Acme"
        }
    },
    "Surfaces": [
        {
            "SurfaceType": 0,
            "Present": false
        },
        {
            "SurfaceType": 1,
            "Present": true,
            "Version": 258,
            "Temperature": 41,
            "Status": "act"
        },
        {
            "SurfaceType": 2,
            "Present": false
        }
    ],
    "LocalIO": {
        "Version": 7,
        "Temperature": 30,
        "Status": "con",
        "Voltage": {
            "5V": 5.0,
            "+15V": 15.0,
            "-15V": 15.0,
            "48V": 48.0
        }
    }
})";

// The surface has the status byte 0x21 and dual ID 0, yet Status is "con": on this model the own
// side follows the slot, here B, and the other side, A, goes to SecondaryStatus.
const char* const Solvane8Text = R"({
    "Engine": {
        "Slot": "B",
        "Serial": "",
        "EngineAudio": {
            "IMXHost": null,
            "FPGAs": [
                {
                    "ID": 1,
                    "Present": false
                },
                {
                    "ID": 2,
                    "Present": false
                },
                {
                    "ID": 3,
                    "Present": false
                },
                {
                    "ID": 4,
                    "Present": false
                },
                {
                    "ID": 5,
                    "Present": false
                }
            ],
            "SHARCs": [
                {
                    "ID": 1,
                    "Present": false
                },
                {
                    "ID": 2,
                    "Present": false
                },
                {
                    "ID": 3,
                    "Present": false
                },
                {
                    "ID": 4,
                    "Present": false
                },
                {
                    "ID": 5,
                    "Present": false
                }
            ],
            "KPXCards": [
                {
                    "Slot": 1,
                    "Present": false
                },
                {
                    "Slot": 2,
                    "Present": false
                }
            ],
            "Optocore": [
                {
                    "Loop": "A",
                    "Present": false
                },
                {
                    "Loop": "B",
                    "Present": false
                }
            ]
        },
        "EnginePC": {
            "Manufacturer": ""
        }
    },
    "Surfaces": [
        {
            "SurfaceType": 0,
            "Present": true,
            "Version": 3,
            "Temperature": 0,
            "Status": "con",
            "SecondaryStatus": "act"
        }
    ],
    "LocalIO": {
        "Version": 9,
        "Temperature": 33,
        "Status": null,
        "SecondaryStatus": "act",
        "EnginesDetected": {
            "A": true,
            "B": false
        },
        "Voltage": {
            "7V": 7.0,
            "+15V": 15.100000381469727,
            "-15V": 14.899999618530273,
            "48V": 47.0
        },
        "Cards": [
            {
                "Slot": 0,
                "Present": true
            },
            {
                "Slot": 1,
                "Present": false
            },
            {
                "Slot": 2,
                "Present": false
            }
        ]
    },
    "SMARCs": [
        {
            "Location": 1,
            "Present": true,
            "Version": "2.1",
            "Voltage": 12.5,
            "Temperature": 40.25,
            "CPU": 17
        },
        {
            "Location": 2,
            "Present": false
        }
    ]
})";

// The console's own folder with the slot setting beside the program.
struct tSlotFile {
    std::string Folder;
    // Sets up the folder, then the setting, then reads it, so the slot is known before the report
    // is made. A null Slot writes no file, and the report then shows slot "A".
    explicit tSlotFile(const char* Slot) {
        // This has to be a writable array, as mkdtemp replaces the X's in place with a unique
        // ending.
        char name[] = "/tmp/zx_diagreport_XXXXXX";
        Folder = ::mkdtemp(name);
        SetProgramFolder(Folder + "/");
        // The temporary stream closes at the end of the statement, so the setting is on disk
        // before it is read on the next line.
        if (Slot) std::ofstream(Folder + "/Sv8Serial.ini", std::ios::binary) << "[Location]\r\nSlot=" << Slot << "\r\n";
        ReadSv8SerialPorts();
    }
    // Undoes the folder and drops the links the setups made, so that neither the slot nor a
    // messenger, host or card lives on into the next case or test.
    ~tSlotFile() {
        SetProgramFolder("");
        std::error_code ec;
        // The form with an error code does not throw on a file system error, which matters in a
        // destructor.
        std::filesystem::remove_all(Folder, ec);
        // The setting is read once more after the folder is gone, so the slot of this case does
        // not stay in force.
        ReadSv8SerialPorts();
        FreeEngineHost();
        SurfaceMessengers().clear();
        LocalIOBoard().Messenger.reset();
        KPXCards()[0].reset();
        KPXCards()[1].reset();
    }
};

TEST(DiagnosticsReportTest, TheTextForEachLinkStateIsTheOneWrittenOutByHand) {
    const struct {
        const char* Name;
        // A plain function pointer is enough, because the setups work on the global units and
        // capture nothing; the empty lambda of the first case converts to one.
        void (*Setup)();
        const char* Slot;
        const char* Text;
    } cases[] = {
        {"no links", [] {}, nullptr, NoneText},
        {"engine only", &EngineOnly, nullptr, EngineOnlyText},
        {"every link", &Full, "A", FullText},
        {"Solvane8 in slot B", &Solvane8, "b", Solvane8Text},
    };
    for (const auto& c : cases) {
        // The reset comes before the slot file and the setup, since each setup sets only what
        // differs from the reset state.
        ResetAllUnits();
        // Lives until the end of the loop body, so the folder and the links are still there while
        // the report is made.
        tSlotFile slot(c.Slot);
        c.Setup();
        EXPECT_EQ(MakeDiagnosticsReport(), c.Text) << c.Name;
    }
}

TEST(DiagnosticsReportTest, TheSolvane8ModelAddsTheSMARCsLast) {
    tSlotFile slot(nullptr);
    // A one-entry list has no location to report (the list starts at 1).
    VIDODBoards() = std::make_unique<std::vector<std::unique_ptr<tVIDODBoard>>>(1);
    // The board list is there for both types, so type 21 shows that the model, not the list,
    // decides whether the report has the SMARCs key.
    for (uint8_t type : {uint8_t{21}, uint8_t{26}}) {
        Session().ConsoleType = type;
        const tJSON report = tJSON::parse(MakeDiagnosticsReport());
        std::vector<std::string> keys;
        // The keys are gathered in the order of the report, which is not alphabetical, so the
        // comparison also pins that SMARCs comes last.
        for (const auto& [key, value] : report.items()) keys.push_back(key);
        if (type == 26) {
            EXPECT_EQ(keys, (std::vector<std::string>{"Engine", "Surfaces", "LocalIO", "SMARCs"}));
            // With no location to report the key is still there, holding an empty list and not
            // null.
            EXPECT_EQ(report["SMARCs"], tJSON::array());
        } else {
            EXPECT_EQ(keys, (std::vector<std::string>{"Engine", "Surfaces", "LocalIO"}));
        }
    }
}

// A text with a "k" is a number in thousands, with or without "Hz" after it: "88.2k" gives 88200.
// One without a "k", such as "err" or "48Hz", gives null.
TEST(DiagnosticsReportTest, OptocoreRatesBecomeSampleRates) {
    const struct {
        const char* Text;
        // Held as JSON so that one column can take both a number and null.
        tJSON Rate;
    } cases[] = {{"48kHz", 48000},  {"96kHz", 96000},  {"44.1kHz", 44100}, {"88.2k", 88200},
                 {"176.4k", 176400}, {"192kHz", 192000}, {"err", nullptr},  {"48Hz", nullptr}};
    for (const auto& c : cases) EXPECT_EQ(OptocoreSampleRate(c.Text), c.Rate) << c.Text;
    // Once there is a "k", what stands before it must be a number. Neither "4x8" nor the nothing
    // before "kHz" is one, so these throw and do not become null.
    EXPECT_THROW(OptocoreSampleRate("4x8kHz"), EConvertError);
    EXPECT_THROW(OptocoreSampleRate("kHz"), EConvertError);
}

}  // namespace

} // namespace zx::test_DiagnosticsReportTest
