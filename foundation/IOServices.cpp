/*
 * Holds what the console knows about its I/O devices and passes settings on to them. Devices live
 * in the session's device list, sorted by port, and each keeps one type byte per input and output
 * socket. Some device types also own a queue in which control changes wait until
 * GetNextQueuedMessage hands them out. Rack voltages, Optocore tables and port values are kept in
 * the single state object returned by IOServices(), which ResetIOServices sets back to defaults.
 * Further functions decide which cards and socket types fit a rack, and turn levels and switches
 * into three-byte messages for KPX boxes.
 */
#include "foundation/IOServices.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <iterator>

#include "foundation/ConsoleMap.h"
#include "foundation/Globals_Formats.h"
#include "foundation/Globals_Ports.h"
#include "foundation/IOCalls.h"
#include "platform/Exceptions.h"
#include "foundation/SessionServices.h"
#include "foundation/SessionState.h"
#include "foundation/SocketMap.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

// A negative count becomes 0; cast to size_t unclipped, it would ask for a huge array.
int32_t Clip(int32_t n) { return n < 0 ? 0 : n; }

// The range is inclusive and is cut to the array, so a range wholly outside it counts as empty.
bool RangeEmpty(const std::vector<uint8_t>& Types, int32_t First, int32_t Last) {
    First = std::max(First, 0);
    Last = std::min(Last, static_cast<int32_t>(Types.size()) - 1);
    for (int32_t i = First; i <= Last; ++i)
        if (Types[static_cast<size_t>(i)] != 0) return false;
    return true;
}

// Outside the array the answer is 0, the same as for a socket without a type.
uint8_t TypeAt(const std::vector<uint8_t>& Types, int32_t n) {
    return n >= 0 && static_cast<size_t>(n) < Types.size() ? Types[static_cast<size_t>(n)] : 0;
}

// Returns -1 when there are no sockets at all. A result of 0 means that either socket 0 is the
// highest in use or none is. Types 0,0,5,0 give 2. The loop ends at 1 because an unsigned index
// cannot go below 0.
int32_t MaxUsed(const std::vector<uint8_t>& Types) {
    if (Types.empty()) return -1;
    for (size_t i = Types.size() - 1; i >= 1; --i)
        if (Types[i] != 0) return static_cast<int32_t>(i);
    return 0;
}

// The analogue input rule: type 2 keeps the socket's line (21) or microphone (22) choice.
uint8_t InputType(uint8_t Current, uint8_t SocketType) {
    if (SocketType != 2) return SocketType;
    // Any present type other than 21 becomes 22, so a fresh socket with type 0 ends up at 22.
    return Current == 21 ? 21 : 22;
}

// Appends to Lines without clearing it, eight types to a line: ten sockets give a line of eight
// and a line of two.
void TypesAsStrings(const std::vector<uint8_t>& Types, std::vector<std::string>& Lines) {
    std::string line;
    for (size_t i = 0; i < Types.size(); ++i) {
        line += FormatText("%-8s", SocketTypeShortName(Types[i]).c_str());
        if (i % 8 == 7) {
            Lines.push_back(line);
            line.clear();
        }
    }
    if (!line.empty()) Lines.push_back(line);
}

// Device types that get an output queue on construction.
constexpr uint8_t IODeviceQueueKinds[] = {10, 51};
// The answer counter starts at AYTStart and is set to AYTAnswered by an answer, so a new device is
// given more unanswered rounds than one that has already replied.
constexpr int32_t AYTAnswered = 5;
constexpr int32_t AYTStart = 10;
// Marks a queue entry as waiting to be sent; it occupies MessageType while the entry is in the
// queue.
constexpr uint8_t QueuePending = 128;

// Orders entries by socket, then parameter: socket 3, parameter 2 gives 0x00030200. MessageType
// stays out of the key, so marking an entry sent or pending does not disturb the order.
uint32_t QueueKey(const tIODeviceControlRec& R) { return static_cast<uint32_t>(R.SocketNumber) << 16 | R.ParameterID << 8; }

} // namespace

// ---- I/O device control records and queues ----

