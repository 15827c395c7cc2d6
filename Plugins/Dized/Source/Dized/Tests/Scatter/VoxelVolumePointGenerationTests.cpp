// Volume scattering: the cube triangulation closing on itself, the nearest point and the normal
// on planes, degenerate cubes, the grid and its cap, and points on a sphere layer: on its surface,
// inside the bounds, agreeing across overlapping bounds, thinned by the minimum area.

#include "Query/QueryTestFixture.h"
#include "Mesher/VoxelRegularCellTriangulation.h"
#include "Scatter/VoxelPointSet.h"
#include "Scatter/VoxelScatterFunctionLibrary.h"
#include "Scatter/VoxelVolumePointGeneration.h"
#include "Metadata/VoxelMetadata.h"
#include "Startup/DizedNames.h"
#include "Surface/VoxelSurfaceTypeBlendBuffer.h"

#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <map>
#include <tuple>
#include <utility>

namespace
{
	using FGeneration = FVoxelVolumePointGeneration;

	void MakeLinearValues(const FVector3f& Normal, const float Offset, float (&OutValues)[8])
	{
		for (int32 Corner = 0; Corner < 8; Corner++)
		{
			const FVector3f Position(float(Corner & 1), float((Corner >> 1) & 1), float((Corner >> 2) & 1));
			OutValues[Corner] = (Normal | Position) - Offset;
		}
	}
}

// Every sign case of a cube: a vertex on each crossed edge and no other; the triangles close up
// inside the cube (no triangle edge is shared by more than two, and those used once run along
// the faces, a single segment from each vertex of a face), and with corners at -1 or +1 the cube
// has a point.
TEST(VoxelVolumePointGeneration, EveryCrossedCaseHasAClosedSurfaceWithAPoint)
{
	using FTriangulation = FVoxelRegularCellTriangulation;
	// Bit 2a + s: the edge between corners A and B lies on the face of axis a at side s.
	const auto FacesOf = [](const int32 A, const int32 B)
	{
		uint32 Faces = 0;
		for (int32 Axis = 0; Axis < 3; Axis++)
		{
			const int32 SideA = (A >> Axis) & 1;
			if (SideA == ((B >> Axis) & 1))
			{
				Faces |= 1u << (2 * Axis + SideA);
			}
		}
		return Faces;
	};

	for (int32 Case = 1; Case < 255; Case++)
	{
		float Signs[8];
		for (int32 Corner = 0; Corner < 8; Corner++)
		{
			Signs[Corner] = (Case >> Corner) & 1 ? -1.f : 1.f;
		}
		FTriangulation::FCell Triangles;
		FTriangulation::Triangulate(Signs, uint8(Case), Triangles);
		const uint16* Codes = FTriangulation::VertexData[Case];
		const auto VertexFaces = [&](const int32 Vertex)
		{
			return FacesOf(FTriangulation::GetCornerA(Codes[Vertex]), FTriangulation::GetCornerB(Codes[Vertex]));
		};

		int32 NumCrossed = 0;
		for (int32 A = 0; A < 8; A++)
		{
			for (int32 Axis = 0; Axis < 3; Axis++)
			{
				const int32 B = A | (1 << Axis);
				NumCrossed += B != A && ((Case >> A) & 1) != ((Case >> B) & 1);
			}
		}
		ASSERT_EQ(Triangles.NumVertices, NumCrossed) << Case;
		for (int32 Vertex = 0; Vertex < Triangles.NumVertices; Vertex++)
		{
			const int32 A = FTriangulation::GetCornerA(Codes[Vertex]);
			const int32 B = FTriangulation::GetCornerB(Codes[Vertex]);
			EXPECT_EQ(FMath::CountBits(uint64(A ^ B)), 1) << Case;
			EXPECT_NE((Case >> A) & 1, (Case >> B) & 1) << Case;
		}
		ASSERT_GT(Triangles.NumTriangles, 0) << Case;

		std::map<std::pair<int32, int32>, int32> Uses;
		for (int32 Index = 0; Index < Triangles.NumTriangles; Index++)
		{
			for (int32 Side = 0; Side < 3; Side++)
			{
				const int32 A = Triangles.Indices[3 * Index + Side];
				const int32 B = Triangles.Indices[3 * Index + (Side + 1) % 3];
				ASSERT_NE(A, B) << Case;
				ASSERT_LT(FMath::Max(A, B), Triangles.NumVertices) << Case;
				Uses[{FMath::Min(A, B), FMath::Max(A, B)}]++;
			}
		}
		// Edges used once are the surface's rim: each lies on a face, and on every face each vertex
		// there ends exactly one of them (the rim crosses the face as segments, no loose end).
		int32 RimEnds[6][12] = {};
		for (const auto& [Pair, Count] : Uses)
		{
			EXPECT_LE(Count, 2) << Case;
			if (Count != 1)
			{
				continue;
			}
			const uint32 Common = VertexFaces(Pair.first) & VertexFaces(Pair.second);
			EXPECT_NE(Common, 0u) << Case << ": " << Pair.first << "-" << Pair.second;
			for (int32 Face = 0; Face < 6; Face++)
			{
				if (Common & (1u << Face))
				{
					RimEnds[Face][Pair.first]++;
					RimEnds[Face][Pair.second]++;
				}
			}
		}
		for (int32 Face = 0; Face < 6; Face++)
		{
			for (int32 Vertex = 0; Vertex < Triangles.NumVertices; Vertex++)
			{
				const bool bOnFace = VertexFaces(Vertex) & (1u << Face);
				EXPECT_EQ(RimEnds[Face][Vertex], bOnFace ? 1 : 0) << Case << ": face " << Face << ", vertex " << Vertex;
			}
		}

		float Values[8];
		for (int32 Corner = 0; Corner < 8; Corner++)
		{
			Values[Corner] = (Case >> Corner) & 1 ? -1.f : 1.f;
		}
		FGeneration::FCellPoint Point;
		ASSERT_TRUE(FGeneration::FindCellPoint(Values, FVector3f(0.3f, 0.6f, 0.2f), Point)) << Case;
		EXPECT_GT(Point.SurfaceMeasure, 0.0) << Case;
		for (int32 Axis = 0; Axis < 3; Axis++)
		{
			EXPECT_TRUE(Point.Position[Axis] >= 0.f && Point.Position[Axis] <= 1.f) << Case;
		}
	}
}

