// Size-prefixed voxel blocks and the containers stored inside them. The input's first byte
// picks the archive (one that knows its position, or a stream without size fields) and how
// much of each block the reader understands (all of it, less, or more than was written); the
// rest is a save: a block count, then blocks that each hold a kind byte and a byte array, a
// string, an int32 array, a name-to-int map or further blocks. After every block a reader that
// knows its position stands at the block's end; whatever loads saves and loads again unchanged.

#include "FuzzArchives.h"
#include "KavriFuzz.h"

#include "Containers/Map.h"
#include "Containers/UnrealString.h"
#include "Serialization/Archive.h"
#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"
#include "UObject/NameTypes.h"
#include "Utilities/VoxelSerializationSizeScope.h"

#include <cstring>

namespace
{
	enum class EBlockKind : uint8
	{
		Bytes,
		Text,
		Ints,
		NameMap,
		Children,
		// Kinds above are a later writer's: an older reader reads only the kind and skips the rest.
		Num
	};

	constexpr int32 MaxDepth = 8;

	struct FReaderMode
	{
		bool bStream = false;
		// Reads the kind of a byte-array block and nothing else, as a reader that predates it.
		bool bReadsLess = false;
		// Reads four bytes past a string, as a reader that expects a field the writer never had.
		bool bReadsMore = false;
	};

	struct FBlock
	{
		uint8 Kind = 0;
		TArray<uint8> Bytes;
		FString Text;
		TArray<int32> Ints;
		TMap<FName, int32> NameMap;
		TArray<FBlock> Children;

		bool operator==(const FBlock& Other) const
		{
			if (Kind != Other.Kind || Bytes != Other.Bytes || Text != Other.Text || Ints != Other.Ints
				|| Children.Num() != Other.Children.Num() || NameMap.Num() != Other.NameMap.Num())
			{
				return false;
			}
			for (const TPair<FName, int32>& Pair : NameMap)
			{
				const int32* OtherValue = Other.NameMap.Find(Pair.Key);
				if (!OtherValue || *OtherValue != Pair.Value)
				{
					return false;
				}
			}
			for (int32 Index = 0; Index < Children.Num(); Index++)
			{
				if (!(Children[Index] == Other.Children[Index]))
				{
					return false;
				}
			}
			return true;
		}
	};

	void SerializeBlocks(FArchive& Ar, TArray<FBlock>& Blocks, const FReaderMode& Mode, int32 Depth);

	// One function for both directions, as the kit's own serializers are written.
	void SerializeBlock(FArchive& Ar, FBlock& Block, const FReaderMode& Mode, int32 Depth)
	{
		const int64 Start = Ar.Tell();
		const int64 Total = Ar.TotalSize();
		int32 StoredSize = 0;
		{
			FVoxelSerializationSizeScope Scope(Ar);
			if (Ar.IsLoading() && Start >= 0 && !Ar.IsError())
			{
				// What the scope just read, to hold the reader to it afterwards.
				const int64 After = Ar.Tell();
				Ar.Seek(Start);
				Ar << StoredSize;
				Ar.Seek(After);
			}
			if (Ar.IsError())
			{
				return;
			}
			Ar << Block.Kind;
			switch (EBlockKind(Block.Kind))
			{
			case EBlockKind::Bytes:
				if (!(Ar.IsLoading() && Mode.bReadsLess))
				{
					Ar << Block.Bytes;
				}
				break;
			case EBlockKind::Text:
				Ar << Block.Text;
				if (Mode.bReadsMore)
				{
					int32 Unknown = 0;
					Ar << Unknown;
				}
				break;
			case EBlockKind::Ints: Ar << Block.Ints; break;
			case EBlockKind::NameMap: Ar << Block.NameMap; break;
			case EBlockKind::Children:
				if (Depth < MaxDepth)
				{
					SerializeBlocks(Ar, Block.Children, Mode, Depth + 1);
				}
				break;
			default: break;
			}
		}
		if (Ar.IsLoading() && Start >= 0 && !Ar.IsError())
		{
			Kavri::Fuzz::Require(Ar.Tell() == Start + StoredSize, "a loaded block ends where its size says");
			Kavri::Fuzz::Require(Ar.Tell() <= Total, "a block never moves the reader past the data");
		}
	}

	void SerializeBlocks(FArchive& Ar, TArray<FBlock>& Blocks, const FReaderMode& Mode, int32 Depth)
	{
		int32 Num = Blocks.Num();
		Ar << Num;
		if (!Ar.IsLoading())
		{
			for (FBlock& Block : Blocks)
			{
				SerializeBlock(Ar, Block, Mode, Depth);
			}
			return;
		}
		// Every block takes at least its kind byte, so the count cannot exceed what is left.
		const int64 Remaining = Ar.GetRemainingBytes();
		if (Ar.IsError() || Num < 0 || (Remaining >= 0 && Num > Remaining))
		{
			Ar.SetError();
			return;
		}
		for (int32 Index = 0; Index < Num && !Ar.IsError(); Index++)
		{
			SerializeBlock(Ar, Blocks.Emplace_GetRef(), Mode, Depth);
		}
	}

