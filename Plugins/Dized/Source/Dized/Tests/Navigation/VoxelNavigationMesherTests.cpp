// The navigation mesher: the sign convention, holes at missing values, the degenerate-triangle
// test, seams between chunks touching on X, the invisible-surface filter and empty chunks.

#include "Navigation/VoxelNavigationMesher.h"

#include "Dependencies/VoxelDependencyTracker.h"
#include "Navigation/NavigationTestFixture.h"
#include "Stamps/VoxelStampManager.h"
#include "TestGameThread.h"

#include <gtest/gtest.h>

namespace
{
	// Holds at most one stamp at a time, so each mesh shows just the function set last.
	class VoxelNavigationMesherTest : public FQueryTest
	{
	protected:
		static constexpr double VoxelSize = 100.0;

		TOptional<FVoxelStampId> StampId;

		// Replaces the stamp of the previous call.
		void SetStamp(TFunction<float(const FVector&)> Distance, TFunction<uint16(const FVector&)> SurfaceType = {})
		{
			if (StampId.IsSet())
			{
				Manager().Unregister(StampId.GetValue());
			}
			// The box reaches 100000 units each way while a chunk of 8 cells spans 800, so a
			// missing value in these tests comes from the function returning NAN, not from the
			// edge of the box.
			StampId = Manager().Register(FTestFunctionStampRuntime::Make(Volume, FVoxelBox(FVector(-100000), FVector(100000)), MoveTemp(Distance), MoveTemp(SurfaceType)));
		}
		// Fetches the layers anew on each call, so the mesh is built from the stamp set just
		// before. Origin is in world units and ChunkSize in cells; the vertices come back in
		// voxels relative to Origin. Without InTable the fixture's own table is used.
		TSharedRef<FVoxelNavigationMesh> Mesh(const FVector& Origin, const int32 ChunkSize, const FVoxelSurfaceTypeTable* InTable = nullptr)
		{
			Layers = FVoxelLayers::Get(World);
			FVoxelNavigationMesher Mesher(*Layers, InTable ? *InTable : *Table, Key(Volume), Origin, ChunkSize, VoxelSize);
			return Mesher.Build();
		}
		// A failed ASSERT leaves only this helper; the calling test carries on.
		static void ExpectValidIndices(const FVoxelNavigationMesh& Mesh)
		{
			EXPECT_EQ(Mesh.Indices.Num() % 3, 0);
			for (const int32 Index : Mesh.Indices)
			{
				ASSERT_GE(Index, 0);
				ASSERT_LT(Index, Mesh.Vertices.Num());
			}
		}
	};
}

TEST_F(VoxelNavigationMesherTest, ChunksWithoutACrossingAreEmpty)
{
	const struct
	{
		const char* Name;
		float Value;
	} Cases[] = {
		{"all outside", 50.f},
		{"zero counts as outside", 0.f},
		{"all inside", -50.f},
		{"no value", NAN},
	};
	for (const auto& Case : Cases)
	{
		const float Value = Case.Value;
		// Value is captured by copy because the stamp stays registered after this iteration has
		// ended.
		SetStamp([Value](const FVector&) { return Value; });
		const TSharedRef<FVoxelNavigationMesh> Result = Mesh(FVector::ZeroVector, 8);
		EXPECT_EQ(Result->Indices.Num(), 0) << Case.Name;
		EXPECT_EQ(Result->Vertices.Num(), 0) << Case.Name;
		EXPECT_EQ(Result->Bounds.Min, FVector::ZeroVector) << Case.Name;
		EXPECT_EQ(Result->Bounds.Max, FVector::ZeroVector) << Case.Name;
		// Even an empty chunk needs a tracker, so that a later terrain change can invalidate it.
		EXPECT_TRUE(Result->DependencyTracker) << Case.Name;
	}
}

TEST_F(VoxelNavigationMesherTest, ASurfaceOnASamplePlaneLiesOnTheTopFacesOfTheCellsBelow)
{
	// Zero at Z = 300, sample plane 3: outside, so the cells of layer 2 hold the vertices.
	SetStamp([](const FVector& P) { return float(P.Z - 300.0); });
	const TSharedRef<FVoxelNavigationMesh> Result = Mesh(FVector::ZeroVector, 8);
	ASSERT_GT(Result->Indices.Num(), 0);
	ExpectValidIndices(*Result);
	for (const FVector3f& Vertex : Result->Vertices)
	{
		// The sample at Z = 200 is -100 and the one at 300 is 0, which counts as outside. The
		// crossing therefore falls exactly on the upper sample, 300 / 100 = 3 voxels.
		EXPECT_FLOAT_EQ(Vertex.Z, 3.f);
	}
	EXPECT_EQ(Result->Bounds.Min.Z, 3.0);
	EXPECT_EQ(Result->Bounds.Max.Z, 3.0);
	// Cells 0 ... N reach one cell into the next chunk.
	EXPECT_LE(Result->Bounds.Max.X, 9.0);
	for (int32 Index = 0; Index < Result->Indices.Num(); Index += 3)
	{
		EXPECT_TRUE(FVoxelNavigationMesher::HasArea(Result->Vertices[Result->Indices[Index]], Result->Vertices[Result->Indices[Index + 1]], Result->Vertices[Result->Indices[Index + 2]]));
	}
}

