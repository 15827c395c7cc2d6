// Shapes, the shape stamp's runtime and the graph functions of the shape library.

#include "Stamps/Shapes/VoxelShapeStamp.h"
#include "Stamps/Shapes/VoxelShapeFunctionLibrary.h"
#include "FunctionLibraries/VoxelFunctionRedirects.h"
#include "FunctionLibraries/VoxelNativeFunctionRegistration.h"
#include "Messages/VoxelMessage.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace
{
	// Void is one exact bit pattern, all bits set. It is a NaN, which compares unequal even to
	// itself, so the bits are compared; a NaN with other bits does not count as void.
	bool IsVoid(const float Value)
	{
		// Copying the bytes reads the float's representation without the undefined behaviour of a
		// pointer cast.
		uint32 Bits;
		FMemory::Memcpy(&Bits, &Value, sizeof(float));
		return Bits == 0xFFFFFFFF;
	}

	// The buffer must be allocated to its full size before Edit writes to it. A list of one value
	// gives a buffer of one, which the library functions below broadcast as a constant.
	FVoxelDoubleBuffer MakeDoubles(const TArray<double>& Values)
	{
		FVoxelDoubleBuffer Buffer;
		Buffer.Allocate(Values.Num());
		for (int32 Index = 0; Index < Values.Num(); Index++)
		{
			Buffer.Edit(Index) = Values[Index];
		}
		return Buffer;
	}

	// Splits the points into one buffer per axis. The three get the same count, one entry per
	// point.
	FVoxelDoubleVectorBuffer MakePositions(const TArray<FVector>& Points)
	{
		TArray<double> X, Y, Z;
		for (const FVector& Point : Points)
		{
			X.Add(Point.X);
			Y.Add(Point.Y);
			Z.Add(Point.Z);
		}
		FVoxelDoubleVectorBuffer Buffer;
		Buffer.X = MakeDoubles(X);
		Buffer.Y = MakeDoubles(Y);
		Buffer.Z = MakeDoubles(Z);
		return Buffer;
	}

	TArray<float> Distances(const FVoxelShape& Shape, const TArray<FVector>& Points)
	{
		TArray<float> Result;
		// The filler is a value no test expects, so a point that ComputeDistances leaves unwritten
		// fails the comparison and does not pass as a plausible 0.
		Result.Init(12345.f, Points.Num());
		Shape.ComputeDistances(Result.GetData(), Points.Num(), MakePositions(Points));
		return Result;
	}

	// Compares exactly and without sorting the corners, so it can also check an inverted box, as a
	// negative cube size gives.
	void ExpectBox(const FVoxelBox& Box, const FVector& Min, const FVector& Max)
	{
		EXPECT_EQ(Box.Min, Min);
		EXPECT_EQ(Box.Max, Max);
	}

	TEST(VoxelShape, DefaultShapesHaveTheirBoundsAndDistances)
	{
		FVoxelCubeShape Cube;
		ExpectBox(Cube.GetLocalBounds(), FVector(-500), FVector(500));
		// Rounding takes material off the edges and corners only. Along an axis the distances stay
		// those of the sharp cube: 600 - 500 = 100 above the face and -500 at the centre.
		Cube.Roundness = 0.5f;
		TArray<float> Values = Distances(Cube, {{0, 0, 600}, {0, 0, 0}});
		EXPECT_FLOAT_EQ(Values[0], 100.f);
		EXPECT_FLOAT_EQ(Values[1], -500.f);

		// Roundness 1 on a 100 cube is the sphere of radius 50; a negative size counts as 0.
		FVoxelCubeShape Round;
		Round.Size = FVector(100);
		Round.Roundness = 1.f;
		// The first and last points tell the sphere from a sharp cube, which would give -10 at
		// both. Here (30, 40, 0) has length 50 and lies on the surface, and (40, 40, 40) is about
		// 19.3 outside.
		Values = Distances(Round, {{30, 40, 0}, {100, 0, 0}, {40, 40, 40}});
		EXPECT_NEAR(Values[0], 0.f, 1e-4);
		EXPECT_NEAR(Values[1], 50.f, 1e-4);
		EXPECT_NEAR(Values[2], FMath::Sqrt(3 * 1600.) - 50, 1e-3);
		FVoxelCubeShape Flat;
		Flat.Size = FVector(-100, 100, 100);
		// With the X size taken as 0 the cube is a sheet at X = 0, so the distance is 10. Using
		// the size's absolute value would give 10 - 50 = -40.
		EXPECT_FLOAT_EQ(Distances(Flat, {{10, 0, 0}})[0], 10.f);

		const FVoxelSphereShape Sphere;
		ExpectBox(Sphere.GetLocalBounds(), FVector(-1000), FVector(1000));
		Values = Distances(Sphere, {{0, 0, 0}, {1000, 0, 0}});
		EXPECT_FLOAT_EQ(Values[0], -1000.f);
		EXPECT_FLOAT_EQ(Values[1], 0.f);
	}

	TEST(VoxelShape, APlaneIsItsHeightInsideItsSlabAndVoidOutside)
	{
		FVoxelPlaneShape Plane;
		ExpectBox(Plane.GetLocalBounds(), FVector(-500), FVector(500));
		struct FCase
		{
			FVector Point;
			float Expected;   // NaN: void
		};
		// Only a marker for the table: its bits need not be those of the void value, which IsVoid
		// checks on the result.
		const float Void = NAN;
		// The faces belong to the slab, so (500, 500, 3), on two of them at once, still gives its
		// height of 3. Half a unit beyond, at Z = 500.5 or Y = -500.5, the result is void.
		const FCase Cases[] = {
			{{0, 0, 10}, 10.f},
			{{0, 0, -500}, -500.f},   // on the face: kept
			{{0, 0, 500.5}, Void},
			{{600, 0, 0}, Void},
			{{0, -500.5, 0}, Void},
			{{500, 500, 3}, 3.f},
		};
		TArray<FVector> Points;
		for (const FCase& Case : Cases)
		{
			Points.Add(Case.Point);
		}
		const TArray<float> Values = Distances(Plane, Points);
		for (int32 Index = 0; Index < int32(UE_ARRAY_COUNT(Cases)); Index++)
		{
			SCOPED_TRACE(Index);
			if (FMath::IsNaN(Cases[Index].Expected))
			{
				EXPECT_TRUE(IsVoid(Values[Index]));
			}
			else
			{
				EXPECT_FLOAT_EQ(Values[Index], Cases[Index].Expected);
			}
		}

		// A thinner slab and a negative extent.
		Plane.Size = FVector2D(200, 100);
		// A Height of 0.5 makes the slab reach 50 up and down, as the bounds show, so Height is
		// not a length in the units of Z. The point at 51 is just outside.
		Plane.Height = 0.5;
		ExpectBox(Plane.GetLocalBounds(), FVector(-100, -50, -50), FVector(100, 50, 50));
		EXPECT_TRUE(IsVoid(Distances(Plane, {{0, 0, 51}})[0]));
		Plane.Size = FVector2D(-200, 100);
		// A negative extent leaves nothing inside the slab: even the origin is void.
		EXPECT_TRUE(IsVoid(Distances(Plane, {{0, 0, 0}})[0]));
	}

	TEST(VoxelShapeStamp, ARuntimeNeedsAShapeAndSharesIt)
	{
		FVoxelShapeStamp Empty;
		// Create still returns a runtime when the stamp has no shape and marks it bFailed, so a
		// caller has to test the flag as well as the pointer.
		TSharedPtr<FVoxelStampRuntime> Runtime = FVoxelStampRuntime::Create(Empty, {}, {}, FVector::ZeroVector);
		ASSERT_TRUE(Runtime.IsValid());
		EXPECT_TRUE(Runtime->bFailed);

		FVoxelShapeStamp NotAShape;
		// A struct that is not a shape is treated like an empty Shape: the runtime exists but has
		// failed.
		NotAShape.Shape.InitializeAs<FVoxelVolumeStamp>();
		Runtime = FVoxelStampRuntime::Create(NotAShape, {}, {}, FVector::ZeroVector);
		ASSERT_TRUE(Runtime.IsValid());
		EXPECT_TRUE(Runtime->bFailed);

		FVoxelShapeStamp Stamp;
		Stamp.Shape.InitializeAs<FVoxelSphereShape>().Radius = 300;
		Runtime = FVoxelStampRuntime::Create(Stamp, {}, {}, FVector::ZeroVector);
		ASSERT_TRUE(Runtime.IsValid());
		EXPECT_FALSE(Runtime->bFailed);
		// The struct check must come first and must be an ASSERT, as the static_cast below does no
		// checking of its own.
		ASSERT_EQ(Runtime->GetStruct(), FVoxelShapeStampRuntime::StaticStruct());
		const FVoxelShapeStampRuntime& ShapeRuntime = static_cast<const FVoxelShapeStampRuntime&>(*Runtime);
		ExpectBox(ShapeRuntime.GetLocalBounds(), FVector(-300), FVector(300));
		// The runtime's shape is the one of its frozen stamp copy, not the caller's.
		EXPECT_EQ(&*ShapeRuntime.Shape, ShapeRuntime.ShapeStamp->Shape.GetPtr<FVoxelShape>());
		// If the runtime looked at the caller's shape, its bounds would shrink to 10 here.
		Stamp.Shape.Get<FVoxelSphereShape>().Radius = 10;
		ExpectBox(ShapeRuntime.GetLocalBounds(), FVector(-300), FVector(300));
	}

	TEST(VoxelShapeStamp, CopiesOwnTheirShape)
	{
		FVoxelShapeStamp Source;
		Source.Shape.InitializeAs<FVoxelSphereShape>().Radius = 50;
		FVoxelShapeStamp Copy = Source;
		// Editing the copy must not reach the source: with a shared shape both radii would read
		// 70.
		Copy.Shape.Get<FVoxelSphereShape>().Radius = 70;
		EXPECT_EQ(Source.Shape.Get<FVoxelSphereShape>().Radius, 50);
		EXPECT_EQ(Copy.Shape.Get<FVoxelSphereShape>().Radius, 70);
	}

	TEST(VoxelShapeStamp, TheBareShapeGivesVoidDistances)
	{
		FVoxelShapeStamp Stamp;
		// The base shape type passes as a shape, unlike an empty Shape, so the runtime does not
		// fail. It has a zero box for bounds and no surface.
		Stamp.Shape.InitializeAs<FVoxelShape>();
		const TSharedPtr<FVoxelStampRuntime> Runtime = FVoxelStampRuntime::Create(Stamp, {}, {}, FVector::ZeroVector);
		ASSERT_TRUE(Runtime.IsValid());
		ASSERT_FALSE(Runtime->bFailed);
		const FVoxelShapeStampRuntime& ShapeRuntime = static_cast<const FVoxelShapeStampRuntime&>(*Runtime);
		ExpectBox(ShapeRuntime.GetLocalBounds(), FVector::ZeroVector, FVector::ZeroVector);
		TArray<float> Values;
		// Starting from 7 proves that void is written to each entry.
		Values.Init(7.f, 3);
		ShapeRuntime.ComputeDistances(Values.GetData(), 3, MakePositions({{0, 0, 0}, {1, 2, 3}, {-4, 5, 6}}));
		for (const float Value : Values)
		{
			EXPECT_TRUE(IsVoid(Value));
		}
	}

	// Collects the text of the messages sent while it is in scope. The consumer's lambda holds
	// this, so an instance must not be copied or moved. Texts is declared first, so it is built
	// before the consumer and destroyed after it.
	struct FShapeMessages
	{
		TArray<FString> Texts;
		FVoxelScopedMessageConsumer Consumer{[this](const TSharedRef<FVoxelMessage>& Message)
		{
			Texts.Add(Message->ToString());
		}};
	};

	TEST(VoxelShapeFunctionLibrary, SizesBroadcastOrMismatchToOneZero)
	{
		const UVoxelShapeFunctionLibrary* Library = GetDefault<UVoxelShapeFunctionLibrary>();
		TArray<FVector> Points;
		for (int32 Index = 0; Index < 100; Index++)
		{
			Points.Add(FVector(Index, 0, 0));
		}
		const FVoxelDoubleVectorBuffer Positions = MakePositions(Points);
		{
			FShapeMessages Messages;
			// The single radius serves all 100 points: 0 - 10 = -10 at the first and 99 - 10 = 89
			// at the last.
			const FVoxelFloatBuffer Result = Library->MakeSphere(Positions, MakeDoubles({10}));
			ASSERT_EQ(Result.Num(), 100);
			EXPECT_FLOAT_EQ(Result[0], -10.f);
			EXPECT_FLOAT_EQ(Result[99], 89.f);
			EXPECT_EQ(Messages.Texts.Num(), 0);
		}
		{
			TArray<double> Radii;
			// Fifty radii fit neither rule, being neither one nor the 100 of the positions. The
			// result is then a single 0 and one message, not a partly filled buffer.
			Radii.Init(1, 50);
			FShapeMessages Messages;
			const FVoxelFloatBuffer Result = Library->MakeSphere(Positions, MakeDoubles(Radii));
			ASSERT_EQ(Result.Num(), 1);
			EXPECT_EQ(Result[0], 0.f);
			ASSERT_EQ(Messages.Texts.Num(), 1);
			EXPECT_STREQ(TCHAR_TO_UTF8(*Messages.Texts[0]), "Unknown node: Inputs have different buffer sizes");
		}
		{
			// Per-point sizes and roundness, constant positions.
			FShapeMessages Messages;
			const FVoxelFloatBuffer Result = Library->MakeCube(MakePositions({FVector(0)}), MakePositions({FVector(100), FVector(40)}), MakeDoubles({0}));
			ASSERT_EQ(Result.Num(), 2);
			EXPECT_FLOAT_EQ(Result[0], -50.f);
			EXPECT_FLOAT_EQ(Result[1], -20.f);
			// Two sizes against 100 positions do not match. The message count after this covers
			// both cube calls, so it also shows that the valid one above reported nothing.
			const FVoxelFloatBuffer Mismatch = Library->MakeCube(Positions, MakePositions({FVector(100), FVector(40)}), MakeDoubles({0}));
			EXPECT_EQ(Mismatch.Num(), 1);
			EXPECT_EQ(Messages.Texts.Num(), 1);
		}
		ExpectBox(Library->MakeSphereBounds(5), FVector(-5), FVector(5));
		// The bounds halve each size with its sign: -6 gives a Min.Z of 3 and a Max.Z of -3, an
		// inverted box. The distances, by contrast, count a negative size as 0.
		ExpectBox(Library->MakeCubeBounds(FVector(2, 4, -6)), FVector(-1, -2, 3), FVector(1, 2, -3));
	}

	TEST(VoxelShapeFunctionLibrary, FunctionsAreNativeAndTheOldSphereNameRedirects)
	{
		UClass* Class = UVoxelShapeFunctionLibrary::StaticClass();
		for (const TCHAR* Name : {TEXT("MakeCube"), TEXT("MakeCubeBounds"), TEXT("MakeSphere"), TEXT("MakeSphereBounds")})
		{
			SCOPED_TRACE(TCHAR_TO_UTF8(Name));
			UFunction* Function = Class->FindFunctionByName(FName(Name));
			// An ASSERT, so that a missing function ends the test before the null is passed to the
			// registration lookup.
			ASSERT_NE(Function, nullptr);
			EXPECT_NE(FVoxelNativeFunctionRegistration::FindImplementation(Function), nullptr);
		}
		// The old name must lead to the very same UFunction as MakeSphere, hence the pointer
		// comparison.
		EXPECT_EQ(GVoxelFunctionRedirects->FindFunction(TEXT("CreateSphereDistanceField")), Class->FindFunctionByName(TEXT("MakeSphere")));
	}
}

