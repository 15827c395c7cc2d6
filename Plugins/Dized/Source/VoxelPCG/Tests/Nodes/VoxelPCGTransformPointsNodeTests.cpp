// The random point transform node, evaluated in small graphs over point sets: its draws against
// their known values, what moves, turns and scales with which settings, and the chunk bounds
// its input is evaluated over.

#include "VoxelPCGPointGraphTest.h"
#include "VoxelPCGGenerationTestTypes.h"
#include "Nodes/VoxelPCGSeededDraws.h"
#include "Nodes/VoxelPCGTransformPointsNode.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Math/RotationMatrix.h"
#include "Utilities/VoxelHashUtilities.h"

#include <cmath>
#include <random>

using namespace VoxelPCGPointTestSets;

namespace
{
	struct FTransformSettings
	{
		FVector OffsetMin = FVector::ZeroVector;
		FVector OffsetMax = FVector::ZeroVector;
		bool bOffsetInLocalSpace = false;
		FVoxelFloatRange Roll{0.f, 0.f};
		FVoxelFloatRange Pitch{0.f, 0.f};
		FVoxelFloatRange Yaw{0.f, 0.f};
		bool bAbsoluteRotation = false;
		FVector ScaleMin = FVector::OneVector;
		FVector ScaleMax = FVector::OneVector;
		bool bAbsoluteScale = false;
		bool bUniformScale = false;
		// Empty: the seed 0.
		FString Seed;
		FVector CacheBoundsExtension = FVector::ZeroVector;
		// A vectors node on CacheBoundsExtension instead of the pin default.
		TOptional<TArray<FVector>> ExtensionValues;
		TOptional<TArray<FVector>> OffsetMinValues;
	};

	class VoxelPCGRandomTransformTest : public FVoxelPCGPointGraphTest
	{
	protected:
		void Build(const FTransformSettings& Settings)
		{
			FVoxelSerializedGraphBuilder Builder = MakeBuilder<FVoxelNode_TransformPoints>();
			AddSource(Builder, "In", 0);
			Builder.Link("In", "Out", "Node", "In");
			Builder.Input("Node", "OffsetMin").DefaultValue = FVoxelPinValue::Make(Settings.OffsetMin);
			Builder.Input("Node", "OffsetMax").DefaultValue = FVoxelPinValue::Make(Settings.OffsetMax);
			Builder.Input("Node", "bOffsetInLocalSpace").DefaultValue = FVoxelPinValue::Make(Settings.bOffsetInLocalSpace);
			Builder.Input("Node", "Roll").DefaultValue = FVoxelPinValue::Make(Settings.Roll);
			Builder.Input("Node", "Pitch").DefaultValue = FVoxelPinValue::Make(Settings.Pitch);
			Builder.Input("Node", "Yaw").DefaultValue = FVoxelPinValue::Make(Settings.Yaw);
			Builder.Input("Node", "bAbsoluteRotation").DefaultValue = FVoxelPinValue::Make(Settings.bAbsoluteRotation);
			Builder.Input("Node", "ScaleMin").DefaultValue = FVoxelPinValue::Make(Settings.ScaleMin);
			Builder.Input("Node", "ScaleMax").DefaultValue = FVoxelPinValue::Make(Settings.ScaleMax);
			Builder.Input("Node", "bAbsoluteScale").DefaultValue = FVoxelPinValue::Make(Settings.bAbsoluteScale);
			Builder.Input("Node", "bUniformScale").DefaultValue = FVoxelPinValue::Make(Settings.bUniformScale);
			Builder.Input("Node", "Seed").DefaultValue = FVoxelPinValue::Make(FVoxelExposedSeed{Settings.Seed});
			Builder.Input("Node", "CacheBoundsExtension").DefaultValue = FVoxelPinValue::Make(Settings.CacheBoundsExtension);
			if (Settings.ExtensionValues)
			{
				Builder.AddNode<FVoxelPCGTestNode_Vectors>("Extension").VoxelNode.Get<FVoxelPCGTestNode_Vectors>().Values = *Settings.ExtensionValues;
				Builder.Link("Extension", "Out", "Node", "CacheBoundsExtension");
			}
			if (Settings.OffsetMinValues)
			{
				Builder.AddNode<FVoxelPCGTestNode_Vectors>("OffsetMin").VoxelNode.Get<FVoxelPCGTestNode_Vectors>().Values = *Settings.OffsetMinValues;
				Builder.Link("OffsetMin", "Out", "Node", "OffsetMin");
			}
			Compile(Builder);
		}

