#include "Sculpt/VoxelSculptBulkAnswers.h"

TSharedPtr<const TArray<uint8>> FVoxelSculptBulkAnswers::Find(const FVoxelBulkHash& Hash) const
{
	const TWeakPtr<const TArray<uint8>>* Found = Answers.Find(Hash);
	return Found ? Found->Pin() : nullptr;
}

void FVoxelSculptBulkAnswers::Add(const FVoxelBulkHash& Hash, const TSharedPtr<const TArray<uint8>>& Bytes)
{
	if (!Bytes)
	{
		return;
	}
	Answers.Add(Hash, Bytes);
	// Released answers are dropped once the map doubled, which keeps it within twice the
	// answers still held.
	if (Answers.Num() > 2 * NumAfterLastPrune + 16)
	{
		for (auto It = Answers.CreateIterator(); It; ++It)
		{
			if (!It->Value.IsValid())
			{
				It.RemoveCurrent();
			}
		}
		NumAfterLastPrune = Answers.Num();
	}
}
