// Mesh stamps: the stamp and its Blueprint library, the runtime's checks of the mesh payload, its
// bounds, and a voxelized cube applied through a world's volume layer.

#include "Query/QueryTestFixture.h"
#include "Stamps/Meshes/VoxelMeshStamp.h"
#include "Stamps/Meshes/VoxelMeshStamp_K2.h"
#include "Stamps/Shapes/VoxelShapeStamp.h"
#include "Metadata/VoxelMetadata.h"
#include "Metadata/VoxelMetadataOverrides.h"
#include "VoxelizedMeshes/VoxelStaticMesh.h"
#include "UObject/UObjectGlobals.h"

namespace
{
	// A cube of half side 3 voxels in a 13³ grid whose samples sit at integer voxels -6 to 6, with one
	// metadata sample per half of the grid (x < 0 and x >= 0).
	TSharedRef<FVoxelStaticMeshData> MakeCubeData(const int32 VoxelSize = 20)
	{
		// Distances and positions in this payload are counted in voxels; VoxelSize turns them into
		// world units. With the default of 20 the cube reaches 60 units from its center along an
		// axis.
		const TSharedRef<FVoxelStaticMeshData> Data = MakeShared<FVoxelStaticMeshData>();
		Data->VoxelSize = VoxelSize;
		Data->Size = FIntVector(13);
		// Sample index 0 sits at voxel -6, so index 6 is voxel 0, the center of the cube. The
		// distance formula below subtracts 6 for that reason.
		Data->Origin = FVector3f(-6.f);
		Data->Bounds = FVoxelBox(FVector(-6), FVector(6));
		// The number of metadata samples matters, not their content: an index into them must be 0
		// or 1, and a metadata buffer must hold 2 values to fit this payload.
		Data->MetadataSamples.SetNum(2);
		// X runs fastest, then Y, then Z, so sample (X, Y, Z) lands at index X + 13 * Y + 169 * Z
		// in both arrays, 2197 entries each.
		for (int32 Z = 0; Z < 13; Z++)
		{
			for (int32 Y = 0; Y < 13; Y++)
			{
				for (int32 X = 0; X < 13; X++)
				{
					// Per axis, how far the sample lies past the cube's face, negative when it is
					// within. Index (8, 6, 6) gives (-1, -3, -3), and index (12, 12, 12) gives (3,
					// 3, 3).
					const FVector Q = FVector(FMath::Abs(X - 6), FMath::Abs(Y - 6), FMath::Abs(Z - 6)) - 3;
					// Outside the cube this is the length of the positive parts, about 5.196
					// voxels at the corner (12, 12, 12). Inside it is 0, and the next term takes
					// over with the distance to the nearest face, -1 at (8, 6, 6).
					const double Outside = Q.ComponentMax(FVector::ZeroVector).Size();
					const double Inside = FMath::Min(Q.GetMax(), 0.0);
					Data->DistanceField.Add(float(Outside + Inside));
					// Index 6 is voxel 0, which therefore belongs to the second half.
					Data->MetadataIndices.Add(X < 6 ? 0 : 1);
				}
			}
		}
		return Data;
	}

	// The buffer is as long as the list, so a test can pass a list that does not fit the payload
	// on purpose. The const base type is what a mesh's metadata entry holds.
	TSharedRef<const FVoxelBuffer> MakeFloats(const TArray<float>& Values)
	{
		const TSharedRef<FVoxelFloatBuffer> Buffer = MakeShared<FVoxelFloatBuffer>();
		Buffer->Allocate(Values.Num());
		for (int32 Index = 0; Index < Values.Num(); Index++)
		{
			Buffer->Edit(Index) = Values[Index];
		}
		return Buffer;
	}

