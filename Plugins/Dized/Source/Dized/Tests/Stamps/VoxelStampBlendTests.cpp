// Height and distance blending of stamps into layer queries, and the override application.

#include "Stamps/VoxelStampBlend.h"
#include "Layers/LayerTestUtilities.h"
#include "Graph/VoxelTestBuffers.h"
#include "Metadata/VoxelMetadata.h"
#include "Metadata/VoxelMetadataOverrides.h"
#include "Metadata/VoxelRuntimeMetadataOverrides.h"
#include "Query/VoxelLayerQueries.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Runtime/VoxelCompiledGraph.h"
#include "Runtime/VoxelCompiledTerminalGraph.h"
#include "Runtime/VoxelGraphContext.h"
#include "Runtime/VoxelGraphEnvironment.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Stamps/Sampling/VoxelQueryPreviousParameters.h"
#include "Stamps/VoxelStampTransforms.h"
#include "Surface/VoxelSurfaceTypeInterface.h"

namespace
{
	// The marker for a sample that holds nothing: all 32 bits set. It is copied in as bits because
	// this pattern is a NaN, which no ordinary float constant reliably spells.
	float Void()
	{
		float Value;
		const uint32 Bits = 0xFFFFFFFFu;
		FMemory::Memcpy(&Value, &Bits, sizeof(Value));
		return Value;
	}

	// Compares bits, since a NaN is not equal even to itself, and a plain isnan would also accept
	// NaNs that are not the void marker.
	bool IsVoid(const float Value)
	{
		uint32 Bits;
		FMemory::Memcpy(&Bits, &Value, sizeof(Bits));
		return Bits == 0xFFFFFFFFu;
	}

	FVoxelFloatBuffer Floats(const std::vector<float>& Values)
	{
		return VoxelTestBuffers::MakeBuffer<FVoxelFloatBuffer>(Values);
	}

	// All positions at the origin, for tests in which the position does not matter.
	FVoxelDoubleVector2DBuffer Positions2D(const int32 Num)
	{
		FVoxelDoubleVector2DBuffer Positions;
		Positions.X.AllocateZeroed(Num);
		Positions.Y.AllocateZeroed(Num);
		return Positions;
	}

	FVoxelDoubleVectorBuffer Positions3D(const int32 Num)
	{
		FVoxelDoubleVectorBuffer Positions;
		Positions.X.AllocateZeroed(Num);
		Positions.Y.AllocateZeroed(Num);
		Positions.Z.AllocateZeroed(Num);
		return Positions;
	}

	// The query views the caller's array and writes into it, so the array must outlive the query
	// and keep its size.
	FVoxelHeightSparseQuery HeightQuery(TArray<float>& Heights)
	{
		FVoxelHeightSparseQuery Query;
		Query.Num = Heights.Num();
		Query.Heights = Heights;
		return Query;
	}

	FVoxelVolumeSparseQuery VolumeQuery(TArray<float>& Distances)
	{
		FVoxelVolumeSparseQuery Query;
		Query.Num = Distances.Num();
		Query.Distances = Distances;
		return Query;
	}
}

