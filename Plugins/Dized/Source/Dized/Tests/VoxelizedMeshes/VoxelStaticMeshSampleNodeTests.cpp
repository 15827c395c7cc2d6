// The static-mesh sampling node: its body on positions (the grid mapping, the clamp at the grid's
// faces, constant position members, metadata channels of each type), the node inside a volume
// graph stamp, and the graph function that gives a mesh's bounds.

#include "Query/QueryTestFixture.h"
#include "VoxelStaticMeshTestUtilities.h"
#include "Stamps/GraphStampTestUtilities.h"
#include "Messages/VoxelMessage.h"
#include "Metadata/VoxelMetadata.h"
#include "Stamps/Graphs/VoxelVolumeGraphStamp.h"
#include "VoxelizedMeshes/VoxelStaticMeshFunctionLibrary.h"
#include "VoxelizedMeshes/VoxelStaticMeshSampleNode.h"
#include "UObject/UObjectGlobals.h"

using namespace StaticMeshTest;

namespace
{
	// Writes the points into three separate planes with one value per point. Equal values are not
	// folded into a one-element constant, so a test that wants a constant member has to reallocate
	// that plane itself.
	FVoxelVectorBuffer MakePositions(const TArray<FVector3f>& Points)
	{
		FVoxelVectorBuffer Positions;
		Positions.X.Allocate(Points.Num());
		Positions.Y.Allocate(Points.Num());
		Positions.Z.Allocate(Points.Num());
		for (int32 Index = 0; Index < Points.Num(); Index++)
		{
			Positions.X.Edit(Index) = Points[Index].X;
			Positions.Y.Edit(Index) = Points[Index].Y;
			Positions.Z.Edit(Index) = Points[Index].Z;
		}
		return Positions;
	}

	// Sets the payload and leaves the rest of the reference at its defaults. Tests that need
	// metadata channels add them to MetadataToBuffer on the result.
	FVoxelStaticMeshRef MakeRef(const TSharedRef<const FVoxelStaticMeshData>& Data)
	{
		FVoxelStaticMeshRef Ref;
		Ref.Data = Data;
		return Ref;
	}

	class VoxelStaticMeshSampleNodeTest : public FQueryTest
	{
	protected:
		TArray<FString> Messages;
		// Held by pointer so that TearDown can end the collecting before the fixture is destroyed:
		// the lambda writes into Messages through this.
		TUniquePtr<FVoxelScopedMessageConsumer> Consumer;

		void SetUp() override
		{
			// The consumer is created after the base set-up and released before the base
			// tear-down, so Messages holds what is reported while the test body runs and a test
			// may require it to be empty.
			FQueryTest::SetUp();
			Consumer = MakeUnique<FVoxelScopedMessageConsumer>([this](const TSharedRef<FVoxelMessage>& Message) { Messages.Add(Message->ToString()); });
		}
		void TearDown() override
		{
			Consumer.Reset();
			FQueryTest::TearDown();
		}
	};
}