#include "Stamps/Shapes/VoxelShapeStamp_K2.h"

namespace
{
	TEST(VoxelShapeStampBlueprint, MakeGetAndSetReachTheShapeOfTheirKindOnly)
	{
		FVoxelShapeStampRef Stamp;
		// Make fills the empty reference passed to it, and the calls below read the stamp back
		// through that reference.
		UVoxelSphereShape_K2::Make(Stamp, 50, nullptr, nullptr, EVoxelVolumeBlendMode::Subtractive, {}, 2.f, 500.f, FTransform(FVector(1, 2, 3)),
			EVoxelStampBehavior::AffectShape, 4, 25.f, {}, {}, {1, 7}, true, false);
		double Radius = 0;
		UVoxelSphereShape_K2::GetRadius(Stamp, Radius);
		EXPECT_EQ(Radius, 50);

		// The outputs start at values other than those given to Make, such as Additive against
		// Subtractive and a priority of 0 against 4, so an output that Break leaves alone fails
		// its check.
		double BrokenRadius = 0;
		UVoxelSurfaceTypeInterface* SurfaceType = nullptr;
		UVoxelVolumeLayer* Layer = nullptr;
		EVoxelVolumeBlendMode BlendMode = EVoxelVolumeBlendMode::Additive;
		TArray<UVoxelVolumeLayer*> AdditionalLayers;
		float BoundsExtensionMultiplier = 0, MaximumBoundsExtension = 0, Smoothness = 0;
		FTransform Transform;
		EVoxelStampBehavior Behavior = EVoxelStampBehavior::AffectAll;
		int32 Priority = 0;
		FVoxelMetadataOverrides MetadataOverrides;
		FVoxelExposedSeed StampSeed;
		FVoxelStampLODRange LODRange;
		bool bDisableStampSelection = false, bApplyOnVoid = true;
		UVoxelSphereShape_K2::Break(Stamp, BrokenRadius, SurfaceType, Layer, BlendMode, AdditionalLayers, BoundsExtensionMultiplier, MaximumBoundsExtension,
			Transform, Behavior, Priority, Smoothness, MetadataOverrides, StampSeed, LODRange, bDisableStampSelection, bApplyOnVoid);
		EXPECT_EQ(BrokenRadius, 50);
		EXPECT_EQ(BlendMode, EVoxelVolumeBlendMode::Subtractive);
		EXPECT_EQ(BoundsExtensionMultiplier, 2.f);
		EXPECT_EQ(Transform.GetTranslation(), FVector(1, 2, 3));
		EXPECT_EQ(Behavior, EVoxelStampBehavior::AffectShape);
		EXPECT_EQ(Priority, 4);
		EXPECT_EQ(Smoothness, 25.f);
		EXPECT_EQ(LODRange.Max, 7);
		EXPECT_TRUE(bDisableStampSelection);
		EXPECT_FALSE(bApplyOnVoid);

		// The cube library on a sphere stamp: reported, defaults, nothing changed.
		FShapeMessages Messages;
		// Starting at 1 shows that the failed getter resets its output to zero and does not leave
		// it as it was.
		FVector Size(1);
		UVoxelCubeShape_K2::GetSize(Stamp, Size);
		EXPECT_EQ(Size, FVector::ZeroVector);
		FVoxelShapeStampRef Out;
		UVoxelCubeShape_K2::SetRoundness(Stamp, Out, 0.5f);
		// A failed setter still passes the same stamp on through Out, so a chain of calls keeps
		// its stamp.
		EXPECT_EQ(Out.Holder, Stamp.Holder);
		// One message for each of the two failed calls, the getter and the setter.
		ASSERT_EQ(Messages.Texts.Num(), 2);
		EXPECT_STREQ(TCHAR_TO_UTF8(*Messages.Texts[0]), "Stamp is invalid");
		EXPECT_FALSE(Stamp.GetStamp<FVoxelShapeStamp>()->Shape.IsA<FVoxelCubeShape>());
	}

