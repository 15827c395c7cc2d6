#pragma once

#include "CoreMinimal.h"
#include "Math/TransformCalculus2D.h"

// Engine transforms in the 2D and single-precision forms the height code uses: matrices to
// transforms, 3D to 2D (yaw only), double to float. Pure functions, any thread.
namespace FVoxelUtilities
{
	// Scale from the row lengths, rotation from the normalized rows, translation from the last row.
	[[nodiscard]] FTransform MakeTransform(const FMatrix& Matrix);

	// Scale, then rotate by the yaw of the rotation's twist about Z, then translate; pitch and
	// roll are dropped.
	[[nodiscard]] FTransform2d MakeTransform2d(const FTransform& Transform);

	// The same six numbers, each rounded to the nearest float.
	[[nodiscard]] FTransform2f MakeTransform2f(const FTransform2d& Transform);
}
