// A bulk value read from outside bytes through the kit's readers: children as hashes (the bulk
// pointer reader), hint pointers, and the same bytes read as an inline engine stream.

#include "KavriFuzz.h"
#include "KavriFuzzVoxel.h"

#include "Serialization/VoxelArchive.h"
#include "Serialization/VoxelBulkArchives.h"

namespace
{
	// One Serialize serves loading and saving, so its statement order is the byte layout of both
	// the seeds and the input.
	struct FFuzzNode : public FVoxelBulkData
	{
		int32 Value = 0;
		TArray<uint8> Bytes;
		TArray<FVoxelBulkPtr> Children;
		TSharedPtr<FVoxelBulkHintData> Hint;

		virtual void Serialize(FArchive& Ar) override
		{
			Ar << Value << Bytes;
			int32 Num = Children.Num();
			Ar << Num;
			if (Ar.IsLoading())
			{
				// The count comes from the input, so it is bounded before it sizes the array: 65
				// or -1 sets the error and leaves Children empty. Saving has no such limit, so a
				// seed with more than 64 children would be refused on reading.
				if (Num < 0 || Num > 64)
				{
					Ar.SetError();
					return;
				}
				Children.SetNum(Num);
			}
			for (FVoxelBulkPtr& Child : Children)
			{
				Child.Serialize(Ar, FVoxelBulkData::StaticStruct());
			}
			// No seed sets Hint, so they all save a null one.
			FVoxelUtilities::SerializeBulkHintPtr(Hint, Ar);
		}
	};

	void ReadNode(FArchive& Ar)
	{
		FFuzzNode Node;
		FVoxelUtilities::SerializeWithStringProxy(Node, Ar);
	}
}

KAVRI_FUZZ_INIT()
{
	Kavri::Fuzz::StartVoxelCore();
}

KAVRI_FUZZ_TARGET(Data, Size)
{
	// A view, not a copy: both readers start at the first byte of the same input, each filling its
	// own node.
	const TConstArrayView64<uint8> Bytes(Data, int64(Size));
	{
		FVoxelBulkPtrReader Reader(Bytes);
		ReadNode(Reader);
	}
	{
		FVoxelArchiveReader Reader(Bytes);
		ReadNode(Reader);
	}
	(void)FVoxelBulkPtr::CreateFromBytes(FVoxelBulkData::StaticStruct(), Bytes);
}

KAVRI_FUZZ_SEEDS(Seeds)
{
	for (const int32 NumChildren : {0, 1, 3})
	{
		const TSharedRef<FFuzzNode> Node = MakeShared<FFuzzNode>();
		Node->Value = NumChildren;
		Node->Bytes = {1, 2, 3, 4, 5};
		for (int32 Index = 0; Index < NumChildren; Index++)
		{
			const TSharedRef<FFuzzNode> Child = MakeShared<FFuzzNode>();
			Child->Value = 100 + Index;
			// A child is wrapped once its fields are set, and before its parent is.
			Node->Children.Add(FVoxelBulkPtr::Create(Child));
		}
		const TArray<uint8> Bytes = FVoxelBulkPtr::SerializeToBytes(FVoxelBulkPtr::Create(Node));
		Seeds.Add(Bytes);
	}

	// A megabyte and more: a node with a long byte payload and children.
	const TSharedRef<FFuzzNode> Large = MakeShared<FFuzzNode>();
	Large->Value = 7;
	// The new bytes hold no defined values until the loop below writes each one.
	Large->Bytes.SetNumUninitialized(1100000);
	for (int32 Index = 0; Index < Large->Bytes.Num(); Index++)
	{
		// The cast keeps the low eight bits: index 20 gives 260, stored as 4.
		Large->Bytes[Index] = uint8(Index * 13);
	}
	for (int32 Index = 0; Index < 3; Index++)
	{
		const TSharedRef<FFuzzNode> Child = MakeShared<FFuzzNode>();
		Child->Value = 200 + Index;
		Large->Children.Add(FVoxelBulkPtr::Create(Child));
	}
	Seeds.Add(FVoxelBulkPtr::SerializeToBytes(FVoxelBulkPtr::Create(Large)));
}
