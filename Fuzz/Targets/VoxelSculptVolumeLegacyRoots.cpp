// Volume sculpt roots of the old layouts (version 6 and below) from outside bytes, read as a
// save or a level reads them, through the root; the first byte picks the version the stream
// starts with. A refused root has no far chunks; a loaded one has sorted, distinct far keys and
// no more chunks than the input held keys.

#include "KavriFuzz.h"
#include "KavriFuzzVoxel.h"

#include "Messages/VoxelMessage.h"
#include "Sculpt/Volume/VoxelSculptVolumeData.h"
#include "Serialization/VoxelArchive.h"

namespace
{
	struct FStream
	{
		FVoxelArchiveWriter Writer;

		FStream& Int(int32 Value)
		{
			Writer << Value;
			return *this;
		}
		FStream& Floats(const float Value)
		{
			for (int32 Index = 0; Index < 512; Index++)
			{
				float Copy = Value + Index * 0.01f;
				Writer << Copy;
			}
			return *this;
		}
	};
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
	FVoxelScopedMessageConsumer Quiet([](const TSharedRef<FVoxelMessage>&) {});
	// The first byte replaces the low byte of the version, so every layout gets explored.
	TArray64<uint8> Bytes(Data + 1, int64(FMath::Min<size_t>(Size - 1, 1 << 22)));
	if (Bytes.Num() >= 4)
	{
		Bytes[0] = Data[0] % 7;
	}
	FVoxelArchiveReader Reader(Bytes);
	FVoxelSculptVolumeData Root;
	Root.Serialize(Reader);
	Kavri::Fuzz::Require(Reader.Tell() <= Bytes.Num(), "read past the input");
	if (Reader.IsError())
	{
		Kavri::Fuzz::Require(Root.Chunks.Num() == 0, "a refused root has no far chunks");
		return;
	}
	const TConstArrayView<FVoxelVolumeFarChunkMap::FEntry> Entries = Root.Chunks.GetEntries();
	Kavri::Fuzz::Require(int64(Entries.Num()) * 512 <= int64(Size), "no more far chunks than the input holds keys");
	for (int32 Index = 1; Index < Entries.Num(); Index++)
	{
		const FIntVector A = Entries[Index - 1].Key;
		const FIntVector B = Entries[Index].Key;
		Kavri::Fuzz::Require(A.X < B.X || (A.X == B.X && (A.Y < B.Y || (A.Y == B.Y && A.Z < B.Z))), "far keys are sorted and distinct");
	}
}

KAVRI_FUZZ_SEEDS(Seeds)
{
	// One stream per layout, each with a few keys, the way the old writers laid them out.
	const auto Add = [&](const uint8 Version, FStream& Stream)
	{
		TArray<uint8> Seed;
		Seed.Add(Version);
		Seed.Append(Stream.Writer.Bytes.GetData(), int32(Stream.Writer.Bytes.Num()));
		Seeds.Add(Seed);
	};
	{
		FStream Stream;
		Stream.Int(0);
		Add(0, Stream);
	}
	{
		FStream Stream;
		Stream.Int(1).Int(0).Int(0).Int(0).Int(0).Int(0).Int(0).Int(1).Int(0).Int(0).Int(0).Int(3).Floats(1.f).Floats(-1.f);
		Add(1, Stream);
	}
	{
		// Version 3: map headers, sub-version 0 pairs, no surfaces, no metadata assets.
		FStream Stream;
		Stream.Int(3).Int(2).Int(2).Int(0).Int(0).Int(0).Int(3).Int(-1).Int(0).Int(0).Floats(2.f).Floats(-2.f).Int(0).Floats(1.f).Floats(1.f);
		Stream.Int(2).Int(0).Int(0);
		Add(3, Stream);
	}
	{
		// Version 5 with int8 codes.
		FStream Stream;
		Stream.Int(5).Int(1).Int(1).Int(1).Int(4).Int(-2).Int(9);
		for (int32 Index = 0; Index < 512; Index++)
		{
			uint8 Code = uint8(Index);
			Stream.Writer << Code;
		}
		Stream.Int(0).Int(0);
		Add(5, Stream);
	}
	{
		// Version 6, float form, with a surface tile.
		FStream Stream;
		uint8 Form = 1;
		Stream.Int(6);
		Stream.Writer << Form;
		Stream.Int(1).Int(1).Int(0).Int(0).Int(0).Floats(4.f);
		Stream.Int(1).Int(0).Int(0).Int(0);
		TArray<uint8> Alpha;
		Alpha.Init(200, 512);
		Stream.Writer.Serialize(Alpha.GetData(), 512);
		Stream.Int(1);
		TArray<uint8> Layer;
		Layer.Init(0, 1024);
		for (int32 Index = 512; Index < 1024; Index++)
		{
			Layer[Index] = 255;
		}
		Stream.Writer.Serialize(Layer.GetData(), 1024);
		Stream.Int(1);
		FGuid Guid;
		Stream.Writer << Guid;
		Stream.Int(0);
		Add(6, Stream);
	}

	{
		// A megabyte and more: version 6, float form, five hundred near keys.
		FStream Stream;
		uint8 Form = 1;
		Stream.Int(6);
		Stream.Writer << Form;
		Stream.Int(1).Int(500);
		for (int32 Index = 0; Index < 500; Index++)
		{
			Stream.Int(Index % 20).Int(Index / 20).Int(-1);
		}
		for (int32 Index = 0; Index < 500; Index++)
		{
			Stream.Floats(float(Index % 9) - 4.f);
		}
		Stream.Int(0).Int(0);
		Add(6, Stream);
	}
}
