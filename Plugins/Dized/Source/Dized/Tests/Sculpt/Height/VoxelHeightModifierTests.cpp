// The per-sample rules of the height modifiers on one working tile, and what they refuse.

#include "Sculpt/Height/VoxelHeightModifiers.h"
#include "Sculpt/Height/VoxelHeightSculptApply.h"
#include "Sculpt/VoxelSculptFlattenBounds.h"
#include "Sculpt/VoxelToolBrushBlueprintLibrary.h"
#include "Textures/VoxelTextureTestUtilities.h"
#include "Sculpt/Height/VoxelHeightSculptStamp.h"
#include "Sculpt/Height/VoxelSculptHeight.h"
#include "Sculpt/Height/VoxelSculptHeightData.h"
#include "Sculpt/Volume/VoxelVolumeSculptStamp.h"
#include "Stamps/Heightmaps/VoxelHeightmapStamp.h"
#include "Dependencies/VoxelDependency.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Utilities/VoxelObjectUtilities.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "Metadata/VoxelMetadata.h"
#include "Surface/VoxelSurfaceTypeInterface.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>
#include <limits>

namespace
{
	// A 48 x 48 tile whose writable box is (16, 16) to (32, 32); sample (24, 24) lies at the world
	// origin and samples are 12.5 apart, so sample (16, 24) is exactly 100 from the centre.
	constexpr int32 Size = 48;
	// The spacing is a multiple of 0.5, which binary floating point holds exactly, so positions
	// and distances along a row or column carry no rounding and rim samples can be tested for
	// equality.
	constexpr double Spacing = 12.5;
	constexpr int32 Centre = 24;

	// Runs real modifier runtimes on one tile held in memory. Grid carries over from one Apply to
	// the next within a test, so a test that compares several runs restores the heights before
	// each. GoogleTest builds a new fixture for each test, so nothing leaks between tests.
	class VoxelHeightModifierTest : public testing::Test
	{
	protected:
		FVoxelHeightSculptApplyState Grid;

		// Lays out 48 * 48 = 2304 samples at height 0. SetNumZeroed zeroes only the elements it
		// adds: when a test calls this again the heights keep their values, and the flags and
		// surface grids are not touched either, so such a test must fill the heights itself.
		void SetUp() override
		{
			Grid.SizeInTiles = FIntPoint(3, 3);
			Grid.SizeInSamples = FIntPoint(Size, Size);
			Grid.NumSamples = Size * Size;
			Grid.Heights.SetNumZeroed(Grid.NumSamples);
		}

		// The context works on Grid itself, so what a runtime writes through it shows up in
		// Grid.Heights. Only layout and bounds are set here; the height scale and offset keep
		// their defaults, and the expected heights rely on those leaving heights as they are.
		FVoxelHeightModifierContext MakeContext()
		{
			FVoxelHeightModifierContext Context(Grid);
			Context.SizeX = Size;
			Context.SizeY = Size;
			Context.AxisX = FVector2D(Spacing, 0);
			Context.AxisY = FVector2D(0, Spacing);
			// 24 * 12.5 = 300, so the tile starts at (-300, -300) and its last sample, 47, lies at
			// 287.5.
			Context.Origin = FVector2D(-Centre * Spacing, -Centre * Spacing);
			// The upper corner is exclusive: samples 16 to 31 are writable on each axis and sample
			// 32 is already border.
			Context.Bounds = FVoxelIntBox2D(FIntPoint(16, 16), FIntPoint(Size - 16, Size - 16));
			return Context;
		}

		// A failed ASSERT here returns from this helper only, not from the calling test, which
		// then goes on and checks heights that no modifier has touched.
		void Apply(const FVoxelHeightModifier& Modifier)
		{
			const TSharedPtr<FVoxelHeightModifierRuntime> Runtime = Modifier.MakeRuntime();
			ASSERT_TRUE(Runtime.IsValid());
			Runtime->Apply(MakeContext());
		}

		// Rows of X follow each other along Y; the void sample (26, 24) is at 26 + 48 * 24 = 1178.
		static int32 Index(const int32 X, const int32 Y)
		{
			return X + Size * Y;
		}
		// Works from sample coordinates without asking the context, which gives the tests a
		// distance of their own to compare with.
		static double DistanceToCentre(const int32 X, const int32 Y)
		{
			return FVector2D((X - Centre) * Spacing, (Y - Centre) * Spacing).Size();
		}
		// Must agree with the box in MakeContext, upper edge excluded. The disc of radius 100 is
		// therefore cut on one side: sample (16, 24) on its rim is writable, while (32, 24), just
		// as far out, is not.
		static bool IsWritable(const int32 X, const int32 Y)
		{
			return X >= 16 && X < Size - 16 && Y >= 16 && Y < Size - 16;
		}

		// Heights above and below 0, one void sample at (26, 24).
		void FillVaried()
		{
			for (int32 Y = 0; Y < Size; Y++)
			{
				for (int32 X = 0; X < Size; X++)
				{
					// Rises by 5 per sample along X, with steps of 0, 7 and 14 repeating every
					// three rows. The centre gets 0 * 5 + 0 * 7 - 20 = -20, and the whole tile
					// runs from -140 to 109, so targets such as 0 and 15 have samples on both
					// sides.
					Grid.Heights[Index(X, Y)] = float((X - Centre) * 5 + (Y % 3) * 7 - 20);
				}
			}
			// The formula would give -10 here. The sample is 25 units from the centre, well inside
			// a brush of radius 100, so a modifier does reach it and has to leave it void by its
			// own rule.
			Grid.Heights[Index(26, 24)] = NAN;
		}
	};