// Runs each case through the sparse blend, which also reports weights, and then through the bulk
// blend, which must give the same bits.
TEST(VoxelStampBlendTest, HeightBlendOfOneSample)
{
	// ExpectedWeight is the stamp's share of the result: 1 when the stamp wins outright, 0 when
	// the sample is left alone. Surface types and metadata are mixed by the same kind of weight.
	struct FCase
	{
		const char* Name;
		EVoxelHeightBlendMode BlendMode;
		bool bApplyOnVoid;
		float Smoothness;
		float Old;
		float New;
		float MaxHeight;
		float ExpectedHeight;
		float ExpectedWeight;
	};
	const float V = Void();
	// The largest finite float, so that MaxHeight does not clamp in the cases that are about
	// something else.
	const float Big = 3.4028235e38f;
	// At equal heights the smooth blend moves the result by a quarter of the smoothness: 100 / 4 =
	// 25, so max gives 10 + 25 = 35 and min gives 10 - 25 = -15. Far apart, here by 500, the
	// smoothing no longer matters and one side wins entirely. The clamp also applies on void,
	// where 50 becomes 40.
	const FCase Cases[] = {
		{"max, equal heights: old + 25", EVoxelHeightBlendMode::Max, true, 100.f, 10.f, 10.f, Big, 35.f, 0.5f},
		{"min, equal heights: old - 25", EVoxelHeightBlendMode::Min, true, 100.f, 10.f, 10.f, Big, -15.f, 0.5f},
		{"max far above: the stamp", EVoxelHeightBlendMode::Max, true, 100.f, 0.f, 500.f, Big, 500.f, 1.f},
		{"max far below: the old height", EVoxelHeightBlendMode::Max, true, 100.f, 500.f, 0.f, Big, 500.f, 0.f},
		{"max, smoothness 0: a hard maximum", EVoxelHeightBlendMode::Max, true, 0.f, 0.f, 3.f, Big, 3.f, 1.f},
		{"max, clamped to the height range", EVoxelHeightBlendMode::Max, true, 100.f, 0.f, 500.f, 200.f, 200.f, 1.f},
		{"void without bApplyOnVoid stays void", EVoxelHeightBlendMode::Max, false, 100.f, V, 50.f, Big, V, 0.f},
		{"void with bApplyOnVoid: the clamped stamp", EVoxelHeightBlendMode::Max, true, 100.f, V, 50.f, 40.f, 40.f, 1.f},
		{"a NaN stamp height leaves the sample", EVoxelHeightBlendMode::Max, true, 100.f, 7.f, NAN, Big, 7.f, 0.f},
	};
	for (const FCase& Case : Cases)
	{
		FVoxelHeightStamp Stamp;
		Stamp.BlendMode = Case.BlendMode;
		Stamp.bApplyOnVoid = Case.bApplyOnVoid;
		Stamp.Smoothness = Case.Smoothness;
		const FTestHeightStampRuntime Runtime(Stamp, {});
		FVoxelHeightTransform Transform;
		Transform.MaxHeight = Case.MaxHeight;

		// Sparse, with the weights.
		TArray<float> Heights = {Case.Old};
		FVoxelFloatBuffer Weights;
		FVoxelStampUtilities::BlendHeightsSparse(Runtime, HeightQuery(Heights), Transform, Floats({Case.New}), Positions2D(1), true, &Weights);
		// Void is a NaN, so a float comparison would fail even for the right result.
		if (IsVoid(Case.ExpectedHeight))
		{
			EXPECT_TRUE(IsVoid(Heights[0])) << Case.Name;
		}
		else
		{
			EXPECT_FLOAT_EQ(Heights[0], Case.ExpectedHeight) << Case.Name;
		}
		// An ASSERT, because the next line reads the first weight.
		ASSERT_EQ(Weights.Num(), 1) << Case.Name;
		EXPECT_FLOAT_EQ(Weights[0], Case.ExpectedWeight) << Case.Name;

		// Bulk, over a 2x1 grid whose second sample is outside the part.
		TArray<float> Grid = {Case.Old, 123.f};
		FVoxelHeightBulkQuery Bulk;
		Bulk.Indices = FVoxelIntBox2D(FIntPoint(0, 0), FIntPoint(1, 1));
		Bulk.Heights = Grid;
		Bulk.Stride = 2;
		FVoxelStampUtilities::BlendHeights(Runtime, Bulk, Transform, Floats({Case.New}), Positions2D(1));
		// Compared as bytes so that the void cases can match as well.
		EXPECT_EQ(FMemory::Memcmp(&Grid[0], &Heights[0], sizeof(float)), 0) << Case.Name;
		EXPECT_EQ(Grid[1], 123.f) << Case.Name;
	}
}

TEST(VoxelStampBlendTest, HeightsMapThroughTheTransform)
{
	FVoxelHeightStamp Stamp;
	// Override makes the result independent of the zeros in the grid, so what is checked is the
	// mapping alone.
	Stamp.BlendMode = EVoxelHeightBlendMode::Override;
	const FTestHeightStampRuntime Runtime(Stamp, {});
	FVoxelHeightTransform Transform;
	Transform.Slope = FVector2f(0.5f, 0.f);
	Transform.ScaleZ = 2.f;
	Transform.OffsetZ = 100.f;

	FVoxelDoubleVector2DBuffer Positions = Positions2D(2);
	// Moves the second point to X = 10. The first stays at the origin, where the slope adds
	// nothing.
	Positions.X.Edit(1) = 10;
	TArray<float> Grid = {0.f, 0.f};
	FVoxelHeightBulkQuery Bulk;
	Bulk.Indices = FVoxelIntBox2D(FIntPoint(0, 0), FIntPoint(2, 1));
	Bulk.Heights = Grid;
	Bulk.Stride = 2;
	FVoxelStampUtilities::BlendHeights(Runtime, Bulk, Transform, Floats({1.f, 1.f}), Positions);
	// At the origin: (0 + 1) * 2 + 100. The slope term is added before the scale, the offset after
	// it.
	EXPECT_FLOAT_EQ(Grid[0], 102.f);
	// (10 * 0.5 + 1) * 2 + 100
	EXPECT_FLOAT_EQ(Grid[1], 112.f);
}