TEST_F(VoxelNavigationMesherTest, ACellWithAMissingCornerGetsNoVertex)
{
	// No value from X = 350 on: cells with a corner at sample 4 or beyond are skipped.
	SetStamp([](const FVector& P) { return P.X > 350.0 ? NAN : float(P.Z - 250.0); });
	const TSharedRef<FVoxelNavigationMesh> Result = Mesh(FVector::ZeroVector, 8);
	ASSERT_GT(Result->Indices.Num(), 0);
	ExpectValidIndices(*Result);
	for (const FVector3f& Vertex : Result->Vertices)
	{
		// Sample 3 at X = 300 has a value and sample 4 at 400 has none. The last complete cell
		// runs from 2 to 3, and its vertex lies inside it, below 3.
		EXPECT_LT(Vertex.X, 3.f);
	}
}

TEST_F(VoxelNavigationMesherTest, TheAreaTestKeepsOnlyTrianglesAboveTheThreshold)
{
	// |cross| = leg for these right triangles; kept when 0.25 leg^2 > 9.999999e-9.
	const struct
	{
		float Leg;
		bool bKept;
	} Cases[] = {
		{1.f, true},
		{0.0003f, true},
		{0.0001f, false},
		{0.f, false},
	};
	for (const auto& Case : Cases)
	{
		// A leg of 0.0003 gives 0.25 * 9e-8 = 2.25e-8, above the threshold; 0.0001 gives 2.5e-9,
		// below it.
		EXPECT_EQ(FVoxelNavigationMesher::HasArea(FVector3f(0.f), FVector3f(1.f, 0.f, 0.f), FVector3f(0.f, Case.Leg, 0.f)), Case.bKept) << Case.Leg;
	}
	const float Threshold = 9.999999e-9f;
	uint32 Bits;
	// Compares bits, since a decimal literal could round to a neighbouring float and still look
	// the same when printed.
	FMemory::Memcpy(&Bits, &Threshold, sizeof(Bits));
	EXPECT_EQ(Bits, 0x322BCC76u);
	EXPECT_FALSE(FVoxelNavigationMesher::HasArea(FVector3f(0.f), FVector3f(1.f, 1.f, 1.f), FVector3f(2.f, 2.f, 2.f))) << "collinear";
}

TEST_F(VoxelNavigationMesherTest, ChunksTouchingOnXShareVerticesAndTheQuadsOfTheSharedFace)
{
	constexpr int32 N = 8;
	// A tilted, curved surface, zero at no sample.
	SetStamp([](const FVector& P) { return float(FVector::Distance(P, FVector(413.7, 291.3, -1700.9)) - 2093.1); });
	// The surface is a sphere whose top lies at Z = -1700.9 + 2093.1 = 392.2, about halfway up the
	// 800-unit chunk. The second chunk starts where the first one's 8 cells end, at X = 800.
	const TSharedRef<FVoxelNavigationMesh> First = Mesh(FVector::ZeroVector, N);
	const TSharedRef<FVoxelNavigationMesh> Second = Mesh(FVector(N * VoxelSize, 0, 0), N);
	ASSERT_GT(First->Indices.Num(), 0);
	ASSERT_GT(Second->Indices.Num(), 0);

	// The band of cells both hold: x = N in the first, x = 0 in the second.
	const auto InBand = [](const FVector3f& V, const float Low)
	{
		// Open below and closed above, so a vertex exactly on a cell boundary belongs to one band
		// only.
		return V.X > Low && V.X <= Low + 1.f;
	};
	const auto Near = [](const FVector3f& A, const FVector3f& B)
	{
		// The chunks store the same vertex relative to different origins, so rounding can differ
		// slightly and exact equality would be too strict.
		return A.Equals(B, 1e-4f);
	};
	int32 NumShared = 0;
	for (const FVector3f& Vertex : First->Vertices)
	{
		if (!InBand(Vertex, float(N)))
		{
			continue;
		}
		NumShared++;
		// Moves the vertex into the second chunk's frame: X = 8.4 becomes 0.4.
		const FVector3f Shifted = Vertex - FVector3f(float(N), 0.f, 0.f);
		EXPECT_TRUE(Second->Vertices.ContainsByPredicate([&](const FVector3f& Other) { return Near(Other, Shifted); })) << TCHAR_TO_UTF8(*Vertex.ToString());
	}
	// Guards against the loop passing because no vertex lay in the band.
	EXPECT_GT(NumShared, 0);

	// Triangles wholly inside the band come only from X edges on the shared face: both hold them.
	const auto BandTriangles = [&](const FVoxelNavigationMesh& Mesh, const float Low)
	{
		TArray<TArray<FVector3f>> Triangles;
		for (int32 Index = 0; Index < Mesh.Indices.Num(); Index += 3)
		{
			TArray<FVector3f> Corners;
			for (int32 Corner = 0; Corner < 3; Corner++)
			{
				// Subtracting Low puts the triangles of both chunks in the same frame, so one band
				// test starting at 0 serves both.
				Corners.Add(Mesh.Vertices[Mesh.Indices[Index + Corner]] - FVector3f(Low, 0.f, 0.f));
			}
			if (InBand(Corners[0], 0.f) && InBand(Corners[1], 0.f) && InBand(Corners[2], 0.f))
			{
				Triangles.Add(Corners);
			}
		}
		return Triangles;
	};
	const TArray<TArray<FVector3f>> FirstBand = BandTriangles(*First, float(N));
	const TArray<TArray<FVector3f>> SecondBand = BandTriangles(*Second, 0.f);
	EXPECT_GT(FirstBand.Num(), 0);
	// The loop below searches in one direction only, so the equal count is needed to notice extra
	// triangles in the second chunk.
	ASSERT_EQ(FirstBand.Num(), SecondBand.Num());
	for (const TArray<FVector3f>& Triangle : FirstBand)
	{
		EXPECT_TRUE(SecondBand.ContainsByPredicate([&](const TArray<FVector3f>& Other)
		{
			// Corners are compared position by position, so the triangles must agree in winding
			// and in their first corner, not just in their set of points.
			return Near(Triangle[0], Other[0]) && Near(Triangle[1], Other[1]) && Near(Triangle[2], Other[2]);
		}));
	}
}