// The ramp's distance is its grid X coordinate, so a sample reads back the coordinate it was
// mapped to, times VoxelSize * Scale. Outside the grid the node gives the clamped border sample:
// nothing is added for the distance from there to the position (the mesh stamps do add it).
TEST_F(VoxelStaticMeshSampleNodeTest, PositionsMapOntoTheGridAndClampAtItsFaces)
{
	// The grid coordinate is Position / (VoxelSize * Scale) - Origin, with VoxelSize 20 and Origin
	// -3. At scale 1, X = 30 gives 1.5 + 3 = 4.5 and a distance of 90. At scale -1, X = 20 gives
	// -1 + 3 = 2 and a distance of -40, since the result is multiplied by the signed scale.
	const FVoxelStaticMeshRef Ref = MakeRef(MakeRampData());
	// The upper clamp for 8 samples, 5.9999. A cubic blend there reads samples 4 to 7, the last of
	// the axis, and at the lower clamp of 1 it reads 0 to 3.
	const float High = 8.f - 2.0001f;
	struct FCase
	{
		const char* Name;
		float Scale;
		FVector3f Position;
		// In voxels: the clamped sample.
		float GridX;
	};
	// In the last case Y = 140 maps to 10 and Z = -100 to -2, both outside 0 to 7, while X stays
	// at 4. The ramp varies along X alone, so clamping Y and Z must leave the distance at 80.
	const TArray<FCase> Cases = {
		{"VoxelSize 20, Scale 2: 40 is grid 1 - Origin.X", 2.f, FVector3f(40.f, 0.f, 0.f), 4.f},
		{"between samples", 1.f, FVector3f(30.f, 0.f, 0.f), 4.5f},
		{"a negative scale mirrors", -1.f, FVector3f(20.f, 0.f, 0.f), 2.f},
		{"below the grid: one voxel in", 1.f, FVector3f(-1000.f, 0.f, 0.f), 1.f},
		{"above the grid: 2.0001 voxels in", 1.f, FVector3f(1e5f, 0.f, 0.f), High},
		{"outside on another axis only", 1.f, FVector3f(20.f, 140.f, -100.f), 4.f},
	};
	// Both modes are held to the same numbers, because a cubic blend reproduces a linear ramp as a
	// linear blend does.
	for (const bool bTricubic : {false, true})
	{
		for (const FCase& Case : Cases)
		{
			FVoxelStaticMeshSampleRequest Request;
			Request.bDistance = true;
			Request.Scale = Case.Scale;
			Request.bUseTricubic = bTricubic;
			const TOptional<FVoxelStaticMeshSamples> Samples = SampleVoxelStaticMesh(Ref, MakePositions({Case.Position}), Request);
			ASSERT_TRUE(Samples) << Case.Name;
			ASSERT_EQ(Samples->Distances.Num(), 1) << Case.Name;
			EXPECT_FALSE(Samples->bTricubicRefused);
			EXPECT_NEAR(Samples->Distances[0], Case.GridX * 20.f * Case.Scale, 0.05f) << Case.Name << (bTricubic ? " (tricubic)" : "");
		}
	}
}

// A position member with one element stands for that value at every position. The result must have
// 3 distances, not the 1 of the constant member, and equal those of the same positions written out
// in full.
TEST_F(VoxelStaticMeshSampleNodeTest, ConstantPositionMembersAreExpanded)
{
	const FVoxelStaticMeshRef Ref = MakeRef(MakeRampData());
	FVoxelStaticMeshSampleRequest Request;
	Request.bDistance = true;
	FVoxelVectorBuffer Mixed = MakePositions({{0.f, 10.f, 0.f}, {20.f, -10.f, 0.f}, {50.f, 0.f, 0.f}});
	Mixed.Z.Allocate(1);
	Mixed.Z.Edit(0) = 25.f;
	const FVoxelVectorBuffer Full = MakePositions({{0.f, 10.f, 25.f}, {20.f, -10.f, 25.f}, {50.f, 0.f, 25.f}});
	const TOptional<FVoxelStaticMeshSamples> A = SampleVoxelStaticMesh(Ref, Mixed, Request);
	const TOptional<FVoxelStaticMeshSamples> B = SampleVoxelStaticMesh(Ref, Full, Request);
	ASSERT_TRUE(A && B);
	ASSERT_EQ(A->Distances.Num(), 3);
	for (int32 Index = 0; Index < 3; Index++)
	{
		EXPECT_EQ(A->Distances[Index], B->Distances[Index]) << Index;
	}
	// X = 50 is 2.5 + 3 = 5.5 on the grid, inside the clamp, and the request's untouched Scale
	// acts as 1.
	EXPECT_FLOAT_EQ(A->Distances[2], 5.5f * 20.f);

	// Two Y values match neither the three X values nor the one-element constant form, so there is
	// no count to expand to and the result is unset.
	FVoxelVectorBuffer Uneven = Full;
	Uneven.Y.Allocate(2);
	EXPECT_FALSE(SampleVoxelStaticMesh(Ref, Uneven, Request)) << "3 and 2 positions";
	EXPECT_FALSE(SampleVoxelStaticMesh(FVoxelStaticMeshRef(), Full, Request)) << "no payload";
}

