// Height sculpt roots from outside bytes: the first byte picks the form, the rest is its bytes.
// Form 0 is a root blob (far chunks by hash, as streamed assets and peers send it), form 1 a root
// saved inline with every chunk (levels, inline assets and Blueprint saves, through the string
// proxy), older layouts included. A refused root has no far chunks; a loaded one has sorted,
// distinct far keys.

#include "KavriFuzz.h"
#include "KavriFuzzVoxel.h"

#include "Sculpt/Height/VoxelSculptHeightData.h"
#include "Serialization/VoxelArchive.h"
#include "Serialization/VoxelBulkArchives.h"

namespace
{
	void CheckRoot(const FVoxelSculptHeightData& Root, const size_t Size)
	{
		const TConstArrayView<FVoxelHeightFarChunkMap::FEntry> Entries = Root.FarChunks.GetEntries();
		Kavri::Fuzz::Require(int64(Entries.Num()) * 24 <= int64(Size), "no more far chunks than the input holds");
		for (int32 Index = 1; Index < Entries.Num(); Index++)
		{
			const FIntPoint A = Entries[Index - 1].Key;
			const FIntPoint B = Entries[Index].Key;
			Kavri::Fuzz::Require(A.X < B.X || (A.X == B.X && A.Y < B.Y), "far keys are sorted and distinct");
		}
	}

	FVoxelBulkPtr MakeSeedRoot(const int32 NumCopies = 0)
	{
		float Heights[256];
		for (int32 Index = 0; Index < 256; Index++)
		{
			Heights[Index] = float(Index / 16) * 2.f;
		}
		const TSharedRef<FVoxelHeightNearChunk> Near = MakeShared<FVoxelHeightNearChunk>();
		Near->Tile.Heights = FVoxelSculptHeightUtilities::BuildPackedHeights(Heights, FIntPoint::ZeroValue, 16, false, 1.f);
		const FVoxelBulkPtr Mid = FVoxelSculptHeightUtilities::MakeMidChunk({{FVoxelBulkPtr::Create(Near), 5}}, 1.f);
		const FVoxelBulkPtr Far = FVoxelSculptHeightUtilities::MakeFarChunk({{Mid, 0}}, 1.f);
		const TSharedRef<FVoxelSculptHeightData> Root = MakeShared<FVoxelSculptHeightData>();
		Root->FarChunks.Add(FIntPoint(-1, 2), Far);
		Root->FarChunks.Add(FIntPoint(3, 0), Far);
		// Copies of the far chunk make a root as long as asked.
		for (int32 Index = 0; Index < NumCopies; Index++)
		{
			Root->FarChunks.Add(FIntPoint(Index % 300 + 10, Index / 300 + 10), Far);
		}
		Root->FarChunks.SortAndRebuild();
		return FVoxelBulkPtr::Create(Root);
	}
}

KAVRI_FUZZ_INIT()
{
	Kavri::Fuzz::StartVoxelCore();
}

KAVRI_FUZZ_TARGET(Data, Size)
{
	if (Size == 0)
	{
		return;
	}
	const TConstArrayView64<uint8> Bytes(Data + 1, int64(Size - 1));
	if (Data[0] % 2 == 0)
	{
		const FVoxelBulkPtr Root = FVoxelBulkPtr::CreateFromBytes(FVoxelSculptHeightData::StaticStruct(), Bytes);
		if (!Root.IsNull())
		{
			CheckRoot(static_cast<const FVoxelSculptHeightData&>(*Root.GetValue()), Size);
		}
		return;
	}
	FVoxelArchiveReader Reader(Bytes);
	FVoxelSculptHeightData Root;
	FVoxelUtilities::SerializeWithStringProxy(Root, Reader);
	if (Reader.IsError())
	{
		Kavri::Fuzz::Require(Root.FarChunks.Num() == 0, "a refused root has no far chunks");
		return;
	}
	CheckRoot(Root, Size);
}

KAVRI_FUZZ_SEEDS(Seeds)
{
	const FVoxelBulkPtr Root = MakeSeedRoot();
	TArray<uint8> Blob = {0};
	Blob.Append(FVoxelBulkPtr::SerializeToBytes(Root));
	Seeds.Add(Blob);

	FVoxelArchiveWriter Writer;
	FVoxelUtilities::SerializeWithStringProxy(*Root.GetValue(), Writer);
	TArray<uint8> Inline = {1};
	Inline.Append(Writer.Bytes.GetData(), int32(Writer.Bytes.Num()));
	Seeds.Add(Inline);

	// The old layout of raw heights per near key (read only, so written here by hand).
	FVoxelArchiveWriter Old;
	int32 Unused[4] = {0, 0, 0, 0};
	int32 NumKeys = 2;
	FIntPoint Keys[2] = {FIntPoint(5, -3), FIntPoint(-1, 300)};
	Old << Unused[0] << Unused[1] << Unused[2] << Unused[3] << NumKeys;
	for (FIntPoint& Key : Keys)
	{
		Old << Key.X << Key.Y;
	}
	for (int32 Key = 0; Key < NumKeys; Key++)
	{
		Old << Unused[0];
		for (int32 Sample = 0; Sample < 256; Sample++)
		{
			float Height = float(Sample % 16 + Key);
			Old << Height;
		}
	}
	TArray<uint8> OldInline = {1};
	OldInline.Append(Old.Bytes.GetData(), int32(Old.Bytes.Num()));
	Seeds.Add(OldInline);

	// A megabyte and more: a root of many far chunks, in both forms.
	const FVoxelBulkPtr LargeRoot = MakeSeedRoot(3500);
	TArray<uint8> LargeBlob = {0};
	LargeBlob.Append(FVoxelBulkPtr::SerializeToBytes(LargeRoot));
	Seeds.Add(LargeBlob);
	FVoxelArchiveWriter LargeWriter;
	FVoxelUtilities::SerializeWithStringProxy(*LargeRoot.GetValue(), LargeWriter);
	TArray<uint8> LargeInline = {1};
	LargeInline.Append(LargeWriter.Bytes.GetData(), int32(LargeWriter.Bytes.Num()));
	Seeds.Add(LargeInline);

	FVoxelSculptHeightData Empty;
	FVoxelArchiveWriter EmptyWriter;
	FVoxelUtilities::SerializeWithStringProxy(Empty, EmptyWriter);
	TArray<uint8> EmptyInline = {1};
	EmptyInline.Append(EmptyWriter.Bytes.GetData(), int32(EmptyWriter.Bytes.Num()));
	Seeds.Add(EmptyInline);
}
