#pragma once

#include "CoreMinimal.h"
#include "FunctionLibraries/VoxelFunctionLibrary.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Nodes/VoxelPositionSpace.h"
#include "VoxelPositionFunctionLibrary.generated.h"

// Positions of the running query, in local or world space. The 3D functions fall back to the
// query's 2D positions (at height 0) when asked to and the query has no 3D ones.
//
// The compiler feeds unlinked position pins from these functions before the library has bodies
// for them: until then their reflected entry points only consume the call frame.
UCLASS()
class VOXELGRAPH_API UVoxelPositionFunctionLibrary : public UVoxelFunctionLibrary
{
	GENERATED_BODY()

public:
	UFUNCTION(CustomThunk)
	FVoxelVector2DBuffer GetPosition2D(EVoxelPositionSpace Space) const;
	UFUNCTION(CustomThunk)
	FVoxelVectorBuffer GetPosition3D(EVoxelPositionSpace Space, bool bFallbackTo2D) const;
	UFUNCTION(CustomThunk)
	FVoxelDoubleVector2DBuffer GetPosition2D_Double(EVoxelPositionSpace Space) const;
	UFUNCTION(CustomThunk)
	FVoxelDoubleVectorBuffer GetPosition3D_Double(EVoxelPositionSpace Space, bool bFallbackTo2D) const;
};
