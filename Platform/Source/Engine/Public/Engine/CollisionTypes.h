#pragma once

#include "CoreMinimal.h"

// The collision channels a body belongs to or responds to. The stand-in names the engine's
// built-in channels; the project's own channels follow them up to ECC_MAX.
enum ECollisionChannel : int
{
	ECC_WorldStatic,
	ECC_WorldDynamic,
	ECC_Pawn,
	ECC_Visibility,
	ECC_Camera,
	ECC_PhysicsBody,
	ECC_Vehicle,
	ECC_Destructible,
	ECC_MAX = 32,
};

enum ECollisionResponse : int
{
	ECR_Ignore,
	ECR_Overlap,
	ECR_Block,
	ECR_MAX,
};

// A body's response to every channel, one byte a channel, in one fixed block that callers may
// compare byte for byte.
struct FCollisionResponseContainer
{
	static constexpr int32 NumSlots = 64;

	uint8 EnumArray[NumSlots];

	FCollisionResponseContainer()
	{
		SetAllChannels(ECR_Block);
	}

	void SetAllChannels(ECollisionResponse Response)
	{
		for (uint8& Slot : EnumArray)
		{
			Slot = uint8(Response);
		}
	}
	// Channels outside the block are ignored, and answer ECR_Ignore.
	void SetResponse(ECollisionChannel Channel, ECollisionResponse Response)
	{
		if (Channel >= 0 && Channel < NumSlots)
		{
			EnumArray[Channel] = uint8(Response);
		}
	}
	ECollisionResponse GetResponse(ECollisionChannel Channel) const
	{
		return Channel >= 0 && Channel < NumSlots ? ECollisionResponse(EnumArray[Channel]) : ECR_Ignore;
	}
};
static_assert(sizeof(FCollisionResponseContainer) == 64);

// Whether characters may walk on a body at slopes other than their movement's own limit.
enum EWalkableSlopeBehavior : int
{
	WalkableSlope_Default,
	WalkableSlope_Increase,
	WalkableSlope_Decrease,
	WalkableSlope_Unwalkable,
};

struct FWalkableSlopeOverride
{
	EWalkableSlopeBehavior WalkableSlopeBehavior = WalkableSlope_Default;
	float WalkableSlopeAngle = 0.f;

	FWalkableSlopeOverride() = default;
	FWalkableSlopeOverride(EWalkableSlopeBehavior Behavior, float Angle)
		: WalkableSlopeBehavior(Behavior)
		, WalkableSlopeAngle(Angle)
	{
	}

	EWalkableSlopeBehavior GetWalkableSlopeBehavior() const { return WalkableSlopeBehavior; }
	float GetWalkableSlopeAngle() const { return WalkableSlopeAngle; }
};
