/*
 * Derives child node references by suffixing an existing one, and hashes references singly, as a
 * list, or as one reference together with a list.
 */
#include "Graph/VoxelGraphNodeRef.h"
#include "Utilities/VoxelHashUtilities.h"
#include "Utilities/VoxelNameUtilities.h"

FVoxelGraphNodeRef FVoxelGraphNodeRef::MakeChild(const FStringView Suffix) const
{
	FString IdSuffix = TEXT("_");
	IdSuffix += Suffix;
	FString TitleSuffix = TEXT(" (");
	TitleSuffix += Suffix;
	TitleSuffix += TEXT(")");

	// Fields other than the id and title carry over unchanged. With suffix X, id Add becomes Add_X
	// and title Add becomes Add (X).
	FVoxelGraphNodeRef Child = *this;
	Child.NodeId = NodeId + FStringView(IdSuffix);
	Child.EdGraphNodeTitle = EdGraphNodeTitle + FStringView(TitleSuffix);
	return Child;
}

uint32 GetTypeHash(const FVoxelGraphNodeRef& Ref)
{
	// The title is left out, so references that differ only in title hash alike.
	return FVoxelUtilities::MurmurHashMulti({uint32(Ref.TerminalGraph.ObjectIndex), FVoxelUtilities::HashName(Ref.NodeId), uint32(Ref.TemplateInstance)});
}

uint32 GetTypeHash(const TConstArrayView<FVoxelGraphNodeRef> Refs)
{
	uint32 Hash = 0;
	for (const FVoxelGraphNodeRef& Ref : Refs)
	{
		// Combining is order-dependent: the same references in another order generally hash
		// differently. An empty list gives 0.
		Hash = HashCombineFast(Hash, GetTypeHash(Ref));
	}
	return Hash;
}

uint32 GetTypeHash(const FVoxelGraphNodeRef& Ref, const TConstArrayView<FVoxelGraphNodeRef> Others)
{
	return FVoxelUtilities::MurmurHashMulti({GetTypeHash(Ref), GetTypeHash(Others)});
}