// A plane's cut of the cube, exactly: the nearest point lies on the plane at the target's distance
// from it (when the foot of the target falls in the cube), the normal is the plane's.
TEST(VoxelVolumePointGeneration, OnAPlaneThePointIsTheFootOfTheTargetAndTheNormalThePlanes)
{
	const struct
	{
		FVector3f Normal;
		float Offset;
		FVector3f Target;
		double Measure;
	} Cases[] = {
		// z = 0.5: a unit square in two triangles of area 1/2.
		{FVector3f(0, 0, 1), 0.5f, FVector3f(0, 0, 0), 0.5},
		{FVector3f(0, 0, 1), 0.5f, FVector3f(0.4f, 0.7f, 0.9f), 0.5},
		{FVector3f(1, 0, 0), 0.25f, FVector3f(0.1f, 0.2f, 0.3f), 0.5},
		// Diagonal planes: no closed form for the measure, checked as positive only.
		{FVector3f(1, 1, 0).GetSafeNormal(), 0.7f, FVector3f(0.5f, 0.5f, 0.5f), -1},
		{FVector3f(1, 2, 3).GetSafeNormal(), 1.2f, FVector3f(0.5f, 0.5f, 0.4f), -1},
		{FVector3f(-1, 1, 1).GetSafeNormal(), 0.3f, FVector3f(0.4f, 0.3f, 0.5f), -1},
	};
	for (const auto& Case : Cases)
	{
		float Values[8];
		MakeLinearValues(Case.Normal, Case.Offset, Values);
		FGeneration::FCellPoint Point;
		ASSERT_TRUE(FGeneration::FindCellPoint(Values, Case.Target, Point)) << TCHAR_TO_UTF8(*Case.Normal.ToString());
		const float Height = (Case.Normal | Case.Target) - Case.Offset;
		const FVector3f Foot = Case.Target - Case.Normal * Height;
		EXPECT_NEAR(Point.Position.X, Foot.X, 1e-5f) << TCHAR_TO_UTF8(*Case.Normal.ToString());
		EXPECT_NEAR(Point.Position.Y, Foot.Y, 1e-5f) << TCHAR_TO_UTF8(*Case.Normal.ToString());
		EXPECT_NEAR(Point.Position.Z, Foot.Z, 1e-5f) << TCHAR_TO_UTF8(*Case.Normal.ToString());
		if (Case.Measure >= 0)
		{
			EXPECT_NEAR(Point.SurfaceMeasure, Case.Measure, 1e-6) << TCHAR_TO_UTF8(*Case.Normal.ToString());
		}
		EXPECT_GT(Point.SurfaceMeasure, 0.0) << TCHAR_TO_UTF8(*Case.Normal.ToString());

		const FVector3f Normal = FGeneration::GetCellNormal(Values, Point.Position);
		EXPECT_NEAR(Normal.X, Case.Normal.X, 1e-5f) << TCHAR_TO_UTF8(*Case.Normal.ToString());
		EXPECT_NEAR(Normal.Y, Case.Normal.Y, 1e-5f) << TCHAR_TO_UTF8(*Case.Normal.ToString());
		EXPECT_NEAR(Normal.Z, Case.Normal.Z, 1e-5f) << TCHAR_TO_UTF8(*Case.Normal.ToString());
	}

	// A flat field has no direction.
	const float Flat[8] = {1e-5f, 1e-5f, 1e-5f, 1e-5f, 1e-5f, 1e-5f, 1e-5f, 1e-5f};
	EXPECT_EQ(FGeneration::GetCellNormal(Flat, FVector3f(0.5f)), FVector3f::ZeroVector);
}