		TSharedRef<const FVoxelPointSet> Run(const TSharedRef<FVoxelPointSet>& In, const FTransformSettings& Settings, const TOptional<FVoxelBox>& ChunkBox = {})
		{
			FVoxelPCGTestNode_Points::Sets = {In};
			FVoxelPCGTestNode_Points::Runs.Reset();
			Build(Settings);
			return Evaluate(ChunkBox);
		}
	};

	// The engine's rotator conversion with the winding removed as a - trunc(a / 360) * 360.
	FQuat TruncatedRotatorQuat(const double Pitch, const double Yaw, const double Roll)
	{
		const auto Reduce = [](const double Angle) { return Angle - std::trunc(Angle / 360.) * 360.; };
		double SP, CP, SY, CY, SR, CR;
		FMath::SinCos(&SP, &CP, Reduce(Pitch) * 0.008726646259971648);
		FMath::SinCos(&SY, &CY, Reduce(Yaw) * 0.008726646259971648);
		FMath::SinCos(&SR, &CR, Reduce(Roll) * 0.008726646259971648);
		return FQuat(CR * SP * SY - SR * CP * CY, -CR * SP * CY - SR * CP * SY, CR * CP * SY - SR * SP * CY, CR * CP * CY + SR * SP * SY);
	}
}

// Known answers of the stream hash, its key at Seed 0 and the draws of identifiers 0 and 0x200.
TEST(VoxelPCGRandomTransformDrawTest, StreamsHashToTheirKnownValues)
{
	const uint64 Hash = FVoxelUtilities::HashString(TEXT("TransformPoints_OffsetX"));
	EXPECT_EQ(Hash, 0x0E11B8149DD7FFEEull);
	const uint64 Key = VoxelPCGSeededDraws::Hash(uint32(0), Hash);
	EXPECT_EQ(Key, 0x0B49A4AE7DCEC5C5ull);
	EXPECT_EQ(VoxelPCGSeededDraws::Fraction(Key ^ 0), 4122466.f / 8388608.f);
	EXPECT_EQ(VoxelPCGSeededDraws::Fraction(Key ^ 0x200), 4122467.f / 8388608.f);
	// The lowest 9 bits and the upper 32 never reach the fraction.
	EXPECT_EQ(VoxelPCGSeededDraws::Fraction(Key ^ 0x1FF), VoxelPCGSeededDraws::Fraction(Key));
	EXPECT_EQ(VoxelPCGSeededDraws::Fraction(Key ^ 0xFFFFFFFF00000000ull), VoxelPCGSeededDraws::Fraction(Key));
}

// The node converts its drawn angles with FRotator::Quaternion, which must remove windings as
// a - trunc(a / 360) * 360 does, and agree with the rotation matrix's own quaternion.
TEST(VoxelPCGRandomTransformDrawTest, RotatorConversionReducesAnglesByTruncation)
{
	const float Angles[] = {0.f, 90.f, -90.f, 180.f, 359.99997f, 360.f, -360.f, 719.5f, -1234.25f, 100000.125f, 1.e7f, -3.e9f, 0.0001f};
	for (const float Pitch : Angles)
	{
		for (const float Yaw : {Angles[1], Angles[4], Angles[8], Angles[11]})
		{
			for (const float Roll : {Angles[0], Angles[7], Angles[9]})
			{
				SCOPED_TRACE(testing::Message() << Pitch << ", " << Yaw << ", " << Roll);
				const FRotator Rotator{double(Pitch), double(Yaw), double(Roll)};
				const FQuat Engine = Rotator.Quaternion();
				const FQuat Expected = TruncatedRotatorQuat(double(Pitch), double(Yaw), double(Roll));
				EXPECT_EQ(Engine.X, Expected.X);
				EXPECT_EQ(Engine.Y, Expected.Y);
				EXPECT_EQ(Engine.Z, Expected.Z);
				EXPECT_EQ(Engine.W, Expected.W);
				// The same rotation, up to the sign of the quaternion.
				const FQuat FromMatrix{FRotationMatrix(Rotator)};
				EXPECT_NEAR(FMath::Abs(FromMatrix | Engine), 1., 1e-6);
			}
		}
	}
}

