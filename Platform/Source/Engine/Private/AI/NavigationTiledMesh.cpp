/*
 * Holds triangle meshes by source id, sorts their walkable triangles into square XY tiles and
 * searches paths across shared edges with A*. Changing a source only marks the tiles under its old
 * and new bounds; Rebuild turns marked tiles into polygons and enters their edges in Edges.
 * Queries read just the built tiles and edges, so a change shows after the next Rebuild. A polygon
 * is referred to by tile key and index, and such a reference holds until its tile is rebuilt.
 */
#include "AI/NavigationTiledMesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <queue>

namespace
{
	size_t HashKey(const FInt64Vector& Key)
	{
		// Each step mixes in the hash so far, so swapping coordinates normally changes the result.
		// A collision costs time but not correctness, since the maps still compare whole keys.
		uint64 Hash = uint64(Key.X) * 0x9E3779B97F4A7C15ull;
		Hash ^= uint64(Key.Y) + 0x632BE59BD9B4E019ull + (Hash << 6) + (Hash >> 2);
		Hash ^= uint64(Key.Z) + 0x85157AF5ull + (Hash << 6) + (Hash >> 2);
		return size_t(Hash);
	}

	bool KeyLess(const FInt64Vector& A, const FInt64Vector& B)
	{
		if (A.X != B.X)
		{
			return A.X < B.X;
		}
		if (A.Y != B.Y)
		{
			return A.Y < B.Y;
		}
		return A.Z < B.Z;
	}

	std::pair<FInt64Vector, FInt64Vector> MakeEdge(const FInt64Vector& A, const FInt64Vector& B)
	{
		// Neighbouring triangles often run along their shared edge in opposite directions.
		// Ordering the ends gives A to B and B to A the same key, without which they would not be
		// linked.
		return KeyLess(A, B) ? std::make_pair(A, B) : std::make_pair(B, A);
	}

	// Welding snaps to the centimetre grid, so that equal points of two tiles get one key.
	FInt64Vector Weld(const FVector& Point)
	{
		// Halves round away from zero, so 10.5 becomes 11 and -10.5 becomes -11. Points weld by
		// grid position and not by distance: 10.4 and 10.6 stay apart as 10 and 11.
		return FInt64Vector(int64(std::llround(Point.X)), int64(std::llround(Point.Y)), int64(std::llround(Point.Z)));
	}


}

size_t FNavTiledMesh::FEdgeKeyHash::operator()(const std::pair<FInt64Vector, FInt64Vector>& Edge) const
{
	return HashKey(Edge.first) * 31 + HashKey(Edge.second);
}

size_t FNavTiledMesh::FPolyRefHash::operator()(const FPolyRef& Ref) const
{
	return size_t(Ref.Tile * 0x9E3779B97F4A7C15ull) ^ size_t(Ref.Index);
}

// A tile size of zero or less falls back to 1000, because coordinates are divided by it. The slope
// limit is kept as a cosine to compare with a unit normal's Z: 45 degrees gives about 0.707, and
// steeper faces have a smaller Z.
FNavTiledMesh::FNavTiledMesh(const double InTileSize, const double InMaxSlopeDegrees)
	: TileSize(InTileSize > 0 ? InTileSize : 1000.0)
	, MinWalkableNormalZ(std::cos(InMaxSlopeDegrees * PI / 180.0))
{
}

FNavTiledMesh::~FNavTiledMesh() = default;

uint64 FNavTiledMesh::GetTileKey(const int64 X, const int64 Y) const
{
	// X fills the high half and Y the low half. Going through uint32 stops a negative Y from
	// spreading its sign bits over X: tile (-1, 2) becomes 0xFFFFFFFF00000002. RebuildTile undoes
	// this packing, so change both together.
	return (uint64(uint32(int32(X))) << 32) | uint64(uint32(int32(Y)));
}