	// Full weight over the whole disc. Only the falloff amount is changed; the falloff type stays
	// at its default, which makes this a different case from a brush of type None.
	FVoxelToolBrush HardBrush()
	{
		FVoxelToolBrush Brush;
		Brush.CircularBrushData.Falloff.Amount = 0.f;
		return Brush;
	}
}

// With the target at 0 the direction rule can be read off each sample: Additive may not lower one,
// Subtractive may not raise one, and Both may not move one further from 0.
TEST_F(VoxelHeightModifierTest, FlattenMovesOnlyTheWayItsTypeAllowsAndReachesTheTargetAtFullWeight)
{
	struct FCase
	{
		EVoxelLevelToolType Type;
		float ExpectedAtCentre;
	};
	// The centre sample is at -20, below the target 0.
	for (const FCase& Case : {FCase{EVoxelLevelToolType::Additive, 0.f}, FCase{EVoxelLevelToolType::Subtractive, -20.f}, FCase{EVoxelLevelToolType::Both, 0.f}})
	{
		FillVaried();
		const TArray<float> Before = Grid.Heights;
		// The centre of the edit is left at its default, the world origin, which is sample (24,
		// 24).
		FVoxelFlattenHeightModifier Modifier;
		Modifier.Radius = 100.f;
		Modifier.Type = Case.Type;
		Modifier.TargetHeight = 0.f;
		Apply(Modifier);

		const FString Name = FString::Printf(TEXT("type %d"), int32(Case.Type));
		EXPECT_TRUE(Grid.bHeightsModified);
		EXPECT_FLOAT_EQ(Grid.Heights[Index(Centre, Centre)], Case.ExpectedAtCentre) << TCHAR_TO_UTF8(*Name);
		EXPECT_TRUE(FMath::IsNaN(Grid.Heights[Index(26, 24)])) << TCHAR_TO_UTF8(*Name);
		for (int32 Sample = 0; Sample < Grid.NumSamples; Sample++)
		{
			const float Old = Before[Sample];
			const float New = Grid.Heights[Sample];
			if (FMath::IsNaN(Old))
			{
				// Comparisons with NaN are false, so a void sample would fail every check below.
				// The one in this tile is checked separately above.
				continue;
			}
			switch (Case.Type)
			{
			case EVoxelLevelToolType::Additive: EXPECT_GE(New, Old) << TCHAR_TO_UTF8(*Name) << " " << Sample; break;
			case EVoxelLevelToolType::Subtractive: EXPECT_LE(New, Old) << TCHAR_TO_UTF8(*Name) << " " << Sample; break;
			// The target is 0, so a move towards it shrinks the absolute value: -20 may end
			// anywhere from -20 to 20. The small margin absorbs float rounding.
			default: EXPECT_LE(FMath::Abs(New), FMath::Abs(Old) + 1e-4f) << TCHAR_TO_UTF8(*Name) << " " << Sample; break;
			}
		}
	}
}

// Recomputes every sample from the shared falloff function and expects the same float, not a close
// one. That ties the flatten runtime to ComputeFalloff: a different formula, or the same one in
// another order of operations, can differ in the last bit and fail here.
TEST_F(VoxelHeightModifierTest, FlattenFollowsTheBrushFalloffToTheRimAndKeepsWhatLiesBeyond)
{
	struct FCase
	{
		EVoxelFalloffType Type;
		float Amount;
		float Radius;
	};
	// Radius 100 puts samples exactly on the rim; 93.75 puts it between samples.
	const FCase Cases[] = {
		{EVoxelFalloffType::None, 0.f, 100.f},
		{EVoxelFalloffType::Linear, 0.5f, 100.f},
		{EVoxelFalloffType::Smooth, 0.3f, 93.75f},
		{EVoxelFalloffType::Spherical, 1.f, 100.f},
		{EVoxelFalloffType::Tip, 0.7f, 93.75f},
		{EVoxelFalloffType::Smooth, 0.f, 0.5f},
	};
	for (const FCase& Case : Cases)
	{
		FillVaried();
		const TArray<float> Before = Grid.Heights;
		FVoxelFlattenHeightModifier Modifier;
		// At 93.75 the rim is 7.5 samples out, so no sample lies on it. At 0.5 only the centre
		// sample is inside, since its nearest neighbours are 12.5 away.
		Modifier.Radius = Case.Radius;
		Modifier.Type = EVoxelLevelToolType::Both;
		Modifier.TargetHeight = 15.f;
		Modifier.Brush.CircularBrushData.Falloff.Type = Case.Type;
		Modifier.Brush.CircularBrushData.Falloff.Amount = Case.Amount;
		Apply(Modifier);

		const FVoxelHeightModifierContext Context = MakeContext();
		for (int32 Y = 0; Y < Size; Y++)
		{
			for (int32 X = 0; X < Size; X++)
			{
				const float Old = Before[Index(X, Y)];
				const float New = Grid.Heights[Index(X, Y)];
				float Expected = Old;
				if (IsWritable(X, Y) && !FMath::IsNaN(Old))
				{
					// The distance is taken in double and narrowed to float before the falloff. As
					// the heights are compared exactly, the point of narrowing matters.
					const float Distance = float(FVector2D::Distance(Context.GetWorldPosition(X, Y), FVector2D(0, 0)));
					const float Weight = FVoxelToolBrushRuntime::ComputeFalloff(Modifier.Brush.CircularBrushData.Falloff, Distance, Case.Radius);
					// At the centre, with weight 1, this is -20 + (15 + 20) * 1 = 15; with weight
					// 0.5 it would be -20 + 35 * 0.5 = -2.5.
					Expected = Old + (15.f - Old) * Weight;
				}
				ASSERT_TRUE(FMath::IsNaN(Expected) ? FMath::IsNaN(New) : New == Expected)
					<< int32(Case.Type) << " " << Case.Radius << " at " << X << " " << Y << ": " << New << " for " << Expected;
			}
		}
	}
}