// Like the height test, but with weights checked on the sparse path and MaxDistance as a cut-off.
// The stamp's default smoothness is used, as no case sets one.
TEST(VoxelStampBlendTest, DistanceBlendOfOneSample)
{
	struct FCase
	{
		const char* Name;
		EVoxelVolumeBlendMode BlendMode;
		bool bApplyOnVoid;
		float Old;
		float Local;
		float ExpectedDistance;
		float ExpectedWeight;
	};
	const float V = Void();
	// Equal distances of 10 move by 25 in either direction: -15 for the smooth minimum, 35 for the
	// smooth maximum. Subtractive turns -300 into 300, which beats the old -400 by far, so its
	// weight is 1. On void it writes the negated distance: 50 becomes -50.
	const FCase Cases[] = {
		{"additive, equal distances: smooth minimum", EVoxelVolumeBlendMode::Additive, true, 10.f, 10.f, -15.f, 0.5f},
		{"additive beyond MaxDistance leaves the sample", EVoxelVolumeBlendMode::Additive, true, 1000.f, 600.f, 1000.f, 0.f},
		{"additive on void with bApplyOnVoid", EVoxelVolumeBlendMode::Additive, true, V, 50.f, 50.f, 1.f},
		{"additive on void without bApplyOnVoid", EVoxelVolumeBlendMode::Additive, false, V, 50.f, V, 0.f},
		{"intersect never fills void", EVoxelVolumeBlendMode::Intersect, true, V, -50.f, V, 0.f},
		{"intersect, equal distances: smooth maximum", EVoxelVolumeBlendMode::Intersect, true, 10.f, 10.f, 35.f, 0.5f},
		{"subtractive negates", EVoxelVolumeBlendMode::Subtractive, true, -400.f, -300.f, 300.f, 1.f},
		{"subtractive on void with bApplyOnVoid", EVoxelVolumeBlendMode::Subtractive, true, V, 50.f, -50.f, 1.f},
		{"subtractive on void without bApplyOnVoid", EVoxelVolumeBlendMode::Subtractive, false, V, 50.f, V, 0.f},
		{"a NaN distance leaves the sample", EVoxelVolumeBlendMode::Additive, true, 3.f, NAN, 3.f, 0.f},
		{"sparse override is cut beyond MaxDistance", EVoxelVolumeBlendMode::Override, true, 3.f, 600.f, 3.f, 0.f},
		{"sparse override writes inside", EVoxelVolumeBlendMode::Override, true, 3.f, 60.f, 60.f, 1.f},
	};
	for (const FCase& Case : Cases)
	{
		FVoxelVolumeStamp Stamp;
		Stamp.BlendMode = Case.BlendMode;
		Stamp.bApplyOnVoid = Case.bApplyOnVoid;
		const FTestVolumeStampRuntime Runtime(Stamp, {});
		FVoxelVolumeTransform Transform;
		// Chosen so that the rows with 600 fall beyond the limit while the others stay within it.
		Transform.MaxDistance = 500.f;

		TArray<float> Distances = {Case.Old};
		FVoxelFloatBuffer Weights;
		FVoxelStampUtilities::BlendDistancesSparse(Runtime, VolumeQuery(Distances), Transform, Floats({Case.Local}), true, &Weights);
		if (IsVoid(Case.ExpectedDistance))
		{
			EXPECT_TRUE(IsVoid(Distances[0])) << Case.Name;
		}
		else
		{
			EXPECT_FLOAT_EQ(Distances[0], Case.ExpectedDistance) << Case.Name;
		}
		EXPECT_FLOAT_EQ(Weights[0], Case.ExpectedWeight) << Case.Name;

		// Sparse and bulk override differ on purpose: the bulk one is not cut at MaxDistance, so
		// the row with 600 would not match. BulkOverrideWritesBeyondMaxDistance covers it.
		if (Case.BlendMode == EVoxelVolumeBlendMode::Override)
		{
			continue;
		}
		// Starts again from the old distance, not from the sparse result, or the stamp would be
		// blended twice.
		TArray<float> Grid = {Case.Old};
		FVoxelVolumeBulkQuery Bulk;
		Bulk.Indices = FVoxelIntBox(FIntVector(0), FIntVector(1));
		Bulk.Distances = Grid;
		Bulk.StrideY = 1;
		Bulk.StrideZ = 1;
		FVoxelStampUtilities::BlendDistances(Runtime, Bulk, Transform, Floats({Case.Local}));
		EXPECT_EQ(FMemory::Memcmp(&Grid[0], &Distances[0], sizeof(float)), 0) << Case.Name;
	}
}