	// Each plane: its value for sample 0, then for sample 1.
	TSharedRef<const FVoxelBuffer> MakeColors(const FLinearColor& First, const FLinearColor& Second)
	{
		// A color buffer stores its four components as separate float planes, and each needs its
		// own allocation before it is written.
		const TSharedRef<FVoxelLinearColorBuffer> Buffer = MakeShared<FVoxelLinearColorBuffer>();
		const auto Fill = [](FVoxelFloatBuffer& Plane, const float A, const float B)
		{
			Plane.Allocate(2);
			Plane.Edit(0) = A;
			Plane.Edit(1) = B;
		};
		Fill(Buffer->R, First.R, Second.R);
		Fill(Buffer->G, First.G, Second.G);
		Fill(Buffer->B, First.B, Second.B);
		Fill(Buffer->A, First.A, Second.A);
		return Buffer;
	}

	// The mesh shares the payload instead of copying it, so a test can keep its own reference and
	// edit the data later. Null is accepted and gives a mesh without a payload.
	UVoxelStaticMesh* MakeMesh(const TSharedPtr<const FVoxelStaticMeshData>& Data)
	{
		UVoxelStaticMesh* Mesh = NewObject<UVoxelStaticMesh>();
		Mesh->Data = Data;
		return Mesh;
	}

	// Smoothness is 0 so that tests can compare plain distances. Layer may stay null in tests that
	// create a runtime but do not register it.
	FVoxelMeshStamp MakeStamp(UVoxelStaticMesh* Mesh, UVoxelVolumeLayer* Layer = nullptr)
	{
		FVoxelMeshStamp Stamp;
		Stamp.NewMesh = Mesh;
		Stamp.Layer = Layer;
		Stamp.LODRange = {0, 20};
		Stamp.Smoothness = 0.f;
		return Stamp;
	}

	// The cast is unchecked and relies on the runtime struct registered for FVoxelMeshStamp, which
	// the first test verifies. A rejected stamp still yields a runtime, with bFailed set, so
	// callers check the pointer and the flag.
	TSharedPtr<FVoxelMeshStampRuntime> MakeRuntime(const FVoxelMeshStamp& Stamp)
	{
		return StaticCastSharedPtr<FVoxelMeshStampRuntime>(FVoxelStampRuntime::Create(Stamp, {}, {}, FVector::ZeroVector));
	}