float tIODeviceControlRec::FloatValue() const { return std::bit_cast<float>(IntValue); }
// Stores the bits of the float, not its rounded value; FloatValue turns them back.
void tIODeviceControlRec::SetFloatValue(float Value) { IntValue = std::bit_cast<int32_t>(Value); }

// Byte 0 is the message type, byte 1 the parameter, bytes 2..3 the socket and 4..7 the value,
// little-endian. FromBytes reads the same offsets.
std::array<uint8_t, tIODeviceControlRec::Size> tIODeviceControlRec::ToBytes() const {
    std::array<uint8_t, Size> b{};
    b[0] = MessageType;
    b[1] = ParameterID;
    tPXStream::ToLE(SocketNumber, b.data() + 2);
    tPXStream::ToLE(IntValue, b.data() + 4);
    return b;
}

tIODeviceControlRec tIODeviceControlRec::FromBytes(std::span<const uint8_t, Size> b) {
    tIODeviceControlRec r;
    r.MessageType = b[0];
    r.ParameterID = b[1];
    r.SocketNumber = tPXStream::FromLE<uint16_t>(b.data() + 2);
    r.IntValue = tPXStream::FromLE<int32_t>(b.data() + 4);
    return r;
}

// Keeps one entry per socket and parameter, in key order. A newer value overwrites the entry and
// marks it pending again, so a fast run of changes sends the latest value and the queue does not
// grow.
void tIODeviceControlQueue::QueueControlMessage(const tIODeviceControlRec& aControlMessage) {
    const uint32_t key = QueueKey(aControlMessage);
    auto at = std::lower_bound(FItems.begin(), FItems.end(), key,
                               [](const std::unique_ptr<tIODeviceControlRec>& e, uint32_t k) { return QueueKey(*e) < k; });
    if (at != FItems.end() && QueueKey(**at) == key) {
        (*at)->IntValue = aControlMessage.IntValue;
        (*at)->MessageType = QueuePending;
        return;
    }
    auto entry = std::make_unique<tIODeviceControlRec>(aControlMessage);
    entry->MessageType = QueuePending;
    FItems.insert(at, std::move(entry));
}

// Serves entries in turn from where the last call stopped. Null means that the end of the pass was
// reached, not that nothing waits: with three entries, the index at 2 and only entry 0 pending,
// this call returns null and the next one starts at 0 and finds it.
tIODeviceControlRec* tIODeviceControlQueue::GetNextQueuedMessage() {
    if (ServiceIndex >= Count() || ServiceIndex < 0) ServiceIndex = 0;
    while (ServiceIndex < Count()) {
        tIODeviceControlRec& e = *FItems[static_cast<size_t>(ServiceIndex++)];
        if (e.MessageType == QueuePending) {
            // The entry stays in the list with type 0, ready to be reused by the next change of
            // the same control. The queue still owns what the pointer refers to.
            e.MessageType = 0;
            return &e;
        }
    }
    return nullptr;
}

void tIODeviceControlQueue::Delete(int32_t Index) {
    if (Index >= 0 && Index < Count()) FItems.erase(FItems.begin() + Index);
}

// ---- I/O devices ----

std::array<uint8_t, tIODeviceDataRec::Size> tIODeviceDataRec::ToBytes() const {
    // Both counts as four-byte little-endian numbers, then four single bytes; FromBytes must
    // match.
    std::array<uint8_t, Size> b{};
    tPXStream::ToLE(InputCount, b.data());
    tPXStream::ToLE(OutputCount, b.data() + 4);
    b[8] = DeviceType;
    b[9] = filler;
    b[10] = PortNumber;
    b[11] = PortType;
    return b;
}

tIODeviceDataRec tIODeviceDataRec::FromBytes(std::span<const uint8_t, Size> b) {
    tIODeviceDataRec r;
    r.InputCount = tPXStream::FromLE<int32_t>(b.data());
    r.OutputCount = tPXStream::FromLE<int32_t>(b.data() + 4);
    r.DeviceType = b[8];
    r.filler = b[9];
    r.PortNumber = b[10];
    r.PortType = b[11];
    return r;
}

tIODevice::tIODevice(uint8_t aDeviceType) : AYTCounter(AYTStart) {
    fData.DeviceType = aDeviceType;
    if (std::find(std::begin(IODeviceQueueKinds), std::end(IODeviceQueueKinds), aDeviceType) != std::end(IODeviceQueueKinds))
        OutputQueue = std::make_unique<tIODeviceControlQueue>();
}