TEST(VoxelStampBlendTest, BulkOverrideWritesBeyondMaxDistance)
{
	FVoxelVolumeStamp Stamp;
	Stamp.BlendMode = EVoxelVolumeBlendMode::Override;
	const FTestVolumeStampRuntime Runtime(Stamp, {});
	FVoxelVolumeTransform Transform;
	// With MaxScale 2 the stamp's last values, 6 and 7, become 12 and 14. Both exceed this limit
	// and must be written all the same.
	Transform.MaxDistance = 10.f;
	Transform.MaxScale = 2.f;

	// A 2x2x2 part at (1, 1, 1) of a 3x3x3 grid.
	TArray<float> Grid;
	Grid.Init(-1.f, 27);
	FVoxelVolumeBulkQuery Bulk;
	Bulk.Indices = FVoxelIntBox(FIntVector(1), FIntVector(3));
	Bulk.Distances = Grid;
	// The strides describe the full 3x3x3 grid, so the packed 2x2x2 values have to be spread over
	// it instead of being copied as one run.
	Bulk.StrideY = 3;
	Bulk.StrideZ = 9;
	FVoxelStampUtilities::BlendDistances(Runtime, Bulk, Transform, Floats({0, 1, 2, 3, 4, 5, 6, 7}));
	int32 Local = 0;
	// Index is X + 3 * Y + 9 * Z. Local advances only on the inside branch, so it follows the
	// packed values with X fastest: slot 13 at (1, 1, 1) expects 0, slot 14 expects 2 and slot 26
	// expects 14. The other 19 slots keep their -1.
	for (int32 Index = 0; Index < 27; Index++)
	{
		const bool bInside = Index % 3 > 0 && (Index / 3) % 3 > 0 && Index / 9 > 0;
		EXPECT_FLOAT_EQ(Grid[Index], bInside ? 2.f * Local++ : -1.f) << Index;
	}
}

TEST(VoxelStampBlendTest, PositionsAreStampLocal)
{
	// Positions are mapped from the query's space into the stamp's, undoing the translation first
	// and the scale second.
	FVoxelVolumeTransform Transform;
	Transform.Translation = FVector3d(100, 0, 0);
	Transform.Scale = FVector3f(2.f);

	TArray<float> Grid;
	Grid.SetNumZeroed(8);
	FVoxelVolumeBulkQuery Bulk;
	Bulk.Indices = FVoxelIntBox(FIntVector(0), FIntVector(2));
	Bulk.Start = FVector3d(100, 0, 0);
	Bulk.Step = 10.f;
	Bulk.Distances = Grid;
	Bulk.StrideY = 2;
	Bulk.StrideZ = 4;
	const FVoxelDoubleVectorBuffer Positions = FVoxelStampUtilities::ComputePositions(Bulk, Transform);
	ASSERT_EQ(Positions.X.Num(), 8);
	// X fastest: point 5 is (1, 0, 1).
	EXPECT_DOUBLE_EQ(Positions.X[5], 5.0);
	EXPECT_DOUBLE_EQ(Positions.Y[5], 0.0);
	EXPECT_DOUBLE_EQ(Positions.Z[5], 5.0);

	// No extent in X makes the whole box empty, whatever Y and Z span, and the result must be
	// empty too.
	Bulk.Indices = FVoxelIntBox(FIntVector(0), FIntVector(0, 2, 2));
	EXPECT_EQ(FVoxelStampUtilities::ComputePositions(Bulk, Transform).X.Num(), 0);
}

namespace
{
	// A one-point override height query whose Previous counts its calls and writes 50 and Below.
	struct FOverrideFixture
	{
		UVoxelSurfaceTypeAsset* Rock = NewObject<UVoxelSurfaceTypeAsset>();
		UVoxelSurfaceTypeAsset* Grass = NewObject<UVoxelSurfaceTypeAsset>();
		TArray<float> Heights = {0.f};
		TArray<FVoxelSurfaceTypeBlend> SurfaceTypes;
		FVoxelPreviousStamps Previous;
		int32 NumPreviousCalls = 0;
		FVoxelHeightSparseQuery Query;

		FOverrideFixture()
		{
			// Sized before the query takes its view of the array; resizing later could leave that
			// view dangling.
			SurfaceTypes.SetNum(1);
			// The callback captures this, and Query points at Previous and the arrays of the same
			// object, so the fixture must not be copied or moved once built.
			Previous.HeightSparse = [this](const FVoxelHeightSparseQuery& Below)
			{
				NumPreviousCalls++;
				Below.Heights[0] = 50.f;
				// The stamps below may be asked for heights alone, in which case the surface slots
				// are not theirs to write.
				if (Below.bQuerySurfaceTypes)
				{
					Below.SurfaceTypes[0].Reset();
					Below.SurfaceTypes[0].AddLayer(FVoxelSurfaceType(Grass), 65535);
				}
			};
			Query = HeightQuery(Heights);
			Query.SurfaceTypes = SurfaceTypes;
			Query.bQuerySurfaceTypes = true;
			Query.PreviousStamps = &Previous;
		}
	};
}