	TEST(VoxelShapeStampBlueprint, ACopyOwnsItsShapeAndCastsCheckTheKind)
	{
		FVoxelShapeStampRef Source;
		UVoxelSphereShape_K2::Make(Source, 50, nullptr, nullptr, EVoxelVolumeBlendMode::Additive, {}, 1.f, 1000.f, FTransform::Identity,
			EVoxelStampBehavior::AffectAll, 0, 100.f, {}, {}, {0, 32}, false, true);
		FVoxelShapeStampRef Copy;
		UVoxelShapeStamp_K2::MakeCopy(Source, Copy);
		FVoxelShapeStampRef Out;
		// The setter changes the stamp behind Copy in place, which is why the new radius is read
		// from Copy below and not from Out.
		UVoxelSphereShape_K2::SetRadius(Copy, Out, 80);
		double Radius = 0;
		UVoxelSphereShape_K2::GetRadius(Source, Radius);
		EXPECT_EQ(Radius, 50);
		UVoxelSphereShape_K2::GetRadius(Copy, Radius);
		EXPECT_EQ(Radius, 80);

		// Starts at the opposite of the expected result, so the cast has to write it. The second
		// cast relies on the same thing, as Result then still holds CastSucceeded.
		EVoxelStampCastResult Result = EVoxelStampCastResult::CastFailed;
		const FVoxelShapeStampRef Cast = UVoxelShapeStamp_K2::CastToShapeStamp(Source, Result);
		EXPECT_EQ(Result, EVoxelStampCastResult::CastSucceeded);
		// A successful cast refers to the same stamp and makes no copy, so edits through either
		// reference reach both.
		EXPECT_EQ(Cast.Holder, Source.Holder);
		const FVoxelStampRef Volume{FVoxelVolumeStamp()};
		UVoxelShapeStamp_K2::CastToShapeStamp(Volume, Result);
		EXPECT_EQ(Result, EVoxelStampCastResult::CastFailed);
	}
}