// Identifier 0 moves X by 49.1436243... of 0..100; identifier 1 draws alike, 0x200 one step more.
TEST_F(VoxelPCGRandomTransformTest, OffsetsAreTheKnownDraws)
{
	FTransformSettings Settings;
	Settings.OffsetMax = FVector(100, 0, 0);
	const TSharedRef<const FVoxelPointSet> Out = Run(MakePoints({FVector(0), FVector(0), FVector(10, 20, 30)}, {0, 1, 0x200}), Settings);
	ExpectNoMessage();
	const TArray<FVector> Positions = GetPositions(*Out);
	ASSERT_EQ(Positions.Num(), 3);
	const double Draw0 = 100. * double(4122466.f / 8388608.f);
	EXPECT_EQ(Positions[0], FVector(Draw0, 0, 0));
	EXPECT_NEAR(Positions[0].X, 49.1436243, 1e-7);
	EXPECT_EQ(Positions[1], Positions[0]);
	EXPECT_EQ(Positions[2], FVector(10. + 100. * double(4122467.f / 8388608.f), 20, 30));
	// Rotation and scale are always written: here identity and one.
	for (const FQuat4f& Rotation : GetRotations(*Out))
	{
		EXPECT_EQ(Rotation, FQuat4f(0, 0, 0, 1));
	}
	for (const FVector3f& Scale : GetScales(*Out))
	{
		EXPECT_EQ(Scale, FVector3f(1));
	}
}

// A point's draws depend on its identifier alone: a reversed subset gets the same results, and
// a second evaluation is bitwise equal.
TEST_F(VoxelPCGRandomTransformTest, DrawsFollowIdentifiersNotOrder)
{
	std::mt19937_64 Random(11);
	TArray<FVector> Positions;
	TArray<uint64> Ids;
	for (int32 Index = 0; Index < 64; Index++)
	{
		Positions.Add(FVector(Index * 10., -Index, 0.5 * Index));
		Ids.Add(Random());
	}
	FTransformSettings Settings;
	Settings.OffsetMin = FVector(-50, -20, 0);
	Settings.OffsetMax = FVector(50, 20, 10);
	Settings.Roll = {0.f, 45.f};
	Settings.Pitch = {-10.f, 10.f};
	Settings.Yaw = {0.f, 360.f};
	Settings.ScaleMin = FVector(0.5, 1, 2);
	Settings.ScaleMax = FVector(1.5, 3, 2);
	Settings.Seed = TEXT("Scatter");

	const TSharedRef<const FVoxelPointSet> All = Run(MakePoints(Positions, Ids), Settings);
	const TSharedRef<const FVoxelPointSet> Again = Run(MakePoints(Positions, Ids), Settings);
	EXPECT_TRUE(All->Identical(*Again));

	TArray<FVector> SubsetPositions;
	TArray<uint64> SubsetIds;
	for (int32 Index = Positions.Num() - 1; Index >= 0; Index -= 3)
	{
		SubsetPositions.Add(Positions[Index]);
		SubsetIds.Add(Ids[Index]);
	}
	const TSharedRef<const FVoxelPointSet> Subset = Run(MakePoints(SubsetPositions, SubsetIds), Settings);
	ExpectNoMessage();
	const TArray<FVector> AllPositions = GetPositions(*All);
	const TArray<FQuat4f> AllRotations = GetRotations(*All);
	const TArray<FVector3f> AllScales = GetScales(*All);
	const TArray<FVector> SubPositions = GetPositions(*Subset);
	const TArray<FQuat4f> SubRotations = GetRotations(*Subset);
	const TArray<FVector3f> SubScales = GetScales(*Subset);
	ASSERT_EQ(SubPositions.Num(), SubsetIds.Num());
	for (int32 Sub = 0; Sub < SubsetIds.Num(); Sub++)
	{
		const int32 Index = Ids.Find(SubsetIds[Sub]);
		EXPECT_EQ(SubPositions[Sub], AllPositions[Index]);
		EXPECT_EQ(SubRotations[Sub], AllRotations[Index]);
		EXPECT_EQ(SubScales[Sub], AllScales[Index]);
		// Scale Z has an empty range: exactly its end.
		EXPECT_EQ(SubScales[Sub].Z, 2.f);
	}
}

