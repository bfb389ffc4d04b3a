#pragma once
// The console's answers to the remote-control library's description requests: a surface with
// its layers, banks, master banks and meter bridge; the current bank of every surface; lists of
// channels; the I/O racks and sockets, the sockets behind a control, one socket's details; the
// known consoles and their status; the channel presets; the network adapters; a wireless
// receiver's state; and the routing of the video link's ports. Each builder fills a library
// object through the bound entries and hands back its handle; nothing is called while the
// library is not loaded.
#include <cstdint>

namespace zx {

class tChannel;
struct tRemoteSocketRecord;

// ---- Surfaces and channel lists ----

// Surface 0..3; 0 while the library is not loaded.
int32_t BuildRemoteSurface(int32_t Surface);
int32_t BuildRemoteBankIDVector();
// Kind as the library numbers channel kinds (0 all).
int32_t BuildRemoteChannelVector(int32_t Kind);
int32_t BuildRemoteMultiMembers(int32_t Number);
int32_t BuildRemoteControlGroupMembers(int32_t Number);
int32_t BuildRemoteGroupMembers(int32_t Number);
// The soloed channels of solo bus 1 or 2.
int32_t BuildRemoteSoloList(int32_t List);
// Logical numbers; -1 for none.
int32_t RemoteMultiTopMember(int32_t Number);
int32_t RemoteGroupMember(int32_t Number, int32_t Position);
// One strip (1..12) of a bank on the surface object; nothing for a missing channel.
void AddRemoteStrip(int32_t SurfaceHandle, int32_t Strip, const tChannel* Channel, int32_t ViewFlag);
// The same for the strips on the surface and the meter bridge; Next is the channel on the
// strip that follows (null for none).
void AddRemoteBridgeStrip(int32_t SurfaceHandle, int32_t Strip, const tChannel* Channel, int32_t ViewFlag,
                          const tChannel* Next);

// ---- I/O, sockets, consoles, presets, adapters, receivers, video ----

// Socket callback 7: the racks, devices, cards and sockets onto Target.
bool DescribeRemoteIO(int32_t Target);
// Socket callback 0: for a socket channel Request becomes the socket's user and the vector
// stays empty; for other channels the sockets of the named control go in.
int32_t BuildRemoteSocketRouteVector(tRemoteSocketRecord& Request);
// Socket callback 1.
bool DescribeRemoteSocket(const tRemoteSocketRecord& Request, int32_t Target);
// Socket callbacks 2 and 3: the logical number of the request's channel, 0 when missing.
int32_t RemoteSocketNumber(const tRemoteSocketRecord& Request);
// Socket callback 4: the request's socket name appended to Target; false (nothing appended)
// for a missing channel.
bool AppendRemoteSocketName(const tRemoteSocketRecord& Request, int32_t Target);
// Socket callback 5.
bool RemoteSocketQuery(const tRemoteSocketRecord& Request, int32_t Query);
// Socket callback 6: the socket's gain range; 0 for a missing channel or a socket without one.
float RemoteSocketGainRange(const tRemoteSocketRecord& Request);
// Socket callback 8: Record holds the receiver's bank at offset 0 and its number at offset 4.
bool DescribeRemoteReceiver(void* Record);
// Command callback 24.
void DescribeRemoteConsoles(int32_t Target);
// Command callback 28: the answer of EndPreset.
int32_t DescribeRemotePresets();
// Command callback 33.
bool DescribeRemoteNetworkAdapters(int32_t Target);
// The video port routing, for the surface of the consoles with a video link.
void SendRemoteVideoRouting(int32_t SurfaceHandle);

} // namespace zx