// An override makes the stamps below it redundant wherever it fully decides the result. Each block
// uses a fresh fixture and counts how often the stamps below were run.
TEST(VoxelStampBlendTest, OverrideRunsThePreviousStampsOnlyForWhatItLeavesOpen)
{
	FVoxelHeightStamp Stamp;
	Stamp.BlendMode = EVoxelHeightBlendMode::Override;
	const FTestHeightStampRuntime Runtime(Stamp, {});
	const FVoxelHeightTransform Transform;
	// No metadata overrides, so what decides whether the stamps below are needed is the shape and
	// the surface types alone.
	const TSharedRef<const FVoxelRuntimeMetadataOverrides> Overrides = FVoxelRuntimeMetadataOverrides::Create({});

	{
		// Alpha unconnected at 1 and a surface-type default: nothing left for the stamps below.
		FOverrideFixture Fixture;
		FVoxelStampOutputs Outputs;
		// Values and alphas are callbacks, so a graph output can be evaluated when it is needed
		// instead of up front.
		Outputs.GetValues = [] { return Floats({20.f}); };
		Outputs.SurfaceTypeDefault.AddLayer(FVoxelSurfaceType(Fixture.Rock), 65535);
		FVoxelStampUtilities::ApplyHeightsSparse(Runtime, Fixture.Query, Transform, *Overrides, nullptr, Outputs, Positions2D(1));
		EXPECT_EQ(Fixture.NumPreviousCalls, 0);
		EXPECT_FLOAT_EQ(Fixture.Heights[0], 20.f);
		// The empty initial blend has become pure Rock without the Grass from below ever being
		// requested.
		EXPECT_EQ(Fixture.SurfaceTypes[0].GetTopType(), FVoxelSurfaceType(Fixture.Rock));
	}
	{
		// A connected alpha of 0.5: the surface types below are mixed with the stamp's.
		FOverrideFixture Fixture;
		int32 NumAlphaEvaluations = 0;
		FVoxelStampOutputs Outputs;
		Outputs.GetValues = [] { return Floats({20.f}); };
		// The alpha is needed twice, to decide whether the stamps below matter and then to mix,
		// but must be evaluated once.
		Outputs.GetAlphas = [&] { NumAlphaEvaluations++; return Floats({0.5f}); };
		Outputs.SurfaceTypeDefault.AddLayer(FVoxelSurfaceType(Fixture.Rock), 65535);
		FVoxelStampUtilities::ApplyHeightsSparse(Runtime, Fixture.Query, Transform, *Overrides, nullptr, Outputs, Positions2D(1));
		EXPECT_EQ(Fixture.NumPreviousCalls, 1);
		EXPECT_EQ(NumAlphaEvaluations, 1);
		// The shape is replaced whatever the alpha.
		EXPECT_FLOAT_EQ(Fixture.Heights[0], 20.f);
		// Half Grass from below and half Rock from the stamp.
		EXPECT_EQ(Fixture.SurfaceTypes[0].Num(), 2);
	}
	{
		// A connected alpha of 1 everywhere is recognised after evaluation.
		FOverrideFixture Fixture;
		FVoxelStampOutputs Outputs;
		Outputs.GetValues = [] { return Floats({20.f}); };
		Outputs.GetAlphas = [] { return Floats({1.f}); };
		Outputs.SurfaceTypeDefault.AddLayer(FVoxelSurfaceType(Fixture.Rock), 65535);
		FVoxelStampUtilities::ApplyHeightsSparse(Runtime, Fixture.Query, Transform, *Overrides, nullptr, Outputs, Positions2D(1));
		// An alpha callback is present, so its result has to be known before the stamps below can
		// be skipped. Evaluating it after running them would make this count 1.
		EXPECT_EQ(Fixture.NumPreviousCalls, 0);
	}
	{
		// A stamp that does not affect the shape asks the heights below.
		FVoxelHeightStamp SurfaceOnly = Stamp;
		SurfaceOnly.Behavior = EVoxelStampBehavior::AffectSurfaceType;
		const FTestHeightStampRuntime SurfaceRuntime(SurfaceOnly, {});
		FOverrideFixture Fixture;
		FVoxelStampOutputs Outputs;
		Outputs.GetValues = [] { return Floats({20.f}); };
		Outputs.SurfaceTypeDefault.AddLayer(FVoxelSurfaceType(Fixture.Rock), 65535);
		FVoxelStampUtilities::ApplyHeightsSparse(SurfaceRuntime, Fixture.Query, Transform, *Overrides, nullptr, Outputs, Positions2D(1));
		EXPECT_EQ(Fixture.NumPreviousCalls, 1);
		// The 50 comes from below, as the stamp's own 20 may not be written when the shape is not
		// affected.
		EXPECT_FLOAT_EQ(Fixture.Heights[0], 50.f);
		// With no alpha connected, Rock fully replaces the Grass written from below.
		EXPECT_EQ(Fixture.SurfaceTypes[0].GetTopType(), FVoxelSurfaceType(Fixture.Rock));
	}
}