void FNavTiledMesh::DirtyTilesUnder(const FBox& Bounds)
{
	if (!Bounds.IsValid)
	{
		return;
	}
	// Flooring, unlike a plain cast, keeps negative positions out of tile 0: with a tile size of
	// 1000, -0.5 falls in tile -1.
	const int64 MinX = int64(std::floor(Bounds.Min.X / TileSize));
	const int64 MinY = int64(std::floor(Bounds.Min.Y / TileSize));
	const int64 MaxX = int64(std::floor(Bounds.Max.X / TileSize));
	const int64 MaxY = int64(std::floor(Bounds.Max.Y / TileSize));
	for (int64 X = MinX; X <= MaxX; X++)
	{
		for (int64 Y = MinY; Y <= MaxY; Y++)
		{
			DirtyTiles[GetTileKey(X, Y)] = true;
		}
	}
}

void FNavTiledMesh::SetSource(const uint64 Id, const TConstArrayView<FVector> Vertices, const TConstArrayView<int32> Indices)
{
	FSource& Source = Sources[Id];
	// The old bounds must be marked before they are overwritten. A source moving from tile 0 to
	// tile 3 needs both rebuilt, or its old triangles would stay in tile 0.
	DirtyTilesUnder(Source.Bounds);

	Source.Vertices.assign(Vertices.begin(), Vertices.end());
	Source.Indices.clear();
	Source.Bounds = FBox(ForceInit);
	const int32 NumVertices = Vertices.Num();
	for (int32 Index = 0; Index + 2 < Indices.Num(); Index += 3)
	{
		const int32 A = Indices[Index];
		const int32 B = Indices[Index + 1];
		const int32 C = Indices[Index + 2];
		if (A < 0 || B < 0 || C < 0 || A >= NumVertices || B >= NumVertices || C >= NumVertices)
		{
			continue;
		}
		Source.Indices.push_back(A);
		Source.Indices.push_back(B);
		Source.Indices.push_back(C);
		// Bounds grow from the corners of accepted triangles, so a vertex that no triangle uses
		// marks no tiles.
		Source.Bounds += Vertices[A];
		Source.Bounds += Vertices[B];
		Source.Bounds += Vertices[C];
	}
	DirtyTilesUnder(Source.Bounds);
}

void FNavTiledMesh::RemoveSource(const uint64 Id)
{
	const auto It = Sources.find(Id);
	if (It == Sources.end())
	{
		return;
	}
	DirtyTilesUnder(It->second.Bounds);
	Sources.erase(It);
}

bool FNavTiledMesh::HasSource(const uint64 Id) const
{
	return Sources.count(Id) > 0;
}

int32 FNavTiledMesh::Rebuild()
{
	std::vector<uint64> Keys;
	Keys.reserve(DirtyTiles.size());
	for (const auto& Element : DirtyTiles)
	{
		Keys.push_back(Element.first);
	}
	DirtyTiles.clear();
	// A fixed order keeps polygon indices, and so paths, the same from run to run.
	std::sort(Keys.begin(), Keys.end());
	for (const uint64 Key : Keys)
	{
		RebuildTile(Key);
	}
	// The member is a running total, while the return value counts this call alone. Tiles that end
	// up empty count in both.
	NumTilesRebuilt += int64(Keys.size());
	return int32(Keys.size());
}

int32 FNavTiledMesh::RebuildAll()
{
	for (const auto& Element : Sources)
	{
		DirtyTilesUnder(Element.second.Bounds);
	}
	// Built tiles are marked as well as those under sources, so a tile that no source covers any
	// longer is cleared too.
	for (const auto& Element : Tiles)
	{
		DirtyTiles[Element.first] = true;
	}
	return Rebuild();
}

int32 FNavTiledMesh::NumPolygons() const
{
	int32 Num = 0;
	for (const auto& Element : Tiles)
	{
		Num += int32(Element.second.Polys.size());
	}
	return Num;
}

void FNavTiledMesh::UnlinkTile(const uint64 Key, const FTile& Tile)
{
	for (int32 Index = 0; Index < int32(Tile.Polys.size()); Index++)
	{
		const FPoly& Poly = Tile.Polys[Index];
		for (int32 Side = 0; Side < 3; Side++)
		{
			const auto It = Edges.find(MakeEdge(Poly.Keys[Side], Poly.Keys[(Side + 1) % 3]));
			if (It == Edges.end())
			{
				continue;
			}
			std::vector<FPolyRef>& Refs = It->second;
			// References from other tiles on the same edge stay in the list. Indices must still
			// match the polygons that were linked, so this runs before the tile is replaced.
			Refs.erase(std::remove(Refs.begin(), Refs.end(), FPolyRef{Key, Index}), Refs.end());
			if (Refs.empty())
			{
				Edges.erase(It);
			}
		}
	}
}

