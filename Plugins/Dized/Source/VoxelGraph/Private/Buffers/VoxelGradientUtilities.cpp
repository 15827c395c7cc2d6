/*
 * Estimates gradients and normals by central differences in two stages. The split functions turn
 * each position into 4 neighbours in 2D or 6 in 3D, half a step away along each axis. The caller
 * samples a function at those points and hands the results to a collapse function, which turns
 * each group back into one vector. Both stages rely on the same neighbour order, minus then plus
 * for X, then Y, then Z, and must be given the same Step.
 */
#include "Buffers/VoxelGradientUtilities.h"

namespace
{
	// Member Axis of the neighbours of every position: -H and +H on their own axis, the position's
	// value on the others.
	template <int32 NumNeighbours, int32 Axis, typename T>
	void SplitAxis(const FVoxelTerminalBuffer& In, FVoxelTerminalBuffer& Out, const int32 NumPositions, const T H)
	{
		// Values are reached through raw pointers, so T must be the type the buffers store, and
		// Out must already have room for NumPositions * NumNeighbours values.
		const T* Values = static_cast<const T*>(In.GetRawData());
		const int32 Mask = In.GetIndexMask();
		T* Result = static_cast<T*>(Out.GetRawData());
		for (int32 Index = 0; Index < NumPositions; Index++)
		{
			// With an index mask of 0, one stored value serves all positions.
			const T Value = Values[Index & Mask];
			T* Neighbours = Result + int64(Index) * NumNeighbours;
			for (int32 Neighbour = 0; Neighbour < NumNeighbours; Neighbour++)
			{
				// For position (10, 20) and H = 1 in 2D, the X pass writes 9, 11, 10, 10 and the Y
				// pass writes 20, 20, 19, 21. Together they give the points (9, 20), (11, 20),
				// (10, 19), (10, 21).
				Neighbours[Neighbour] = Neighbour == 2 * Axis ? Value - H : Neighbour == 2 * Axis + 1 ? Value + H : Value;
			}
		}
	}

	template <typename BufferType, typename T>
	BufferType Split2D(const BufferType& Positions, const float Step)
	{
		// Half a step each way puts the two samples of an axis exactly Step apart, the distance
		// Collapse divides by.
		const T H = T(Step * 0.5f);
		const int32 Num = Positions.Num();
		BufferType Result;
		Result.Allocate(4 * Num);
		SplitAxis<4, 0, T>(Positions.X, Result.X, Num, H);
		SplitAxis<4, 1, T>(Positions.Y, Result.Y, Num, H);
		return Result;
	}

	template <typename BufferType, typename T>
	BufferType Split3D(const BufferType& Positions, const float Step)
	{
		const T H = T(Step * 0.5f);
		const int32 Num = Positions.Num();
		BufferType Result;
		Result.Allocate(6 * Num);
		SplitAxis<6, 0, T>(Positions.X, Result.X, Num, H);
		SplitAxis<6, 1, T>(Positions.Y, Result.Y, Num, H);
		SplitAxis<6, 2, T>(Positions.Z, Result.Z, Num, H);
		return Result;
	}

	// Calls Write(Index, Gradient) for every position, or gives the single zero of a sample count
	// that does not match.
	template <int32 NumNeighbours, typename BufferType, typename LambdaType>
	BufferType Collapse(const FVoxelFloatBuffer& Samples, const int32 Num, const float Step, LambdaType&& Write)
	{
		BufferType Result;
		// For 10 positions in 2D exactly 40 samples are expected; a buffer with a single sample
		// therefore gives one zero vector. The product is taken in 64 bits so that a large Num
		// cannot wrap into a match.
		if (Num < 0 || int64(Samples.Num()) != int64(NumNeighbours) * Num)
		{
			Result.AllocateZeroed(1);
			return Result;
		}
		Result.Allocate(Num);
		const float* Data = static_cast<const float*>(Samples.GetRawData());
		for (int32 Index = 0; Index < Num; Index++)
		{
			const float* S = Data + int64(Index) * NumNeighbours;
			float Gradient[NumNeighbours / 2];
			for (int32 Axis = 0; Axis < NumNeighbours / 2; Axis++)
			{
				// Plus sample minus minus sample: 3 and 7 with Step 2 give a slope of 2. Step must
				// not be 0.
				Gradient[Axis] = (S[2 * Axis + 1] - S[2 * Axis]) / Step;
			}
			Write(Result, Index, Gradient);
		}
		return Result;
	}

	void WriteVector(FVoxelVectorBuffer& Result, const int32 Index, const FVector3f& Vector)
	{
		Result.X.Edit(Index) = Vector.X;
		Result.Y.Edit(Index) = Vector.Y;
		Result.Z.Edit(Index) = Vector.Z;
	}
}