// The modifier has a Falloff of its own besides the one in its brush. The brush is the same in
// both runs and only that field goes from 0.5 to 0, so any difference between the results would
// come from it.
TEST_F(VoxelHeightModifierTest, FlattenIgnoresItsOwnFalloffField)
{
	TArray<float> Results[2];
	for (int32 Run = 0; Run < 2; Run++)
	{
		FillVaried();
		FVoxelFlattenHeightModifier Modifier;
		Modifier.Radius = 100.f;
		Modifier.Type = EVoxelLevelToolType::Both;
		Modifier.TargetHeight = 15.f;
		Modifier.Falloff = Run == 0 ? 0.5f : 0.f;
		Apply(Modifier);
		Results[Run] = Grid.Heights;
	}
	for (int32 Sample = 0; Sample < Grid.NumSamples; Sample++)
	{
		// Two void samples count as equal only through the second half, because NaN does not equal
		// itself.
		EXPECT_TRUE(Results[0][Sample] == Results[1][Sample] || (FMath::IsNaN(Results[0][Sample]) && FMath::IsNaN(Results[1][Sample]))) << Sample;
	}
}

// The step is Strength * Radius / 10, here 1 * 100 / 10 = 10, downwards for Remove. With a hard
// brush a sample at exactly the radius belongs to the disc and takes the full step.
TEST_F(VoxelHeightModifierTest, SculptRemoveWithAHardBrushLowersByATenthOfTheRadiusRimIncluded)
{
	// Both forms of a hard disc: falloff type None (whatever its amount) and an amount of 0.
	FVoxelToolBrush NoneBrush;
	NoneBrush.CircularBrushData.Falloff.Type = EVoxelFalloffType::None;
	for (const FVoxelToolBrush& Brush : {NoneBrush, HardBrush()})
	{
		for (float& Height : Grid.Heights)
		{
			// Without this reset the second brush would start from the -10 left by the first and
			// end at -20.
			Height = 0.f;
		}
		FVoxelSculptHeightModifier Modifier;
		Modifier.Radius = 100.f;
		Modifier.Strength = 1.f;
		Modifier.Mode = EVoxelSculptMode::Remove;
		Modifier.Brush = Brush;
		Apply(Modifier);

		const int32 Type = int32(Brush.CircularBrushData.Falloff.Type);
		ASSERT_DOUBLE_EQ(DistanceToCentre(16, 24), 100.0);
		EXPECT_FLOAT_EQ(Grid.Heights[Index(16, 24)], -10.f) << Type;
		for (int32 Y = 0; Y < Size; Y++)
		{
			for (int32 X = 0; X < Size; X++)
			{
				// The distance test includes equality, as the rim counts, and the writable test
				// cuts off the disc's samples at X or Y = 32.
				const float Expected = IsWritable(X, Y) && DistanceToCentre(X, Y) <= 100.0 ? -10.f : 0.f;
				EXPECT_FLOAT_EQ(Grid.Heights[Index(X, Y)], Expected) << Type << ": " << X << ", " << Y;
			}
		}
	}

	// A soft brush leaves the rim alone; Add raises by the same tenth at the centre.
	for (float& Height : Grid.Heights)
	{
		Height = 0.f;
	}
	// The brush is left at its default here, whose falloff reaches weight 0 at the rim and 1 at
	// the centre.
	FVoxelSculptHeightModifier Modifier;
	Modifier.Radius = 100.f;
	Modifier.Strength = 1.f;
	Modifier.Mode = EVoxelSculptMode::Add;
	Apply(Modifier);
	EXPECT_FLOAT_EQ(Grid.Heights[Index(16, 24)], 0.f);
	EXPECT_FLOAT_EQ(Grid.Heights[Index(Centre, Centre)], 10.f);
}

