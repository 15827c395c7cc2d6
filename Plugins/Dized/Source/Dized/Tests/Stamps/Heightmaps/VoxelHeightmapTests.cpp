// Heightmap assets: what their saves carry (grids only in saves for a cooking target), the checks a
// stored grid must pass to be loaded, the references made from them, the pin type that turns an
// asset into a reference and the graph function that gives a heightmap's size.

#include "Query/QueryTestFixture.h"
#include "Interfaces/ITargetPlatform.h"
#include "Messages/VoxelMessage.h"
#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"
#include "Serialization/ObjectAndNameAsStringProxyArchive.h"
#include "Stamps/Heightmaps/VoxelHeightmap.h"
#include "Stamps/Heightmaps/VoxelHeightmapFunctionLibrary.h"
#include "Stamps/Heightmaps/VoxelHeightmapSampling.h"
#include "Surface/VoxelSurfaceTypeInterface.h"
#include "UObject/UObjectGlobals.h"

#include <limits>

namespace
{
	// The address of such an object is only handed to SetCookingTarget, so the platform name is
	// the single override.
	struct FTestCookTarget : ITargetPlatform
	{
		FString PlatformName() const override
		{
			return TEXT("HeightmapTestPlatform");
		}
	};

	// A flat grid: two bytes a sample, so 4 x 4 takes 32 bytes. The bounds are the same sample
	// scaled to 0..1 (65535 gives 1, 0 gives 0), and they are equal because no sample differs.
	// bIsUInt16 is not set here: the grid relies on its default, which the cooked save test finds
	// to be true.
	TSharedRef<FVoxelHeightmapHeightData> MakeHeightGrid(const int32 SizeX, const int32 SizeY, const uint16 Value)
	{
		const TSharedRef<FVoxelHeightmapHeightData> Data = MakeShared<FVoxelHeightmapHeightData>();
		Data->SizeX = SizeX;
		Data->SizeY = SizeY;
		Data->MinHeight = Value / 65535.f;
		Data->MaxHeight = Value / 65535.f;
		// Samples holds raw bytes, hence the factor 2 here and the cast to uint16 below. The cast
		// of SizeX makes the whole product 64-bit.
		Data->Samples.SetNum(int64(SizeX) * SizeY * 2);
		uint16* Samples = reinterpret_cast<uint16*>(Data->Samples.GetData());
		for (int64 Index = 0; Index < int64(SizeX) * SizeY; Index++)
		{
			Samples[Index] = Value;
		}
		return Data;
	}

	// One byte a sample, unlike the height grid: 4 x 4 takes 16 bytes.
	TSharedRef<FVoxelHeightmapWeightData> MakeWeightGrid(const int32 SizeX, const int32 SizeY, const uint8 Value)
	{
		const TSharedRef<FVoxelHeightmapWeightData> Data = MakeShared<FVoxelHeightmapWeightData>();
		Data->SizeX = SizeX;
		Data->SizeY = SizeY;
		Data->Samples.Init(Value, int64(SizeX) * SizeY);
		return Data;
	}

	// Object through a persistent save, for a cooking target when bCook.
	TArray<uint8> Save(UObject& Object, const bool bCook)
	{
		static const FTestCookTarget Target;
		TArray<uint8> Bytes;
		FMemoryWriter Memory(Bytes, true);
		// This proxy writes names and object references as strings, so the byte array can be read
		// back by itself in Load.
		FObjectAndNameAsStringProxyArchive Writer(Memory, false);
		if (bCook)
		{
			// This is the only difference between the two kinds of save, so any difference in the
			// bytes comes from the cooking target.
			Writer.SetCookingTarget(&Target);
		}
		Object.Serialize(Writer);
		// A failed expectation does not stop the function: the bytes written so far are still
		// returned.
		EXPECT_FALSE(Writer.IsError());
		return Bytes;
	}

	// False when the load failed the archive.
	bool Load(UObject& Object, const TArray<uint8>& Bytes)
	{
		// The reading archives mirror the ones in Save. The object is filled in place, so what it
		// held before the call matters: tests put a grid there first to see whether a load keeps
		// or drops it.
		FMemoryReader Memory(Bytes, true);
		FObjectAndNameAsStringProxyArchive Reader(Memory, true);
		Object.Serialize(Reader);
		return !Reader.IsError();
	}

	class VoxelHeightmapTest : public FQueryTest
	{
	protected:
		// Text of the messages raised while Consumer lives, in the order they came.
		TArray<FString> Messages;
		TUniquePtr<FVoxelScopedMessageConsumer> Consumer;