// Starts as device type 0, which is not among the queue kinds, so a device made this way has no
// output queue at this point.
tIODevice::tIODevice(uint8_t aPortType, uint8_t aPortNumber) : tIODevice(uint8_t{0}) {
    SetPort(aPortType, aPortNumber);
    SetInputCount(IODeviceSocketCount);
    SetOutputCount(IODeviceSocketCount);
}

tIODevice::tIODevice(tPXStream& S) {
    const int64_t at = S.Position();
    std::array<uint8_t, tIODeviceDataRec::Size> b{};
    S.ReadLen(b.data(), static_cast<uint16_t>(b.size()));
    fData = tIODeviceDataRec::FromBytes(b);
    // The counts come from the file: they size the socket arrays only when the data that
    // follows can hold them.
    const int64_t in = fData.InputCount, out = fData.OutputCount;
    // Each socket takes one byte, so the two counts together may not exceed the bytes left. The
    // sum is made in 64 bits, where two 32-bit counts cannot overflow.
    if (in < 0 || out < 0 || static_cast<uint64_t>(in + out) > S.Remaining())
        throw EInOutError(FormatText("Damaged file: I/O device socket counts %d and %d at position %.8X do not fit the data",
                                     fData.InputCount, fData.OutputCount, static_cast<uint32_t>(at)),
                          1000 + IODeviceObjectID);
    InputTypes.resize(static_cast<size_t>(in));
    OutputTypes.resize(static_cast<size_t>(out));
    // Inputs come before outputs, as Store writes them.
    if (in > 0) S.ReadBytes(InputTypes.data(), InputTypes.size());
    if (out > 0) S.ReadBytes(OutputTypes.data(), OutputTypes.size());
}

void tIODevice::Store(tPXStream& S) const {
    // The counts are taken from the arrays, so the record agrees with the bytes that follow it.
    tIODeviceDataRec d = fData;
    d.InputCount = static_cast<int32_t>(InputTypes.size());
    d.OutputCount = static_cast<int32_t>(OutputTypes.size());
    const auto b = d.ToBytes();
    S.WriteLen(b.data(), static_cast<uint16_t>(b.size()));
    if (!InputTypes.empty()) S.WriteBytes(InputTypes.data(), InputTypes.size());
    if (!OutputTypes.empty()) S.WriteBytes(OutputTypes.data(), OutputTypes.size());
}

// Count and array change together. Growing adds sockets of type 0; shrinking drops the types at
// the end.
void tIODevice::SetInputCount(int32_t Count) {
    fData.InputCount = Clip(Count);
    InputTypes.resize(static_cast<size_t>(fData.InputCount), 0);
}

void tIODevice::SetOutputCount(int32_t Count) {
    fData.OutputCount = Clip(Count);
    OutputTypes.resize(static_cast<size_t>(fData.OutputCount), 0);
}

uint8_t tIODevice::EnginePortID() const { return PortTypeOfClass(PortType(), PortNumber()); }

// Compares what Store writes apart from the filler byte; online state, version and counters play
// no part.
bool tIODevice::SameAs(const tIODevice& d) const {
    return DeviceType() == d.DeviceType() && PortNumber() == d.PortNumber() && PortType() == d.PortType() &&
           InputTypes == d.InputTypes && OutputTypes == d.OutputTypes;
}

bool tIODevice::InputsEmpty(int32_t FromSocket, int32_t ToSocket) const { return RangeEmpty(InputTypes, FromSocket, ToSocket); }
bool tIODevice::OutputsEmpty(int32_t FromSocket, int32_t ToSocket) const { return RangeEmpty(OutputTypes, FromSocket, ToSocket); }
int32_t tIODevice::MaxInputSocketUsed() const { return MaxUsed(InputTypes); }
int32_t tIODevice::MaxOutputSocketUsed() const { return MaxUsed(OutputTypes); }
uint8_t tIODevice::GetInputSocketType(int32_t n) const { return TypeAt(InputTypes, n); }
uint8_t tIODevice::GetOutputSocketType(int32_t n) const { return TypeAt(OutputTypes, n); }