	TEST(VoxelMeshStampTest, DefaultsAndTheBlueprintLibrary)
	{
		const FVoxelMeshStamp Default;
		EXPECT_EQ(Default.NewMesh, nullptr);
		EXPECT_EQ(Default.SurfaceType, nullptr);
		EXPECT_EQ(Default.Mesh, nullptr);
		EXPECT_TRUE(Default.bUseTricubic);
		EXPECT_EQ(Default.GetAsset(), nullptr);
		// This lookup by stamp struct decides which runtime gets created, and the static cast in
		// MakeRuntime depends on its answer.
		EXPECT_EQ(FVoxelStampRuntime::FindRuntimeStruct(*FVoxelMeshStamp::StaticStruct()), FVoxelMeshStampRuntime::StaticStruct());

		UVoxelStaticMesh* Mesh = NewObject<UVoxelStaticMesh>();
		UVoxelVolumeLayer* Layer = NewObject<UVoxelVolumeLayer>();
		FVoxelMeshStampRef Ref;
		// The arguments are distinct where types would let two be swapped, such as 2, 50 and 25
		// for the three floats, so a mix-up shows in the values read back below.
		UVoxelMeshStamp_K2::Make(Ref, Mesh, nullptr, false, Layer, EVoxelVolumeBlendMode::Subtractive, {}, 2.f, 50.f, FTransform(FVector(1, 2, 3)),
			EVoxelStampBehavior::AffectShape, 4, 25.f, {}, {}, {1, 5}, true, false);
		ASSERT_NE(Ref.GetStamp(), nullptr);
		EXPECT_EQ(Ref.GetStamp()->GetAsset(), Mesh);

		// A copy is a stamp of its own with every field.
		FVoxelMeshStampRef Copy;
		// The copy is taken before bUseTricubic changes on Ref. If both refs pointed to one stamp,
		// Break would read true from Copy instead of false.
		UVoxelMeshStamp_K2::MakeCopy(Ref, Copy);
		UVoxelMeshStamp_K2::SetUseTricubic(Ref, Ref, true);

		UVoxelStaticMesh* OutMesh = nullptr;
		UVoxelSurfaceTypeInterface* OutSurfaceType = nullptr;
		// This and several other outputs start with a value other than the expected one, so Break
		// fails the checks if it leaves them unwritten. Here true must become false, and Additive
		// below must become Subtractive.
		bool bUseTricubic = true;
		UVoxelVolumeLayer* OutLayer = nullptr;
		EVoxelVolumeBlendMode BlendMode = EVoxelVolumeBlendMode::Additive;
		TArray<UVoxelVolumeLayer*> AdditionalLayers;
		float Multiplier = 0.f, MaximumExtension = 0.f, Smoothness = 0.f;
		FTransform Transform;
		EVoxelStampBehavior Behavior = EVoxelStampBehavior::AffectAll;
		int32 Priority = 0;
		FVoxelMetadataOverrides Overrides;
		FVoxelExposedSeed Seed;
		FVoxelStampLODRange LODRange;
		bool bDisableSelection = false, bApplyOnVoid = true;
		UVoxelMeshStamp_K2::Break(Copy, OutMesh, OutSurfaceType, bUseTricubic, OutLayer, BlendMode, AdditionalLayers, Multiplier, MaximumExtension, Transform,
			Behavior, Priority, Smoothness, Overrides, Seed, LODRange, bDisableSelection, bApplyOnVoid);
		EXPECT_EQ(OutMesh, Mesh);
		EXPECT_FALSE(bUseTricubic);
		EXPECT_EQ(OutLayer, Layer);
		EXPECT_EQ(BlendMode, EVoxelVolumeBlendMode::Subtractive);
		EXPECT_EQ(Multiplier, 2.f);
		EXPECT_EQ(MaximumExtension, 50.f);
		EXPECT_EQ(Transform.GetTranslation(), FVector(1, 2, 3));
		EXPECT_EQ(Behavior, EVoxelStampBehavior::AffectShape);
		EXPECT_EQ(Priority, 4);
		EXPECT_EQ(Smoothness, 25.f);
		EXPECT_EQ(LODRange.Min, 1);
		EXPECT_EQ(LODRange.Max, 5);
		EXPECT_TRUE(bDisableSelection);
		EXPECT_FALSE(bApplyOnVoid);

		// The variable holds false after Break, so reading true shows that the setter changed Ref
		// while Copy kept its own value.
		UVoxelMeshStamp_K2::GetUseTricubic(Ref, bUseTricubic);
		EXPECT_TRUE(bUseTricubic);

		EVoxelStampCastResult Result = EVoxelStampCastResult::CastSucceeded;
		const FVoxelMeshStampRef Cast = UVoxelMeshStamp_K2::CastToMeshStamp(Ref, Result);
		EXPECT_EQ(Result, EVoxelStampCastResult::CastSucceeded);
		// A successful cast hands out the same stamp object, so edits through the cast reference
		// reach the original.
		EXPECT_EQ(Cast.GetStamp(), Ref.GetStamp());
		// A shape stamp is not a mesh stamp. Result still says succeeded from the call above, so
		// the cast has to write the failure itself.
		UVoxelMeshStamp_K2::CastToMeshStamp(FVoxelStampRef(FVoxelShapeStamp()), Result);
		EXPECT_EQ(Result, EVoxelStampCastResult::CastFailed);
	}