TEST_F(VoxelNavigationMesherTest, InvisibleSurfacesDropTheirVerticesAndTriangles)
{
	// Both raw values are nonzero because the stamp writes no type for 0.
	constexpr uint16 Visible = 2;
	constexpr uint16 Invisible = 4;
	SetStamp(
		[](const FVector& P) { return float(P.Z - 250.0); },
		[](const FVector& P) { return P.X < 400.0 ? Invisible : Visible; });

	const TSharedRef<FVoxelNavigationMesh> Plain = Mesh(FVector::ZeroVector, 8);
	ASSERT_GT(Plain->Indices.Num(), 0);
	// Without invisible types only unused vertices go.
	TArray<bool> Used;
	Used.SetNumZeroed(Plain->Vertices.Num());
	for (const int32 Index : Plain->Indices)
	{
		Used[Index] = true;
	}
	// A flag still false would mean a vertex that no triangle refers to.
	EXPECT_FALSE(Used.Contains(false));

	// Works on a copy, so the fixture's table keeps its own list. The stamp is unchanged, which
	// leaves the table as the only difference between Plain and Filtered.
	FVoxelSurfaceTypeTable HidingTable = *Table;
	HidingTable.InvisibleSurfaceTypes = {FVoxelSurfaceType::FromRawValue(Invisible)};
	const TSharedRef<FVoxelNavigationMesh> Filtered = Mesh(FVector::ZeroVector, 8, &HidingTable);
	ASSERT_GT(Filtered->Indices.Num(), 0);
	ExpectValidIndices(*Filtered);
	EXPECT_LT(Filtered->Vertices.Num(), Plain->Vertices.Num());
	for (const FVector3f& Vertex : Filtered->Vertices)
	{
		// Vertices are in voxels, so they are scaled back to world units before comparing with the
		// type boundary at X = 400. The chunk's origin is zero, so no offset is needed.
		EXPECT_GE(Vertex.X * VoxelSize, 400.0);
	}

	// Everything invisible: neither indices nor vertices.
	FVoxelSurfaceTypeTable AllHidden = *Table;
	AllHidden.InvisibleSurfaceTypes = {FVoxelSurfaceType::FromRawValue(Visible), FVoxelSurfaceType::FromRawValue(Invisible)};
	const TSharedRef<FVoxelNavigationMesh> Hidden = Mesh(FVector::ZeroVector, 8, &AllHidden);
	EXPECT_EQ(Hidden->Indices.Num(), 0);
	EXPECT_EQ(Hidden->Vertices.Num(), 0);
}

TEST_F(VoxelNavigationMesherTest, ATerrainChangeInvalidatesTheMesh)
{
	SetStamp([](const FVector& P) { return float(P.Z - 250.0); });
	// Built before the change and held to the end, which keeps its tracker alive for the check
	// below.
	const TSharedRef<FVoxelNavigationMesh> Before = Mesh(FVector::ZeroVector, 8);
	ASSERT_TRUE(Before->DependencyTracker);
	EXPECT_FALSE(Before->DependencyTracker->IsInvalidated());
	// Replaces the stamp and so raises the surface from 2.5 to 3.5 voxels, within the chunk
	// already meshed.
	SetStamp([](const FVector& P) { return float(P.Z - 350.0); });
	Layers = FVoxelLayers::Get(World);
	// Polled instead of read once, which allows for an invalidation that arrives after SetStamp
	// has returned.
	EXPECT_TRUE(FTestGameThread::PumpUntil([&] { return Before->DependencyTracker->IsInvalidated(); }));
}