		void SetUp() override
		{
			FQueryTest::SetUp();
			Consumer = MakeUnique<FVoxelScopedMessageConsumer>([this](const TSharedRef<FVoxelMessage>& Message) { Messages.Add(Message->ToString()); });
		}
		void TearDown() override
		{
			// Ends the capture before the base fixture is torn down, so nothing raised during that
			// step reaches Messages.
			Consumer.Reset();
			FQueryTest::TearDown();
		}

		// Appends a 4 x 4 map with full weight in each sample, whatever the size of the height
		// grid. The height grid is not touched, so a test can have weights without heights.
		UVoxelHeightmap_Weight* AddWeight(UVoxelHeightmap& Heightmap)
		{
			UVoxelHeightmap_Weight* Weight = NewObject<UVoxelHeightmap_Weight>(&Heightmap);
			Weight->Type = EVoxelHeightmapWeightType::WeightBlended;
			Weight->Data = MakeWeightGrid(4, 4, 255);
			Heightmap.Weights.Add(Weight);
			return Weight;
		}

		// A heightmap whose grids came from Source's cooked save.
		UVoxelHeightmap* LoadCooked(UVoxelHeightmap& Source)
		{
			// Height and the weight maps are objects of their own, and each goes through its own
			// save and load. Properties of the heightmap itself, such as ScaleXY, are not carried
			// over. Source needs a Height and no null entry in Weights, as both are dereferenced.
			UVoxelHeightmap* Loaded = New<UVoxelHeightmap>();
			EXPECT_TRUE(Load(*Loaded->Height, Save(*Source.Height, true)));
			for (UVoxelHeightmap_Weight* Weight : Source.Weights)
			{
				UVoxelHeightmap_Weight* LoadedWeight = NewObject<UVoxelHeightmap_Weight>(Loaded);
				EXPECT_TRUE(Load(*LoadedWeight, Save(*Weight, true)));
				Loaded->Weights.Add(LoadedWeight);
			}
			return Loaded;
		}
	};

	// Samples one position and asks for the height only. The result is -1 when sampling gives
	// nothing, which no test here expects as a height.
	float HeightAt(const FVoxelHeightmapRef& Ref, const float X, const float Y)
	{
		FVoxelVector2DBuffer Positions;
		Positions.X.Allocate(1);
		Positions.Y.Allocate(1);
		Positions.X.Edit(0) = X;
		Positions.Y.Edit(0) = Y;
		FVoxelHeightmapSampleRequest Request;
		Request.bHeight = true;
		const TOptional<FVoxelHeightmapSamples> Samples = SampleVoxelHeightmap(Ref, Positions, Request);
		return Samples ? Samples->Heights[0] : -1.f;
	}
}

TEST_F(VoxelHeightmapTest, CookedSavesCarryTheGridsAndOtherSavesReloadWithout)
{
	UVoxelHeightmap* Source = New<UVoxelHeightmap>();
	Source->Height->Data = MakeHeightGrid(4, 4, 65535);
	AddWeight(*Source);
	// The height expected further down is computed from this default, so a changed default stops
	// the test here.
	ASSERT_EQ(Source->Height->ScaleZ, 64000.f);

	UVoxelHeightmap* Cooked = LoadCooked(*Source);
	ASSERT_TRUE(Cooked->Height->Data);
	EXPECT_EQ(Cooked->Height->Data->Samples, Source->Height->Data->Samples);
	EXPECT_TRUE(Cooked->Height->Data->bIsUInt16);
	EXPECT_EQ(Cooked->Height->Data->MaxHeight, 1.f);
	ASSERT_TRUE(Cooked->Weights[0]->Data);
	EXPECT_EQ(Cooked->Weights[0]->Data->Samples, Source->Weights[0]->Data->Samples);
	const FVoxelHeightmapRef Ref = MakeHeightmapRef(*Cooked);
	EXPECT_EQ(Ref.Weights.Num(), 1);
	// All samples are equal, so the position only has to lie on the grid: 65535 / 65535 x 64000 =
	// 64000.
	EXPECT_FLOAT_EQ(HeightAt(Ref, -50.f, -50.f), 64000.f) << "65535 of ScaleZ 64000";

	// A non-cooking save: properties only, and the reload has no grids.
	Source->Height->ScaleZ = 5.f;
	UVoxelHeightmap* Plain = New<UVoxelHeightmap>();
	ASSERT_TRUE(Load(*Plain->Height, Save(*Source->Height, false)));
	UVoxelHeightmap_Weight* PlainWeight = NewObject<UVoxelHeightmap_Weight>(Plain);
	ASSERT_TRUE(Load(*PlainWeight, Save(*Source->Weights[0], false)));
	Plain->Weights.Add(PlainWeight);
	// 5 differs from the default of 64000, which shows that the properties were really read and
	// that only the grid is absent.
	EXPECT_EQ(Plain->Height->ScaleZ, 5.f);
	EXPECT_FALSE(Plain->Height->Data);
	EXPECT_FALSE(PlainWeight->Data);
	EXPECT_FALSE(MakeHeightmapRef(*Plain).HeightData);

	// Such a save leaves a grid already there as it is.
	ASSERT_TRUE(Load(*Cooked->Height, Save(*Source->Height, false)));
	EXPECT_TRUE(Cooked->Height->Data);

	// A cooked save of a heightmap without grid writes an empty one, which loads as none.
	UVoxelHeightmap* Empty = New<UVoxelHeightmap>();
	UVoxelHeightmap* EmptyLoaded = New<UVoxelHeightmap>();
	EXPECT_TRUE(Load(*EmptyLoaded->Height, Save(*Empty->Height, true)));
	EXPECT_FALSE(EmptyLoaded->Height->Data);
}

