/*
 * Finds, for a batch of positions, the volume chunks that sampling will read and the fractions to
 * interpolate with. Both Build overloads run BuildPlan and differ only in the transform they pass.
 * The other arrays hold one entry per position, but Chunks is packed with one to eight entries
 * each, so it must be walked in order alongside Masks.
 */
#include "Sculpt/Volume/VoxelSculptSamplePlan.h"
#include "ChunkTrees/VoxelVolumeChunkTree.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Buffers/VoxelTerminalBuffer.h"

namespace
{
	int32 FloorToChunk(const int32 Value)
	{
		// The shift rounds down for negatives too: sample -1 lands in chunk -1, where a division
		// by 8 would give 0.
		return Value >> 3;
	}

	template<typename TransformLambda>
	FVoxelSculptSamplePlan BuildPlan(
		const FVoxelVolumeChunkTree& Map,
		const FVoxelDoubleVectorBuffer& Positions,
		const FVoxelInt32Buffer* Indices,
		const double Offset,
		TransformLambda&& Transform)
	{
		FVoxelSculptSamplePlan Plan;
		const int32 Num = Positions.Num();
		Plan.Chunks.Reserve(int64(Num) * 8 <= MAX_int32 ? Num * 8 : Num);
		Plan.Masks.SetNumUninitialized(Num);
		Plan.Indices.SetNumUninitialized(Num);
		Plan.FracX.SetNumUninitialized(Num);
		Plan.FracY.SetNumUninitialized(Num);
		Plan.FracZ.SetNumUninitialized(Num);
		Plan.BaseX.SetNumUninitialized(Num);
		Plan.BaseY.SetNumUninitialized(Num);
		Plan.BaseZ.SetNumUninitialized(Num);

		bool bHasLast = false;
		FIntVector LastKey = FIntVector::ZeroValue;
		const void* LastChunk = nullptr;
		for (int32 Index = 0; Index < Num; Index++)
		{
			FVector3d P = Transform(FVector3d(Positions.X[Index], Positions.Y[Index], Positions.Z[Index]));
			P += FVector3d(Offset, Offset, Offset);

			int32 Base[3];
			int32 Ceil[3];
			float Frac[3];
			uint8 Mask = 0;
			for (int32 Axis = 0; Axis < 3; Axis++)
			{
				// Positions past int32 samples are clamped: they read no chunk of any sane tree.
				const double Value = FMath::Clamp(P[Axis], -2147483000., 2147483000.);
				const double Floor = FMath::FloorToDouble(Value);
				Base[Axis] = int32(Floor);
				Ceil[Axis] = int32(FMath::CeilToDouble(Value));
				Frac[Axis] = float(Value - Floor);
				// Bits 3 to 5 mark axes that lie between two samples, bits 0 to 2 axes whose two
				// samples are in different chunks. X = 7.25 has samples 7 and 8 in chunks 0 and 1,
				// so X contributes 9; X = 6.25 contributes only 8.
				if (Base[Axis] != Ceil[Axis])
				{
					Mask |= uint8(8 << Axis);
				}
				if (FloorToChunk(Base[Axis]) != FloorToChunk(Ceil[Axis]))
				{
					Mask |= uint8(1 << Axis);
				}
			}

			Plan.Masks[Index] = Mask;
			Plan.Indices[Index] = Indices ? (*Indices)[Index] : Index;
			Plan.FracX[Index] = Frac[0];
			Plan.FracY[Index] = Frac[1];
			Plan.FracZ[Index] = Frac[2];
			Plan.BaseX[Index] = Base[0];
			Plan.BaseY[Index] = Base[1];
			Plan.BaseZ[Index] = Base[2];

			for (int32 Corner = 0; Corner < 8; Corner++)
			{
				// A corner that steps along an axis without a chunk crossing would repeat an
				// earlier chunk, so it gets no entry.
				if (Corner & ~(Mask & 7))
				{
					continue;
				}
				FIntVector Key;
				for (int32 Axis = 0; Axis < 3; Axis++)
				{
					Key[Axis] = FloorToChunk((Corner >> Axis) & 1 ? Ceil[Axis] : Base[Axis]);
				}
				// Equal keys in a row reuse the last lookup, even a null one. The flag is needed
				// because the zero key is a real chunk.
				if (!bHasLast || Key != LastKey)
				{
					LastChunk = FVoxelVolumeChunkTree::FindChunk(&Map, Key.X, Key.Y, Key.Z);
					LastKey = Key;
					bHasLast = true;
				}
				Plan.Chunks.Add(LastChunk);
			}
		}
		return Plan;
	}
}

FVoxelSculptSamplePlan FVoxelSculptSamplePlan::Build(
	const FVoxelVolumeChunkTree& Map,
	const FVoxelDoubleVectorBuffer& Positions,
	const FVoxelInt32Buffer* Indices,
	const FTransform& Transform,
	const double Offset)
{
	const FQuat4d InverseRotation = FQuat4d(Transform.Rotation).Inverse();
	const FVector3d Scale(Transform.Scale);
	return BuildPlan(Map, Positions, Indices, Offset, [&](const FVector3d& Position)
	{
		// Offset is added after this, in the transform's local space.
		return InverseRotation.RotateVector(Position - Transform.Translation) / Scale;
	});
}

FVoxelSculptSamplePlan FVoxelSculptSamplePlan::Build(
	const FVoxelVolumeChunkTree& Map,
	const FVoxelDoubleVectorBuffer& Positions,
	const FVoxelInt32Buffer* Indices,
	const double Offset)
{
	return BuildPlan(Map, Positions, Indices, Offset, [](const FVector3d& Position)
	{
		return Position;
	});
}
