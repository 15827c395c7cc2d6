#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include "VoxelPreviewDataNode.generated.h"

// The base of the nodes that hand data to the graph preview. They are queryable, so the compiler
// keeps them and what they read even when nothing consumes their outputs; the world module's
// preview-data nodes implement AddPreviewData.
USTRUCT()
struct VOXELGRAPH_API FVoxelPreviewDataNode : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

public:
	virtual bool IsQueryable() const override
	{
		return true;
	}

	// Called on the nodes of a previewed graph while the preview's query is prepared: adds what
	// the node knows to Query.
	virtual void AddPreviewData(FVoxelGraphQuery& Query) const
	{
	}
};