TEST_F(VoxelHeightModifierTest, AnAlphaBrushMasksTheEditWithItsTexture)
{
	// A 16 x 16 mask, white on its +X half: stamped over the disc, only samples on the +X side of
	// the centre (along the stroke) move, and nothing at or past the texture's last column.
	TArray<float> Texels;
	for (int32 Y = 0; Y < 16; Y++)
	{
		for (int32 X = 0; X < 16; X++)
		{
			// Texels are appended row by row with X running fastest, so columns 0 to 7 are black
			// and columns 8 to 15 white in every row.
			Texels.Add(X >= 8 ? 1.f : 0.f);
		}
	}
	FVoxelSculptHeightModifier Modifier;
	Modifier.Radius = 100.f;
	Modifier.Strength = 1.f;
	// The falloff type is None, so the disc itself has weight 1 throughout and the mask alone
	// decides which samples inside it move.
	Modifier.Brush = UVoxelToolBrushBlueprintLibrary::MakeAlphaBrush(
		EVoxelFalloffType::None, 0.f, FVector(0, 0, 1), FVector(1, 0, 0),
		UVoxelTexture::Create(TextureTestPayloads::Make<FVoxelFloatBuffer>(16, 16, Texels)), EVoxelTextureChannel::R, true, 0.f, false);
	Apply(Modifier);

	struct FCase
	{
		int32 X;
		float Expected;
	};
	// Samples 12.5 apart along the centre row: texel 8 + 8 * dx / 100.
	const FCase Cases[] = {
		{Centre - 4, 0.f},     // dx = -50, texel 4
		{Centre + 4, 10.f},    // dx = +50, texel 12
		{Centre + 6, 10.f},    // dx = +75, texel 14
		{Centre + 8, 0.f},     // dx = +100, texel 16: outside the texture
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_FLOAT_EQ(Grid.Heights[Index(Case.X, Centre)], Case.Expected) << Case.X;
	}
}

TEST_F(VoxelHeightModifierTest, SculptKeepsVoidSamplesVoid)
{
	FillVaried();
	FVoxelSculptHeightModifier Modifier;
	Modifier.Radius = 100.f;
	Modifier.Strength = 1.f;
	Apply(Modifier);
	EXPECT_TRUE(FMath::IsNaN(Grid.Heights[Index(26, 24)]));
}

// The brush is hard, so its weight is 1 and only the strength of 0 can hold the heights still. The
// stepped rows matter: on a flat tile an average would change nothing at any strength.
TEST_F(VoxelHeightModifierTest, SmoothAtStrengthZeroChangesNothing)
{
	FillVaried();
	const TArray<float> Before = Grid.Heights;
	FVoxelSmoothHeightModifier Modifier;
	Modifier.Radius = 100.f;
	Modifier.Strength = 0.f;
	Modifier.Brush = HardBrush();
	Apply(Modifier);
	for (int32 Sample = 0; Sample < Grid.NumSamples; Sample++)
	{
		EXPECT_TRUE(Before[Sample] == Grid.Heights[Sample] || (FMath::IsNaN(Before[Sample]) && FMath::IsNaN(Grid.Heights[Sample]))) << Sample;
	}
}

// Strength 1 and a hard brush replace each height by the plain 3 x 3 average, with no share of the
// old value mixed in, so the expected numbers can be worked out by hand.
TEST_F(VoxelHeightModifierTest, SmoothCountsAVoidNeighbourAsZeroAndNeverFillsAVoidSample)
{
	for (float& Height : Grid.Heights)
	{
		Height = 9.f;
	}
	Grid.Heights[Index(Centre + 1, Centre)] = NAN;
	FVoxelSmoothHeightModifier Modifier;
	Modifier.Radius = 100.f;
	Modifier.Strength = 1.f;
	Modifier.Brush = HardBrush();
	Apply(Modifier);

	// Centre weight 1/9, seven neighbours of 9 at 1/9 each, the void one at 0: 8.
	EXPECT_FLOAT_EQ(Grid.Heights[Index(Centre, Centre)], 8.f);
	EXPECT_TRUE(FMath::IsNaN(Grid.Heights[Index(Centre + 1, Centre)]));
	// Far from the void sample a flat terrain stays flat, whatever the scan order.
	EXPECT_FLOAT_EQ(Grid.Heights[Index(Centre - 3, Centre - 3)], 9.f);
	// This sample borders the void one from the other side and must also be 8. Both sides match
	// only if each average reads the heights from before the pass: written in place, rows already
	// lowered to 8 would feed into the next and pull results below 8.
	EXPECT_FLOAT_EQ(Grid.Heights[Index(Centre + 2, Centre)], 8.f);
}

// Covers all four modifiers with a brush that reaches past the tile, so nothing but the context's
// bounds can keep the border as it was.
TEST_F(VoxelHeightModifierTest, NoModifierWritesTheBorder)
{
	UVoxelSurfaceTypeAsset* Rock = NewObject<UVoxelSurfaceTypeAsset>();
	FVoxelFlattenHeightModifier Flatten;
	Flatten.Type = EVoxelLevelToolType::Both;
	Flatten.TargetHeight = 50.f;
	FVoxelSculptHeightModifier Sculpt;
	Sculpt.Strength = 1.f;
	FVoxelSmoothHeightModifier Smooth;
	Smooth.Strength = 1.f;
	FVoxelPaintHeightModifier Paint;
	Paint.Strength = 1.f;
	// Paint needs something to paint. Without a surface type it makes no surface grids, and the
	// coverage check below would be skipped.
	Paint.SurfaceTypeToPaint = Rock;
	FVoxelHeightModifier* Modifiers[] = {&Flatten, &Sculpt, &Smooth, &Paint};
	for (FVoxelHeightModifier* Modifier : Modifiers)
	{
		SetUp();
		FillVaried();
		Grid.Heights[Index(26, 24)] = 3.f;
		const TArray<float> Before = Grid.Heights;
		// The furthest sample, (0, 0), is about 424 from the centre, so a radius of 10000 takes in
		// the whole tile.
		Flatten.Radius = Sculpt.Radius = Smooth.Radius = Paint.Radius = 1e4f;
		Flatten.Brush = Sculpt.Brush = Smooth.Brush = Paint.Brush = HardBrush();
		Apply(*Modifier);
		for (int32 Y = 0; Y < Size; Y++)
		{
			for (int32 X = 0; X < Size; X++)
			{
				if (!IsWritable(X, Y))
				{
					EXPECT_EQ(Grid.Heights[Index(X, Y)], Before[Index(X, Y)]) << TCHAR_TO_UTF8(*Modifier->GetStruct()->GetName()) << " " << X << ", " << Y;
					// Paint is the last modifier in the list and the one that creates these grids,
					// so the check applies in its pass only.
					if (Grid.bHasSurfaceGrids)
					{
						EXPECT_EQ(Grid.Coverage[Index(X, Y)], 0.f) << X << ", " << Y;
					}
				}
			}
		}
	}
}

