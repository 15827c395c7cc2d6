#include "Surface/VoxelSmartSurfaceInputs.h"

#include "Containers/VoxelHashMap.h"
#include "Dependencies/VoxelDependency.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Messages/VoxelMessage.h"
#include "Query/VoxelQuery.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Runtime/VoxelLODParameter.h"
#include "Runtime/VoxelPositionParameters.h"
#include "Stamps/VoxelStampGraphParameters.h"
#include "Surface/VoxelOutputNode_OutputSurface.h"
#include "Surface/VoxelSmartSurfaceFunctionLibrary.h"
#include "Surface/VoxelSurfaceTypeBlendBuffer.h"
#include "Surface/VoxelSurfaceTypeBlendBuilder.h"
#include "Surface/VoxelSurfaceTypeTable.h"

namespace
{
	FORCEINLINE bool HasSmartLayer(const FVoxelSurfaceTypeBlend& Blend)
	{
		for (const FVoxelSurfaceTypeBlendLayer& Layer : Blend.GetLayers())
		{
			if (Layer.Type.GetRawValue() & 1)
			{
				return true;
			}
		}
		return false;
	}

	FVoxelSurfaceTypeBlendBuffer MakeEmptyResult()
	{
		FVoxelSurfaceTypeBlendBuffer Result;
		Result.AllocateZeroed(1);
		return Result;
	}

	// Calls Function with the index of every set bit, ascending.
	template <typename FunctionType>
	FORCEINLINE void ForEachSetBit(const TArray<uint64>& Words, FunctionType&& Function)
	{
		for (int32 WordIndex = 0; WordIndex < Words.Num(); WordIndex++)
		{
			uint64 Word = Words[WordIndex];
			while (Word)
			{
				const int32 Bit = int32(FMath::CountTrailingZeros64(Word));
				Word &= Word - 1;
				Function(WordIndex * 64 + Bit);
			}
		}
	}

	template <typename BufferType>
	BufferType MakeBuffer(const int32 Num)
	{
		BufferType Buffer;
		Buffer.Allocate(Num);
		return Buffer;
	}

	FVoxelDoubleVectorBuffer ToBuffer(const TConstArrayView<FVector> Positions)
	{
		FVoxelDoubleVectorBuffer Buffer = MakeBuffer<FVoxelDoubleVectorBuffer>(Positions.Num());
		for (int32 Index = 0; Index < Positions.Num(); Index++)
		{
			Buffer.X.Edit(Index) = Positions[Index].X;
			Buffer.Y.Edit(Index) = Positions[Index].Y;
			Buffer.Z.Edit(Index) = Positions[Index].Z;
		}
		return Buffer;
	}

	FVoxelVectorBuffer ToBuffer(const TConstArrayView<FVector3f> Normals)
	{
		FVoxelVectorBuffer Buffer = MakeBuffer<FVoxelVectorBuffer>(Normals.Num());
		for (int32 Index = 0; Index < Normals.Num(); Index++)
		{
			Buffer.X.Edit(Index) = Normals[Index].X;
			Buffer.Y.Edit(Index) = Normals[Index].Y;
			Buffer.Z.Edit(Index) = Normals[Index].Z;
		}
		return Buffer;
	}

	// Point Index of a buffer of any size: a constant gives its one element to every point, an
	// empty one zero.
	template <typename BufferType, typename ValueType>
	FORCEINLINE ValueType Read(const BufferType& Buffer, const int32 Index)
	{
		return Buffer.Num() == 0 ? ValueType(0) : Buffer[Index & Buffer.GetIndexMask()];
	}
}

FVoxelSmartSurfaceInputs::FVoxelSmartSurfaceInputs(
	const int32 InLOD,
	const FVoxelWeakStackLayer& InLayer,
	const FVoxelLayers* InLayers,
	const FVoxelSurfaceTypeTable* InSurfaceTypeTable,
	FVoxelDependencyCollector* InDependencyCollector,
	const FVoxelDoubleVectorBuffer& InPositions,
	const FVoxelVectorBuffer& InNormals,
	FVoxelSurfaceTypeBlend* InBlends,
	const int32 InNumBlends)
	: LOD(InLOD)
	, Layer(InLayer)
	, Layers(InLayers)
	, SurfaceTypeTable(InSurfaceTypeTable)
	, DependencyCollector(InDependencyCollector)
	, Positions(InPositions)
	, Normals(InNormals)
	, Blends(InBlends)
	, NumBlends(FMath::Max(InNumBlends, 0))
{
}