TEST(VoxelStampBlendTest, SparseOverrideWithoutPreviousStampsChangesNothing)
{
	FVoxelHeightStamp Stamp;
	Stamp.BlendMode = EVoxelHeightBlendMode::Override;
	const FTestHeightStampRuntime Runtime(Stamp, {});
	FOverrideFixture Fixture;
	// The one difference from a working override query: there is nothing to run for the layers
	// below.
	Fixture.Query.PreviousStamps = nullptr;
	FVoxelStampOutputs Outputs;
	Outputs.GetValues = [] { return Floats({20.f}); };
	FVoxelStampUtilities::ApplyHeightsSparse(Runtime, Fixture.Query, FVoxelHeightTransform(), *FVoxelRuntimeMetadataOverrides::Create({}), nullptr, Outputs, Positions2D(1));
	// Still the fixture's initial 0, not the stamp's 20: without previous stamps the sparse
	// override does not write even its own shape.
	EXPECT_FLOAT_EQ(Fixture.Heights[0], 0.f);
	EXPECT_TRUE(Fixture.SurfaceTypes[0].IsEmpty());
}

// The stamps below an override get the query without PreviousStamps: one below that overrides in
// turn, as an override stamp lower in the layer does, finds nothing under itself instead of
// running the first stamp's previous stamps again.
TEST(VoxelStampBlendTest, TheStampsBelowAnOverrideCannotReachBackIntoItsPreviousStamps)
{
	const TSharedRef<const FVoxelRuntimeMetadataOverrides> Overrides = FVoxelRuntimeMetadataOverrides::Create({});
	{
		FVoxelHeightStamp Stamp;
		Stamp.BlendMode = EVoxelHeightBlendMode::Override;
		// A stamp that leaves the shape alone needs the heights below, so the callback is certain
		// to be needed.
		Stamp.Behavior = EVoxelStampBehavior::AffectSurfaceType;
		const FTestHeightStampRuntime Runtime(Stamp, {});
		FVoxelStampOutputs Outputs;
		Outputs.GetValues = [] { return Floats({20.f}); };
		FOverrideFixture Fixture;
		// Starts as a non-null address, so a null at the end proves that the callback ran and was
		// handed a null.
		const FVoxelPreviousStamps* Seen = &Fixture.Previous;
		// Replaces the fixture's own callback, so the call count has to be kept here.
		Fixture.Previous.HeightSparse = [&](const FVoxelHeightSparseQuery& Below)
		{
			Seen = Below.PreviousStamps;
			// Bounded, so that a query that loops back fails the counts instead of the stack.
			if (++Fixture.NumPreviousCalls < 3)
			{
				// Plays an override lower in the layer by applying the same stamp to the query it
				// was given. With PreviousStamps null this ends at once and the count stays 1; if
				// the pointer were passed on, the calls would go on until the bound of 3.
				FVoxelStampUtilities::ApplyHeightsSparse(Runtime, Below, FVoxelHeightTransform(), *Overrides, nullptr, Outputs, Positions2D(1));
			}
		};
		FVoxelStampUtilities::ApplyHeightsSparse(Runtime, Fixture.Query, FVoxelHeightTransform(), *Overrides, nullptr, Outputs, Positions2D(1));
		EXPECT_EQ(Fixture.NumPreviousCalls, 1) << "heights";
		EXPECT_EQ(Seen, nullptr) << "heights";
	}
	{
		// The same check for distances. The query is put together by hand because the fixture is
		// for heights.
		FVoxelVolumeStamp Stamp;
		Stamp.BlendMode = EVoxelVolumeBlendMode::Override;
		Stamp.Behavior = EVoxelStampBehavior::AffectSurfaceType;
		const FTestVolumeStampRuntime Runtime(Stamp, {});
		FVoxelStampOutputs Outputs;
		Outputs.GetValues = [] { return Floats({20.f}); };
		TArray<float> Distances = {0.f};
		TArray<FVoxelSurfaceTypeBlend> SurfaceTypes;
		SurfaceTypes.SetNum(1);
		FVoxelPreviousStamps Previous;
		// Non-null at first, for the same reason as in the height block.
		const FVoxelPreviousStamps* Seen = &Previous;
		int32 NumPreviousCalls = 0;
		Previous.VolumeSparse = [&](const FVoxelVolumeSparseQuery& Below)
		{
			Seen = Below.PreviousStamps;
			// Same bound as above, so a loop shows up as a wrong count.
			if (++NumPreviousCalls < 3)
			{
				FVoxelStampUtilities::ApplyDistancesSparse(Runtime, Below, FVoxelVolumeTransform(), *Overrides, nullptr, Outputs, Positions3D(1));
			}
		};
		FVoxelVolumeSparseQuery Query = VolumeQuery(Distances);
		Query.SurfaceTypes = SurfaceTypes;
		Query.bQuerySurfaceTypes = true;
		Query.PreviousStamps = &Previous;
		FVoxelStampUtilities::ApplyDistancesSparse(Runtime, Query, FVoxelVolumeTransform(), *Overrides, nullptr, Outputs, Positions3D(1));
		EXPECT_EQ(NumPreviousCalls, 1) << "distances";
		EXPECT_EQ(Seen, nullptr) << "distances";
	}
}