void FNavTiledMesh::RebuildTile(const uint64 Key)
{
	if (const auto Old = Tiles.find(Key); Old != Tiles.end())
	{
		UnlinkTile(Key, Old->second);
		Tiles.erase(Old);
	}

	// The casts through int32 bring the sign back: a half of 0xFFFFFFFF becomes -1 again.
	const int64 TileX = int64(int32(uint32(Key >> 32)));
	const int64 TileY = int64(int32(uint32(Key)));
	const double MinX = double(TileX) * TileSize;
	const double MinY = double(TileY) * TileSize;
	const double MaxX = MinX + TileSize;
	const double MaxY = MinY + TileSize;

	FTile Tile;
	struct FTriangleKeyHash
	{
		size_t operator()(const std::array<FInt64Vector, 3>& Keys) const
		{
			return HashKey(Keys[0]) * 961 + HashKey(Keys[1]) * 31 + HashKey(Keys[2]);
		}
	};
	std::unordered_map<std::array<FInt64Vector, 3>, bool, FTriangleKeyHash> Seen;

	// Sources in id order, so that the tile's polygons come out the same whatever the map order.
	std::vector<uint64> SourceIds;
	for (const auto& Element : Sources)
	{
		const FBox& Bounds = Element.second.Bounds;
		// This is a coarse filter on the whole source; the centroid test below decides for each
		// triangle.
		if (Bounds.IsValid && Bounds.Max.X >= MinX && Bounds.Min.X < MaxX && Bounds.Max.Y >= MinY && Bounds.Min.Y < MaxY)
		{
			SourceIds.push_back(Element.first);
		}
	}
	std::sort(SourceIds.begin(), SourceIds.end());

	for (const uint64 Id : SourceIds)
	{
		const FSource& Source = Sources.at(Id);
		for (size_t Index = 0; Index + 2 < Source.Indices.size(); Index += 3)
		{
			FPoly Poly;
			for (int32 Corner = 0; Corner < 3; Corner++)
			{
				// Points are taken from the welded keys, so triangles that share a key also share
				// the exact corner position.
				Poly.Keys[Corner] = Weld(Source.Vertices[Source.Indices[Index + Corner]]);
				Poly.Points[Corner] = FVector(double(Poly.Keys[Corner].X), double(Poly.Keys[Corner].Y), double(Poly.Keys[Corner].Z));
			}
			const FVector Centroid = (Poly.Points[0] + Poly.Points[1] + Poly.Points[2]) / 3.0;
			// The centroid picks one owner, so a triangle across a border is not added twice. With
			// a tile size of 1000, corners at X 900, 1100 and 1300 give 1100, which is tile 1
			// although the triangle reaches into tile 0. The upper limit is exclusive: a centroid
			// at exactly 1000 is in tile 1.
			if (Centroid.X < MinX || Centroid.X >= MaxX || Centroid.Y < MinY || Centroid.Y >= MaxY)
			{
				continue;
			}
			// Welding can pull two corners of a small triangle together, which would leave an edge
			// from a point to itself.
			if (Poly.Keys[0] == Poly.Keys[1] || Poly.Keys[1] == Poly.Keys[2] || Poly.Keys[0] == Poly.Keys[2])
			{
				continue;
			}
			const FVector Normal = FVector::CrossProduct(Poly.Points[1] - Poly.Points[0], Poly.Points[2] - Poly.Points[0]);
			const double Length = Normal.Size();
			// Three different corners on one line have a zero normal, which must not reach the
			// division below.
			if (Length <= 1e-6)
			{
				continue;
			}
			// The absolute value ignores winding, so a flat triangle passes whether its normal
			// points up or down.
			if (std::abs(Normal.Z / Length) < MinWalkableNormalZ)
			{
				continue;
			}
			std::array<FInt64Vector, 3> Sorted = {Poly.Keys[0], Poly.Keys[1], Poly.Keys[2]};
			std::sort(Sorted.begin(), Sorted.end(), KeyLess);
			// Sorted corners make the same triangle match whatever its winding or first corner.
			// The copy from the lowest source id is kept.
			if (!Seen.emplace(Sorted, true).second)
			{
				continue;
			}
			Tile.Polys.push_back(Poly);
		}
	}

	if (Tile.Polys.empty())
	{
		return;
	}
	for (int32 Index = 0; Index < int32(Tile.Polys.size()); Index++)
	{
		const FPoly& Poly = Tile.Polys[Index];
		for (int32 Side = 0; Side < 3; Side++)
		{
			// Edges is shared by all tiles, so a matching edge in a neighbour tile joins the same
			// list and no separate step links tiles.
			Edges[MakeEdge(Poly.Keys[Side], Poly.Keys[(Side + 1) % 3])].push_back(FPolyRef{Key, Index});
		}
	}
	Tiles.emplace(Key, MoveTemp(Tile));
}

