/*
 * Prepares blended reads of a height chunk tree for a 2D grid of query points. Each point is moved
 * into the tree's local space and split into a cell and a fraction per axis, which are stored with
 * its flags and output index. The chunks its corners fall in are then appended to one packed list.
 * That list has no per-point offsets, so a reader must walk it in point order and use flag bits 1
 * and 2 to know how many entries each point has.
 */
#include "Kernels/VoxelKernelSimd.h"
#include "Kernels/VoxelKernelSteps.h"
#include "Kernels/VoxelChunkTreeIteratorSteps.h"
#include "ChunkTrees/VoxelHeightChunkTree.h"
#include "Kernels/VoxelHeightChunkTreeIteratorKernels.h"

using namespace VOXEL_KERNEL_NAMESPACE;
using namespace VoxelKernels;

// The per-point arrays need one element per grid point, and OutChunks needs room for four per
// point, the case where both axes cross a chunk border.
extern "C" void VOXEL_KERNEL_VARIANT(VoxelHeightChunkTreeIterator_CreateIterator_Bulk)(
	const FVoxelHeightBulkQuery& Query, const FVoxelHeightTransform& Transform, const double LocalOffset, const void* ChunkTree,
	uint8* OutFlags, int32* OutIndices, float* OutAlphaX, float* OutAlphaY, int32* OutX, int32* OutY, const void** OutChunks, int32* OutNumChunks)
{
	using namespace ChunkTreeIteration;

	const int32 Width = Query.Indices.MaxX - Query.Indices.MinX;
	const double Step = Query.Step;
	const double Cos = Transform.RotationCos;
	const double Sin = Transform.RotationSin;
	const double ScaleX = Transform.ScaleX;
	const double ScaleY = Transform.ScaleY;
	const FVoxelHeightChunkTree* Tree = static_cast<const FVoxelHeightChunkTree*>(ChunkTree);
	auto FindChunk = [Tree](const int32 (&Key)[2]) { return FVoxelHeightChunkTree::FindChunk(Tree, Key[0], Key[1]); };

	TChunkCache<2> Cache;
	int32 NumChunks = 0;
	int32 RowStart = 0;
	for (int32 Y = Query.Indices.MinY; Y < Query.Indices.MaxY && Width > 0; Y++, RowStart += Width)
	{
		const double DY = (Query.Start.Y + Step * double(Y)) - Transform.TranslationY;
		const uint32 RowOffset = uint32(Y) * uint32(Query.StrideY);
		ForEachStep(Width, [&](const int32 Column, const int32 Count)
		{
			const FIntV X = (FIntV)((FUIntV)LaneIndices() + uint32(Query.Indices.MinX + Column));
			const FDoubleV DX = (Splat(Query.Start.X) + Splat(Step) * ToDouble(X)) - Splat(Transform.TranslationX);
			// Undoes the translation, then the rotation, then the scale. At 90 degrees with scale
			// 1 and no offset, DX = 0 and DY = 10 give LocalX = 10 and LocalY = 0.
			const FDoubleV LocalX = (Splat(Cos) * DX + Splat(Sin * DY)) / Splat(ScaleX) + Splat(LocalOffset);
			const FDoubleV LocalY = (Splat(Cos * DY) - Splat(Sin) * DX) / Splat(ScaleY) + Splat(LocalOffset);
			const FAxis AxisX = SplitAxis(LocalX);
			const FAxis AxisY = SplitAxis(LocalY);
			// Chunks are 16 cells wide. LocalX = 15.25 has floor 15 and ceiling 16, in chunks 0
			// and 1, so bits 1 and 4 are set; a whole 16.0 sets neither. The shift rounds down, so
			// cell -1 belongs to chunk -1.
			const FIntV Flags = BitIfDifferent(AxisX.Floor >> 4, AxisX.Ceil >> 4, 1) | BitIfDifferent(AxisY.Floor >> 4, AxisY.Ceil >> 4, 2)
				| BitIfDifferent(AxisX.Floor, AxisX.Ceil, 4) | BitIfDifferent(AxisY.Floor, AxisY.Ceil, 8);

			const int32 Position = RowStart + Column;
			StoreLanes(OutFlags + Position, __builtin_convertvector(Flags, FUInt8V), Count);
			StoreLanes(OutIndices + Position, WrappingIndex(X, RowOffset), Count);
			StoreLanes(OutAlphaX + Position, AxisX.Alpha, Count);
			StoreLanes(OutAlphaY + Position, AxisY.Alpha, Count);
			StoreLanes(OutX + Position, AxisX.Floor, Count);
			StoreLanes(OutY + Position, AxisY.Floor, Count);

			for (int32 Lane = 0; Lane < Count; Lane++)
			{
				const int32 KeyX = AxisX.Floor[Lane] >> 4;
				const int32 KeyY = AxisY.Floor[Lane] >> 4;
				const bool bNextX = (Flags[Lane] & 1) != 0;
				const bool bNextY = (Flags[Lane] & 2) != 0;
				// A null answer is appended too, which keeps the list in step with the flags. The
				// order is fixed: own chunk, next in X, next in Y, then diagonal.
				OutChunks[NumChunks++] = Cache.Resolve({KeyX, KeyY}, FindChunk);
				if (bNextX)
				{
					OutChunks[NumChunks++] = Cache.Resolve({KeyX + 1, KeyY}, FindChunk);
				}
				if (bNextY)
				{
					OutChunks[NumChunks++] = Cache.Resolve({KeyX, KeyY + 1}, FindChunk);
				}
				if (bNextX && bNextY)
				{
					OutChunks[NumChunks++] = Cache.Resolve({KeyX + 1, KeyY + 1}, FindChunk);
				}
			}
		});
	}
	*OutNumChunks = NumChunks;
}