TEST_F(VoxelHeightmapTest, TheRecordFormWritesWhatThePlainFormWrites)
{
	UVoxelHeightmap* Source = New<UVoxelHeightmap>();
	// The two sizes differ, so a form that wrote them in the other order would give other bytes.
	Source->Height->Data = MakeHeightGrid(2, 3, 7);
	const TArray<uint8> Plain = Save(*Source->Height, true);

	// The archives are set up by hand exactly as Save does it, because Save only calls the plain
	// form. Any other setup could change the bytes by itself.
	const FTestCookTarget Target;
	TArray<uint8> Bytes;
	FMemoryWriter Memory(Bytes, true);
	FObjectAndNameAsStringProxyArchive Writer(Memory, false);
	Writer.SetCookingTarget(&Target);
	Source->Height->Serialize(FStructuredArchive::FRecord(Writer));
	EXPECT_EQ(Bytes, Plain);
}

TEST_F(VoxelHeightmapTest, CorruptGridsFailTheArchiveAndKeepNoGrid)
{
	// Each case saves a grid as it stands (saving checks nothing) or edits the cooked bytes.
	struct FCase
	{
		// Printed when an expectation fails, to tell which row of the table it was.
		const char* Name;
		// Runs on a valid 4 x 4 grid before it is saved; null leaves the grid as it is.
		TFunction<void(FVoxelHeightmapHeightData&)> EditGrid;
		// Runs on the finished cooked bytes; null leaves them as they are.
		TFunction<void(TArray<uint8>&)> EditBytes;
	};
	// Overwrites the count in place. NumSamplesBytes is how many sample bytes follow it: with 0,
	// the count is the last 8 bytes of the save.
	const auto SetStoredCount = [](TArray<uint8>& Bytes, const int64 NumSamplesBytes, const int64 Count)
	{
		// The bulk payload ends the save: its int64 count, then the samples.
		FMemory::Memcpy(&Bytes[Bytes.Num() - NumSamplesBytes - 8], &Count, 8);
	};
	// Rows aim at one rule where they can. With SizeX 0 the samples are emptied too, so 0 x 4
	// agrees with 0 bytes and only the size is wrong. Sizes 0 x 0 mean no grid, but not with 32
	// bytes stored. A byte short is 31 where 4 x 4 x 2 = 32 are due; as floats the same grid would
	// need 64. In the row with 2^20 x 2^20 samples, two bytes each make 2^41, so count and sizes
	// agree and only the bytes left can refuse it.
	const TArray<FCase> Cases = {
		{"SizeX 0", [](FVoxelHeightmapHeightData& Grid) { Grid.SizeX = 0; Grid.Samples.Reset(); }, nullptr},
		{"the empty grid's sizes with samples", [](FVoxelHeightmapHeightData& Grid) { Grid.SizeX = 0; Grid.SizeY = 0; }, nullptr},
		{"negative SizeY", [](FVoxelHeightmapHeightData& Grid) { Grid.SizeY = -4; }, nullptr},
		{"a byte short", [](FVoxelHeightmapHeightData& Grid) { Grid.Samples.SetNum(Grid.Samples.Num() - 1); }, nullptr},
		{"a float grid of 16-bit bytes", [](FVoxelHeightmapHeightData& Grid) { Grid.bIsUInt16 = false; }, nullptr},
		{"NaN minimum", [](FVoxelHeightmapHeightData& Grid) { Grid.MinHeight = std::numeric_limits<float>::quiet_NaN(); }, nullptr},
		{"infinite maximum", [](FVoxelHeightmapHeightData& Grid) { Grid.MaxHeight = std::numeric_limits<float>::infinity(); }, nullptr},
		{"sizes whose bytes pass int64", [](FVoxelHeightmapHeightData& Grid) { Grid.SizeX = MAX_int32; Grid.SizeY = MAX_int32; }, nullptr},
		// 2^20 x 2^20 samples claimed, and the count to match, with no bytes behind it.
		{"a count beyond the bytes left", [](FVoxelHeightmapHeightData& Grid) { Grid.SizeX = 1 << 20; Grid.SizeY = 1 << 20; Grid.Samples.Reset(); },
			[&](TArray<uint8>& Bytes) { SetStoredCount(Bytes, 0, int64(1) << 41); }},
		{"a truncated save", nullptr, [](TArray<uint8>& Bytes) { Bytes.SetNum(Bytes.Num() - 5); }},
	};
	for (const FCase& Case : Cases)
	{
		UVoxelHeightmap* Source = New<UVoxelHeightmap>();
		const TSharedRef<FVoxelHeightmapHeightData> Grid = MakeHeightGrid(4, 4, 100);
		if (Case.EditGrid)
		{
			Case.EditGrid(*Grid);
		}
		Source->Height->Data = Grid;
		TArray<uint8> Bytes = Save(*Source->Height, true);
		if (Case.EditBytes)
		{
			Case.EditBytes(Bytes);
		}
		UVoxelHeightmap* Loaded = New<UVoxelHeightmap>();
		// A grid is put in place first, so finding none afterwards proves that the failed load
		// dropped it. On a fresh object the check below would pass even if the load had left Data
		// alone.
		Loaded->Height->Data = MakeHeightGrid(2, 2, 1);
		EXPECT_FALSE(Load(*Loaded->Height, Bytes)) << Case.Name;
		EXPECT_FALSE(Loaded->Height->Data) << Case.Name;
	}

	// A bNoData that is not a boolean: the last word of a non-cooking save.
	UVoxelHeightmap* Source = New<UVoxelHeightmap>();
	TArray<uint8> Bytes = Save(*Source->Height, false);
	// An archive stores a bool as a 32-bit word, and Last(3) is the fourth byte from the end, its
	// low byte in little-endian order. The word becomes 2, which is neither false nor true.
	Bytes.Last(3) = 2;
	UVoxelHeightmap* Loaded = New<UVoxelHeightmap>();
	EXPECT_FALSE(Load(*Loaded->Height, Bytes));

	// Weight grids: a size below 1, and bytes that do not match the sizes.
	for (const int32 Case : {0, 1})
	{
		UVoxelHeightmap_Weight* Weight = NewObject<UVoxelHeightmap_Weight>(Source);
		const TSharedRef<FVoxelHeightmapWeightData> WeightGrid = MakeWeightGrid(4, 4, 9);
		// Case 0 stores sizes 4 x 0 with 16 bytes; case 1 keeps 4 x 4 but stores 17 bytes.
		if (Case == 0)
		{
			WeightGrid->SizeY = 0;
		}
		else
		{
			WeightGrid->Samples.Add(1);
		}
		Weight->Data = WeightGrid;
		UVoxelHeightmap_Weight* LoadedWeight = NewObject<UVoxelHeightmap_Weight>(Loaded);
		// As with heights, a grid already there shows that the failed load removes it.
		LoadedWeight->Data = MakeWeightGrid(1, 1, 1);
		EXPECT_FALSE(Load(*LoadedWeight, Save(*Weight, true))) << Case;
		EXPECT_FALSE(LoadedWeight->Data) << Case;
	}
}