// One blend weight has to drive the distance, the surface types and the metadata alike, while
// Behavior selects which of them are written.
TEST(VoxelStampBlendTest, SparseBlendCarriesSurfaceTypesAndMetadataByItsWeights)
{
	UVoxelSurfaceTypeAsset* Rock = NewObject<UVoxelSurfaceTypeAsset>();
	UVoxelSurfaceTypeAsset* Grass = NewObject<UVoxelSurfaceTypeAsset>();
	UVoxelFloatMetadata* Wetness = NewObject<UVoxelFloatMetadata>();
	FVoxelMetadataOverrides Fixed;
	Fixed.Overrides.Add({Wetness, FVoxelPinValue::Make(1.f)});
	const TSharedRef<const FVoxelRuntimeMetadataOverrides> Overrides = FVoxelRuntimeMetadataOverrides::Create(Fixed);

	struct FCase
	{
		const char* Name;
		EVoxelStampBehavior Behavior;
		float ExpectedDistance;
		int32 ExpectedLayers;
		float ExpectedWetness;
	};
	// Both distances are 10, so the weight is 0.5. The distance becomes 10 - 25 = -15, Grass and
	// Rock make 2 layers, and wetness goes halfway from 0 to 1. In the second row the distance
	// stays 10, yet the weight is still worked out from the distances, so surface and metadata
	// change as before.
	const FCase Cases[] = {
		{"everything", EVoxelStampBehavior::AffectAll, -15.f, 2, 0.5f},
		{"surface and metadata, not the shape", EVoxelStampBehavior::AffectSurfaceType | EVoxelStampBehavior::AffectMetadata, 10.f, 2, 0.5f},
		{"shape only", EVoxelStampBehavior::AffectShape, -15.f, 1, 0.f},
	};
	for (const FCase& Case : Cases)
	{
		FVoxelVolumeStamp Stamp;
		Stamp.Behavior = Case.Behavior;
		const FTestVolumeStampRuntime Runtime(Stamp, {});
		FVoxelVolumeTransform Transform;
		// Well above the distance of 10, so the cut-off plays no part here.
		Transform.MaxDistance = 1000.f;

		TArray<float> Distances = {10.f};
		TArray<FVoxelSurfaceTypeBlend> SurfaceTypes;
		SurfaceTypes.SetNum(1);
		SurfaceTypes[0].AddLayer(FVoxelSurfaceType(Grass), 65535);
		FVoxelFloatBuffer WetnessValues;
		// Starting from 0 with an override of 1 makes the resulting wetness equal to the weight.
		WetnessValues.AllocateZeroed(1);
		FVoxelMetadataOutputs MetadataOutputs;
		MetadataOutputs.Add(FVoxelMetadataRef(Wetness), &WetnessValues);

		FVoxelVolumeSparseQuery Query = VolumeQuery(Distances);
		Query.SurfaceTypes = SurfaceTypes;
		Query.bQuerySurfaceTypes = true;
		Query.MetadataOutputs = &MetadataOutputs;
		Query.MetadatasToQuery = {FVoxelMetadataRef(Wetness)};

		FVoxelStampOutputs Outputs;
		Outputs.GetValues = [] { return Floats({10.f}); };
		Outputs.SurfaceTypeDefault.AddLayer(FVoxelSurfaceType(Rock), 65535);
		FVoxelStampUtilities::ApplyDistancesSparse(Runtime, Query, Transform, *Overrides, nullptr, Outputs, Positions3D(1));
		EXPECT_FLOAT_EQ(Distances[0], Case.ExpectedDistance) << Case.Name;
		EXPECT_EQ(SurfaceTypes[0].Num(), Case.ExpectedLayers) << Case.Name;
		EXPECT_FLOAT_EQ(WetnessValues[0], Case.ExpectedWetness) << Case.Name;
	}
}