// Goes through InputType, so type 2 is stored as 21 or 22. Output types are stored as given, and
// both setters ignore a socket number outside the array.
void tIODevice::SetInputSocketType(int32_t n, uint8_t SocketType) {
    if (n < 0 || static_cast<size_t>(n) >= InputTypes.size()) return;
    uint8_t& t = InputTypes[static_cast<size_t>(n)];
    t = InputType(t, SocketType);
}

void tIODevice::SetOutputSocketType(int32_t n, uint8_t SocketType) {
    if (n < 0 || static_cast<size_t>(n) >= OutputTypes.size()) return;
    OutputTypes[static_cast<size_t>(n)] = SocketType;
}

// The end is worked out in 64 bits so that a large start plus count cannot overflow. Sockets below
// 0 are cut off: start -2 with count 5 sets sockets 0 to 2.
void tIODevice::SetInputSocketTypes(int32_t SocketNumber, int32_t SocketCount, uint8_t SocketType) {
    const int64_t last = std::min<int64_t>(int64_t{SocketNumber} + SocketCount, fData.InputCount);
    for (int64_t i = std::max(SocketNumber, 0); i < last; ++i) SetInputSocketType(static_cast<int32_t>(i), SocketType);
}

void tIODevice::SetOutputSocketTypes(int32_t SocketNumber, int32_t SocketCount, uint8_t SocketType) {
    const int64_t last = std::min<int64_t>(int64_t{SocketNumber} + SocketCount, fData.OutputCount);
    for (int64_t i = std::max(SocketNumber, 0); i < last; ++i) SetOutputSocketType(static_cast<int32_t>(i), SocketType);
}

// The counts must be set first, because the type setters skip sockets that do not exist yet.
void tIODevice::CreateAllSockets(int32_t SocketCount, uint8_t SocketType) {
    SetInputCount(SocketCount);
    SetOutputCount(SocketCount);
    SetInputSocketTypes(0, SocketCount, SocketType);
    SetOutputSocketTypes(0, SocketCount, SocketType);
}

// An answer sets the counter to 5. Five unanswered calls then bring it to 0, and the sixth marks
// the device offline. Going online again is not done here.
void tIODevice::ServiceAYT(bool IsOK) {
    if (IsOK) AYTCounter = AYTAnswered;
    else if (AYTCounter <= 0) OnLine = false;
    else --AYTCounter;
}

std::string tIODevice::DeviceVersionString() const {
    if (DeviceType() == 10) return std::to_string(DeviceVersion);
    std::array<uint8_t, 4> bcd{};
    tPXStream::ToLE(DeviceVersion, bcd.data());
    // A version that does not convert to a date is shown as a plain number instead of letting the
    // exception out.
    try {
        return BCDDateText(bcd);
    } catch (const std::exception&) {
        return std::to_string(DeviceVersion);
    }
}

// The version is left out while it is 0.
std::string tIODevice::AsString() const {
    std::string s = FormatText("%-12s %-12s %3u inputs, %3u outputs", PortName(PortType(), PortNumber(), false).c_str(),
                               RackKindName(DeviceType()).c_str(), static_cast<unsigned>(InputCount()),
                               static_cast<unsigned>(OutputCount()));
    if (DeviceVersion != 0) s += ". version " + DeviceVersionString();
    return s;
}

void tIODevice::GetInputTypesAsStrings(std::vector<std::string>& aStringList) const { TypesAsStrings(InputTypes, aStringList); }
void tIODevice::GetOutputTypesAsStrings(std::vector<std::string>& aStringList) const { TypesAsStrings(OutputTypes, aStringList); }

tIODeviceList::tIODeviceList() : tSortedList<tIODevice, uint16_t>(48, "IODeviceList", CompareWordKeys) {}

tIODeviceList::tIODeviceList(tPXStream& S) : tIODeviceList() { Load(S); }

// The list takes ownership; the returned pointer is for use while the device stays in the list.
tIODevice* tIODeviceList::Add(uint8_t aPortType, uint8_t aPortNumber) {
    auto d = std::make_unique<tIODevice>(aPortType, aPortNumber);
    tIODevice* p = d.get();
    Add(std::move(d));
    return p;
}

