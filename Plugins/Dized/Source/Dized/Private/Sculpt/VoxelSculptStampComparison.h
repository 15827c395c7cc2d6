#pragma once

// How a height or volume sculpt stamp runtime tells whether a new runtime shows the same data:
// the same sculpt actor read with the same settings. Changes of the actor's data inside the
// stamp reach the queries through its dependency, so only a change of extent is left to
// invalidate.
//
//     bool FMySculptStampRuntime::IsSameData(const FVoxelStampRuntime& Other, TArray<FVoxelBox>& OutLocalBounds) const
//     {
//         return FVoxelSculptStampComparison::IsSameData(*this, Other, OutLocalBounds, [](const FMyStamp& Stamp) { return Stamp.Scale; });
//     }

#include "CoreMinimal.h"
#include "Stamps/VoxelStampRuntime.h"

namespace FVoxelSculptStampComparison
{
	// GetScale(Stamp) is the scale the stamp shows the data at. OutLocalBounds gets the local
	// bounds the two runtimes do not share when the stamp is finite.
	template<typename RuntimeType, typename GetScaleType>
	bool IsSameData(const RuntimeType& Runtime, const FVoxelStampRuntime& Other, TArray<FVoxelBox>& OutLocalBounds, GetScaleType&& GetScale)
	{
		if (Other.GetStruct() != Runtime.GetStruct())
		{
			return false;
		}
		const RuntimeType& OtherRuntime = static_cast<const RuntimeType&>(Other);
		if (!Runtime.Stamp || !OtherRuntime.Stamp ||
			Runtime.SculptActor.ObjectIndex != OtherRuntime.SculptActor.ObjectIndex ||
			Runtime.SculptActor.SerialNumber != OtherRuntime.SculptActor.SerialNumber ||
			GetScale(*Runtime.Stamp) != GetScale(*OtherRuntime.Stamp) ||
			Runtime.Stamp->bIsInfinite != OtherRuntime.Stamp->bIsInfinite ||
			Runtime.Stamp->NearMaxLOD != OtherRuntime.Stamp->NearMaxLOD ||
			Runtime.Stamp->MidMaxLOD != OtherRuntime.Stamp->MidMaxLOD)
		{
			return false;
		}
		if (!Runtime.Stamp->bIsInfinite)
		{
			Runtime.GetLocalBounds().Difference(OtherRuntime.GetLocalBounds(), OutLocalBounds);
		}
		return true;
	}
}