const FNavTiledMesh::FPoly* FNavTiledMesh::FindPoly(const FPolyRef& Ref) const
{
	const auto It = Tiles.find(Ref.Tile);
	// A reference to a tile that is gone, or an index past its polygons, gives null. The pointer
	// returned for a good one lasts until that tile is rebuilt.
	if (It == Tiles.end() || Ref.Index < 0 || Ref.Index >= int32(It->second.Polys.size()))
	{
		return nullptr;
	}
	return &It->second.Polys[Ref.Index];
}

bool FNavTiledMesh::FindNearestPoly(const FVector& Point, const FVector& Extent, FPolyRef& OutRef, FVector& OutLocation) const
{
	const int64 MinX = int64(std::floor((Point.X - Extent.X) / TileSize));
	const int64 MinY = int64(std::floor((Point.Y - Extent.Y) / TileSize));
	const int64 MaxX = int64(std::floor((Point.X + Extent.X) / TileSize));
	const int64 MaxY = int64(std::floor((Point.Y + Extent.Y) / TileSize));
	double BestDistance = -1;
	// A triangle's points may reach a neighbour tile: look one tile further.
	for (int64 X = MinX - 1; X <= MaxX + 1; X++)
	{
		for (int64 Y = MinY - 1; Y <= MaxY + 1; Y++)
		{
			const uint64 Key = GetTileKey(X, Y);
			const auto It = Tiles.find(Key);
			if (It == Tiles.end())
			{
				continue;
			}
			for (int32 Index = 0; Index < int32(It->second.Polys.size()); Index++)
			{
				const FPoly& Poly = It->second.Polys[Index];
				const FVector Closest = FMath::ClosestPointOnTriangleToPoint(Point, Poly.Points[0], Poly.Points[1], Poly.Points[2]);
				const FVector Delta = Closest - Point;
				// Extent is a half size, checked per axis. With (50, 50, 250), an offset of 200 in
				// Z passes but 60 in X does not.
				if (std::abs(Delta.X) > Extent.X || std::abs(Delta.Y) > Extent.Y || std::abs(Delta.Z) > Extent.Z)
				{
					continue;
				}
				const double Distance = Delta.SizeSquared();
				// The strict comparison keeps the first of equally near polygons, so the scan
				// order settles ties. When nothing fits, both outputs stay untouched.
				if (BestDistance < 0 || Distance < BestDistance)
				{
					BestDistance = Distance;
					OutRef = FPolyRef{Key, Index};
					OutLocation = Closest;
				}
			}
		}
	}
	return BestDistance >= 0;
}

bool FNavTiledMesh::ProjectPoint(const FVector& Point, const FVector& Extent, FVector& OutLocation) const
{
	FPolyRef Ref;
	return FindNearestPoly(Point, Extent, Ref, OutLocation);
}