FVoxelVector2DBuffer FVoxelGradientUtilities::SplitPositions2D(const FVoxelVector2DBuffer& Positions, const float Step)
{
	return Split2D<FVoxelVector2DBuffer, float>(Positions, Step);
}

// Positions stay in double because far from the origin a float cannot hold the offset: near
// 100,000,000 neighbouring floats are 8 apart, so adding 0.5 would change nothing.
FVoxelDoubleVector2DBuffer FVoxelGradientUtilities::SplitPositions2D_Double(const FVoxelDoubleVector2DBuffer& Positions, const float Step)
{
	return Split2D<FVoxelDoubleVector2DBuffer, double>(Positions, Step);
}

FVoxelVectorBuffer FVoxelGradientUtilities::SplitPositions3D(const FVoxelVectorBuffer& Positions, const float Step)
{
	return Split3D<FVoxelVectorBuffer, float>(Positions, Step);
}

FVoxelDoubleVectorBuffer FVoxelGradientUtilities::SplitPositions3D_Double(const FVoxelDoubleVectorBuffer& Positions, const float Step)
{
	return Split3D<FVoxelDoubleVectorBuffer, double>(Positions, Step);
}

FVoxelVector2DBuffer FVoxelGradientUtilities::CollapseGradient2D(const FVoxelFloatBuffer& Samples, const int32 Num, const float Step)
{
	return Collapse<4, FVoxelVector2DBuffer>(Samples, Num, Step, [](FVoxelVector2DBuffer& Result, const int32 Index, const float* Gradient)
	{
		Result.X.Edit(Index) = Gradient[0];
		Result.Y.Edit(Index) = Gradient[1];
	});
}

FVoxelVectorBuffer FVoxelGradientUtilities::CollapseNormal2D(const FVoxelFloatBuffer& Samples, const int32 Num, const float Step)
{
	return Collapse<4, FVoxelVectorBuffer>(Samples, Num, Step, [](FVoxelVectorBuffer& Result, const int32 Index, const float* Gradient)
	{
		// Treats the samples as heights: the normal leans away from the rising side, and Z stays 1
		// before scaling. A gradient of (0.75, 0) gives (-0.75, 0, 1) with squared length 1.5625,
		// which scales to (-0.6, 0, 0.8).
		const FVector3f Normal(-Gradient[0], -Gradient[1], 1.f);
		const float SquaredLength = Normal.X * Normal.X + Normal.Y * Normal.Y + Normal.Z * Normal.Z;
		// Flat ground gives exactly (0, 0, 1) and is written without a square root or division.
		if (SquaredLength == 1.f)
		{
			WriteVector(Result, Index, Normal);
		}
		else if (SquaredLength < 1.e-8f)
		{
			WriteVector(Result, Index, FVector3f(0.f));
		}
		else
		{
			WriteVector(Result, Index, Normal / std::sqrt(SquaredLength));
		}
	});
}

FVoxelVectorBuffer FVoxelGradientUtilities::CollapseGradient3D(const FVoxelFloatBuffer& Samples, const int32 Num, const float Step)
{
	return Collapse<6, FVoxelVectorBuffer>(Samples, Num, Step, [](FVoxelVectorBuffer& Result, const int32 Index, const float* Gradient)
	{
		WriteVector(Result, Index, FVector3f(Gradient[0], Gradient[1], Gradient[2]));
	});
}

FVoxelVectorBuffer FVoxelGradientUtilities::CollapseNormal3D(const FVoxelFloatBuffer& Samples, const int32 Num, const float Step)
{
	return Collapse<6, FVoxelVectorBuffer>(Samples, Num, Step, [](FVoxelVectorBuffer& Result, const int32 Index, const float* Gradient)
	{
		// Here the normal is the gradient itself, not negated, so it points towards rising values:
		// (0, 3, 4) becomes (0, 0.6, 0.8). The squares are summed in double, where a component of
		// 1e20 does not overflow as it would in float.
		const FVector Vector(Gradient[0], Gradient[1], Gradient[2]);
		const double SquaredLength = Vector.X * Vector.X + Vector.Y * Vector.Y + Vector.Z * Vector.Z;
		if (SquaredLength == 1.)
		{
			WriteVector(Result, Index, FVector3f(Vector));
		}
		else if (SquaredLength < double(1.e-8f))
		{
			WriteVector(Result, Index, FVector3f(0.f));
		}
		else
		{
			WriteVector(Result, Index, FVector3f(Vector / std::sqrt(SquaredLength)));
		}
	});
}
