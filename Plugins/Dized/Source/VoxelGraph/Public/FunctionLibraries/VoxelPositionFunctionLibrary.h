#pragma once

#include "CoreMinimal.h"
#include "FunctionLibraries/VoxelFunctionLibrary.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Nodes/VoxelPositionSpace.h"
#include "VoxelPositionFunctionLibrary.generated.h"

// Positions of the running query, in local or world space, sharing the query's buffers. The 2D
// functions read the query's 2D positions, or X and Y of its 3D ones. The 3D functions read the
// 3D positions, or, when asked to (bFallbackTo2D), the 2D ones with a constant Z of 0. The
// compiler feeds every unlinked position pin from them.
//
//     const FVoxelVectorBuffer Positions = Library->GetPosition3D(EVoxelPositionSpace::WorldSpace, false);
//
// A query without the positions asked for reports "{0}: Cannot query positions here" (or
// "{0}: Cannot query 3D positions here, use GetPosition2D") and gives one zero position.
UCLASS()
class VOXELGRAPH_API UVoxelPositionFunctionLibrary : public UVoxelFunctionLibrary
{
	GENERATED_BODY()

public:
	UFUNCTION()
	FVoxelVector2DBuffer GetPosition2D(EVoxelPositionSpace Space) const;
	UFUNCTION()
	FVoxelVectorBuffer GetPosition3D(EVoxelPositionSpace Space, bool bFallbackTo2D) const;
	UFUNCTION()
	FVoxelDoubleVector2DBuffer GetPosition2D_Double(EVoxelPositionSpace Space) const;
	UFUNCTION()
	FVoxelDoubleVectorBuffer GetPosition3D_Double(EVoxelPositionSpace Space, bool bFallbackTo2D) const;
};
