#pragma once

#include "CoreMinimal.h"
#include "Objects/VoxelAsset.h"
#include "UObject/ObjectPtr.h"
#include "VoxelFunctionLibraryAsset.generated.h"

class UVoxelGraph;

// An asset that only provides graph functions, for other graphs to call. Its functions live in
// the graph it owns, made with the asset.
UCLASS()
class UVoxelFunctionLibraryAsset : public UVoxelAsset
{
	GENERATED_BODY()

public:
	UVoxelFunctionLibraryAsset(const FObjectInitializer& ObjectInitializer);

	UVoxelGraph& GetGraph() const
	{
		check(Graph);
		return *Graph;
	}

private:
	UPROPERTY()
	TObjectPtr<UVoxelGraph> Graph;
};
