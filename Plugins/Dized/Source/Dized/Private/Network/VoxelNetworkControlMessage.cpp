/*
 * Builds and recognises control messages, which are three fixed 64-bit marker words followed by
 * the kind and the handler id in native byte order.
 */
#include "Network/VoxelNetworkControlMessage.h"

namespace
{
	constexpr uint64 Marker[3] = {0xF219B49E8C5048B2ull, 0x95DA76AB009FC5D8ull, 0x1D13B213604245D4ull};
}

TArray<uint8> VoxelNetworkControlMessage::Make(EKind Kind, uint64 HandlerId)
{
	const uint64 Words[5] = {Marker[0], Marker[1], Marker[2], uint64(Kind), HandlerId};
	return TArray<uint8>(reinterpret_cast<const uint8*>(Words), NumBytes);
}

bool VoxelNetworkControlMessage::HasMarker(TConstArrayView<uint8> Bytes)
{
	// 32 is the 24 marker bytes plus the 8 of the kind, so GetKind, which checks no length itself,
	// may be called once this holds.
	return Bytes.Num() >= 32 && FMemory::Memcmp(Bytes.GetData(), Marker, sizeof(Marker)) == 0;
}

uint64 VoxelNetworkControlMessage::GetKind(TConstArrayView<uint8> Bytes)
{
	uint64 Kind = 0;
	FMemory::Memcpy(&Kind, Bytes.GetData() + 24, sizeof(Kind));
	return Kind;
}
