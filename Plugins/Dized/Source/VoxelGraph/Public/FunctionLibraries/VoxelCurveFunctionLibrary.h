#pragma once

#include "CoreMinimal.h"
#include "FunctionLibraries/VoxelFunctionLibrary.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "PinTypes/VoxelRuntimeCurve.h"
#include "VoxelCurveFunctionLibrary.generated.h"

// Float curves over buffers: a curve asset or an inline curve, as a shared runtime curve,
// sampled at every value of a buffer.
//
//     const FVoxelFloatBuffer Heights = Library->SampleCurve(Distances, Library->MakeCurveFromAsset(Asset), true);
//
// The fast path samples the curve's flat keys with a vectorised kernel and refuses curves it
// cannot represent ("{0}: {1}", the reasons; weighted tangents, extrapolations other than
// constant and linear); the exact path evaluates the curve's own copy per element. A curve
// without keys or with one key gives a one-element buffer on the fast path. A null curve is
// "{0}: Curve is null". Any thread; the curve's data is read under its lock, then shared.
UCLASS()
class VOXELGRAPH_API UVoxelCurveFunctionLibrary : public UVoxelFunctionLibrary
{
	GENERATED_BODY()

public:
	UFUNCTION()
	FVoxelRuntimeCurveRef MakeCurveFromAsset(const FVoxelCurveRef& Asset) const;
	UFUNCTION()
	FVoxelFloatBuffer SampleCurve(const FVoxelFloatBuffer& Value, const FVoxelRuntimeCurveRef& Curve, bool bFastCurve) const;
};
