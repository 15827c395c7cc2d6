// The regular-cell triangulation against the published tables (Tests/Data/TransvoxelRegularCells.json,
// read here by a small reader of its own so that the embedded copy is checked against the file, not
// against itself): the embedded tables equal the file, every mixed case gives the file's vertices
// and triangles in the file's order, and the nearest point honours the area threshold and lets the
// later of two equally near triangles win.

#include "Mesher/VoxelRegularCellTriangulation.h"
#include "Scatter/VoxelVolumePointGeneration.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
	using FTriangulation = FVoxelRegularCellTriangulation;

	// Just enough JSON for the data file: objects, arrays, strings without escapes but quotes, numbers.
	struct FJson
	{
		std::vector<FJson> Array;
		std::map<std::string, FJson> Object;
		double Number = 0.0;

		const FJson& operator[](const std::string& Key) const { return Object.at(Key); }
		int32 Int(const int32 Index) const { return int32(Array.at(Index).Number); }
	};

	class FJsonReader
	{
	public:
		explicit FJsonReader(std::string InText) : Text(std::move(InText)) {}

		bool Read(FJson& Out)
		{
			SkipSpace();
			if (Position >= Text.size())
			{
				return false;
			}
			const char C = Text[Position];
			if (C == '{')
			{
				Position++;
				while (SkipSpace(), Position < Text.size() && Text[Position] != '}')
				{
					std::string Key;
					FJson Value;
					if (!ReadString(Key) || (SkipSpace(), Text[Position++] != ':') || !Read(Value))
					{
						return false;
					}
					Out.Object.emplace(Key, std::move(Value));
					SkipSpace();
					if (Text[Position] == ',')
					{
						Position++;
					}
				}
				Position++;
				return true;
			}
			if (C == '[')
			{
				Position++;
				while (SkipSpace(), Position < Text.size() && Text[Position] != ']')
				{
					if (!Read(Out.Array.emplace_back()))
					{
						return false;
					}
					SkipSpace();
					if (Text[Position] == ',')
					{
						Position++;
					}
				}
				Position++;
				return true;
			}
			if (C == '"')
			{
				std::string Ignored;
				return ReadString(Ignored);
			}
			size_t End = Position;
			while (End < Text.size() && (std::isdigit(uint8(Text[End])) || Text[End] == '-' || Text[End] == '.' || Text[End] == 'e' || Text[End] == 'E' || Text[End] == '+'))
			{
				End++;
			}
			if (End == Position)
			{
				return false;
			}
			Out.Number = std::stod(Text.substr(Position, End - Position));
			Position = End;
			return true;
		}

	private:
		std::string Text;
		size_t Position = 0;

		void SkipSpace()
		{
			while (Position < Text.size() && std::isspace(uint8(Text[Position])))
			{
				Position++;
			}
		}
		bool ReadString(std::string& Out)
		{
			SkipSpace();
			if (Position >= Text.size() || Text[Position] != '"')
			{
				return false;
			}
			const size_t End = Text.find('"', Position + 1);
			if (End == std::string::npos)
			{
				return false;
			}
			Out = Text.substr(Position + 1, End - Position - 1);
			Position = End + 1;
			return true;
		}
	};

	const FJson& GetPublishedTables()
	{
		static const FJson Tables = []
		{
			std::ifstream File(DIZED_TEST_DATA_DIR "TransvoxelRegularCells.json");
			std::stringstream Stream;
			Stream << File.rdbuf();
			FJson Result;
			FJsonReader Reader(Stream.str());
			const bool bRead = Reader.Read(Result);
			EXPECT_TRUE(bRead) << "cannot read " DIZED_TEST_DATA_DIR "TransvoxelRegularCells.json";
			return Result;
		}();
		return Tables;
	}

	// The published position of a vertex: on the edge between the code's corners, where the
	// values' linear interpolation is zero, measured from the lower corner.
	FVector3f GetPublishedVertex(const int32 Code, const float (&Values)[8])
	{
		const int32 A = (Code >> 4) & 0x0F;
		const int32 B = Code & 0x0F;
		FVector3f Position(float(A & 1), float((A >> 1) & 1), float((A >> 2) & 1));
		for (int32 Axis = 0; Axis < 3; Axis++)
		{
			if (((A >> Axis) & 1) != ((B >> Axis) & 1))
			{
				Position[Axis] += Values[A] / (Values[A] - Values[B]);
			}
		}
		return Position;
	}
}