// The steps build on each other: the paint pass leaves alpha 1, the Remove pass halves it to 0.5,
// and the last pass must leave that 0.5 alone. Reordering them changes the expected numbers.
TEST_F(VoxelHeightModifierTest, PaintCoversTheWholeTileWithSurfacesAndRemoveFadesOnlyAlphas)
{
	UVoxelSurfaceTypeAsset* Rock = NewObject<UVoxelSurfaceTypeAsset>();
	UVoxelFloatMetadata* Wetness = NewObject<UVoxelFloatMetadata>();
	Wetness->Guid = FGuid::NewGuid();

	// Nothing to paint: nothing changes.
	FVoxelPaintHeightModifier Paint;
	Paint.Radius = 100.f;
	Paint.Strength = 1.f;
	Paint.Brush = HardBrush();
	// Having nothing to paint is not refused: the helper requires a valid runtime, and that
	// runtime then leaves the grid alone.
	Apply(Paint);
	EXPECT_FALSE(Grid.bSurfaceTypesModified);
	EXPECT_FALSE(Grid.bHasSurfaceGrids);
	EXPECT_TRUE(Grid.ModifiedMetadata.IsEmpty());

	Paint.SurfaceTypeToPaint = Rock;
	Paint.MetadatasToPaint.Overrides.Add({Wetness, FVoxelPinValue::Make(0.75f)});
	Apply(Paint);
	// The grids span all 2304 samples even though the brush covers only part of them. Sample (4,
	// 4) is outside both the disc and the writable box, so it has an entry, but with coverage 0
	// and an empty blend.
	ASSERT_TRUE(Grid.bHasSurfaceGrids);
	EXPECT_TRUE(Grid.bSurfaceTypesModified);
	ASSERT_EQ(Grid.Coverage.Num(), Grid.NumSamples);
	ASSERT_EQ(Grid.Blends.Num(), Grid.NumSamples);
	EXPECT_FLOAT_EQ(Grid.Coverage[Index(Centre, Centre)], 1.f);
	EXPECT_EQ(Grid.Coverage[Index(4, 4)], 0.f);
	EXPECT_EQ(Grid.Blends[Index(Centre, Centre)].Num(), 1);
	EXPECT_TRUE(Grid.Blends[Index(4, 4)].IsEmpty());

	const FVoxelMetadataRef WetnessRef(Wetness);
	ASSERT_EQ(Grid.ModifiedMetadata, TArray<FVoxelMetadataRef>{WetnessRef});
	// Channel points into the map, and Values below refers to the buffer the channel holds. Both
	// are read again after the next Apply, so they rely on painting to update an existing channel
	// without replacing its entry or its buffer.
	const FVoxelHeightSculptMetadataGrid* Channel = Grid.Metadata.Find(WetnessRef);
	ASSERT_TRUE(Channel && Channel->Values);
	ASSERT_EQ(Channel->Alphas.Num(), Grid.NumSamples);
	const FVoxelFloatBuffer& Values = static_cast<const FVoxelFloatBuffer&>(*Channel->Values);
	EXPECT_FLOAT_EQ(Values[Index(Centre, Centre)], 0.75f);
	EXPECT_FLOAT_EQ(Channel->Alphas[Index(Centre, Centre)], 1.f);
	EXPECT_EQ(Channel->Alphas[Index(4, 4)], 0.f);

	// Remove at half strength halves the alphas and leaves blends and values.
	const FVoxelSurfaceTypeBlend BlendBefore = Grid.Blends[Index(Centre, Centre)];
	Paint.Mode = EVoxelSculptMode::Remove;
	Paint.Strength = 0.5f;
	// Remove scales what is there: 1 * (1 - 0.5) = 0.5 for coverage and for the metadata alpha
	// alike. The value stays 0.75, because only its alpha says how much of it applies.
	Apply(Paint);
	EXPECT_FLOAT_EQ(Grid.Coverage[Index(Centre, Centre)], 0.5f);
	EXPECT_FLOAT_EQ(Channel->Alphas[Index(Centre, Centre)], 0.5f);
	EXPECT_TRUE(Grid.Blends[Index(Centre, Centre)] == BlendBefore);
	EXPECT_FLOAT_EQ(Values[Index(Centre, Centre)], 0.75f);
	EXPECT_FALSE(Grid.bHeightsModified);

	// Strength 0 paints nothing.
	Paint.Mode = EVoxelSculptMode::Add;
	// The surface type and the metadata are still set and the mode is Add again, so any strength
	// above 0 would raise the coverage from 0.5.
	Paint.Strength = 0.f;
	Apply(Paint);
	EXPECT_FLOAT_EQ(Grid.Coverage[Index(Centre, Centre)], 0.5f);
}