// The object ID checked here is the one StoreItem writes before the device.
std::unique_ptr<tIODevice> tIODeviceList::LoadItem(tPXStream& S) {
    S.CheckObjectID(IODeviceObjectID, "IODevice");
    return std::make_unique<tIODevice>(S);
}

void tIODeviceList::StoreItem(tPXStream& S, const tIODevice& Item) const {
    S.WriteObjectID(IODeviceObjectID);
    Item.Store(S);
}

tIODevice* tIODeviceList::IODevice(int32_t Index) const { return Index >= 0 && Index < Count() ? Items(Index) : nullptr; }

// The sort key is the port type times 256 plus the port number, so type 2, number 3 is 515. The
// search relies on the list being in that order.
tIODevice* tIODeviceList::IODeviceOnPort(uint8_t aPortType, uint8_t aPortNumber) const {
    int index;
    if (!Search(static_cast<uint16_t>(aPortType * 256 + aPortNumber), index)) return nullptr;
    return Items(index);
}

tIODevice* tIODeviceList::IODeviceOnEnginePort(uint8_t EnginePortID) const {
    return IODeviceOnPort(PortClass(EnginePortID), PortClassIndex(EnginePortID));
}

void tIODeviceList::ChangeEnginePort(uint8_t FromEnginePortID, uint8_t ToEnginePortID) {
    tIODevice* d = IODeviceOnEnginePort(FromEnginePortID);
    if (!d) return;
    // The port is the sort key, so the device is taken out before it changes and then inserted at
    // its new place; changing it inside the list would break the order that Search needs.
    std::unique_ptr<tIODevice> moved = Extract(d);
    moved->SetPort(PortClass(ToEnginePortID), PortClassIndex(ToEnginePortID));
    Add(std::move(moved));
}

// Comparing position by position works because both lists are sorted by port.
bool tIODeviceList::SameAs(const tIODeviceList& aList) const {
    if (aList.Count() != Count()) return false;
    for (int32_t i = 0; i < Count(); ++i)
        if (!Items(i)->SameAs(*aList.Items(i))) return false;
    return true;
}

// Finds the record of a port or appends an empty one. FData and FReported grow together and share
// the index. An index is returned because a later push_back may move the records.
size_t tRackVoltages::Entry(uint8_t aPortType, uint8_t aPortNumber) {
    for (size_t i = 0; i < FData.size(); ++i)
        if (FData[i].PortType == aPortType && FData[i].PortNumber == aPortNumber) return i;
    tRackVoltageRec r;
    r.PortType = aPortType;
    r.PortNumber = aPortNumber;
    FData.push_back(r);
    FReported.push_back(0);
    return FData.size() - 1;
}

namespace {
// Supply 0/1 at 5, 7, 15 or -15 V: index PSU + 0, 2, 4, 6; -1 for anything else.
int32_t VoltageIndex(int32_t PSU, int8_t NominalVolts) {
    // Supply 1 at 15 V gives index 5, and supply 0 at -15 V gives index 6.
    if (PSU != 0 && PSU != 1) return -1;
    switch (NominalVolts) {
    case 5: return PSU;
    case 7: return PSU + 2;
    case 15: return PSU + 4;
    case -15: return PSU + 6;
    default: return -1;
    }
}
} // namespace

void tRackVoltages::UpdateVoltages(uint8_t PortClass, uint8_t PortIndex, std::span<const uint8_t> Voltages) {
    const size_t e = Entry(PortClass, PortIndex);
    const size_t n = std::min(Voltages.size(), FData[e].Voltages.size());
    // Cleared first, so a report shorter than the last one leaves zeros behind it rather than old
    // values. Bytes beyond the array are dropped.
    FData[e].Voltages = {};
    std::copy_n(Voltages.begin(), n, FData[e].Voltages.begin());
    FReported[e] = static_cast<uint8_t>(n);
}

// Returns as many values as were last reported, and an empty vector for an unknown port. Unlike
// GetVoltage it does not create a record.
std::vector<uint8_t> tRackVoltages::Voltages(uint8_t PortClass, uint8_t PortIndex) const {
    for (size_t i = 0; i < FData.size(); ++i)
        if (FData[i].PortType == PortClass && FData[i].PortNumber == PortIndex)
            return std::vector<uint8_t>(FData[i].Voltages.begin(), FData[i].Voltages.begin() + FReported[i]);
    return {};
}

