#pragma once

#include "CoreMinimal.h"

// The two messages a server's connection sends on a slot to bind a handler identifier to it or
// to free it: exactly 40 bytes, a 24-byte marker, the 64-bit kind and the identifier.
namespace VoxelNetworkControlMessage
{
	enum class EKind : uint64
	{
		Open = 0xA97C7AD0E16253C7ull,
		Close = 0xD8E7D37F7EC647DDull,
	};

	constexpr int32 NumBytes = 40;

	TArray<uint8> Make(EKind Kind, uint64 HandlerId);
	// At least the marker and the kind.
	bool HasMarker(TConstArrayView<uint8> Bytes);
	// The kind of bytes that have the marker.
	uint64 GetKind(TConstArrayView<uint8> Bytes);
}