// A surface that grazes one corner makes only slivers: the cube has no surface point to give,
// even when no minimum area is asked for. A corner exactly 0 counts as outside.
TEST(VoxelVolumePointGeneration, ACubeOfSliversOnlyHasNoPoint)
{
	const float Grazing[8] = {-1e-7f, 1, 1, 1, 1, 1, 1, 1};
	FGeneration::FCellPoint Point;
	EXPECT_FALSE(FGeneration::FindCellPoint(Grazing, FVector3f(0), Point));
	EXPECT_EQ(Point.SurfaceMeasure, 0.0);

	const float Cut[8] = {-1, 1, 1, 1, 1, 1, 1, 1};
	ASSERT_TRUE(FGeneration::FindCellPoint(Cut, FVector3f(0), Point));
	// The corner's triangle at half the edges: area sqrt(3) / 8.
	EXPECT_NEAR(Point.SurfaceMeasure, 3.0 / 64.0, 1e-7);

	const float OnCorner[8] = {0, 1, 1, 1, 1, 1, 1, 1};
	EXPECT_FALSE(FGeneration::FindCellPoint(OnCorner, FVector3f(0), Point));
}

TEST(VoxelVolumePointGeneration, TheTargetComesFromTheIdAlone)
{
	EXPECT_EQ(FGeneration::GetCellTarget(0x1234'5678'9abc'def0ull, 0.f), FVector3f(0));
	const FVector3f A = FGeneration::GetCellTarget(0x1234'5678'9abc'def0ull, 1.f);
	// Only the low 32 bits count.
	EXPECT_EQ(FGeneration::GetCellTarget(0xffff'ffff'9abc'def0ull, 1.f), A);
	EXPECT_NE(FGeneration::GetCellTarget(0x1234'5678'9abc'def1ull, 1.f), A);
	const FVector3f Half = FGeneration::GetCellTarget(0x1234'5678'9abc'def0ull, 0.5f);
	for (int32 Axis = 0; Axis < 3; Axis++)
	{
		EXPECT_TRUE(A[Axis] >= 0.f && A[Axis] < 1.f);
		EXPECT_EQ(Half[Axis], 0.5f * A[Axis]);
	}
	// State 0 steps to 907633515 first.
	const float First = std::bit_cast<float>(0x3f800000u | (907633515u >> 9)) - 1.f;
	EXPECT_EQ(FGeneration::GetCellTarget(0, 1.f).X, First);
}

TEST(VoxelVolumePointGeneration, TheGridStartsOnBlocksAndIsCapped)
{
	const struct
	{
		FVoxelBox Bounds;
		double D;
		bool bValid;
		FVector3d Start;
		FIntVector Size;
	} Cases[] = {
		// Blocks of 16 D; the maximum is included, so a bound on a block edge adds a block.
		{FVoxelBox(FVector(0), FVector(3200)), 400, true, FVector3d(0), FIntVector(16)},
		{FVoxelBox(FVector(0), FVector(6400)), 400, true, FVector3d(0), FIntVector(32)},
		{FVoxelBox(FVector(-1), FVector(1)), 100, true, FVector3d(-1600), FIntVector(32)},
		{FVoxelBox(FVector(-0.5, 10, 20), FVector(0.5, 11, 21)), 0.5, true, FVector3d(-16, 0, 16), FIntVector(64, 32, 32)},
		// 3 x 3 x 3 blocks of 16^3 cubes are 110,592 cubes; 63 blocks on one axis 258,048.
		{FVoxelBox(FVector(-1600), FVector(1600)), 100, true, FVector3d(-1600), FIntVector(48)},
		{FVoxelBox(FVector(0, 0, 0), FVector(1e6, 1, 1)), 1000, true, FVector3d(0), FIntVector(1008, 16, 16)},
		// Past 1,048,576 cubes.
		{FVoxelBox(FVector(0, 0, 0), FVector(1e8, 1, 1)), 1000, false, FVector3d(0), FIntVector(0)},
		{FVoxelBox(FVector(-800), FVector(800)), 1, false, FVector3d(0), FIntVector(0)},
		{FVoxelBox(FVector(-800), FVector(800)), 1e-30, false, FVector3d(0), FIntVector(0)},
		// Not a spacing, or bounds the int32 grid cannot hold.
		{FVoxelBox(FVector(0), FVector(100)), 0, false, FVector3d(0), FIntVector(0)},
		{FVoxelBox(FVector(0), FVector(100)), -100, false, FVector3d(0), FIntVector(0)},
		{FVoxelBox(FVector(0), FVector(100)), std::numeric_limits<double>::quiet_NaN(), false, FVector3d(0), FIntVector(0)},
		{FVoxelBox(FVector(0), FVector(100)), std::numeric_limits<double>::infinity(), false, FVector3d(0), FIntVector(0)},
		{FVoxelBox(FVector(0), FVector(100)), 1e30, false, FVector3d(0), FIntVector(0)},
		{FVoxelBox::Infinite, 100, false, FVector3d(0), FIntVector(0)},
		{FVoxelBox(FVector(100), FVector(0)), 100, false, FVector3d(0), FIntVector(0)},
	};
	for (const auto& Case : Cases)
	{
		FGeneration::FGrid Grid;
		const bool bValid = FGeneration::MakeGrid(Case.Bounds, Case.D, Grid);
		EXPECT_EQ(bValid, Case.bValid) << Case.D << " " << TCHAR_TO_UTF8(*Case.Bounds.Max.ToString());
		if (bValid && Case.bValid)
		{
			EXPECT_EQ(Grid.Start, Case.Start) << Case.D;
			EXPECT_EQ(Grid.Size, Case.Size) << Case.D;
		}
	}
}

namespace
{
	class VoxelVolumePointGenerationTest : public FQueryTest
	{
	protected:
		static constexpr double Radius = 500.0;

		TSharedRef<FVoxelPointSet> Generate(const FVoxelQuery& Query, const FVoxelBox& Bounds, const double D = 100.0, const float Looseness = 0.5f, const float MinCellArea = 0.f, const TOptional<FVoxelBox>& Neighbor = {}, const TConstArrayView<FVoxelMetadataRef> Metadatas = {}, const bool bSurfaceTypes = false) const
		{
			return FGeneration::Generate({Query, Bounds, Neighbor, 11, D, Looseness, MinCellArea, Key(Volume), bSurfaceTypes, false, Metadatas});
		}

		template <typename BufferType>
		static const BufferType& Attribute(const FVoxelPointSet& Points, const FName Name)
		{
			const TSharedRef<const FVoxelBuffer>* Buffer = Points.Attributes.Find(Name);
			check(Buffer && (*Buffer)->GetStruct() == BufferType::StaticStruct());
			return static_cast<const BufferType&>(**Buffer);
		}
		static FVector Position(const FVoxelPointSet& Points, const int32 Index)
		{
			const FVoxelDoubleVectorBuffer& Positions = Attribute<FVoxelDoubleVectorBuffer>(Points, DizedNames::Point_Position);
			return FVector(Positions.X[Index], Positions.Y[Index], Positions.Z[Index]);
		}
		static TArray<FName> Names(const FVoxelPointSet& Points)
		{
			TArray<FName> Result;
			for (const auto& It : Points.Attributes)
			{
				Result.Add(It.Key);
			}
			return Result;
		}
	};
}

TEST_F(VoxelVolumePointGenerationTest, PointsLieOnTheSphereInTheBoundsTurnedOutwardWithTheirCubesIds)
{
	Register(FTestSphereStampRuntime::Make(Volume, FVector::ZeroVector, Radius));
	const FVoxelQuery Query = MakeQuery();
	// Cuts the sphere: X above 100 only.
	const FVoxelBox Bounds(FVector(100, -800, -800), FVector(800, 800, 800));
	const TSharedRef<FVoxelPointSet> Points = Generate(Query, Bounds);

	EXPECT_EQ(Names(*Points), (TArray<FName>{DizedNames::Point_Id, DizedNames::Point_Position, DizedNames::Point_Rotation}));
	// About the sphere cap's area over a cube face, one point per cube.
	ASSERT_GT(Points->Num, 100);
	const FVoxelPointIdBuffer& Ids = Attribute<FVoxelPointIdBuffer>(*Points, DizedNames::Point_Id);
	const FVoxelQuaternionBuffer& Rotations = Attribute<FVoxelQuaternionBuffer>(*Points, DizedNames::Point_Rotation);
	TSet<uint64> Seen;
	for (int32 Index = 0; Index < Points->Num; Index++)
	{
		const FVector P = Position(*Points, Index);
		EXPECT_TRUE(Bounds.Contains(P)) << Index;
		// The flat triangles of a cube cut inside the sphere by its sagitta at most.
		EXPECT_NEAR(P.Size(), Radius, 20.0) << Index;

		const FQuat Rotation(Rotations.X[Index], Rotations.Y[Index], Rotations.Z[Index], Rotations.W[Index]);
		EXPECT_GT(Rotation.RotateVector(FVector(0, 0, 1)) | P.GetSafeNormal(), 0.98) << Index;

		// The point's cube is one of those whose closed box holds it (the grid starts at -1600).
		bool bOwnCube = false;
		for (int32 Offset = 0; Offset < 8 && !bOwnCube; Offset++)
		{
			const FVector CellMin(
				(FMath::FloorToDouble(P.X / 100) - (Offset & 1 && FMath::Fmod(P.X, 100) == 0)) * 100,
				(FMath::FloorToDouble(P.Y / 100) - ((Offset >> 1) & 1 && FMath::Fmod(P.Y, 100) == 0)) * 100,
				(FMath::FloorToDouble(P.Z / 100) - ((Offset >> 2) & 1 && FMath::Fmod(P.Z, 100) == 0)) * 100);
			bOwnCube = Ids[Index].PointId == FVoxelScatterIds::MakePointId(11, CellMin.X, CellMin.Y, CellMin.Z);
		}
		EXPECT_TRUE(bOwnCube) << Index;
		bool bAlreadySeen = false;
		Seen.Add(Ids[Index].PointId, &bAlreadySeen);
		EXPECT_FALSE(bAlreadySeen) << Index;
	}

	// No surface in the bounds.
	EXPECT_EQ(Generate(Query, FVoxelBox(FVector(2000), FVector(3000)))->Num, 0);
	EXPECT_EQ(Generate(Query, FVoxelBox(FVector(-100), FVector(100)))->Num, 0);
}

TEST_F(VoxelVolumePointGenerationTest, OverlappingBoundsGiveIdenticalPointsAndIdsInTheOverlap)
{
	Register(FTestSphereStampRuntime::Make(Volume, FVector(30, -20, 10), Radius));
	const FVoxelQuery Query = MakeQuery();
	const FVoxelBox A(FVector(-900, -900, -900), FVector(300, 500, 900));
	const FVoxelBox B(FVector(-100, 0, -400), FVector(900, 900, 900));
	const FVoxelBox Overlap = A.IntersectWith(B);
	for (const double D : {100.0, 60.0, 37.5})
	{
		const auto InOverlap = [&](const FVoxelBox& Bounds)
		{
			const TSharedRef<FVoxelPointSet> Points = Generate(Query, Bounds, D, 0.8f);
			std::map<std::tuple<double, double, double>, uint64> Result;
			if (Points->Num == 0)
			{
				return Result;
			}
			const FVoxelPointIdBuffer& Ids = Attribute<FVoxelPointIdBuffer>(*Points, DizedNames::Point_Id);
			for (int32 Index = 0; Index < Points->Num; Index++)
			{
				const FVector P = Position(*Points, Index);
				if (Overlap.Contains(P))
				{
					Result[{P.X, P.Y, P.Z}] = Ids[Index].PointId;
				}
			}
			return Result;
		};
		const auto FromA = InOverlap(A);
		EXPECT_GT(FromA.size(), size_t(20)) << D;
		EXPECT_EQ(FromA, InOverlap(B)) << D;
		EXPECT_EQ(FromA, InOverlap(A)) << D;
	}
}

// The measure is the sum of squared triangle areas in cube units against MinCellArea squared: a
// larger minimum keeps a subset of the cubes, and one no cube can reach keeps none.
TEST_F(VoxelVolumePointGenerationTest, TheMinimumCellAreaKeepsFewerCubes)
{
	Register(FTestSphereStampRuntime::Make(Volume, FVector::ZeroVector, Radius));
	const FVoxelQuery Query = MakeQuery();
	const FVoxelBox Bounds(FVector(-800), FVector(800));

	const auto Ids = [&](const float MinCellArea)
	{
		const TSharedRef<FVoxelPointSet> Points = Generate(Query, Bounds, 100.0, 0.5f, MinCellArea);
		TSet<uint64> Result;
		if (Points->Num > 0)
		{
			const FVoxelPointIdBuffer& Buffer = Attribute<FVoxelPointIdBuffer>(*Points, DizedNames::Point_Id);
			for (int32 Index = 0; Index < Points->Num; Index++)
			{
				Result.Add(Buffer[Index].PointId);
			}
		}
		return Result;
	};
	const TSet<uint64> All = Ids(0.f);
	const TSet<uint64> Some = Ids(0.5f);
	const TSet<uint64> Fewer = Ids(0.8f);
	EXPECT_GT(All.Num(), Some.Num());
	EXPECT_GT(Some.Num(), Fewer.Num());
	EXPECT_GT(Fewer.Num(), 0);
	EXPECT_TRUE(Some.Includes(Fewer));
	EXPECT_TRUE(All.Includes(Some));
	// A cube's surface is at most a hexagon of area below 1.3: its measure stays below 2 squared.
	EXPECT_EQ(Ids(2.f).Num(), 0);
}

TEST_F(VoxelVolumePointGenerationTest, NeighborsSurfaceTypesAndMetadataFollowTheLayout)
{
	Register(FTestSphereStampRuntime::Make(Volume, FVector::ZeroVector, Radius));
	const FVoxelQuery Query = MakeQuery();
	UVoxelFloatMetadata* Wetness = NewObject<UVoxelFloatMetadata>();
	Wetness->Guid = FGuid::NewGuid();
	const FVoxelFloatMetadataRef Ref(Wetness);
	const FVoxelMetadataRef Metadatas[] = {Ref};

	const FVoxelBox Own(FVector(0, -800, -800), FVector(800, 800, 800));
	const TSharedRef<FVoxelPointSet> Points = Generate(Query, FVoxelBox(FVector(-800), FVector(800)), 100.0, 0.5f, 0.f, Own, Metadatas, true);
	ASSERT_GT(Points->Num, 0);
	EXPECT_EQ(Names(*Points), (TArray<FName>{DizedNames::Point_Id, DizedNames::Point_Position, DizedNames::Point_Rotation, DizedNames::Point_IsNeighbor, DizedNames::Point_SurfaceTypes, FName(Ref.GetName())}));
	const FVoxelBoolBuffer& IsNeighbor = Attribute<FVoxelBoolBuffer>(*Points, DizedNames::Point_IsNeighbor);
	const FVoxelSurfaceTypeBlendBuffer& Blends = Attribute<FVoxelSurfaceTypeBlendBuffer>(*Points, DizedNames::Point_SurfaceTypes);
	const FVoxelFloatBuffer& Values = Attribute<FVoxelFloatBuffer>(*Points, FName(Ref.GetName()));
	ASSERT_EQ(IsNeighbor.Num(), Points->Num);
	ASSERT_EQ(Blends.Num(), Points->Num);
	ASSERT_EQ(Values.Num(), Points->Num);
	int32 NumNeighbors = 0;
	for (int32 Index = 0; Index < Points->Num; Index++)
	{
		EXPECT_EQ(IsNeighbor[Index], !Own.Contains(Position(*Points, Index))) << Index;
		NumNeighbors += IsNeighbor[Index];
		// What the sphere stamp writes.
		ASSERT_EQ(Blends[Index].Num(), 1) << Index;
		EXPECT_EQ(Blends[Index].GetLayers()[0].Type, FVoxelSurfaceType::FromRawValue(4)) << Index;
		EXPECT_EQ(Values[Index], 9.f) << Index;
	}
	EXPECT_GT(NumNeighbors, 0);
	EXPECT_LT(NumNeighbors, Points->Num);
}

// Below the graph function's own check, the generator refuses a spacing too.
TEST_F(VoxelVolumePointGenerationTest, ABadOrTooFineSpacingGivesNothing)
{
	Register(FTestSphereStampRuntime::Make(Volume, FVector::ZeroVector, Radius));
	const FVoxelQuery Query = MakeQuery();
	for (const double D : {0.0, -100.0, std::numeric_limits<double>::quiet_NaN()})
	{
		EXPECT_EQ(Generate(Query, FVoxelBox(FVector(-800), FVector(800)), D)->Num, 0) << D;
	}
	// A spacing too fine for the cap returns at once with nothing.
	EXPECT_EQ(Generate(Query, FVoxelBox(FVector(-800), FVector(800)), 1.0)->Num, 0);
}