TEST_F(VoxelHeightmapTest, ReferencesOfAHeightmapWithoutHeightGridHaveNoWeights)
{
	UVoxelHeightmap* Heightmap = New<UVoxelHeightmap>();
	Heightmap->ScaleXY = 50.f;
	// This weight map has a grid of its own, so its absence from the reference below can only come
	// from the missing height grid.
	AddWeight(*Heightmap);
	Heightmap->Weights.Add(nullptr);
	FVoxelHeightmapRef Ref = MakeHeightmapRef(*Heightmap);
	EXPECT_EQ(Ref.Heightmap, FVoxelObjectPtr(Heightmap));
	EXPECT_EQ(Ref.ScaleXY, 50.f);
	EXPECT_EQ(Ref.ScaleZ, 64000.f);
	EXPECT_FALSE(Ref.HeightData);
	EXPECT_TRUE(Ref.Weights.IsEmpty());

	// With heights present the same two entries, one map and one null, give one weight.
	Heightmap->Height->Data = MakeHeightGrid(4, 4, 0);
	Ref = MakeHeightmapRef(*Heightmap);
	EXPECT_EQ(Ref.Weights.Num(), 1) << "the null weight map is left out";

	Heightmap->Height = nullptr;
	Ref = MakeHeightmapRef(*Heightmap);
	EXPECT_FALSE(Ref.Heightmap.IsValid()) << "without Height the reference stays empty";
}