FVoxelSmartSurfaceInputs::FVoxelSmartSurfaceInputs(const int32 InLOD, const FVoxelWeakStackLayer& InLayer, const FVoxelLayers& InLayers, const FVoxelSurfaceTypeTable& InSurfaceTypeTable, FVoxelDependencyCollector& InDependencyCollector, const FData& InData)
	: FVoxelSmartSurfaceInputs(InLOD, InLayer, &InLayers, &InSurfaceTypeTable, &InDependencyCollector, ToBuffer(InData.Positions), ToBuffer(InData.Normals), InData.Blends.GetData(), InData.Blends.Num())
{
}

FVoxelSmartSurfaceInputs::~FVoxelSmartSurfaceInputs() = default;

void FVoxelSmartSurfaceInputs::Resolve()
{
	if (!SurfaceTypeTable || SurfaceTypeTable->SmartSurfaceTypeToData.Num() == 0)
	{
		return;
	}

	bool bAnySmart = false;
	for (int32 Index = 0; Index < NumBlends; Index++)
	{
		if (!HasSmartLayer(Blends[Index]))
		{
			continue;
		}
		if (!bAnySmart)
		{
			bAnySmart = true;
			PendingBlends.SetNumZeroed((NumBlends + 63) / 64);
		}
		PendingBlends[Index / 64] |= uint64(1) << (Index % 64);
	}
	if (!bAnySmart)
	{
		return;
	}

	for (int32 Pass = 0; Pass < MaxPasses; Pass++)
	{
		if (ResolvePass())
		{
			return;
		}
	}

	FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Failed to resolve smart surface types: smart surface types are likely recursive"));
	for (int32 Index = 0; Index < NumBlends; Index++)
	{
		if (HasSmartLayer(Blends[Index]))
		{
			Blends[Index].Reset();
		}
	}
}

bool FVoxelSmartSurfaceInputs::ResolvePass()
{
	// Index lists per smart type, in order of first appearance.
	struct FSmartType
	{
		FVoxelSurfaceType Type;
		TArray<int32> Indices;
		FVoxelSurfaceTypeBlendBuffer Result;
		int32 Cursor = 0;
	};
	TArray<FSmartType, TInlineAllocator<4>> SmartTypes;
	TVoxelHashMap<uint16, int32> RawValueToSmartType;

	// Neighbouring blends nearly always hold the same smart type: the last one found is kept.
	uint16 LastRawValue = 0;
	int32 LastSlot = -1;
	const auto FindSlot = [&](const uint16 RawValue)
	{
		if (RawValue != LastRawValue)
		{
			LastRawValue = RawValue;
			LastSlot = RawValueToSmartType.FindChecked(RawValue);
		}
		return LastSlot;
	};

	ForEachSetBit(PendingBlends, [&](const int32 BlendIndex)
	{
		for (const FVoxelSurfaceTypeBlendLayer& BlendLayer : Blends[BlendIndex].GetLayers())
		{
			const uint16 RawValue = BlendLayer.Type.GetRawValue();
			if (!(RawValue & 1))
			{
				continue;
			}
			if (RawValue != LastRawValue && !RawValueToSmartType.Find(RawValue))
			{
				RawValueToSmartType.Add_CheckNew(RawValue, SmartTypes.Num());
				FSmartType& NewType = SmartTypes.Emplace_GetRef();
				NewType.Type = BlendLayer.Type;
				NewType.Indices.Reserve(NumBlends);
			}
			SmartTypes[FindSlot(RawValue)].Indices.Add(BlendIndex);
		}
	});

	for (FSmartType& SmartType : SmartTypes)
	{
		SmartType.Result = Evaluate(SmartType.Type, SmartType.Indices);
		if (SmartType.Result.Num() != 1 && SmartType.Result.Num() != SmartType.Indices.Num())
		{
			SmartType.Result = MakeEmptyResult();
		}
	}

	bool bDone = true;
	FVoxelSurfaceTypeBlendBuilder Builder;
	ForEachSetBit(PendingBlends, [&](const int32 BlendIndex)
	{
		FVoxelSurfaceTypeBlend& Blend = Blends[BlendIndex];
		Builder.Reset();
		for (const FVoxelSurfaceTypeBlendLayer& BlendLayer : Blend.GetLayers())
		{
			const float Weight = BlendLayer.Weight / 65535.f;
			if (!(BlendLayer.Type.GetRawValue() & 1))
			{
				Builder.Add(BlendLayer.Type, Weight);
				continue;
			}
			FSmartType& SmartType = SmartTypes[FindSlot(BlendLayer.Type.GetRawValue())];
			const FVoxelSurfaceTypeBlend& Resolved = SmartType.Result[SmartType.Cursor & SmartType.Result.GetIndexMask()];
			SmartType.Cursor++;
			for (const FVoxelSurfaceTypeBlendLayer& ResolvedLayer : Resolved.GetLayers())
			{
				Builder.Add(ResolvedLayer.Type, Weight * (ResolvedLayer.Weight / 65535.f));
			}
		}
		Builder.Build(Blend);

		if (HasSmartLayer(Blend))
		{
			bDone = false;
		}
		else
		{
			PendingBlends[BlendIndex / 64] &= ~(uint64(1) << (BlendIndex % 64));
		}
	});
	return bDone;
}

