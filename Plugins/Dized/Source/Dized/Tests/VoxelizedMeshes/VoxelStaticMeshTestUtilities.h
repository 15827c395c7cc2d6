#pragma once

#include "CoreMinimal.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "VoxelizedMeshes/VoxelStaticMesh.h"

namespace StaticMeshTest
{
	// A Size³ grid whose distance is the voxel's X index, VoxelSize 20 and Origin -3 on every axis,
	// and NumSamples metadata samples: voxel (x, y, z) takes sample x % NumSamples.
	inline TSharedRef<FVoxelStaticMeshData> MakeRampData(const int32 Size = 8, const int32 NumSamples = 8)
	{
		const TSharedRef<FVoxelStaticMeshData> Data = MakeShared<FVoxelStaticMeshData>();
		Data->Bounds = FVoxelBox(FVector(-3, -3, -3), FVector(Size - 4, Size - 4, Size - 4));
		Data->VoxelSize = 20;
		Data->BoundsExtension = 0.25f;
		Data->VoxelizerSettings.SweepDirection = EVoxelAxis::Z;
		Data->VoxelizerSettings.bWatertight = false;
		Data->Origin = FVector3f(-3.f);
		Data->Size = FIntVector(Size);
		for (int32 Z = 0; Z < Size; Z++)
		{
			for (int32 Y = 0; Y < Size; Y++)
			{
				for (int32 X = 0; X < Size; X++)
				{
					Data->DistanceField.Add(float(X));
					Data->MetadataIndices.Add(X % NumSamples);
				}
			}
		}
		for (int32 Sample = 0; Sample < NumSamples; Sample++)
		{
			Data->MetadataSamples.Add(uint64(Sample) * 0x100000001ull);
		}
		return Data;
	}

	// Value i is i * Step.
	inline TSharedRef<FVoxelFloatBuffer> MakeFloats(const int32 Num, const float Step)
	{
		const TSharedRef<FVoxelFloatBuffer> Buffer = MakeShared<FVoxelFloatBuffer>();
		Buffer->Allocate(Num);
		for (int32 Index = 0; Index < Num; Index++)
		{
			Buffer->Edit(Index) = Index * Step;
		}
		return Buffer;
	}

	// Sample i is (i, 2i, 3i, 1).
	inline TSharedRef<FVoxelLinearColorBuffer> MakeColors(const int32 Num)
	{
		const TSharedRef<FVoxelLinearColorBuffer> Buffer = MakeShared<FVoxelLinearColorBuffer>();
		Buffer->Allocate(Num);
		for (int32 Index = 0; Index < Num; Index++)
		{
			Buffer->R.Edit(Index) = float(Index);
			Buffer->G.Edit(Index) = 2.f * Index;
			Buffer->B.Edit(Index) = 3.f * Index;
			Buffer->A.Edit(Index) = 1.f;
		}
		return Buffer;
	}
}
