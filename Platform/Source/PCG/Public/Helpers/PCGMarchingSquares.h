#pragma once

#include "CoreMinimal.h"

// Iso-lines of a grid of values by marching squares: every line where the values cross IsoValue,
// as points in grid coordinates (x along the first axis, in vertices) lying on the grid's edges.
//
//     // Heights[x * SizeY + y] is the value of vertex (x, y).
//     for (const PCGMarchingSquares::FIsoline& Line : PCGMarchingSquares::ExtractIsolines(Heights, SizeX, SizeY, 300.0, 1)) {...}
//
// A vertex is above the line when its value is at least IsoValue. Open lines run from one border
// crossing to another, starting at the end met first in vertex order (x outer, y inner); closed
// lines list each point once (the last is not the first again) and start at their first crossing
// in that order. A saddle cell joins its two above corners when the mean of its four values is
// above. Cells with a NaN corner hold no line. Lines of fewer than MinPoints points are dropped.
// The same grid always gives the same lines in the same order. Reentrant; any thread.
namespace PCGMarchingSquares
{
	struct FIsoline
	{
		TArray<FVector2D> Points;
		bool bClosed = false;
	};

	// Values holds SizeX * SizeY values; another count, a size under 2 or more than 2^31 - 1 grid
	// edges gives no lines.
	PCG_API TArray<FIsoline> ExtractIsolines(TConstArrayView<double> Values, int32 SizeX, int32 SizeY, double IsoValue, int32 MinPoints);
}