// The settings that decide between world and local offsets, replacing and composing rotations,
// and drawn or multiplied scales.
TEST_F(VoxelPCGRandomTransformTest, LocalSpaceAbsoluteAndUniformSettings)
{
	const FQuat4f QuarterTurnZ(0.f, 0.f, UE_HALF_SQRT_2, UE_HALF_SQRT_2);
	const auto WithRotationAndScale = [&]
	{
		const TSharedRef<FVoxelPointSet> Points = MakePoints({FVector(0), FVector(100, 0, 0)}, {5, 6});
		Points->Add(TEXT("Rotation"), MakeQuats({QuarterTurnZ, QuarterTurnZ}));
		Points->Add(TEXT("Scale"), MakeFloatVectors({FVector(2), FVector(2)}));
		return Points;
	};

	// Offsets in the point's frame: +X of a quarter turn about Z is +Y.
	FTransformSettings Local;
	Local.OffsetMin = Local.OffsetMax = FVector(10, 0, 0);
	Local.bOffsetInLocalSpace = true;
	TSharedRef<const FVoxelPointSet> Out = Run(WithRotationAndScale(), Local);
	TArray<FVector> Positions = GetPositions(*Out);
	ASSERT_EQ(Positions.Num(), 2);
	EXPECT_TRUE(Positions[0].Equals(FVector(0, 10, 0), 1e-5)) << TCHAR_TO_UTF8(*Positions[0].ToString());
	EXPECT_TRUE(Positions[1].Equals(FVector(100, 10, 0), 1e-5)) << TCHAR_TO_UTF8(*Positions[1].ToString());
	// Zero ranges compose to the input's rotation; scales multiply the input's.
	EXPECT_EQ(GetRotations(*Out)[0], QuarterTurnZ);
	EXPECT_EQ(GetScales(*Out)[0], FVector3f(2));

	// Without a rotation the offset stays in world space, and Out gains the drawn rotations.
	Out = Run(MakePoints({FVector(0)}, {5}), Local);
	EXPECT_EQ(GetPositions(*Out)[0], FVector(10, 0, 0));
	ASSERT_EQ(GetRotations(*Out).Num(), 1);
	EXPECT_EQ(GetRotations(*Out)[0], FQuat4f(0, 0, 0, 1));

	// Absolute rotation and scale replace the input's.
	FTransformSettings Absolute;
	Absolute.bAbsoluteRotation = true;
	Absolute.bAbsoluteScale = true;
	Absolute.ScaleMin = Absolute.ScaleMax = FVector(3, 4, 5);
	Out = Run(WithRotationAndScale(), Absolute);
	EXPECT_EQ(GetRotations(*Out)[1], FQuat4f(0, 0, 0, 1));
	EXPECT_EQ(GetScales(*Out)[1], FVector3f(3, 4, 5));

	// A yaw of exactly 90 composed onto a quarter turn is a half turn.
	FTransformSettings Compose;
	Compose.Yaw = {90.f, 90.f};
	Out = Run(WithRotationAndScale(), Compose);
	const FQuat4f Half = GetRotations(*Out)[0];
	EXPECT_NEAR(Half.Z, 1.f, 1e-6f);
	EXPECT_NEAR(Half.W, 0.f, 1e-6f);

	// Uniform scale uses X of the ranges only.
	FTransformSettings Uniform;
	Uniform.bUniformScale = true;
	Uniform.ScaleMin = FVector(1, 5, 5);
	Uniform.ScaleMax = FVector(2, 9, 9);
	TArray<FVector> Many;
	TArray<uint64> ManyIds;
	for (int32 Index = 0; Index < 32; Index++)
	{
		Many.Add(FVector(Index));
		ManyIds.Add(uint64(Index) << 9);
	}
	Out = Run(MakePoints(Many, ManyIds), Uniform);
	for (const FVector3f& Scale : GetScales(*Out))
	{
		EXPECT_EQ(Scale.X, Scale.Y);
		EXPECT_EQ(Scale.X, Scale.Z);
		EXPECT_GE(Scale.X, 1.f);
		EXPECT_LT(Scale.X, 2.f);
	}
	ExpectNoMessage();
}