TEST(VoxelRegularCellTriangulation, TheEmbeddedTablesAreThePublishedOnes)
{
	const FJson& Tables = GetPublishedTables();
	const FJson& Classes = Tables["regularCellClass"];
	const FJson& Data = Tables["regularCellData"];
	const FJson& Vertices = Tables["regularVertexData"];
	ASSERT_EQ(Classes.Array.size(), 256u);
	ASSERT_EQ(Data.Array.size(), 16u);
	ASSERT_EQ(Vertices.Array.size(), 256u);

	for (int32 Case = 0; Case < 256; Case++)
	{
		EXPECT_EQ(FTriangulation::CellClass[Case], Classes.Int(Case)) << Case;
		const FJson& Row = Vertices.Array[Case];
		const int32 NumVertices = FTriangulation::CellData[FTriangulation::CellClass[Case]].GetVertexCount();
		ASSERT_EQ(size_t(NumVertices), Row.Array.size()) << Case;
		for (int32 Vertex = 0; Vertex < 12; Vertex++)
		{
			// Past the case's vertices the row is padding.
			EXPECT_EQ(FTriangulation::VertexData[Case][Vertex], Vertex < NumVertices ? Row.Int(Vertex) : 0) << Case << ", " << Vertex;
		}
	}
	for (int32 Class = 0; Class < 16; Class++)
	{
		const FJson& Entry = Data.Array[Class];
		const FTriangulation::FCellData& Cell = FTriangulation::CellData[Class];
		EXPECT_EQ(Cell.GeometryCounts, int32(Entry["geometryCounts"].Number)) << Class;
		const FJson& Indices = Entry["vertexIndex"];
		ASSERT_EQ(size_t(3 * Cell.GetTriangleCount()), Indices.Array.size()) << Class;
		for (int32 Index = 0; Index < 15; Index++)
		{
			EXPECT_EQ(Cell.VertexIndex[Index], Index < int32(Indices.Array.size()) ? Indices.Int(Index) : 0) << Class << ", " << Index;
		}
	}
}

// Each of the 254 mixed cases, with corner values of different sizes so that every vertex sits at
// its own spot on its edge: the file's vertex row and the file's triangles, one after the other in
// the file's order. The two uniform cases have no surface.
TEST(VoxelRegularCellTriangulation, EveryMixedCaseGivesThePublishedTrianglesInTableOrder)
{
	const FJson& Tables = GetPublishedTables();
	for (int32 Case = 0; Case < 256; Case++)
	{
		float Values[8];
		for (int32 Corner = 0; Corner < 8; Corner++)
		{
			const float Size = float(Corner + 1) / 8.f;
			Values[Corner] = (Case >> Corner) & 1 ? -Size : 2.f * Size;
		}
		ASSERT_EQ(FTriangulation::GetCase(Values), Case);
		FTriangulation::FCell Cell;
		FTriangulation::Triangulate(Values, uint8(Case), Cell);

		const FJson& Row = Tables["regularVertexData"].Array[Case];
		const FJson& Data = Tables["regularCellData"].Array[Tables["regularCellClass"].Int(Case)];
		const FJson& Indices = Data["vertexIndex"];
		ASSERT_EQ(Cell.NumVertices, int32(Row.Array.size())) << Case;
		ASSERT_EQ(Cell.NumTriangles, int32(Indices.Array.size() / 3)) << Case;
		if (Case == 0 || Case == 255)
		{
			EXPECT_EQ(Cell.NumTriangles, 0);
			continue;
		}
		ASSERT_GT(Cell.NumTriangles, 0) << Case;
		for (int32 Vertex = 0; Vertex < Cell.NumVertices; Vertex++)
		{
			EXPECT_EQ(Cell.Vertices[Vertex], GetPublishedVertex(Row.Int(Vertex), Values)) << Case << ", vertex " << Vertex;
		}
		for (int32 Triangle = 0; Triangle < Cell.NumTriangles; Triangle++)
		{
			for (int32 Corner = 0; Corner < 3; Corner++)
			{
				const int32 Index = Indices.Int(3 * Triangle + Corner);
				EXPECT_EQ(Cell.Indices[3 * Triangle + Corner], Index) << Case << ", triangle " << Triangle;
				EXPECT_EQ(Cell.Vertices[Cell.Indices[3 * Triangle + Corner]], GetPublishedVertex(Row.Int(Index), Values)) << Case << ", triangle " << Triangle;
			}
		}
	}
}