	TEST(VoxelMeshStampTest, LocalBoundsAreThePayloadsOneVoxelWider)
	{
		const TSharedRef<FVoxelStaticMeshData> Data = MakeCubeData();
		// These bounds are unrelated to the cube's distances. They have a different size per axis,
		// so that swapped axes would show.
		Data->Bounds = FVoxelBox(FVector(0, 0, 0), FVector(10, 20, 30));
		const TSharedPtr<FVoxelMeshStampRuntime> Runtime = MakeRuntime(MakeStamp(MakeMesh(Data)));
		ASSERT_TRUE(Runtime && !Runtime->bFailed);
		const FVoxelBox Bounds = Runtime->GetLocalBounds();
		// The box grows by one voxel and is then scaled by 20: the minimum is (0 - 1) * 20 = -20,
		// and the maxima are 11, 21 and 31 times 20.
		EXPECT_EQ(Bounds.Min, FVector(-20, -20, -20));
		EXPECT_EQ(Bounds.Max, FVector(220, 420, 620));

		// An axis inverted beyond the extension collapses to its midpoint.
		Data->Bounds = FVoxelBox(FVector(5, 0, 0), FVector(2, 1, 1));
		// The same runtime gives the new box, because the bounds are worked out from the shared
		// payload at the call and not kept from creation.
		const FVoxelBox Collapsed = Runtime->GetLocalBounds();
		// On X, 5 to 2 widens to 4 to 3, which is still inverted. The midpoint 3.5 times 20 gives
		// 70 for both ends. Y is a normal axis and runs from -1 to 2 voxels, so -20 to 40.
		EXPECT_EQ(Collapsed.Min.X, 70);
		EXPECT_EQ(Collapsed.Max.X, 70);
		EXPECT_EQ(Collapsed.Min.Y, -20);
		EXPECT_EQ(Collapsed.Max.Y, 40);
	}

	TEST(VoxelMeshStampTest, PayloadsTheKernelsCannotReadFailTheRuntime)
	{
		struct FCase
		{
			const char* Name;
			// Applied to a fresh cube before the runtime is created, since the payload checks run
			// during creation.
			TFunction<void(FVoxelStaticMeshData&)> Edit;
			bool bUseTricubic;
			bool bFails;
		};
		// A payload is valid when its arrays match its size, its voxel size is usable and its
		// indices stay within the 2 metadata samples, so index 2 is already too high. The negative
		// size is chosen so that -13 * -13 * 13 is still 2197, the real array length: comparing
		// the product alone would accept it, and the sign of each axis has to be checked too.
		const TArray<FCase> Cases = {
			{"the cube", [](FVoxelStaticMeshData&) {}, true, false},
			{"one distance short", [](FVoxelStaticMeshData& Data) { Data.DistanceField.Pop(); }, false, true},
			{"no voxel size", [](FVoxelStaticMeshData& Data) { Data.VoxelSize = 0; }, false, true},
			{"a metadata index past the samples", [](FVoxelStaticMeshData& Data) { Data.MetadataIndices[7] = 2; }, false, true},
			{"a negative metadata index", [](FVoxelStaticMeshData& Data) { Data.MetadataIndices[0] = -1; }, false, true},
			{"3 samples per axis, trilinear", [](FVoxelStaticMeshData& Data)
			{
				// Both arrays shrink to 3 * 3 * 3 = 27 entries along with the size, so the payload
				// stays consistent and the sample count per axis is what gets tested.
				Data.Size = FIntVector(3);
				Data.DistanceField.SetNum(27);
				Data.MetadataIndices.SetNum(27);
			}, false, false},
			{"3 samples per axis, tricubic", [](FVoxelStaticMeshData& Data)
			{
				// The same payload as the trilinear case, but cubic interpolation needs four
				// samples along an axis, so 3 are too few.
				Data.Size = FIntVector(3);
				Data.DistanceField.SetNum(27);
				Data.MetadataIndices.SetNum(27);
			}, true, true},
			{"a negative size", [](FVoxelStaticMeshData& Data) { Data.Size = FIntVector(-13, -13, 13); }, false, true},
		};
		for (const FCase& Case : Cases)
		{
			// Built anew for each case because Edit changes it in place.
			const TSharedRef<FVoxelStaticMeshData> Data = MakeCubeData();
			Case.Edit(*Data);
			FVoxelMeshStamp Stamp = MakeStamp(MakeMesh(Data));
			Stamp.bUseTricubic = Case.bUseTricubic;
			const TSharedPtr<FVoxelMeshStampRuntime> Runtime = MakeRuntime(Stamp);
			// Even a rejected payload must give a runtime; the rejection is reported through
			// bFailed.
			ASSERT_TRUE(Runtime) << Case.Name;
			EXPECT_EQ(Runtime->bFailed, Case.bFails) << Case.Name;
		}

		// Without mesh or data the stamp is skipped.
		EXPECT_TRUE(MakeRuntime(MakeStamp(nullptr))->bFailed);
		// A mesh that has no payload is a separate case from a missing mesh: here the mesh pointer
		// is valid and its Data is null.
		EXPECT_TRUE(MakeRuntime(MakeStamp(MakeMesh(nullptr)))->bFailed);
	}