// The ramp has 8 samples for 8 voxels in a row, so the voxel at grid X uses metadata sample X. A
// blended value is then the channel's own formula taken at the grid coordinate.
TEST_F(VoxelStaticMeshSampleNodeTest, MetadataChannelsBlendTheirSamplesValues)
{
	UVoxelFloatMetadata* Wetness = New<UVoxelFloatMetadata>();
	UVoxelLinearColorMetadata* Tint = New<UVoxelLinearColorMetadata>();
	UVoxelNormalMetadata* Normal = New<UVoxelNormalMetadata>();
	UVoxelFloatMetadata* Missing = New<UVoxelFloatMetadata>();
	FVoxelStaticMeshRef Ref = MakeRef(MakeRampData());
	Ref.MetadataToBuffer.Add(FVoxelMetadataRef(Wetness), MakeFloats(8, 10.f));
	Ref.MetadataToBuffer.Add(FVoxelMetadataRef(Tint), MakeColors(8));
	const TSharedRef<FVoxelNormalBuffer> Normals = MakeShared<FVoxelNormalBuffer>();
	Normals->Allocate(8);
	for (int32 Index = 0; Index < 8; Index++)
	{
		// +Z: the centre of the octahedral map.
		Normals->Edit(Index) = FVoxelOctahedron{127, 127};
	}
	Ref.MetadataToBuffer.Add(FVoxelMetadataRef(Normal), Normals);

	FVoxelStaticMeshSampleRequest Request;
	// Missing is requested without being in the reference: sampling must still succeed for the
	// other channels and leave it out of the result.
	Request.Metadatas = {FVoxelMetadataRef(Wetness), FVoxelMetadataRef(Tint), FVoxelMetadataRef(Normal), FVoxelMetadataRef(Missing)};
	// Grid X 4.5 between samples 4 and 5; 1 and 5.9999 at the faces.
	const TOptional<FVoxelStaticMeshSamples> Samples = SampleVoxelStaticMesh(Ref, MakePositions({{30.f, 0.f, 0.f}, {-500.f, 0.f, 0.f}, {500.f, 0.f, 0.f}}), Request);
	ASSERT_TRUE(Samples);
	EXPECT_EQ(Samples->Distances.Num(), 0) << "not asked";
	EXPECT_FALSE(Samples->Metadatas.Contains(FVoxelMetadataRef(Missing).Index)) << "a channel the mesh does not store";

	const FVoxelFloatBuffer& Wet = static_cast<const FVoxelFloatBuffer&>(*Samples->Metadatas.FindChecked(FVoxelMetadataRef(Wetness).Index));
	ASSERT_EQ(Wet.Num(), 3);
	// Halfway between samples 4 and 5 the blend is (40 + 50) / 2 = 45. X = -500 maps to -22 and
	// clamps to 1, giving 10; X = 500 maps to 28 and clamps to 5.9999, giving 59.999.
	EXPECT_NEAR(Wet[0], 45.f, 1e-4f);
	EXPECT_NEAR(Wet[1], 10.f, 1e-4f);
	EXPECT_NEAR(Wet[2], 59.999f, 1e-2f);

	const FVoxelLinearColorBuffer& Colors = static_cast<const FVoxelLinearColorBuffer&>(*Samples->Metadatas.FindChecked(FVoxelMetadataRef(Tint).Index));
	EXPECT_NEAR(Colors.R[0], 4.5f, 1e-4f);
	EXPECT_NEAR(Colors.G[0], 9.f, 1e-4f);
	EXPECT_NEAR(Colors.B[0], 13.5f, 1e-4f);
	EXPECT_NEAR(Colors.A[0], 1.f, 1e-4f);

	const FVoxelNormalBuffer& Blended = static_cast<const FVoxelNormalBuffer&>(*Samples->Metadatas.FindChecked(FVoxelMetadataRef(Normal).Index));
	ASSERT_EQ(Blended.Num(), 3);
	// The tolerance of one step leaves room for rounding when the blended direction is packed into
	// bytes again.
	EXPECT_NEAR(Blended[0].X, 127, 1) << "one direction blends to itself";
	EXPECT_NEAR(Blended[0].Y, 127, 1);
}