// Tiny extensions leave the chunk bounds alone; a negative one past half the chunk collapses the
// axis to its centre; none at all counts as zero.
TEST_F(VoxelPCGRandomTransformTest, CacheBoundsExtensionWidensTheInputQuery)
{
	const FVoxelBox Chunk(FVector(0), FVector(100));
	struct FCase
	{
		const TCHAR* Name;
		FVector Extension;
		TOptional<TArray<FVector>> Values;
		bool bWidened;
		FVoxelBox Expected;
	};
	const FCase Cases[] = {
		{TEXT("below the threshold"), FVector(0.00005, 0, 0), {}, false, {}},
		{TEXT("one on X"), FVector(1, 0, 0), {}, true, FVoxelBox(FVector(-1, 0, 0), FVector(101, 100, 100))},
		{TEXT("negative past half the chunk"), FVector(-1000, 0, 0), {}, true, FVoxelBox(FVector(50, 0, 0), FVector(50, 100, 100))},
		{TEXT("an empty buffer"), FVector(0), TArray<FVector>(), false, {}},
		{TEXT("the first of several"), FVector(0), TArray<FVector>{FVector(0, 2, 0), FVector(9)}, true, FVoxelBox(FVector(0, -2, 0), FVector(100, 102, 100))},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(Case.Name));
		FTransformSettings Settings;
		Settings.CacheBoundsExtension = Case.Extension;
		Settings.ExtensionValues = Case.Values;
		const TSharedRef<const FVoxelPointSet> Out = Run(MakePoints({FVector(1)}, {3}), Settings, Chunk);
		EXPECT_EQ(Out->Num, 1);
		ASSERT_EQ(FVoxelPCGTestNode_Points::Runs.Num(), 1);
		const FVoxelPCGTestPointsRun& Source = FVoxelPCGTestNode_Points::Runs[0];
		EXPECT_TRUE(Source.bHasChunkBounds);
		EXPECT_EQ(Source.ChunkBounds.Min, Chunk.Min);
		EXPECT_EQ(Source.ChunkBounds.Max, Chunk.Max);
		EXPECT_EQ(Source.bHasExtendedBounds, Case.bWidened);
		if (Case.bWidened)
		{
			EXPECT_EQ(Source.ExtendedBounds.Min, Case.Expected.Min);
			EXPECT_EQ(Source.ExtendedBounds.Max, Case.Expected.Max);
		}
	}
	ExpectNoMessage();

	// Without chunk bounds nothing is widened, whatever the extension.
	FTransformSettings Settings;
	Settings.CacheBoundsExtension = FVector(50);
	Run(MakePoints({FVector(1)}, {3}), Settings);
	EXPECT_FALSE(FVoxelPCGTestNode_Points::Runs[0].bHasChunkBounds);
}

// What stops the node: an empty Out and the message, if any.
TEST_F(VoxelPCGRandomTransformTest, FailuresLeaveOutEmpty)
{
	struct FCase
	{
		const TCHAR* Name;
		TFunction<TSharedRef<FVoxelPointSet>()> MakeIn;
		TOptional<TArray<FVector>> OffsetMinValues;
		const TCHAR* Message;
	};
	const FCase Cases[] = {
		{TEXT("no points"), [] { return MakePoints({}, {}); }, {}, nullptr},
		{TEXT("no Id"), [] { return MakePoints({FVector(0), FVector(1)}, {}); }, {}, TEXT("{0}: Missing attribute Id")},
		{TEXT("Id of another type"), []
			{
				const TSharedRef<FVoxelPointSet> Points = MakePoints({FVector(0)}, {});
				Points->Add(TEXT("Id"), MakeFloatVectors({FVector(0)}));
				return Points;
			}, {}, TEXT("{0}: Missing attribute Id")},
		{TEXT("float positions"), []
			{
				const TSharedRef<FVoxelPointSet> Points = MakePoints({FVector(0)}, {1});
				Points->Add(TEXT("Position"), MakeFloatVectors({FVector(0)}));
				return Points;
			}, {}, TEXT("{0}: Missing attribute Position")},
		{TEXT("three offsets for five points"), [] { return MakePoints({FVector(0), FVector(1), FVector(2), FVector(3), FVector(4)}, {1, 2, 3, 4, 5}); },
			TArray<FVector>{FVector(1), FVector(2), FVector(3)}, TEXT("{0}: Inputs have different buffer sizes")},
		{TEXT("no offset for a single point"), [] { return MakePoints({FVector(0)}, {1}); }, TArray<FVector>(), TEXT("{0}: Inputs have different buffer sizes")},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(Case.Name));
		Messages.Reset();
		FTransformSettings Settings;
		Settings.OffsetMinValues = Case.OffsetMinValues;
		const TSharedRef<const FVoxelPointSet> Out = Run(Case.MakeIn(), Settings);
		EXPECT_EQ(Out->Num, 0);
		if (Case.Message)
		{
			ExpectOnlyMessage(Case.Message);
		}
		else
		{
			ExpectNoMessage();
		}
	}

	// A single point reads the first of however many values it gets.
	Messages.Reset();
	FTransformSettings Settings;
	Settings.OffsetMinValues = TArray<FVector>{FVector(7, 0, 0), FVector(1), FVector(2)};
	Settings.OffsetMax = FVector(7, 0, 0);
	const TSharedRef<const FVoxelPointSet> Out = Run(MakePoints({FVector(0)}, {1}), Settings);
	ExpectNoMessage();
	EXPECT_EQ(GetPositions(*Out), TArray<FVector>{FVector(7, 0, 0)});
}