// Center is (10, -20) and Radius 5, so X runs from 5 to 15 and Y from -25 to -15. A radius of 0
// still makes a runtime, whose bounds shrink to the centre point.
TEST_F(VoxelHeightModifierTest, BoundsAreTheSquareAroundTheCentre)
{
	FVoxelSmoothHeightModifier Modifier;
	Modifier.Center = FVector2D(10, -20);
	Modifier.Radius = 5.f;
	const FVoxelBox2D Bounds = Modifier.MakeRuntime()->GetBounds();
	EXPECT_EQ(Bounds.Min, FVector2D(5, -25));
	EXPECT_EQ(Bounds.Max, FVector2D(15, -15));
	Modifier.Radius = 0.f;
	const FVoxelBox2D Point = Modifier.MakeRuntime()->GetBounds();
	EXPECT_EQ(Point.Min, Modifier.Center);
	EXPECT_EQ(Point.Max, Modifier.Center);
}

// Each case spoils one field and leaves the rest usable, so a refusal can be traced to that field.
// Not a number and both infinities are tried for each, since a check for NaN alone would let the
// infinities through.
TEST_F(VoxelHeightModifierTest, NonFiniteValuesFromClientsMakeNoRuntime)
{
	const float Bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
	for (const float Value : Bad)
	{
		TArray<TPair<FString, TSharedPtr<FVoxelHeightModifier>>> Cases;
		// The modifiers are kept through shared pointers to the base type, so that different kinds
		// fit in one list and the loop below calls each one's own MakeRuntime.
		auto Add = [&](const TCHAR* Name, const TSharedRef<FVoxelHeightModifier>& Modifier) { Cases.Add({Name, Modifier}); };
		{
			auto M = MakeShared<FVoxelFlattenHeightModifier>(); M->Radius = 10.f; M->Center.X = Value; Add(TEXT("flatten centre"), M);
		}
		{
			auto M = MakeShared<FVoxelFlattenHeightModifier>(); M->Radius = Value; Add(TEXT("flatten radius"), M);
		}
		{
			auto M = MakeShared<FVoxelFlattenHeightModifier>(); M->Radius = 10.f; M->TargetHeight = Value; Add(TEXT("flatten height"), M);
		}
		{
			auto M = MakeShared<FVoxelSculptHeightModifier>(); M->Radius = 10.f; M->Strength = Value; Add(TEXT("sculpt strength"), M);
		}
		{
			auto M = MakeShared<FVoxelSculptHeightModifier>(); M->Radius = 10.f; M->Center.Y = Value; Add(TEXT("sculpt centre"), M);
		}
		{
			auto M = MakeShared<FVoxelSmoothHeightModifier>(); M->Radius = Value; Add(TEXT("smooth radius"), M);
		}
		{
			auto M = MakeShared<FVoxelSmoothHeightModifier>(); M->Radius = 10.f; M->Strength = Value; Add(TEXT("smooth strength"), M);
		}
		{
			auto M = MakeShared<FVoxelPaintHeightModifier>(); M->Radius = 10.f; M->Strength = Value; Add(TEXT("paint strength"), M);
		}
		{
			auto M = MakeShared<FVoxelPaintHeightModifier>(); M->Radius = 10.f; M->Brush.CircularBrushData.Falloff.Amount = Value; Add(TEXT("paint brush falloff"), M);
		}
		{
			auto M = MakeShared<FVoxelFlattenHeightModifier>(); M->Radius = 10.f; M->Brush.HitNormal.Z = Value; Add(TEXT("flatten brush normal"), M);
		}
		{
			// The brush type is switched to Pattern so that the repeat size belongs to the brush
			// in use.
			auto M = MakeShared<FVoxelSmoothHeightModifier>(); M->Radius = 10.f; M->Brush.BrushType = EVoxelBrushType::Pattern; M->Brush.PatternBrushData.RepeatSize = Value; Add(TEXT("smooth pattern repeat"), M);
		}
		for (const auto& Case : Cases)
		{
			EXPECT_FALSE(Case.Value->MakeRuntime().IsValid()) << TCHAR_TO_UTF8(*Case.Key) << " " << Value;
		}
	}

	// A pattern that repeats over no distance is refused as well.
	FVoxelSculptHeightModifier ZeroRepeat;
	ZeroRepeat.Radius = 10.f;
	ZeroRepeat.Brush.BrushType = EVoxelBrushType::Pattern;
	ZeroRepeat.Brush.PatternBrushData.RepeatSize = 0.f;
	EXPECT_FALSE(ZeroRepeat.MakeRuntime().IsValid());

	// The same modifiers with finite values do make runtimes.
	FVoxelFlattenHeightModifier Flatten;
	// Guards against a check that refuses everything, which would pass all the cases above.
	Flatten.Radius = 10.f;
	EXPECT_TRUE(Flatten.MakeRuntime().IsValid());
	FVoxelPaintHeightModifier Paint;
	EXPECT_TRUE(Paint.MakeRuntime().IsValid());
}