FVoxelSurfaceTypeBlendBuffer FVoxelSmartSurfaceInputs::Evaluate(const FVoxelSurfaceType SmartType, const TConstArrayView<int32> Indices)
{
	const TSharedPtr<const FVoxelSmartSurfaceTypeData>* DataPtr = SurfaceTypeTable->SmartSurfaceTypeToData.Find(SmartType);
	if (!DataPtr || !*DataPtr || !(*DataPtr)->Evaluator.IsValid() || !Layers || !DependencyCollector)
	{
		return MakeEmptyResult();
	}
	const FVoxelSmartSurfaceTypeData& Data = **DataPtr;
	if (Data.Dependency)
	{
		DependencyCollector->AddDependency(*Data.Dependency);
	}

	const int32 Num = Indices.Num();
	GatheredPositions.Allocate(Num);
	GatheredNormals.Allocate(Num);
	for (int32 Index = 0; Index < Num; Index++)
	{
		const int32 Point = Indices[Index];
		GatheredPositions.X.Edit(Index) = Read<FVoxelDoubleBuffer, double>(Positions.X, Point);
		GatheredPositions.Y.Edit(Index) = Read<FVoxelDoubleBuffer, double>(Positions.Y, Point);
		GatheredPositions.Z.Edit(Index) = Read<FVoxelDoubleBuffer, double>(Positions.Z, Point);
		GatheredNormals.X.Edit(Index) = Read<FVoxelFloatBuffer, float>(Normals.X, Point);
		GatheredNormals.Y.Edit(Index) = Read<FVoxelFloatBuffer, float>(Normals.Y, Point);
		GatheredNormals.Z.Edit(Index) = Read<FVoxelFloatBuffer, float>(Normals.Z, Point);
	}

	const FVoxelQuery LayerQuery(LOD, *Layers, *SurfaceTypeTable, *DependencyCollector);
	const TUniquePtr<FVoxelGraphContext> Context = Data.Evaluator.MakeContext(*DependencyCollector);
	FVoxelGraphQuery& Query = Context->MakeQuery();
	Query.AddParameter<FVoxelGraphParameters::FLOD>().Value = LOD;
	Query.AddParameter<FVoxelGraphParameters::FQuery>().Query = &LayerQuery;
	Query.AddParameter<FVoxelGraphParameters::FPosition3D>().SetLocalDouble(GatheredPositions);
	Query.AddParameter<FVoxelGraphParameters::FSmartSurface>().Normal.Set(GatheredNormals);
	Query.AddParameter<FVoxelGraphParameters::FSmartSurfaceUniform>().Layer = Layer;

	const FVoxelRuntimePinValue Value = Data.Evaluator.GetNode<FVoxelOutputNode_OutputSurface>().SurfaceTypePin.GetSynchronous(Query);
	if (!Value.GetStruct() || !Value.GetStruct()->IsChildOf(FVoxelSurfaceTypeBlendBuffer::StaticStruct()))
	{
		return MakeEmptyResult();
	}
	return Value.Get<FVoxelSurfaceTypeBlendBuffer>();
}