// A graph may already have sampled the stamps below while it computed its own outputs. The apply
// step leaves a record on the graph query for that sampling to fill, and uses it instead of
// running the stamps below again.
TEST(VoxelStampBlendTest, OverrideReusesWhatTheGraphSampledBelow)
{
	FVoxelCompiledTerminalGraph CompiledTerminalGraph;
	// An environment with an empty compiled graph. It is here to provide a graph query that can
	// carry the record; no node is run.
	const TSharedRef<FVoxelGraphEnvironment> Environment = MakeShared<FVoxelGraphEnvironment>(nullptr, MakeShared<FVoxelCompiledGraph>(), TVoxelHashMap<FGuid, FVoxelRuntimePinValue>(), FTransform::Identity, false);
	FVoxelGraphContext Context(*Environment, CompiledTerminalGraph, FVoxelDependencyCollector::Null);
	FVoxelGraphQuery& GraphQuery = Context.MakeQuery();

	FVoxelHeightStamp Stamp;
	Stamp.BlendMode = EVoxelHeightBlendMode::Override;
	// Not affecting the shape makes the heights below necessary, and the alpha of 0.5 makes the
	// surface types below necessary, so the record has to ask for both.
	Stamp.Behavior = EVoxelStampBehavior::AffectSurfaceType;
	const FTestHeightStampRuntime Runtime(Stamp, {});
	FOverrideFixture Fixture;
	const FVoxelDoubleVector2DBuffer Positions = Positions2D(1);

	FVoxelStampOutputs Outputs;
	Outputs.GetValues = [] { return Floats({20.f}); };
	// Evaluating the alpha runs the graph, whose previous-stamps node fills the record.
	Outputs.GetAlphas = [&]
	{
		// The record has to be attached before the alpha is evaluated, since this is the last
		// chance for the graph to fill it.
		FVoxelGraphParameters::FHeightQueryPrevious* Record = GraphQuery.FindParameter<FVoxelGraphParameters::FHeightQueryPrevious>();
		EXPECT_TRUE(Record && Record->bQueryHeight && Record->bQuerySurfaceTypes);
		// Compares storage and not values: the record must refer to the very buffer the stamp is
		// applied with, so the sampled heights belong to the same points.
		EXPECT_EQ(Record->Positions.X.GetRawData(), Positions.X.GetRawData());
		// Marks the record as filled. The apply step reads heights and surface types from it after
		// the alpha returns.
		Record->bIsComputed = true;
		Record->Heights = Floats({75.f});
		Record->SurfaceTypes.Init(FVoxelSurfaceTypeBlend(), 1);
		Record->SurfaceTypes[0].AddLayer(FVoxelSurfaceType(Fixture.Grass), 65535);
		return Floats({0.5f});
	};
	Outputs.SurfaceTypeDefault.AddLayer(FVoxelSurfaceType(Fixture.Rock), 65535);
	FVoxelStampUtilities::ApplyHeightsSparse(Runtime, Fixture.Query, FVoxelHeightTransform(), *FVoxelRuntimeMetadataOverrides::Create({}), &GraphQuery, Outputs, Positions);
	EXPECT_EQ(Fixture.NumPreviousCalls, 0);
	// 75 is the recorded height. Running the stamps below would have given the fixture's 50, so
	// the value shows which source was used.
	EXPECT_FLOAT_EQ(Fixture.Heights[0], 75.f);
	// The recorded Grass mixed with the stamp's Rock at 0.5.
	EXPECT_EQ(Fixture.SurfaceTypes[0].Num(), 2);
}

// Two values for three samples: the whole call is dropped instead of blending the first two, so no
// read goes past the buffer and no result is half written.
TEST(VoxelStampBlendTest, BuffersShorterThanTheQueryAreNotRead)
{
	FVoxelVolumeStamp Stamp;
	const FTestVolumeStampRuntime Runtime(Stamp, {});
	FVoxelVolumeTransform Transform;
	// Leaves plenty of room around -500, so that the short buffer is what stops the blend and not
	// the distance limit.
	Transform.MaxDistance = 1000.f;
	TArray<float> Distances = {1.f, 2.f, 3.f};
	// A distance of -500 would win clearly over 1, 2 and 3, so any sample that was blended would
	// show.
	FVoxelStampUtilities::BlendDistancesSparse(Runtime, VolumeQuery(Distances), Transform, Floats({-500.f, -500.f}), true);
	EXPECT_EQ(Distances, TArray<float>({1.f, 2.f, 3.f}));

	TArray<float> Grid = {1.f, 2.f, 3.f};
	FVoxelVolumeBulkQuery Bulk;
	// A row of three samples along X, against two values again, for the same rule on the bulk
	// path.
	Bulk.Indices = FVoxelIntBox(FIntVector(0), FIntVector(3, 1, 1));
	Bulk.Distances = Grid;
	Bulk.StrideY = 3;
	Bulk.StrideZ = 3;
	FVoxelStampUtilities::BlendDistances(Runtime, Bulk, Transform, Floats({-500.f, -500.f}));
	EXPECT_EQ(Grid, TArray<float>({1.f, 2.f, 3.f}));
}