void tRackVoltages::UpdateVoltage(uint8_t aPortType, uint8_t aPortNumber, int32_t PSU, int8_t NominalVolts,
                                  int32_t ActualVolts) {
    const size_t e = Entry(aPortType, aPortNumber);
    const int32_t i = VoltageIndex(PSU, NominalVolts);
    // The record for the port exists by now even when the supply or voltage is not recognised.
    if (i < 0) return;
    FData[e].Voltages[static_cast<size_t>(i)] = static_cast<uint8_t>(ActualVolts & 0xFF);
    // From here on Voltages returns all eight values, with zeros for supplies that have not been
    // set.
    FReported[e] = 8;
}

// Values are held in tenths of a volt: a stored 149 reads as 14.9. The byte is unsigned, so the
// -15 V supply reads as a positive number. An unrecognised supply gives 0.
float tRackVoltages::GetVoltage(uint8_t aPortType, uint8_t aPortNumber, int32_t PSU, int8_t NominalVolts) {
    const size_t e = Entry(aPortType, aPortNumber);
    const int32_t i = VoltageIndex(PSU, NominalVolts);
    return i < 0 ? 0.0f : FData[e].Voltages[static_cast<size_t>(i)] / 10.0f;
}

// The reported count is kept, so Voltages then returns zeros in the same number as before.
void tRackVoltages::ClearVoltages(uint8_t aPortType, uint8_t aPortNumber) {
    const size_t e = Entry(aPortType, aPortNumber);
    FData[e].Voltages = {};
}

// ---- State ----

tIOServices& IOServices() {
    // Created on the first call, so it can be used whatever order the units are initialised in.
    static tIOServices s;
    return s;
}

void ResetIOServices() {
    IOServices() = tIOServices{};
    // Comes after the assignment, which would otherwise wipe the tables filled here.
    OptocoreInitDevices();
}

void OptocoreInitDevices() {
    tIOServices& s = IOServices();
    for (size_t loop = 0; loop < 2; ++loop) {
        s.OptocoreSystemSetup[loop] = {};
        // By the test in OptocoreDevicePresent, 31 sets bits 0 to 4 and so marks devices 0 to 9 as
        // present. Byte 2 is 0, which leaves devices 16 to 31 absent.
        s.OptocoreSystemSetup[loop][3] = 31;
        s.OptocoreSystemSetup[loop][8] = 63;
        for (size_t i = 0; i < OptocoreLoopDevices; ++i) {
            tOptocoreDeviceRec r;
            r.Loop = static_cast<uint8_t>(loop);
            r.ID = static_cast<uint8_t>(i);
            s.OptocoreDevices[loop][i] = r;
        }
    }
}

void SetAudioMaster(bool Value) {
    tIOServices& s = IOServices();
    // The hold-off starts only when the value changes; setting the same value again does not
    // extend it.
    if (s.AudioMaster != Value) s.OverHoldOff = 50;
    s.AudioMaster = Value;
}

tIODevice* IODeviceOnPort(uint8_t aPortType, uint8_t aPortNumber) {
    const auto& list = Session().IODevices;
    return list ? list->IODeviceOnPort(aPortType, aPortNumber) : nullptr;
}

// Afterwards the session has an empty list, whether or not there was one before. Pointers to its
// former devices are no longer valid.
void ClearIODeviceList() {
    auto& list = Session().IODevices;
    if (list) list->Clear();
    else list = std::make_unique<tIODeviceList>();
}

uint8_t PortLinkValue(int32_t PortCode) {
    return PortCode >= 0 && PortCode < 256 ? IOServices().PortLinkValues[static_cast<size_t>(PortCode)] : 0;
}

// Returns 0 for codes outside 128..255 and for an index beyond the loop's device table.
uint8_t OptocoreDeviceFlags(int32_t PortCode) {
    if (PortCode < 128 || PortCode > 255) return 0;
    const int32_t loop = OptocoreIDLoop(PortCode);
    const int32_t index = OptocoreIDIndex(PortCode);
    if (index < 0 || index >= OptocoreLoopDevices) return 0;
    return IOServices().OptocoreDevices[static_cast<size_t>(loop)][static_cast<size_t>(index)].Flags;
}