// Tricubic sampling needs 4 samples per axis: a 3-sample grid is sampled trilinearly instead.
TEST_F(VoxelStaticMeshSampleNodeTest, GridsTooSmallForTricubicAreSampledTrilinearly)
{
	const FVoxelStaticMeshRef Ref = MakeRef(MakeRampData(3, 1));
	FVoxelStaticMeshSampleRequest Request;
	Request.bDistance = true;
	Request.bUseTricubic = true;
	const TOptional<FVoxelStaticMeshSamples> Samples = SampleVoxelStaticMesh(Ref, MakePositions({{-30.f, 0.f, 0.f}}), Request);
	ASSERT_TRUE(Samples);
	// The request succeeds all the same; the flag is how a caller learns that the result is not
	// tricubic.
	EXPECT_TRUE(Samples->bTricubicRefused);
	Request.bUseTricubic = false;
	const TOptional<FVoxelStaticMeshSamples> Trilinear = SampleVoxelStaticMesh(Ref, MakePositions({{-30.f, 0.f, 0.f}}), Request);
	ASSERT_TRUE(Trilinear);
	EXPECT_FALSE(Trilinear->bTricubicRefused);
	EXPECT_EQ(Samples->Distances[0], Trilinear->Distances[0]);

	// A payload made in memory whose arrays do not match its size is not sampled.
	const TSharedRef<FVoxelStaticMeshData> Short = MakeRampData();
	// 511 distances remain for 8 * 8 * 8 = 512 voxels.
	Short->DistanceField.Pop();
	EXPECT_FALSE(SampleVoxelStaticMesh(MakeRef(Short), MakePositions({{0.f, 0.f, 0.f}}), Request));
}

// Runs the sampling through a whole graph: mesh and scale enter as pin defaults, and the node's
// Distance feeds the graph's output. The stamp has to be registered before the layer is queried.
TEST_F(VoxelStaticMeshSampleNodeTest, TheNodeGivesTheMeshsDistancesInAGraph)
{
	UVoxelStaticMesh* Mesh = New<UVoxelStaticMesh>();
	Mesh->Data = MakeRampData();
	FVoxelPinValue MeshValue(FVoxelPinType::MakeObject(UVoxelStaticMesh::StaticClass()));
	MeshValue.SetObject(Mesh);

	FVoxelVolumeGraphStamp Stamp;
	Stamp.Layer = Volume;
	Stamp.LODRange = {0, 20};
	Stamp.Graph = &GraphStampTest::MakeVolumeGraph([&](FVoxelSerializedGraphBuilder& Builder)
	{
		// The stamp's bounds have to contain the query at X = -900, which is far outside the grid,
		// for the clamp to be reached through the graph.
		GraphStampTest::SetDefault(Builder, TEXT("Bounds"), FVoxelBox(FVector(-1000), FVector(1000)));
		Builder.AddNode<FVoxelNode_SampleVoxelStaticMesh>("Sample");
		Builder.Link("Sample", "Distance", "Output", "Distance");
		Builder.Input("Sample", "Mesh").DefaultValue = MeshValue;
		Builder.Input("Sample", "Scale").DefaultValue = FVoxelPinValue::Make(1.f);
	});
	const TSharedPtr<FVoxelStampRuntime> Runtime = FVoxelStampRuntime::Create(Stamp, {}, {}, FVector::ZeroVector);
	ASSERT_TRUE(Runtime && !Runtime->bFailed);
	Register(Runtime.ToSharedRef());
	const FVoxelQuery Query = MakeQuery();
	// X = 0 is grid 3 and gives 60, X = 20 is grid 4 and gives 80. X = -900 maps to -45 + 3 = -42,
	// clamps to 1 and gives 20.
	const FVoxelFloatBuffer Distances = Query.SampleVolumeLayer(Key(Volume), Positions3D({{0, 0, 0}, {20, 0, 0}, {-900, 0, 0}}));
	ASSERT_EQ(Distances.Num(), 3);
	EXPECT_FLOAT_EQ(Distances[0], 60.f);
	EXPECT_FLOAT_EQ(Distances[1], 80.f);
	EXPECT_FLOAT_EQ(Distances[2], 20.f) << "the border sample one voxel in, nothing added for the 43 voxels from there";
	EXPECT_TRUE(Messages.IsEmpty()) << TCHAR_TO_UTF8(*FString::Join(Messages, TEXT("\n")));
}