TEST_F(VoxelHeightmapTest, GetHeightmapSizeGivesTheGridsSizeOrReportsANullHeightmap)
{
	UVoxelHeightmap* Heightmap = New<UVoxelHeightmap>();
	Heightmap->Height->Data = MakeHeightGrid(1025, 1025, 0);
	// The class default object is enough to call the function on; no instance is made.
	const UVoxelHeightmapFunctionLibrary* Library = GetDefault<UVoxelHeightmapFunctionLibrary>();
	EXPECT_EQ(Library->GetHeightmapSize(MakeHeightmapRef(*Heightmap)), FIntPoint(1025, 1025));
	// The valid reference raised nothing, so the single message counted below belongs to the null
	// one.
	EXPECT_TRUE(Messages.IsEmpty());

	EXPECT_EQ(Library->GetHeightmapSize(FVoxelHeightmapRef()), FIntPoint(0, 0));
	// Stops the test unless there is exactly one message, since the next line indexes it.
	ASSERT_EQ(Messages.Num(), 1);
	// Only the end of the text is compared; what stands before the colon is left open.
	EXPECT_TRUE(Messages[0].EndsWith(TEXT(": Heightmap is null"))) << TCHAR_TO_UTF8(*Messages[0]);
}

TEST_F(VoxelHeightmapTest, ThePinTypeMakesReferencesOfHeightmapsOnly)
{
	// Find gives a pointer into the map, null when no pin type is registered for the struct. It
	// must be checked before the double dereference, which goes through that pointer and then
	// through the shared reference.
	const TSharedRef<const FVoxelObjectPinType>* Found = FVoxelObjectPinType::GetStructToPinType().Find(FVoxelHeightmapRef::StaticStruct());
	ASSERT_TRUE(Found);
	const FVoxelObjectPinType& PinType = **Found;
	EXPECT_EQ(PinType.GetAllowedClass(), UVoxelHeightmap::StaticClass());

	UVoxelHeightmap* Heightmap = New<UVoxelHeightmap>();
	Heightmap->Height->Data = MakeHeightGrid(3, 3, 0);
	const FVoxelInstancedStruct Value = PinType.MakeStructValue(Heightmap);
	ASSERT_EQ(Value.GetScriptStruct(), FVoxelHeightmapRef::StaticStruct());
	// Compares pointers, not samples: the reference shares the asset's grid instead of copying it.
	EXPECT_EQ(Value.Get<FVoxelHeightmapRef>().HeightData, Heightmap->Height->Data);
	EXPECT_EQ(PinType.GetObject(Value.GetScriptStruct(), Value.GetStructMemory()), FVoxelObjectPtr(Heightmap));

	// An asset of another class still gives a value of the reference struct, but an empty one, so
	// a caller has to look at Heightmap and not at the struct type.
	const FVoxelInstancedStruct Other = PinType.MakeStructValue(New<UVoxelSurfaceTypeAsset>());
	ASSERT_EQ(Other.GetScriptStruct(), FVoxelHeightmapRef::StaticStruct());
	EXPECT_FALSE(Other.Get<FVoxelHeightmapRef>().Heightmap.IsValid());
	// The pin type itself serves as a struct of another type with real memory behind it; GetObject
	// answers with an invalid pointer.
	EXPECT_FALSE(PinType.GetObject(FVoxelHeightmapRefPinType::StaticStruct(), &PinType).IsValid()) << "not a reference";
}