	TEST(VoxelMeshStampTest, MetadataEntriesThatDoNotMatchThePayloadAreLeftOut)
	{
		UVoxelFloatMetadata* A = NewObject<UVoxelFloatMetadata>();
		UVoxelFloatMetadata* B = NewObject<UVoxelFloatMetadata>();
		UVoxelFloatMetadata* C = NewObject<UVoxelFloatMetadata>();
		UVoxelLinearColorMetadata* Color = NewObject<UVoxelLinearColorMetadata>();
		UVoxelStaticMesh* Mesh = MakeMesh(MakeCubeData());
		// Appends in call order, which matters because the runtime keeps the mesh's order and lets
		// the first valid entry of a channel win.
		const auto AddEntry = [&](UVoxelMetadata* Metadata, const TSharedPtr<const FVoxelBuffer>& Buffer)
		{
			// The reference is valid until the array grows again, so the entry is filled in before
			// the next one is added.
			FVoxelStaticMeshMetadata& Entry = Mesh->Metadatas.AddDefaulted_GetRef();
			Entry.Metadata = Metadata;
			Entry.Data.Buffer = Buffer;
		};
		// Left out because the entry names no channel, although its buffer has the right length.
		AddEntry(nullptr, MakeFloats({1, 2}));
		AddEntry(A, nullptr);
		// Three values do not fit the payload's two metadata samples.
		AddEntry(A, MakeFloats({1, 2, 3}));
		// The length fits, but a float buffer is the wrong type for a color channel.
		AddEntry(Color, MakeFloats({1, 2}));
		AddEntry(B, MakeFloats({5, 6}));
		// A second valid entry for B. The first must win, so the test expects 5 and not 7 as B's
		// value for sample 0.
		AddEntry(B, MakeFloats({7, 8}));
		// A's two earlier entries were invalid and must not claim the channel, so this third one
		// is used.
		AddEntry(A, MakeFloats({3, 4}));
		// Valid by itself, but the stamp overrides C below, so the mesh's values for it are not
		// needed.
		AddEntry(C, MakeFloats({9, 9}));

		FVoxelMeshStamp Stamp = MakeStamp(Mesh);
		Stamp.MetadataOverrides.Overrides.Add({C, FVoxelPinValue::Make(0.5f)});
		const TSharedPtr<FVoxelMeshStampRuntime> Runtime = MakeRuntime(Stamp);
		ASSERT_TRUE(Runtime && !Runtime->bFailed);

		// In the mesh's order, the first valid entry of a channel, the overridden one left out.
		TArray<FVoxelMetadataRef> Keys;
		for (const auto& It : Runtime->MetadataToBuffer)
		{
			Keys.Add(It.Key);
		}
		// B comes before A because B's first valid entry is the fifth and A's is the seventh. This
		// holds although A was mentioned earlier by entries that were dropped.
		ASSERT_EQ(Keys, TArray<FVoxelMetadataRef>({FVoxelMetadataRef(B), FVoxelMetadataRef(A)}));
		EXPECT_EQ(static_cast<const FVoxelFloatBuffer&>(*Runtime->MetadataToBuffer.FindRef(FVoxelMetadataRef(B)))[0], 5.f);
		EXPECT_EQ(static_cast<const FVoxelFloatBuffer&>(*Runtime->MetadataToBuffer.FindRef(FVoxelMetadataRef(A)))[0], 3.f);
	}

