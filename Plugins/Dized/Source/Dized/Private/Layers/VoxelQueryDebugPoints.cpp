/*
 * Draws the sample points of a query, coloured by the average time per sample. There is a Draw
 * overload for height and volume queries, each as a regular grid or a sparse list, and all four
 * take their colour from the same ramp. Height samples are placed at their resulting height,
 * volume samples at the queried position.
 */
#include "Layers/VoxelQueryDebugPoints.h"
#include "Layers/VoxelLayers.h"
#include "Render/VoxelDebugDrawer.h"
#include "Startup/DizedConsoleVariables.h"

namespace VoxelQueryDebugPoints
{
	// Scales the nanoseconds per sample by the configured maximum. With a maximum of 100, 2
	// microseconds over 100 samples are 20 ns, so T is 0.2 and the colour is about (0.67, 1, 0).
	FLinearColor GetQueryDebugColor(const int64 NumSamples, const double Seconds)
	{
		const double MaxTime = GVoxelShowAllQueriesMaxTimeInNanoseconds.load();
		// The lower limit of one sample avoids a division by zero for an empty query.
		const float T = float(FMath::Clamp(1e9 / MaxTime * Seconds / double(FMath::Max<int64>(NumSamples, 1)), 0.0, 1.0));
		// Maps T to 0 to 1 within a segment. Each segment starts with the colour the previous one
		// ended on, so the ramp has no jumps.
		const auto Segment = [&](const float Start, const float Length)
		{
			return (T - Start) / Length;
		};
		if (T < 0.15f)
		{
			const float U = Segment(0.f, 0.15f);
			return FLinearColor(0.5f * U, 1.f, 0.2f - 0.2f * U, 1.f);
		}
		if (T < 0.3f)
		{
			const float U = Segment(0.15f, 0.15f);
			return FLinearColor(0.5f + 0.5f * U, 1.f, 0.f, 1.f);
		}
		if (T < 0.45f)
		{
			const float U = Segment(0.3f, 0.15f);
			return FLinearColor(1.f, 1.f - 0.3f * U, 0.f, 1.f);
		}
		if (T < 0.6f)
		{
			const float U = Segment(0.45f, 0.15f);
			return FLinearColor(1.f, 0.7f - 0.4f * U, 0.f, 1.f);
		}
		if (T < 0.75f)
		{
			const float U = Segment(0.6f, 0.15f);
			return FLinearColor(1.f, 0.3f - 0.3f * U, 0.f, 1.f);
		}
		if (T < 0.9f)
		{
			const float U = Segment(0.75f, 0.15f);
			return FLinearColor(1.f - 0.5f * U, 0.f, 0.8f * U, 1.f);
		}
		// Ends in black, which is also the colour of anything slower than the maximum.
		const float U = Segment(0.9f, 0.1f);
		return FLinearColor(0.5f - 0.5f * U, 0.f, 0.8f - 0.8f * U, 1.f);
	}

	// A NaN height would give an unusable position, so the point is drawn at zero.
	float HeightOrZero(const float Height)
	{
		return FMath::IsNaN(Height) ? 0.f : Height;
	}

	void Draw(const FVoxelHeightBulkQuery& Query, const double Seconds)
	{
		const FIntPoint Size = Query.Indices.Max - Query.Indices.Min;
		FVoxelDebugDrawer Drawer(Query.Query->Layers.World);
		// Widened before multiplying, so a large grid does not overflow 32 bits.
		Drawer.Color(GetQueryDebugColor(int64(Size.X) * Size.Y, Seconds));
		for (int32 Y = Query.Indices.Min.Y; Y < Query.Indices.Max.Y; Y++)
		{
			for (int32 X = Query.Indices.Min.X; X < Query.Indices.Max.X; X++)
			{
				// X and Y are absolute indices, not relative to Min: X 3, Y 2 with a stride of 16
				// reads entry 35.
				Drawer.DrawPoint(FVector(Query.Start.X + Query.Step * X, Query.Start.Y + Query.Step * Y, HeightOrZero(Query.Heights[X + Y * Query.Stride])));
			}
		}
	}

	void Draw(const FVoxelHeightSparseQuery& Query, const double Seconds)
	{
		FVoxelDebugDrawer Drawer(Query.Query->Layers.World);
		Drawer.Color(GetQueryDebugColor(Query.Num, Seconds));
		for (int32 Index = 0; Index < Query.Num; Index++)
		{
			// Positions are read by sample index, but the height may be stored elsewhere, so its
			// slot comes from GetOutputIndex.
			Drawer.DrawPoint(FVector(Query.Positions.X[Index], Query.Positions.Y[Index], HeightOrZero(Query.Heights[Query.GetOutputIndex(Index)])));
		}
	}

	void Draw(const FVoxelVolumeBulkQuery& Query, const double Seconds)
	{
		FVoxelDebugDrawer Drawer(Query.Query->Layers.World);
		Drawer.Color(GetQueryDebugColor(int64(Query.Indices.Count()), Seconds));
		for (int32 Z = Query.Indices.Min.Z; Z < Query.Indices.Max.Z; Z++)
		{
			for (int32 Y = Query.Indices.Min.Y; Y < Query.Indices.Max.Y; Y++)
			{
				for (int32 X = Query.Indices.Min.X; X < Query.Indices.Max.X; X++)
				{
					// Max is exclusive on each axis. Index Z 3 with a step of 50 lies 150 above
					// Start.
					Drawer.DrawPoint(Query.Start + FVector(X, Y, Z) * Query.Step);
				}
			}
		}
	}

	void Draw(const FVoxelVolumeSparseQuery& Query, const double Seconds)
	{
		FVoxelDebugDrawer Drawer(Query.Query->Layers.World);
		Drawer.Color(GetQueryDebugColor(Query.Num, Seconds));
		for (int32 Index = 0; Index < Query.Num; Index++)
		{
			Drawer.DrawPoint(FVector(Query.Positions.X[Index], Query.Positions.Y[Index], Query.Positions.Z[Index]));
		}
	}
}