	TArray<uint8> Save(TArray<FBlock>& Blocks, const FReaderMode& Mode)
	{
		TArray<uint8> Bytes;
		if (Mode.bStream)
		{
			Kavri::Fuzz::FStreamWriter Writer(Bytes);
			SerializeBlocks(Writer, Blocks, Mode, 0);
		}
		else
		{
			FMemoryWriter Writer(Bytes);
			SerializeBlocks(Writer, Blocks, Mode, 0);
		}
		return Bytes;
	}

	bool Load(const uint8* Data, int64 Size, const FReaderMode& Mode, TArray<FBlock>& OutBlocks)
	{
		if (Mode.bStream)
		{
			Kavri::Fuzz::FStreamReader Reader(Data, Size);
			SerializeBlocks(Reader, OutBlocks, Mode, 0);
			return !Reader.IsError();
		}
		FMemoryReaderView Reader(TArrayView<const uint8>(Data, int32(Size)));
		SerializeBlocks(Reader, OutBlocks, Mode, 0);
		return !Reader.IsError();
	}

	FReaderMode ModeOf(uint8 Selector)
	{
		FReaderMode Mode;
		Mode.bStream = (Selector & 1) != 0;
		// A stream has no size fields to recover with: its readers read exactly what was written.
		Mode.bReadsLess = !Mode.bStream && (Selector & 2) != 0;
		Mode.bReadsMore = !Mode.bStream && (Selector & 4) != 0;
		return Mode;
	}

	FBlock MakeBlock(EBlockKind Kind, int32 Seed)
	{
		FBlock Block;
		Block.Kind = uint8(Kind);
		switch (Kind)
		{
		case EBlockKind::Bytes:
			for (int32 Index = 0; Index < 5 + Seed; Index++)
			{
				Block.Bytes.Add(uint8(Index * 31 + Seed));
			}
			break;
		case EBlockKind::Text: Block.Text = Seed % 2 ? FString(TEXT("Layer")) : FString(u"Surface \u00e9"); break;
		case EBlockKind::Ints: Block.Ints = {Seed, -1, 0x7fffffff, 0}; break;
		case EBlockKind::NameMap:
			Block.NameMap.Add(FName(TEXT("Height")), Seed);
			Block.NameMap.Add(FName(TEXT("Stamp_2")), -Seed);
			break;
		default: break;
		}
		return Block;
	}
}

KAVRI_FUZZ_TARGET(Data, Size)
{
	if (Size < 1)
	{
		return;
	}
	const FReaderMode Mode = ModeOf(Data[0]);
	TArray<FBlock> Blocks;
	if (!Load(Data + 1, int64(Size - 1), Mode, Blocks))
	{
		return;
	}
	TArray<uint8> Saved = Save(Blocks, Mode);
	TArray<FBlock> Reloaded;
	Kavri::Fuzz::Require(Load(Saved.GetData(), Saved.Num(), Mode, Reloaded), "a loaded save saves to bytes that load");
	Kavri::Fuzz::Require(Reloaded.Num() == Blocks.Num(), "a reloaded save has every block");
	for (int32 Index = 0; Index < Blocks.Num(); Index++)
	{
		Kavri::Fuzz::Require(Reloaded[Index] == Blocks[Index], "a reloaded block is the block that was saved");
	}
}

KAVRI_FUZZ_SEEDS(Seeds)
{
	// A save with every kind, one nested level and a kind from a later writer, for each reader.
	TArray<FBlock> Blocks;
	for (uint8 Kind = 0; Kind < uint8(EBlockKind::Children); Kind++)
	{
		Blocks.Add(MakeBlock(EBlockKind(Kind), Kind));
	}
	FBlock Nested;
	Nested.Kind = uint8(EBlockKind::Children);
	Nested.Children = {MakeBlock(EBlockKind::Text, 1), MakeBlock(EBlockKind::Bytes, 7)};
	Blocks.Add(Nested);
	FBlock Later;
	Later.Kind = uint8(EBlockKind::Num);
	Blocks.Add(Later);

	for (const uint8 Selector : {0, 1, 2, 4, 6})
	{
		const FReaderMode Mode = ModeOf(Selector);
		// Saved by a writer that writes everything; the selector then says how it is read.
		TArray<uint8> Seed;
		Seed.Add(Selector);
		Seed.Append(Save(Blocks, FReaderMode{Mode.bStream, false, false}));
		Seeds.Add(MoveTemp(Seed));
	}

	// A megabyte and more: a long byte block among the others, for a reader that knows its size
	// and one that does not.
	Blocks.Add(MakeBlock(EBlockKind::Bytes, 1100000));
	for (const uint8 Selector : {0, 1})
	{
		TArray<uint8> Seed;
		Seed.Add(Selector);
		Seed.Append(Save(Blocks, FReaderMode{ModeOf(Selector).bStream, false, false}));
		Seeds.Add(MoveTemp(Seed));
	}
}