	// Adds a mesh cube to the query fixture, placed at Center. A test can register it with the
	// manager and sample the layer, or keep the runtime and apply it by hand.
	class VoxelMeshStampWorldTest : public FQueryTest
	{
	protected:
		// Away from the origin, so results are right only if the stamp's transform is applied.
		FVector Center = FVector(0, 0, 500);

		// Takes the stamp by value because it moves it to Center; the caller's stamp keeps its
		// transform.
		TSharedRef<FVoxelMeshStampRuntime> MakeCube(FVoxelMeshStamp Stamp) const
		{
			Stamp.Transform.SetTranslation(Center);
			const TSharedPtr<FVoxelMeshStampRuntime> Runtime = MakeRuntime(Stamp);
			// A plain check, because googletest's fatal assertions need a function that returns
			// void.
			check(Runtime && !Runtime->bFailed);
			return Runtime.ToSharedRef();
		}
		// The returned id is what Unregister takes, for tests that swap one cube for another.
		FVoxelStampId RegisterCube(const FVoxelMeshStamp& Stamp) const
		{
			return Manager().Register(MakeCube(Stamp));
		}

		FVoxelFloatBuffer Sample(const TArray<FVector>& Points)
		{
			// A new query per call, so stamps registered or removed since the last call are seen.
			const FVoxelQuery Query = MakeQuery();
			return Query.SampleVolumeLayer(Key(Volume), Positions3D(Points));
		}
	};

	TEST_F(VoxelMeshStampWorldTest, AVoxelizedCubeIsNegativeInsideAndLeavesTheLayerOutsideItsBounds)
	{
		Register(FTestPlaneStampRuntime::Make(Height));
		// The stamp's box reaches (6 + 1) * 20 = 140 units from Center. The first two points lie
		// inside the cube, and the offsets of 800 and 450 lie well past the box.
		const TArray<FVector> Points = {Center, Center + FVector(40, 0, 0), Center + FVector(800, 0, 0), Center + FVector(0, 0, 450)};
		const FVoxelFloatBuffer Before = Sample(Points);

		RegisterCube(MakeStamp(MakeMesh(MakeCubeData()), Volume));
		const FVoxelFloatBuffer After = Sample(Points);
		ASSERT_EQ(After.Num(), 4);
		// Inside: 3 voxels of 20 from the faces, then 1 voxel.
		EXPECT_NEAR(After[0], -60.f, 1e-3);
		// 40 units are 2 voxels from the center, which leaves 1 voxel, or 20 units, to the face at
		// 60.
		EXPECT_NEAR(After[1], -20.f, 1e-3);
		// Beyond the stamp's bounds and reach the plane is untouched.
		EXPECT_EQ(After[2], Before[2]);
		// Compared exactly, since a stamp that does not reach a point must leave its value as it
		// was, not merely close to it.
		EXPECT_EQ(After[3], Before[3]);

		// The bulk kernel agrees with the sparse one on a grid through the cube.
		const FVector Start = Center - FVector(100);
		// Nine steps of 25 run from -100 to 100 around Center and cross the faces at 60. Offsets
		// such as 25 fall between the 20-unit voxels, so both kernels have to interpolate.
		const float Step = 25.f;
		const FVoxelQuery Query = MakeQuery();
		const FVoxelFloatBuffer Bulk = Query.SampleVolumeLayerBulk(Key(Volume), Start, FIntVector(9), Step);
		TArray<FVector> GridPoints;
		// The points must be listed with X fastest, as the bulk result is, for the comparison by
		// index to pair the same positions.
		for (int32 Z = 0; Z < 9; Z++)
		{
			for (int32 Y = 0; Y < 9; Y++)
			{
				for (int32 X = 0; X < 9; X++)
				{
					GridPoints.Add(Start + FVector(X, Y, Z) * Step);
				}
			}
		}
		const FVoxelFloatBuffer Sparse = Query.SampleVolumeLayer(Key(Volume), Positions3D(GridPoints));
		ASSERT_EQ(Bulk.Num(), Sparse.Num());
		for (int32 Index = 0; Index < Bulk.Num(); Index++)
		{
			EXPECT_NEAR(Bulk[Index], Sparse[Index], 1e-3) << Index;
		}
		// Index 4 + 36 + 324 = 364 is the middle of the grid, 4 * 25 = 100 from Start on each
		// axis, so it is Center itself. This ties the bulk result to a known distance, not just to
		// the sparse one.
		EXPECT_NEAR(Bulk[4 + 4 * 9 + 4 * 81], -60.f, 1e-3);
	}