bool OptocoreDevicePresent(int32_t Loop, int32_t Index) {
    if (Loop < 0 || Loop > 1 || Index < 0 || Index > 31) return false;
    const tOptocoreSetup& setup = IOServices().OptocoreSystemSetup[static_cast<size_t>(Loop)];
    // Byte 3 covers devices 0 to 15 and byte 2 devices 16 to 31, one bit for two neighbours.
    // Device 21 is in byte 2: 21 & 15 is 5, halved to bit 2.
    const uint8_t bits = Index < 16 ? setup[3] : setup[2];
    return (bits >> ((Index & 15) / 2)) & 1u;
}

uint8_t OptocoreEngineBaseID(int32_t Loop) {
    const uint8_t id = IOServices().OptocoreOwnID[0];
    // Devices 4 and 5 share a presence bit. With own ID 5 the result is 4 when that bit is set,
    // and 5 when it is not.
    return OptocoreDevicePresent(Loop, id) ? static_cast<uint8_t>(id & 0xFE) : id;
}

bool RackCardAccepts(int32_t Slot, uint8_t Kind) {
    if (Slot != 0 && Slot != 1) return false;
    const uint8_t c = IOServices().KPXCardCode[static_cast<size_t>(Slot)];
    // Code 0 accepts no kind at all.
    if (c == 0) return false;
    // The general rule is card code plus 20: card code 30 takes rack kind 50. The tests below add
    // further kinds for certain codes.
    if (Kind == c + 20) return true;
    if ((c == 20 || c == 24) &&
        ((Kind >= 1 && Kind <= 9) || Kind == 11 || Kind == 20 || Kind == 25 || Kind == 26 || Kind == 33))
        return true;
    if (c == 31 && (Kind == 51 || Kind == 79)) return true;
    if (c == 38 && Kind == 15) return true;
    return false;
}

bool SocketTypeAllowed(int32_t Slot, uint8_t Code) {
    // Slots 8 and 16 must pass this list and then the rules below as well. Code 36 passes here for
    // both, but the second switch refuses it in slot 8 and allows it in slot 16.
    if (Slot == 8 || Slot == 16) {
        switch (Code) {
        case 20: case 24: case 25: case 27: case 28: case 31: case 33: case 36: case 37: break;
        default: return false;
        }
    }
    auto in = [Slot](int32_t a, int32_t b) { return Slot >= a && Slot <= b; };
    switch (Code) {
    case 21: return Slot <= 2;
    case 22:
    case 26: return in(9, 10);
    case 23: return in(1, 2) || in(9, 10);
    case 25: return true;
    case 27:
        // At 96000 and above only the first four slots of each half remain.
        if (ConsoleMapGlobals().ConsoleRec.SampleFrequency < 96000) return true;
        return in(1, 4) || in(9, 12);
    case 30: return Slot == 1;
    case 32: return in(1, 4) || in(9, 12);
    case 34: return in(9, 13);
    case 36: return in(1, 5) || in(9, 16);
    default: return true;
    }
}

bool RackSocketAvailable(const tRackRec& Rack, int32_t Slot, uint8_t Code) {
    // Rack kind 51 is exempt from the slot rules but still has to pass the count check below.
    if (!SocketTypeAllowed(Slot, Code) && Rack.Kind != 51) return false;
    // The status counts are consulted only for port codes 128 to 241; on other ports the slot
    // rules alone decide.
    if (Rack.PortCode < 128 || Rack.PortCode > 241) return true;
    int32_t count;
    int32_t n = Slot;
    const bool outputs = Slot > 8;
    // Slots 9 to 16 become output slots 1 to 8.
    if (outputs) n -= 8;
    if (Rack.Kind == 9 && (Code == 20 || Code == 24)) count = Rack.StatusWord(outputs ? 120 : 118);
    else count = Rack.StatusWord(outputs ? 116 : 114);
    if (Rack.Kind == 9 && count > 64) count -= 64;
    // A slot takes eight sockets. Slot 11 is output slot 3 and needs a count of at least 24. On
    // kind 9 a count of 80 is first reduced to 16, which covers slots 1 and 2.
    return count / 8 >= n;
}