bool FNavTiledMesh::FindPath(const FVector& Start, const FVector& End, TArray<FVector>& OutPoints, const FVector& Extent) const
{
	OutPoints.Reset();
	FPolyRef StartRef;
	FPolyRef EndRef;
	FVector StartLocation;
	FVector EndLocation;
	if (!FindNearestPoly(Start, Extent, StartRef, StartLocation) || !FindNearestPoly(End, Extent, EndRef, EndLocation))
	{
		return false;
	}

	const auto Centroid = [](const FPoly& Poly)
	{
		return (Poly.Points[0] + Poly.Points[1] + Poly.Points[2]) / 3.0;
	};
	struct FNode
	{
		double Cost = 0;
		FPolyRef Parent;
		bool bHasParent = false;
		bool bClosed = false;
	};
	std::unordered_map<FPolyRef, FNode, FPolyRefHash> Nodes;
	using FOpen = std::pair<double, std::pair<uint64, int32>>;
	// The smallest estimate comes out first; equal estimates are ordered by tile key and then
	// index, which keeps the choice repeatable.
	std::priority_queue<FOpen, std::vector<FOpen>, std::greater<FOpen>> Open;

	Nodes[StartRef] = FNode{};
	Open.push({FVector::Distance(StartLocation, EndLocation), {StartRef.Tile, StartRef.Index}});
	bool bFound = false;
	while (!Open.empty())
	{
		const FPolyRef Current{Open.top().second.first, Open.top().second.second};
		Open.pop();
		FNode& CurrentNode = Nodes[Current];
		// A cheaper route pushes a second entry and leaves the old one queued. That one surfaces
		// later, when the polygon is already closed, and is skipped.
		if (CurrentNode.bClosed)
		{
			continue;
		}
		CurrentNode.bClosed = true;
		// The search ends when the goal is taken from the queue, not when it is first reached,
		// since a cheaper route may still be waiting.
		if (Current == EndRef)
		{
			bFound = true;
			break;
		}
		const FPoly& Poly = *FindPoly(Current);
		// Steps are measured between centroids, except that the first starts at the projected
		// start and the last ends at the projected end.
		const FVector From = Current == StartRef ? StartLocation : Centroid(Poly);
		const double CurrentCost = CurrentNode.Cost;
		for (int32 Side = 0; Side < 3; Side++)
		{
			const auto It = Edges.find(MakeEdge(Poly.Keys[Side], Poly.Keys[(Side + 1) % 3]));
			if (It == Edges.end())
			{
				continue;
			}
			for (const FPolyRef& Next : It->second)
			{
				if (Next == Current)
				{
					continue;
				}
				const FPoly& NextPoly = *FindPoly(Next);
				const FVector To = Next == EndRef ? EndLocation : Centroid(NextPoly);
				const double Cost = CurrentCost + FVector::Distance(From, To);
				const auto Found = Nodes.find(Next);
				if (Found != Nodes.end() && (Found->second.bClosed || Found->second.Cost <= Cost))
				{
					continue;
				}
				FNode& NextNode = Nodes[Next];
				NextNode.Cost = Cost;
				NextNode.Parent = Current;
				NextNode.bHasParent = true;
				// The priority is the distance so far plus the straight line left: 300 travelled
				// and 400 to go gives 700. The straight line cannot exceed the remaining route, so
				// closed polygons need no reopening.
				Open.push({Cost + FVector::Distance(To, EndLocation), {Next.Tile, Next.Index}});
			}
		}
	}
	if (!bFound)
	{
		return false;
	}

	TArray<FVector> Reversed;
	Reversed.Add(EndLocation);
	FPolyRef Current = EndRef;
	// The start polygon has no parent, which ends the walk. If start and end share a polygon, the
	// path is just the two projected points.
	while (Nodes[Current].bHasParent)
	{
		const FPolyRef Parent = Nodes[Current].Parent;
		const FPoly& A = *FindPoly(Parent);
		const FPoly& B = *FindPoly(Current);
		// The midpoint of the edge the two triangles share.
		for (int32 Side = 0; Side < 3; Side++)
		{
			const FInt64Vector KA = A.Keys[Side];
			const FInt64Vector KB = A.Keys[(Side + 1) % 3];
			const bool bShared =
				(KA == B.Keys[0] || KA == B.Keys[1] || KA == B.Keys[2]) &&
				(KB == B.Keys[0] || KB == B.Keys[1] || KB == B.Keys[2]);
			if (bShared)
			{
				// An edge from (0, 0, 0) to (100, 0, 0) is crossed at (50, 0, 0). A route through
				// three triangles thus has four points: start, two crossings and end.
				Reversed.Add((A.Points[Side] + A.Points[(Side + 1) % 3]) * 0.5);
				break;
			}
		}
		Current = Parent;
	}
	Reversed.Add(StartLocation);
	for (int32 Index = Reversed.Num() - 1; Index >= 0; Index--)
	{
		OutPoints.Add(Reversed[Index]);
	}
	return true;
}
