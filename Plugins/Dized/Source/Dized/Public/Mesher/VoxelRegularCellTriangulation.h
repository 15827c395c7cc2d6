#pragma once

#include "CoreMinimal.h"

// The surface inside one cube of a sampled distance grid, as the Transvoxel regular cells
// triangulate it: the sign case of the eight corners picks one of 16 equivalence classes, which
// gives the triangles as triples of the case's vertices; each vertex lies on a crossed cube edge,
// where the linear interpolation of the edge's corner values is zero. Vertices and triangles keep
// the order of the published tables, so anything that breaks ties by triangle order (the nearest
// point of the scatterers) gives the same answer wherever the tables are used.
//
//     const uint8 Case = FVoxelRegularCellTriangulation::GetCase(Values);
//     FVoxelRegularCellTriangulation::FCell Cell;
//     FVoxelRegularCellTriangulation::Triangulate(Values, Case, Cell);
//     FVoxelRegularCellTriangulation::FNearestPoint Nearest;
//     if (FVoxelRegularCellTriangulation::FindNearestPoint(Cell, Target, FVoxelRegularCellTriangulation::MinTriangleAreaSquared, Nearest)) { ... }
//
// Corner n of a cube lies at (n & 1, (n >> 1) & 1, (n >> 2) & 1) in cube units; bit n of a case is
// set when corner n's value is negative (inside the matter). Pure functions of their arguments,
// callable from any thread; nothing is allocated.
struct DIZED_API FVoxelRegularCellTriangulation
{
	// One equivalence class: the high nibble of GeometryCounts is the vertex count, the low nibble
	// the triangle count; VertexIndex holds three indices into the case's vertex row per triangle.
	struct FCellData
	{
		uint8 GeometryCounts = 0;
		uint8 VertexIndex[15] = {};

		int32 GetVertexCount() const { return GeometryCounts >> 4; }
		int32 GetTriangleCount() const { return GeometryCounts & 0x0F; }
	};

	// Case -> class.
	static const uint8 CellClass[256];
	static const FCellData CellData[16];
	// Per case, one code per vertex: the low byte names the edge's corners (high nibble the lower
	// corner A, low nibble B = A + 2^axis); the high byte is vertex reuse data, unused here.
	static const uint16 VertexData[256][12];

	static constexpr int32 MaxVertices = 12;
	static constexpr int32 MaxTriangles = 5;

	// Triangles whose squared area is below this carry no surface: their nearest point is noise.
	static constexpr float MinTriangleAreaSquared = 1.0000001e-06f;

	[[nodiscard]] static uint8 GetCase(const float (&Values)[8])
	{
		uint32 Case = 0;
		for (int32 Corner = 0; Corner < 8; Corner++)
		{
			Case |= uint32(Values[Corner] < 0.f) << Corner;
		}
		return uint8(Case);
	}

	// The corners of vertex Code's edge, A below B.
	[[nodiscard]] static int32 GetCornerA(const uint16 Code) { return (Code >> 4) & 0x0F; }
	[[nodiscard]] static int32 GetCornerB(const uint16 Code) { return Code & 0x0F; }

	// One triangulated cube, in cube units.
	struct FCell
	{
		int32 NumVertices = 0;
		int32 NumTriangles = 0;
		FVector3f Vertices[MaxVertices];
		// Three per triangle, into Vertices, in table order; the class's own row.
		const uint8* Indices = nullptr;
	};
	// Case must be GetCase(Values), passed in because callers usually have it already; cases 0 and
	// 255 give no vertex and no triangle.
	static void Triangulate(const float (&Values)[8], uint8 Case, FCell& OutCell);

	struct FNearestPoint
	{
		FVector3f Position = FVector3f::ZeroVector;
		// The sum of the squared areas of the triangles kept.
		double SurfaceMeasure = 0.0;
	};
	// The point of the cube's surface nearest to Target, over the triangles whose squared area is
	// at least MinAreaSquared (a NaN area is never kept), in table order: on equal distances the
	// later triangle wins. False when no kept triangle gives a point (none kept: the measure is 0).
	[[nodiscard]] static bool FindNearestPoint(const FCell& Cell, const FVector3f& Target, float MinAreaSquared, FNearestPoint& OutPoint);
};