// Names are given without the F prefix, as Unreal registers its structs. The base struct itself
// and a modifier of the volume kind are turned down just like a name that does not exist.
TEST_F(VoxelHeightModifierTest, FindStructByNameKnowsOnlyHeightModifiers)
{
	EXPECT_EQ(FVoxelHeightModifier::FindStructByName(FName(TEXT("VoxelFlattenHeightModifier"))), FVoxelFlattenHeightModifier::StaticStruct());
	EXPECT_EQ(FVoxelHeightModifier::FindStructByName(FName(TEXT("VoxelPaintHeightModifier"))), FVoxelPaintHeightModifier::StaticStruct());
	EXPECT_EQ(FVoxelHeightModifier::FindStructByName(FName(TEXT("VoxelHeightModifier"))), nullptr);
	EXPECT_EQ(FVoxelHeightModifier::FindStructByName(FName(TEXT("VoxelSphereVolumeModifier"))), nullptr);
	EXPECT_EQ(FVoxelHeightModifier::FindStructByName(FName(TEXT("NoSuchModifier"))), nullptr);
}

// Samples points on the cylinder's surface and requires the box to contain them. That alone would
// accept a box that is far too large, so the upright disc at the end pins the exact size for one
// case.
TEST(VoxelHeightModifierFlattenBoundsTest, EnclosesTiltedAndTallCylindersOnBothSidesOfTheCentre)
{
	struct FCase
	{
		FVector Normal;
		float Radius;
		float Height;
	};
	const FCase Cases[] = {
		{FVector(0, 0, 1), 100.f, 50.f},
		{FVector(0, 0, 1), 100.f, 400.f},     // taller than wide
		{FVector(1, 1, 0), 100.f, 400.f},     // lying down, not unit
		{FVector(0.3, -0.5, 0.8), 50.f, 300.f},
		{FVector(0, 0, 0), 100.f, 300.f},     // no direction: +Z
		{FVector(0, 0, -1), 80.f, -200.f},    // negative height
	};
	const FVector Center(1000, -500, 250);
	for (int32 CaseIndex = 0; CaseIndex < int32(UE_ARRAY_COUNT(Cases)); CaseIndex++)
	{
		const FCase& Case = Cases[CaseIndex];
		const FVoxelBox Bounds = FVoxelSculptFlattenBounds::Get(Center, Case.Normal, Case.Radius, Case.Height);
		// Normals need not have unit length: (1, 1, 0) becomes about (0.707, 0.707, 0). Dividing
		// the zero vector would give NaN, so it is replaced by +Z first.
		const FVector N = Case.Normal.IsZero() ? FVector(0, 0, 1) : Case.Normal / Case.Normal.Size();
		// The cross product below vanishes when both vectors are parallel, so a normal almost
		// along Z takes the X axis as its reference instead.
		const FVector Reference = FMath::Abs(N.Z) < 0.9999 ? FVector(0, 0, 1) : FVector(1, 0, 0);
		const FVector U = FVector::CrossProduct(Reference, N).GetSafeNormal();
		const FVector V = FVector::CrossProduct(N, U);
		// The sign of the height does not matter, as the box reaches the same distance both ways:
		// -200 is checked from -200 to 200.
		const double Length = FMath::Abs(double(Case.Height));
		// Points on the rims and sides of both cylinders, from Center - N * |H| to Center + N * |H|.
		for (int32 Step = 0; Step <= 8; Step++)
		{
			// Nine positions from one end to the other; for a height of 400 they are -400, -300
			// and so on up to 400.
			const double T = -Length + 2.0 * Length * Step / 8.0;
			for (int32 Angle = 0; Angle < 32; Angle++)
			{
				const double Theta = 2.0 * UE_DOUBLE_PI * Angle / 32.0;
				const FVector P = Center + N * T + (U * FMath::Cos(Theta) + V * FMath::Sin(Theta)) * double(Case.Radius);
				for (int32 Axis = 0; Axis < 3; Axis++)
				{
					// The margin covers rounding in the sine, cosine and normalisation, as points
					// may lie right on a face of the box.
					EXPECT_GE(P[Axis], Bounds.Min[Axis] - 1e-6) << "case " << CaseIndex;
					EXPECT_LE(P[Axis], Bounds.Max[Axis] + 1e-6) << "case " << CaseIndex;
				}
			}
		}
	}

	// An upright disc needs no more than its radius across and its height along.
	const FVoxelBox Upright = FVoxelSculptFlattenBounds::Get(FVector(0, 0, 0), FVector(0, 0, 1), 100.f, 50.f);
	EXPECT_EQ(Upright.Min, FVector(-100, -100, -50));
	EXPECT_EQ(Upright.Max, FVector(100, 100, 50));
}