	TEST_F(VoxelMeshStampWorldTest, ABlendModeOutOfRangeBlendsAsAdditive)
	{
		Register(FTestPlaneStampRuntime::Make(Height));
		// The center, a point 10 units outside a face, and one 300 below the center. The second
		// lies within the smoothing distance of 50, where the blend formula itself matters.
		const TArray<FVector> Points = {Center, Center + FVector(70, 0, 0), Center - FVector(0, 0, 300)};
		FVoxelMeshStamp Stamp = MakeStamp(MakeMesh(MakeCubeData()), Volume);
		Stamp.Smoothness = 50.f;
		const FVoxelStampId Additive = RegisterCube(Stamp);
		const FVoxelFloatBuffer Expected = Sample(Points);
		// Removed before the second cube is registered, or both would blend into the second
		// sample.
		Manager().Unregister(Additive);

		// No enumerator has to exist for 7; the cast makes an invalid mode, as corrupt or foreign
		// data could hold.
		Stamp.BlendMode = EVoxelVolumeBlendMode(7);
		RegisterCube(Stamp);
		const FVoxelFloatBuffer Actual = Sample(Points);
		for (int32 Index = 0; Index < Points.Num(); Index++)
		{
			EXPECT_EQ(Actual[Index], Expected[Index]) << Index;
		}
	}

