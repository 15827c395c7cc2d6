#include "Helpers/PCGMarchingSquares.h"

namespace
{
	// A crossing lies on one grid edge and joins the crossings of at most the two cells sharing it.
	struct FCrossing
	{
		FVector2D Position;
		int32 Links[2] = {-1, -1};
		bool bVisited = false;

		int32 NumLinks() const
		{
			return (Links[0] >= 0 ? 1 : 0) + (Links[1] >= 0 ? 1 : 0);
		}
	};

	// Cell edges: 0 bottom (c0-c1), 1 right (c1-c2), 2 top (c3-c2), 3 left (c0-c3), corners
	// c0 (x, y), c1 (x + 1, y), c2 (x + 1, y + 1), c3 (x, y + 1); bit n of a case: corner n above.
	// Up to two segments per case, -1 ending the list; saddles (5, 10) are chosen at run time.
	constexpr int8 GSegments[16][4] = {
		{-1, -1, -1, -1},
		{3, 0, -1, -1},
		{0, 1, -1, -1},
		{3, 1, -1, -1},
		{1, 2, -1, -1},
		{-1, -1, -1, -1},
		{0, 2, -1, -1},
		{3, 2, -1, -1},
		{2, 3, -1, -1},
		{0, 2, -1, -1},
		{-1, -1, -1, -1},
		{1, 2, -1, -1},
		{1, 3, -1, -1},
		{0, 1, -1, -1},
		{0, 3, -1, -1},
		{-1, -1, -1, -1},
	};
}

TArray<PCGMarchingSquares::FIsoline> PCGMarchingSquares::ExtractIsolines(const TConstArrayView<double> Values, const int32 SizeX, const int32 SizeY, const double IsoValue, const int32 MinPoints)
{
	TArray<FIsoline> Lines;
	if (SizeX < 2 || SizeY < 2 || int64(SizeX) * int64(SizeY) != int64(Values.Num()) || FMath::IsNaN(IsoValue))
	{
		return Lines;
	}

	const auto Value = [&](const int32 X, const int32 Y) { return Values[int64(X) * SizeY + Y]; };
	// Edges along X first (x < SizeX - 1, all y), then edges along Y (all x, y < SizeY - 1).
	const int64 NumEdgesX = int64(SizeX - 1) * SizeY;
	const int64 NumEdges = NumEdgesX + int64(SizeX) * (SizeY - 1);
	if (NumEdges > MAX_int32)
	{
		// Crossings are counted in 32 bits.
		return Lines;
	}
	TArray64<int32> EdgeToCrossing;
	EdgeToCrossing.Init(-1, NumEdges);
	TArray<FCrossing> Crossings;

	const auto GetCrossing = [&](const int32 X, const int32 Y, const bool bAlongX) -> int32
	{
		const int64 Edge = bAlongX ? int64(X) * SizeY + Y : NumEdgesX + int64(X) * (SizeY - 1) + Y;
		int32& Index = EdgeToCrossing[Edge];
		if (Index < 0)
		{
			const double A = Value(X, Y);
			const double B = bAlongX ? Value(X + 1, Y) : Value(X, Y + 1);
			const double T = FMath::Clamp((IsoValue - A) / (B - A), 0.0, 1.0);
			Index = Crossings.Num();
			Crossings.AddDefaulted_GetRef().Position = bAlongX ? FVector2D(X + T, Y) : FVector2D(X, Y + T);
		}
		return Index;
	};
	const auto Link = [&](const int32 A, const int32 B)
	{
		for (const auto& [From, To] : {TPair<int32, int32>(A, B), TPair<int32, int32>(B, A)})
		{
			int32* Links = Crossings[From].Links;
			(Links[0] < 0 ? Links[0] : Links[1]) = To;
		}
	};

	for (int32 X = 0; X < SizeX - 1; X++)
	{
		for (int32 Y = 0; Y < SizeY - 1; Y++)
		{
			const double Corners[4] = {Value(X, Y), Value(X + 1, Y), Value(X + 1, Y + 1), Value(X, Y + 1)};
			int32 Case = 0;
			bool bHasNaN = false;
			for (int32 Corner = 0; Corner < 4; Corner++)
			{
				bHasNaN |= FMath::IsNaN(Corners[Corner]);
				Case |= Corners[Corner] >= IsoValue ? 1 << Corner : 0;
			}
			if (bHasNaN || Case == 0 || Case == 15)
			{
				continue;
			}

			int8 Segments[4];
			FMemory::Memcpy(Segments, GSegments[Case], sizeof(Segments));
			if (Case == 5 || Case == 10)
			{
				// The centre decides which diagonal the above region holds.
				const bool bCentreAbove = (Corners[0] + Corners[1] + Corners[2] + Corners[3]) * 0.25 >= IsoValue;
				const bool bIsolateC0C2 = (Case == 5) != bCentreAbove;
				const int8 IsolateC0C2[4] = {3, 0, 1, 2};
				const int8 IsolateC1C3[4] = {0, 1, 2, 3};
				FMemory::Memcpy(Segments, bIsolateC0C2 ? IsolateC0C2 : IsolateC1C3, sizeof(Segments));
			}

			const auto EdgeCrossing = [&](const int32 CellEdge)
			{
				switch (CellEdge)
				{
				case 0: return GetCrossing(X, Y, true);
				case 1: return GetCrossing(X + 1, Y, false);
				case 2: return GetCrossing(X, Y + 1, true);
				default: return GetCrossing(X, Y, false);
				}
			};
			for (int32 Segment = 0; Segment < 4 && Segments[Segment] >= 0; Segment += 2)
			{
				Link(EdgeCrossing(Segments[Segment]), EdgeCrossing(Segments[Segment + 1]));
			}
		}
	}

	const auto Walk = [&](const int32 Start, const bool bClosed)
	{
		FIsoline Line;
		Line.bClosed = bClosed;
		int32 Previous = -1;
		int32 Current = Start;
		while (Current >= 0 && !Crossings[Current].bVisited)
		{
			FCrossing& Crossing = Crossings[Current];
			Crossing.bVisited = true;
			Line.Points.Add(Crossing.Position);
			const int32 Next = Crossing.Links[0] != Previous ? Crossing.Links[0] : Crossing.Links[1];
			Previous = Current;
			Current = Next;
		}
		if (Line.Points.Num() >= FMath::Max(MinPoints, 1))
		{
			Lines.Add(MoveTemp(Line));
		}
	};
	for (int32 Index = 0; Index < Crossings.Num(); Index++)
	{
		if (!Crossings[Index].bVisited && Crossings[Index].NumLinks() == 1)
		{
			Walk(Index, false);
		}
	}
	for (int32 Index = 0; Index < Crossings.Num(); Index++)
	{
		if (!Crossings[Index].bVisited)
		{
			Walk(Index, true);
		}
	}
	return Lines;
}