// Corners 1, 2 and 4 inside (case 0x16): three corner triangles, in table order corner 4's,
// corner 1's, corner 2's. Corner 2's is a sliver (corners 3 and 6 lie far outside, so two of its
// vertices sit next to corner 2 itself) and the nearest to the target: it has too little area and
// is ignored, for the point and for the measure.
// Corner 4's and corner 1's are mirror images across x = z, where the target lies: their nearest
// points (0, 0, 0.5) and (0.5, 0, 0) are equally near, and the later in table order, corner 1's,
// wins. The triangulation used before (fanned face loops, corner 1's triangle first and corner
// 4's last) gave (0, 0, 0.5).
TEST(VoxelRegularCellTriangulation, ASliverIsIgnoredAndTheLaterOfTwoEquallyNearTrianglesWins)
{
	constexpr float E = 1.f / 4096.f;
	const float Values[8] = {E, -E, -E, 1.f, -E, E, 1.f, E};
	const FVector3f Target(0.125f, 0.75f, 0.125f);
	ASSERT_EQ(FTriangulation::GetCase(Values), 0x16);

	FTriangulation::FCell Cell;
	FTriangulation::Triangulate(Values, 0x16, Cell);
	ASSERT_EQ(Cell.NumTriangles, 3);
	float AreasSquared[3];
	float Distances[3];
	FVector3f Nearest[3];
	for (int32 Triangle = 0; Triangle < 3; Triangle++)
	{
		const FVector3f& V0 = Cell.Vertices[Cell.Indices[3 * Triangle + 0]];
		const FVector3f& V1 = Cell.Vertices[Cell.Indices[3 * Triangle + 1]];
		const FVector3f& V2 = Cell.Vertices[Cell.Indices[3 * Triangle + 2]];
		AreasSquared[Triangle] = ((V1 - V0) ^ (V2 - V0)).SizeSquared() / 4.f;
		Nearest[Triangle] = FMath::ClosestPointOnTriangleToPoint(Target, V0, V1, V2);
		Distances[Triangle] = (Nearest[Triangle] - Target).SizeSquared();
	}
	// The fixture is what the comment says it is.
	EXPECT_EQ(Nearest[0], FVector3f(0.f, 0.f, 0.5f));
	EXPECT_EQ(Nearest[1], FVector3f(0.5f, 0.f, 0.f));
	ASSERT_EQ(Distances[0], Distances[1]);
	EXPECT_LT(AreasSquared[2], FTriangulation::MinTriangleAreaSquared);
	EXPECT_LT(Distances[2], Distances[0]);
	EXPECT_GE(AreasSquared[0], FTriangulation::MinTriangleAreaSquared);
	EXPECT_EQ(AreasSquared[0], AreasSquared[1]);

	FTriangulation::FNearestPoint Point;
	ASSERT_TRUE(FTriangulation::FindNearestPoint(Cell, Target, FTriangulation::MinTriangleAreaSquared, Point));
	EXPECT_EQ(Point.Position, FVector3f(0.5f, 0.f, 0.f));
	EXPECT_EQ(Point.SurfaceMeasure, double(AreasSquared[0]) + double(AreasSquared[1]));

	// The volume scatter's cell step takes the same point and measures the cell by the two kept
	// triangles alone: a minimum area between the pair's and the three's measure rejects the cell.
	FVoxelVolumePointGeneration::FCellPoint CellPoint;
	ASSERT_TRUE(FVoxelVolumePointGeneration::FindCellPoint(Values, Target, CellPoint));
	EXPECT_EQ(CellPoint.Position, FVector3f(0.5f, 0.f, 0.f));
	EXPECT_EQ(CellPoint.SurfaceMeasure, Point.SurfaceMeasure);
	EXPECT_NE(CellPoint.Position, FVector3f(0.f, 0.f, 0.5f));

	// A threshold below the sliver keeps it, and its point is then the nearest.
	ASSERT_TRUE(FTriangulation::FindNearestPoint(Cell, Target, 0.f, Point));
	EXPECT_EQ(Point.Position, Nearest[2]);
}

// A NaN area (an infinite corner value) keeps no triangle, whatever the threshold.
TEST(VoxelRegularCellTriangulation, ANaNTriangleIsNeverKept)
{
	const float Values[8] = {-std::numeric_limits<float>::infinity(), 1, 1, 1, 1, 1, 1, 1};
	FTriangulation::FCell Cell;
	FTriangulation::Triangulate(Values, FTriangulation::GetCase(Values), Cell);
	ASSERT_EQ(Cell.NumTriangles, 1);
	FTriangulation::FNearestPoint Point;
	EXPECT_FALSE(FTriangulation::FindNearestPoint(Cell, FVector3f(0.5f), 0.f, Point));
	EXPECT_EQ(Point.SurfaceMeasure, 0.0);
}