// The mesh object exists but its Data is unset. The runtime is still created without failing; the
// message comes when the query evaluates the node, and it speaks of a null mesh although the pin
// holds one.
TEST_F(VoxelStaticMeshSampleNodeTest, TheNodeWithoutVoxelizedDataReportsAndSetsNothing)
{
	UVoxelStaticMesh* Mesh = New<UVoxelStaticMesh>();
	FVoxelPinValue MeshValue(FVoxelPinType::MakeObject(UVoxelStaticMesh::StaticClass()));
	MeshValue.SetObject(Mesh);
	FVoxelVolumeGraphStamp Stamp;
	Stamp.Layer = Volume;
	Stamp.LODRange = {0, 20};
	Stamp.Graph = &GraphStampTest::MakeVolumeGraph([&](FVoxelSerializedGraphBuilder& Builder)
	{
		GraphStampTest::SetDefault(Builder, TEXT("Bounds"), FVoxelBox(FVector(-1000), FVector(1000)));
		Builder.AddNode<FVoxelNode_SampleVoxelStaticMesh>("Sample");
		Builder.Link("Sample", "Distance", "Output", "Distance");
		Builder.Input("Sample", "Mesh").DefaultValue = MeshValue;
	});
	const TSharedPtr<FVoxelStampRuntime> Runtime = FVoxelStampRuntime::Create(Stamp, {}, {}, FVector::ZeroVector);
	ASSERT_TRUE(Runtime && !Runtime->bFailed);
	Register(Runtime.ToSharedRef());
	const FVoxelQuery Query = MakeQuery();
	(void)Query.SampleVolumeLayer(Key(Volume), Positions3D({{0, 0, 0}}));
	ASSERT_FALSE(Messages.IsEmpty());
	EXPECT_TRUE(Messages[0].EndsWith(TEXT(": Mesh is null"))) << TCHAR_TO_UTF8(*Messages[0]);
}

// The payload's bounds are in voxels. They grow by one voxel on each side and are then multiplied
// by VoxelSize * Scale: X from -3 to 4 becomes -4 to 5, so -80 to 100. A negative scale swaps the
// ends, which are then put back in order: -100 to 80 at scale -1.
TEST_F(VoxelStaticMeshSampleNodeTest, BoundsGrowByAVoxelAndStayOrderedAtAnyScale)
{
	const UVoxelStaticMeshFunctionLibrary* Library = GetDefault<UVoxelStaticMeshFunctionLibrary>();
	const TSharedRef<FVoxelStaticMeshData> Data = MakeRampData();
	Data->Bounds = FVoxelBox(FVector(-3, -2, 0), FVector(4, 5, 0.5));
	const TSharedRef<FVoxelStaticMeshData> Inverted = MakeRampData();
	// On Y, growing 10 and 6 gives 9 and 7, which are still reversed, so both ends become the
	// midpoint, 8 * 20 = 160. X is flat but not reversed, and grows normally to -20 and 20.
	Inverted->Bounds = FVoxelBox(FVector(0, 10, 0), FVector(0, 6, 1));
	struct FCase
	{
		const char* Name;
		TSharedRef<FVoxelStaticMeshData> Data;
		float Scale;
		FVoxelBox Expected;
	};
	const TArray<FCase> Cases = {
		{"scale 1", Data, 1.f, FVoxelBox(FVector(-80, -60, -20), FVector(100, 120, 30))},
		{"scale 2", Data, 2.f, FVoxelBox(FVector(-160, -120, -40), FVector(200, 240, 60))},
		{"scale -1: mirrored and ordered", Data, -1.f, FVoxelBox(FVector(-100, -120, -30), FVector(80, 60, 20))},
		{"an axis whose minimum exceeds its maximum collapses to the midpoint", Inverted, 1.f, FVoxelBox(FVector(-20, 160, -20), FVector(20, 160, 40))},
	};
	for (const FCase& Case : Cases)
	{
		const FVoxelBox Bounds = Library->GetVoxelStaticMeshBounds(MakeRef(Case.Data), Case.Scale);
		EXPECT_EQ(Bounds.Min, Case.Expected.Min) << Case.Name;
		EXPECT_EQ(Bounds.Max, Case.Expected.Max) << Case.Name;
	}
	// Checked before the null call, so the one message counted afterwards can only come from that
	// call.
	EXPECT_TRUE(Messages.IsEmpty());

	const FVoxelBox Null = Library->GetVoxelStaticMeshBounds(FVoxelStaticMeshRef(), 1.f);
	EXPECT_EQ(Null.Min, FVector::ZeroVector);
	EXPECT_EQ(Null.Max, FVector::ZeroVector);
	ASSERT_EQ(Messages.Num(), 1);
	EXPECT_TRUE(Messages[0].EndsWith(TEXT(": Mesh is null"))) << TCHAR_TO_UTF8(*Messages[0]);
}
