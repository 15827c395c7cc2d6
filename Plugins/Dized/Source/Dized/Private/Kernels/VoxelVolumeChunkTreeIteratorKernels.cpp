/*
 * Maps every point of a bulk volume query into the local space of a chunk tree and writes its
 * floor cell, fractions, flags and output index, plus one flat list of chunk pointers. Points run
 * with X fastest, then Y, then Z, in groups of lanes: vector code computes a group, then a scalar
 * loop appends its chunks lane by lane. The chunk list therefore follows the point order, and the
 * low three flag bits of a point tell how many entries belong to it.
 */
#include "Kernels/VoxelKernelSimd.h"
#include "Kernels/VoxelKernelSteps.h"
#include "Kernels/VoxelChunkTreeIteratorSteps.h"
#include "ChunkTrees/VoxelVolumeChunkTree.h"
#include "Kernels/VoxelVolumeChunkTreeIteratorKernels.h"

using namespace VOXEL_KERNEL_NAMESPACE;
using namespace VoxelKernels;

extern "C" void VOXEL_KERNEL_VARIANT(VoxelVolumeChunkTreeIterator_CreateIterator_Bulk)(
	const FVoxelVolumeBulkQuery& Query, const FVoxelVolumeTransform& Transform, const double LocalOffset, const void* ChunkTree,
	uint8* OutFlags, int32* OutIndices, float* OutAlphaX, float* OutAlphaY, float* OutAlphaZ, int32* OutX, int32* OutY, int32* OutZ,
	const void** OutChunks, int32* OutNumChunks)
{
	using namespace ChunkTreeIteration;

	const int32 Width = Query.Indices.MaxX - Query.Indices.MinX;
	const double Step = Query.Step;
	const double QX = Transform.Rotation.X;
	const double QY = Transform.Rotation.Y;
	const double QZ = Transform.Rotation.Z;
	const double QW = Transform.Rotation.W;
	const FVoxelVolumeChunkTree* Tree = static_cast<const FVoxelVolumeChunkTree*>(ChunkTree);
	auto FindChunk = [Tree](const int32 (&Key)[3]) { return FVoxelVolumeChunkTree::FindChunk(Tree, Key[0], Key[1], Key[2]); };

	TChunkCache<3> Cache;
	int32 NumChunks = 0;
	int32 RowStart = 0;
	// Testing Width here makes an empty or inverted X range skip all rows while the chunk count of
	// 0 is still written at the end.
	for (int32 Z = Query.Indices.MinZ; Z < Query.Indices.MaxZ && Width > 0; Z++)
	{
		const double DZ = (Query.Start.Z + Step * double(Z)) - Transform.Translation.Z;
		for (int32 Y = Query.Indices.MinY; Y < Query.Indices.MaxY; Y++, RowStart += Width)
		{
			const double DY = (Query.Start.Y + Step * double(Y)) - Transform.Translation.Y;
			// Unsigned products wrap for negative or large indices, where signed ones would be
			// undefined on overflow.
			const uint32 RowOffset = uint32(Y) * uint32(Query.StrideY) + uint32(Z) * uint32(Query.StrideZ);
			ForEachStep(Width, [&](const int32 Column, const int32 Count)
			{
				const FIntV X = (FIntV)((FUIntV)LaneIndices() + uint32(Query.Indices.MinX + Column));
				const FDoubleV DX = (Splat(Query.Start.X) + Splat(Step) * ToDouble(X)) - Splat(Transform.Translation.X);
				const FDoubleV VY = Splat(DY);
				const FDoubleV VZ = Splat(DZ);
				// The inverse rotation of (DX, DY, DZ) by the quaternion as it stands (not normalised).
				const FDoubleV TX = Splat(2.0) * (Splat(QZ) * VY - Splat(QY) * VZ);
				const FDoubleV TY = Splat(2.0) * (Splat(QX) * VZ - Splat(QZ) * DX);
				const FDoubleV TZ = Splat(2.0) * (Splat(QY) * DX - Splat(QX) * VY);
				const FDoubleV RX = (DX + Splat(QW) * TX) + (Splat(QZ) * TY - Splat(QY) * TZ);
				const FDoubleV RY = (VY + Splat(QW) * TY) + (Splat(QX) * TZ - Splat(QZ) * TX);
				const FDoubleV RZ = (VZ + Splat(QW) * TZ) + (Splat(QY) * TX - Splat(QX) * TY);
				// Scale is divided out after the translation and the rotation are undone, and
				// LocalOffset is added last, so it counts in local cells.
				const FAxis AxisX = SplitAxis(RX / Splat(double(Transform.Scale.X)) + Splat(LocalOffset));
				const FAxis AxisY = SplitAxis(RY / Splat(double(Transform.Scale.Y)) + Splat(LocalOffset));
				const FAxis AxisZ = SplitAxis(RZ / Splat(double(Transform.Scale.Z)) + Splat(LocalOffset));
				// A chunk spans 8 cells per axis, and the arithmetic shift rounds down, so cell -1
				// lies in chunk -1. Bits 1, 2 and 4 mark axes whose floor and ceil fall in
				// different chunks, bits 8, 16 and 32 axes where they are different cells. With
				// floor 7 and ceil 8 on X alone, the flags are 1 + 8 = 9.
				const FIntV Flags = BitIfDifferent(AxisX.Floor >> 3, AxisX.Ceil >> 3, 1) | BitIfDifferent(AxisY.Floor >> 3, AxisY.Ceil >> 3, 2)
					| BitIfDifferent(AxisZ.Floor >> 3, AxisZ.Ceil >> 3, 4) | BitIfDifferent(AxisX.Floor, AxisX.Ceil, 8)
					| BitIfDifferent(AxisY.Floor, AxisY.Ceil, 16) | BitIfDifferent(AxisZ.Floor, AxisZ.Ceil, 32);

				// Per-point outputs are packed by visiting order; only the values in OutIndices
				// follow the strides of the query.
				const int32 Position = RowStart + Column;
				StoreLanes(OutFlags + Position, __builtin_convertvector(Flags, FUInt8V), Count);
				StoreLanes(OutIndices + Position, WrappingIndex(X, RowOffset), Count);
				StoreLanes(OutAlphaX + Position, AxisX.Alpha, Count);
				StoreLanes(OutAlphaY + Position, AxisY.Alpha, Count);
				StoreLanes(OutAlphaZ + Position, AxisZ.Alpha, Count);
				StoreLanes(OutX + Position, AxisX.Floor, Count);
				StoreLanes(OutY + Position, AxisY.Floor, Count);
				StoreLanes(OutZ + Position, AxisZ.Floor, Count);

				for (int32 Lane = 0; Lane < Count; Lane++)
				{
					const int32 Key[3] = {AxisX.Floor[Lane] >> 3, AxisY.Floor[Lane] >> 3, AxisZ.Floor[Lane] >> 3};
					const int32 ChunkFlags = Flags[Lane] & 7;
					// Corner k steps +1 along X for bit 1, Y for bit 2, Z for bit 4; the corners needed are the subsets of
					// the chunk flags, visited in increasing order by the subset step (k - flags) & flags.
					for (int32 Corner = 0;; Corner = (Corner - ChunkFlags) & ChunkFlags)
					{
						// Chunk flags 5 visit corners 0, 1, 4 and 5. A point adds 1, 2, 4 or 8
						// entries, so OutChunks needs room for eight per point in the worst case.
						OutChunks[NumChunks++] = Cache.Resolve({Key[0] + (Corner & 1), Key[1] + ((Corner >> 1) & 1), Key[2] + ((Corner >> 2) & 1)}, FindChunk);
						if (Corner == ChunkFlags)
						{
							break;
						}
					}
				}
			});
		}
	}
	*OutNumChunks = NumChunks;
}