uint8_t RackTypeToSocketType(uint8_t Code) {
    switch (Code) {
    case 20: case 24: case 28: return 33;
    case 21: return 21;
    case 22: return 1;
    case 23: return 7;
    case 25: return 28;
    case 26: return 8;
    case 27: return 12;
    case 29: return 34;
    case 30: return 22;
    case 31: return 51;
    // Codes 32 to 37 map to 52 to 57; a code without a rule gives 0.
    default: return Code >= 32 && Code <= 37 ? static_cast<uint8_t>(Code + 20) : 0;
    }
}

// ---- KPX box messages ----

namespace {

// The rack on a KPX card slot holding a card of the kind; null for any other rack.
const tRackRec* KPXRack(int32_t nRack, uint8_t Kind) {
    // Checked before Rack() is called, so that it gets no number outside the rack table.
    if (nRack < 0 || nRack >= RackCount) return nullptr;
    const tRackRec& r = Rack(nRack);
    return (r.PortCode == 32 || r.PortCode == 33) && r.Kind == Kind ? &r : nullptr;
}

// Round(v) (halves to even) held within Low..High.
uint8_t RoundLimited(float v, int32_t Low, int32_t High) {
    // NaN is replaced by Low because neither the limit nor the cast could handle it. The limit is
    // applied while the value is still a double, so an infinite or very large level also ends
    // inside the range before the cast.
    const double r = std::isnan(v) ? Low : std::nearbyint(static_cast<double>(v));
    return static_cast<uint8_t>(std::clamp<double>(r, Low, High));
}

// Does nothing when the rack is not on a KPX card port or holds another kind. Socket is cut to its
// low byte.
void SendKPXBox(int32_t nRack, uint8_t Kind, char Command, int32_t Socket, uint8_t Value) {
    if (!KPXRack(nRack, Kind)) return;
    const std::array<uint8_t, 3> bytes{static_cast<uint8_t>(Command), static_cast<uint8_t>(Socket), Value};
    IOCalls().SendKPXBoxMessage(nRack, bytes);
}

} // namespace

void KPXSendInputGain(int32_t nRack, int32_t Socket, float GaindB) {
    // Half-dB steps with an offset of 40: -20 dB gives 0, 0 dB gives 40 and 60 dB gives 160. Gains
    // beyond that are held at the ends.
    SendKPXBox(nRack, 50, '<', Socket, RoundLimited(GaindB * 2 + 40, 0, 160));
}

void KPXSendInputSwitch(int32_t nRack, int32_t Socket, int32_t Value) {
    // Only the low byte of the value is sent.
    SendKPXBox(nRack, 50, '=', Socket, static_cast<uint8_t>(Value));
}

void KPXSendInputSocketSetting(int32_t nRack, int32_t Socket, int32_t Value) {
    // Two neighbouring sockets share a setting: sockets 6 and 7 both send number 3.
    SendKPXBox(nRack, 43, '-', Socket / 2, static_cast<uint8_t>(Value));
}

void KPXSendAMMInputLevel(int32_t nRack, int32_t Socket, float LeveldB) {
    // Whole-dB steps with an offset of 150: -150 dB gives 0 and 20 dB gives 170.
    SendKPXBox(nRack, 53, 'F', Socket, RoundLimited(LeveldB + 150, 0, 170));
}

void KPXSendAMMInputSetting(int32_t nRack, int32_t Socket, int32_t Value) {
    SendKPXBox(nRack, 53, 'G', Socket, static_cast<uint8_t>(Value));
}

void KPXSendAMMMasterLevel(int32_t nRack, int32_t Socket, float LeveldB) {
    // Same offset as the input level but a lower top: the limit of 160 is reached at 10 dB.
    SendKPXBox(nRack, 53, 'K', Socket, RoundLimited(LeveldB + 150, 0, 160));
}

// Initialising this constant registers the reset at program start; nothing here reads its value.
[[maybe_unused]] const bool IOServicesResetRegistered = RegisterUnitReset("IOServices", &ResetIOServices);

} // namespace zx