	TEST_F(VoxelMeshStampWorldTest, MetadataOnlyMixesTheMeshsChannelsAndAnOverrideWins)
	{
		UVoxelFloatMetadata* Painted = NewObject<UVoxelFloatMetadata>();
		UVoxelFloatMetadata* Overridden = NewObject<UVoxelFloatMetadata>();
		UVoxelLinearColorMetadata* Tint = NewObject<UVoxelLinearColorMetadata>();
		UVoxelStaticMesh* Mesh = MakeMesh(MakeCubeData());
		// Both float channels get the same buffer content, so a difference between them can come
		// only from the override on the second.
		for (UVoxelFloatMetadata* Metadata : {Painted, Overridden})
		{
			FVoxelStaticMeshMetadata& Entry = Mesh->Metadatas.AddDefaulted_GetRef();
			Entry.Metadata = Metadata;
			Entry.Data.Buffer = MakeFloats({10.f, 30.f});
		}
		FVoxelStaticMeshMetadata& TintEntry = Mesh->Metadatas.AddDefaulted_GetRef();
		TintEntry.Metadata = Tint;
		TintEntry.Data.Buffer = MakeColors(FLinearColor(1, 0, 0, 1), FLinearColor(0, 1, 0, 0.5f));
		FVoxelMeshStamp Stamp = MakeStamp(Mesh, Volume);
		// With this behavior the stamp writes metadata and must leave the distances alone.
		Stamp.Behavior = EVoxelStampBehavior::AffectMetadata;
		Stamp.MetadataOverrides.Overrides.Add({Overridden, FVoxelPinValue::Make(0.5f)});
		// The runtime is not registered. It is applied directly further down, so the outputs hold
		// what this stamp alone wrote.
		const TSharedRef<FVoxelMeshStampRuntime> Runtime = MakeCube(Stamp);

		// One voxel inside each half, and 40 outside the cube.
		const TArray<FVector> Points = {Center - FVector(40, 0, 0), Center + FVector(40, 0, 0), Center + FVector(100, 0, 0)};
		const FVoxelQuery Query = MakeQuery();
		FVoxelFloatBuffer PaintedValues, OverriddenValues;
		// Zero is the previous value the stamp mixes over, so a point with weight 0 is expected to
		// stay 0.
		PaintedValues.AllocateZeroed(Points.Num());
		OverriddenValues.AllocateZeroed(Points.Num());
		FVoxelLinearColorBuffer TintValues;
		for (FVoxelFloatBuffer* Plane : {&TintValues.R, &TintValues.G, &TintValues.B, &TintValues.A})
		{
			Plane->AllocateZeroed(Points.Num());
		}
		FVoxelMetadataOutputs Outputs;
		Outputs.Add(FVoxelMetadataRef(Painted), &PaintedValues);
		Outputs.Add(FVoxelMetadataRef(Overridden), &OverriddenValues);
		Outputs.Add(FVoxelMetadataRef(Tint), &TintValues);
		// The cube's distance is below 0 inside (weight 1) and above it at the third point (weight 0).
		TArray<float> Distances;
		// Inside the cube the stamp's own distance is -20 at the sampled points, so writing the
		// shape would visibly change these zeros.
		Distances.Init(0.f, Points.Num());
		TArray<FVoxelSurfaceTypeBlend> NoSurfaceTypes;
		FVoxelVolumeTransform Transform;
		// Applying the stamp by hand means supplying its placement too; this has to match the
		// translation MakeCube gave the stamp.
		Transform.Translation = Center;
		Transform.MaxDistance = 260.f;
		// The query writes through the buffers and the output map passed here, so they must
		// outlive it. The list at the end names the channels to compute.
		const FVoxelVolumeSparseQuery Sparse = FVoxelVolumeSparseQuery::Create(Query, Distances, NoSurfaceTypes, &Outputs, Positions3D(Points), false,
			{FVoxelMetadataRef(Painted), FVoxelMetadataRef(Overridden), FVoxelMetadataRef(Tint)});
		Runtime->ApplySparse(Sparse, Transform);

		// The shape is not touched; each half of the cube gives its sample's value.
		EXPECT_EQ(Distances, TArray<float>({0.f, 0.f, 0.f}));
		// The point at -40 is voxel -2, grid index 4, in the half of sample 0, which holds 10. The
		// point at +40 is grid index 8, in the half of sample 1, which holds 30.
		EXPECT_NEAR(PaintedValues[0], 10.f, 1e-4);
		EXPECT_NEAR(PaintedValues[1], 30.f, 1e-4);
		EXPECT_NEAR(PaintedValues[2], 0.f, 1e-4);
		// The override of 0.5 replaces the mesh's 10 and 30 in both halves, but the cube's weight
		// still limits it: the third point stays 0.
		EXPECT_NEAR(OverriddenValues[0], 0.5f, 1e-4);
		EXPECT_NEAR(OverriddenValues[1], 0.5f, 1e-4);
		EXPECT_NEAR(OverriddenValues[2], 0.f, 1e-4);
		// Alpha is mixed like the other planes, so the second tint keeps its 0.5 and the point
		// outside gets 0 there as well.
		const TArray<FLinearColor> Tints = {FLinearColor(1, 0, 0, 1), FLinearColor(0, 1, 0, 0.5f), FLinearColor(0, 0, 0, 0)};
		for (int32 Index = 0; Index < Points.Num(); Index++)
		{
			EXPECT_NEAR(TintValues.R[Index], Tints[Index].R, 1e-4) << Index;
			EXPECT_NEAR(TintValues.G[Index], Tints[Index].G, 1e-4) << Index;
			EXPECT_NEAR(TintValues.B[Index], Tints[Index].B, 1e-4) << Index;
			EXPECT_NEAR(TintValues.A[Index], Tints[Index].A, 1e-4) << Index;
		}
	}
}