// A cast between refs either succeeds and shares the holder, so both refs see the same stamp, or
// fails and gives back an empty ref with a holder that is not the source's.
TEST(VoxelHeightModifierSculptStampTest, DefaultsRefsAndCasts)
{
	const FVoxelHeightSculptStamp Stamp;
	EXPECT_EQ(Stamp.BlendMode, EVoxelHeightBlendMode::Override);
	EXPECT_EQ(Stamp.ScaleXY, 100.f);
	EXPECT_TRUE(Stamp.bStoreRelativeHeights);
	EXPECT_EQ(Stamp.TargetPrecision, 1.f);
	EXPECT_FALSE(Stamp.bIsInfinite);
	EXPECT_EQ(Stamp.NearMaxLOD, 3);
	EXPECT_EQ(Stamp.MidMaxLOD, 6);
	EXPECT_EQ(Stamp.StackOverride, nullptr);
	EXPECT_FALSE(Stamp.SculptActor.IsValid());

	// A default ref holds a stamp; cast back from a general ref it shares the holder.
	const FVoxelHeightSculptStampRef Ref;
	ASSERT_TRUE(Ref.IsValid());
	ASSERT_NE(Ref.GetSculptStamp(), nullptr);
	// Set to the opposite of what is expected, so a cast that never writes its result is caught.
	// The loop below does the same with CastSucceeded.
	EVoxelStampCastResult Result = EVoxelStampCastResult::CastFailed;
	const FVoxelHeightSculptStampRef Back = FVoxelStampRef::CastTo<FVoxelHeightSculptStampRef>(Ref, Result);
	EXPECT_EQ(Result, EVoxelStampCastResult::CastSucceeded);
	EXPECT_TRUE(Back.Holder == Ref.Holder);

	// Instanced refs of both kinds are made the same way, each holding its own new stamp.
	const FVoxelHeightSculptInstancedStampRef HeightInstanced;
	const FVoxelVolumeSculptInstancedStampRef VolumeInstanced;
	ASSERT_NE(HeightInstanced.GetStamp<FVoxelHeightSculptStamp>(), nullptr);
	ASSERT_NE(VolumeInstanced.GetStamp<FVoxelVolumeSculptStamp>(), nullptr);
	EXPECT_FALSE(HeightInstanced.Holder == FVoxelHeightSculptInstancedStampRef().Holder);

	// Another kind of height stamp, a volume sculpt stamp or no stamp: an empty ref, CastFailed.
	const FVoxelStampRef Heightmap{FVoxelHeightmapStamp()};
	const FVoxelStampRef Volume{FVoxelVolumeSculptStamp()};
	const FVoxelStampRef Empty = FVoxelStampRef::MakeCopy(FVoxelStampRef());
	for (const FVoxelStampRef* Other : {&Heightmap, &Volume, &Empty})
	{
		Result = EVoxelStampCastResult::CastSucceeded;
		const FVoxelHeightSculptStampRef Cast = FVoxelStampRef::CastTo<FVoxelHeightSculptStampRef>(*Other, Result);
		EXPECT_EQ(Result, EVoxelStampCastResult::CastFailed);
		EXPECT_FALSE(Cast.IsValid());
		// For Empty this also means that two refs without a stamp do not share one holder.
		EXPECT_FALSE(Cast.Holder == Other->Holder);
	}
	// A failed cast leaves its source as it was.
	EXPECT_TRUE(Heightmap.IsValid());
}

// Matching takes both the actor and the data: the right actor without data fails, and so does a
// runtime with data when asked about another actor.
TEST(VoxelHeightModifierSculptStampTest, IsRuntimeOfActorNeedsTheSameActorAndData)
{
	AVoxelSculptHeight* Actor = NewObject<AVoxelSculptHeight>(GetTransientPackage());
	AVoxelSculptHeight* OtherActor = NewObject<AVoxelSculptHeight>(GetTransientPackage());
	const TSharedRef<FVoxelSculptHeightData> Data = FVoxelUtilities::MakeSharedStruct<FVoxelSculptHeightData>(FVoxelSculptHeightData::StaticStruct());
	Data->Bounds = FVoxelBox(FVector(0, 0, 0), FVector(16, 16, 1));
	const TSharedRef<FVoxelDependency> Dependency = FVoxelDependency::Create(TEXT("VoxelSculptHeight"));

	FVoxelHeightSculptStamp Stamp;
	FVoxelHeightSculptStampRuntime Runtime;
	// The runtime only points at the stamp, so Stamp is declared before the runtimes and outlives
	// them, and the pointer is set before initialising.
	Runtime.Stamp = &Stamp;
	ASSERT_TRUE(Runtime.InitializeFrom(FVoxelObjectPtr(Actor), Dependency, nullptr, FVoxelBulkPtr::Create(Data)));
	EXPECT_TRUE(FVoxelHeightSculptStampRuntime::IsRuntimeOfActor(FVoxelObjectPtr(Actor), Runtime));
	EXPECT_FALSE(FVoxelHeightSculptStampRuntime::IsRuntimeOfActor(FVoxelObjectPtr(OtherActor), Runtime));

	// Without a live actor behind its link the stamp gets no runtime.
	FVoxelDependencyCollector Collector(FName(TEXT("VoxelHeightModifierSculptStampTest")));
	FVoxelHeightSculptStampRuntime Unlinked;
	Unlinked.Stamp = &Stamp;
	// Stamp is default-made, so its SculptActor link is empty and Initialize has no actor to start
	// from.
	EXPECT_FALSE(Unlinked.Initialize(Collector));

	// A runtime without data does not stop the evaluation.
	FVoxelHeightSculptStampRuntime Empty;
	// The actor is set by hand without InitializeFrom, so it matches and the missing data is the
	// only reason for a false result.
	Empty.SculptActor = FVoxelObjectPtr(Actor);
	EXPECT_FALSE(FVoxelHeightSculptStampRuntime::IsRuntimeOfActor(FVoxelObjectPtr(Actor), Empty));
}
