/*
 * Replaces the smart surface types in an array of blends, in place, with the types their graphs
 * output at each point. Resolve skips ahead to the first blend with a smart layer and then runs
 * ResolvePass until nothing smart is left or the passes run out. A pass groups the blends by smart
 * type, calls Evaluate once for each type and mixes the results back in by weight. PendingBlends,
 * one bit per blend, carries the unfinished ones from pass to pass.
 */
#include "Surface/VoxelSmartSurfaceInputs.h"

#include "Containers/VoxelHashMap.h"
#include "Dependencies/VoxelDependency.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Messages/VoxelMessage.h"
#include "Query/VoxelQuery.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Runtime/VoxelLODParameter.h"
#include "Runtime/VoxelPositionParameters.h"
#include "Stamps/Graphs/VoxelStampGraphParameters.h"
#include "Surface/VoxelOutputNode_OutputSurface.h"
#include "Surface/VoxelSmartSurfaceFunctionLibrary.h"
#include "Surface/VoxelSurfaceTypeBlendBuffer.h"
#include "Surface/VoxelSurfaceTypeBlendBuilder.h"
#include "Surface/VoxelSurfaceTypeTable.h"

namespace
{
	// Without a branch per layer: blends are short and mostly plain.
	FORCEINLINE bool HasSmartLayer(const FVoxelSurfaceTypeBlend& Blend)
	{
		// Bit 0 of a raw value marks a smart type, so OR-ing the values keeps it if any layer has
		// it: 4 | 7 is 7, which is odd.
		uint32 RawValues = 0;
		for (const FVoxelSurfaceTypeBlendLayer& Layer : Blend.GetLayers())
		{
			RawValues |= Layer.Type.GetRawValue();
		}
		return RawValues & 1;
	}

	FVoxelSurfaceTypeBlendBuffer MakeEmptyResult()
	{
		// A single element works for any number of points, because its index mask sends every
		// index to element 0.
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
			// The word is copied, so Function may clear bits in Words during the walk, as the
			// merge in ResolvePass does.
			uint64 Word = Words[WordIndex];
			while (Word)
			{
				const int32 Bit = int32(FMath::CountTrailingZeros64(Word));
				// Clears the lowest set bit: 1100 in binary becomes 1000.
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

// Keeps pointers to the layers, the table, the collector and the blends without owning them, so
// they must outlive this object. A negative blend count is taken as 0.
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

// Positions and normals are copied into buffers, while the blends are still edited in the caller's
// memory.
FVoxelSmartSurfaceInputs::FVoxelSmartSurfaceInputs(const int32 InLOD, const FVoxelWeakStackLayer& InLayer, const FVoxelLayers& InLayers, const FVoxelSurfaceTypeTable& InSurfaceTypeTable, FVoxelDependencyCollector& InDependencyCollector, const FData& InData)
	: FVoxelSmartSurfaceInputs(InLOD, InLayer, &InLayers, &InSurfaceTypeTable, &InDependencyCollector, ToBuffer(InData.Positions), ToBuffer(InData.Normals), InData.Blends.GetData(), InData.Blends.Num())
{
}

FVoxelSmartSurfaceInputs::~FVoxelSmartSurfaceInputs() = default;

void FVoxelSmartSurfaceInputs::Resolve()
{
	// With no smart type in the table nothing could be evaluated, so the blends are left
	// untouched.
	if (!SurfaceTypeTable || SurfaceTypeTable->SmartSurfaceTypeToData.Num() == 0)
	{
		return;
	}

	// Blends before the first smart one are passed over here and not looked at again by the
	// passes.
	int32 FirstSmart = 0;
	while (FirstSmart < NumBlends && !HasSmartLayer(Blends[FirstSmart]))
	{
		FirstSmart++;
	}
	if (FirstSmart == NumBlends)
	{
		return;
	}
	// The first pass marks the pending blends as it collects them.
	PendingBlends.SetNumZeroed((NumBlends + 63) / 64);
	// A smart type may output other smart types, which the next pass then resolves. The limit ends
	// cycles, such as one type giving a second that gives the first again.
	for (int32 Pass = 0; Pass < MaxPasses; Pass++)
	{
		if (ResolvePass(Pass == 0 ? FirstSmart : -1))
		{
			return;
		}
	}

	FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Failed to resolve smart surface types: smart surface types are likely recursive"));
	for (int32 Index = 0; Index < NumBlends; Index++)
	{
		// Whatever is still smart after the last pass is reset, so that the caller is not left
		// with unresolved types.
		if (HasSmartLayer(Blends[Index]))
		{
			Blends[Index].Reset();
		}
	}
}

// Works in three steps: collect the blend indices of each smart type, evaluate each type over its
// points, then rebuild the pending blends. FirstUnmarked is the first smart blend on the first
// pass, which also sets the marks; -1 means the marks already exist. Returns true once no blend is
// pending.
bool FVoxelSmartSurfaceInputs::ResolvePass(const int32 FirstUnmarked)
{
	// Index lists per smart type, in order of first appearance.
	struct FSmartType
	{
		FVoxelSurfaceType Type;
		// The blends holding the type; while they are 0, 1, 2... only their count is kept.
		int32 NumIndices = 0;
		bool bConsecutive = true;
		TArray<int32> Indices;
		FVoxelSurfaceTypeBlendBuffer Result;
		// Result's elements, read without the buffer's virtual element size.
		const FVoxelSurfaceTypeBlend* ResultData = nullptr;
		int32 ResultMask = 0;
		// The next element of Result to hand out. It only matches the right blend because the
		// merge visits blends and layers in the same order as the collection did.
		int32 Cursor = 0;

		FORCEINLINE void AddIndex(const int32 Index, const int32 MaxIndices)
		{
			// Indices 0, 1, 2 only raise the count to 3 and leave the list empty. If 5 follows,
			// the list is written out as 0, 1, 2 and then gets 5.
			if (bConsecutive && Index == NumIndices)
			{
				NumIndices++;
				return;
			}
			if (bConsecutive)
			{
				bConsecutive = false;
				Indices.Reserve(MaxIndices);
				for (int32 Consecutive = 0; Consecutive < NumIndices; Consecutive++)
				{
					Indices.Add(Consecutive);
				}
			}
			Indices.Add(Index);
			NumIndices++;
		}
	};
	TArray<FSmartType, TInlineAllocator<4>> SmartTypes;
	TVoxelHashMap<uint16, int32> RawValueToSmartType;

	// Neighbouring blends nearly always hold the same smart type: the last one found is kept.
	uint16 LastRawValue = 0;
	int32 LastSlot = -1;
	const auto FindSlot = [&](const uint16 RawValue)
	{
		// Smart values are odd, so the initial 0 matches none of them and the first call does the
		// lookup. CollectRawValue relies on the same, which keeps CollectType from being used
		// while null.
		if (RawValue != LastRawValue)
		{
			LastRawValue = RawValue;
			LastSlot = RawValueToSmartType.FindChecked(RawValue);
		}
		return LastSlot;
	};

	// The type of the last smart layer collected, looked up again only when another one comes.
	uint16 CollectRawValue = 0;
	FSmartType* CollectType = nullptr;
	const auto FindOrAddSmartType = [&](const FVoxelSurfaceType Type) -> FSmartType&
	{
		if (const int32* Slot = RawValueToSmartType.Find(Type.GetRawValue()))
		{
			return SmartTypes[*Slot];
		}
		RawValueToSmartType.Add_CheckNew(Type.GetRawValue(), SmartTypes.Num());
		FSmartType& New = SmartTypes.Emplace_GetRef();
		New.Type = Type;
		return New;
	};
	// Inlined into both walks: called once per blend, a call costs as much as the work.
	const auto Collect = [&](const int32 BlendIndex) __attribute__((always_inline))
	{
		bool bHasSmartLayer = false;
		for (const FVoxelSurfaceTypeBlendLayer& BlendLayer : Blends[BlendIndex].GetLayers())
		{
			const uint16 RawValue = BlendLayer.Type.GetRawValue();
			if (!(RawValue & 1))
			{
				continue;
			}
			bHasSmartLayer = true;
			if (UNLIKELY(RawValue != CollectRawValue))
			{
				// A new type may move the others: only this pointer is kept.
				CollectType = &FindOrAddSmartType(BlendLayer.Type);
				CollectRawValue = RawValue;
			}
			CollectType->AddIndex(BlendIndex, NumBlends);
		}
		return bHasSmartLayer;
	};
	if (FirstUnmarked >= 0)
	{
		// The marks of one word are gathered before it is stored.
		for (int32 WordStart = FirstUnmarked & ~63; WordStart < NumBlends; WordStart += 64)
		{
			// With FirstUnmarked 70 and 100 blends, the walk starts at word 1, which covers 64 to
			// 127. It collects blends 70 to 99, and blend 70 becomes bit 6.
			const int32 End = FMath::Min(WordStart + 64, NumBlends);
			uint64 Word = 0;
			for (int32 BlendIndex = FMath::Max(WordStart, FirstUnmarked); BlendIndex < End; BlendIndex++)
			{
				Word |= uint64(Collect(BlendIndex)) << (BlendIndex - WordStart);
			}
			PendingBlends[WordStart / 64] |= Word;
		}
	}
	else
	{
		// Later passes visit only the blends still marked; the returned flag is not needed, as the
		// marks are already there.
		ForEachSetBit(PendingBlends, Collect);
	}

	for (FSmartType& SmartType : SmartTypes)
	{
		// Every type is evaluated before any blend is rebuilt, since rebuilding overwrites the
		// smart layers that were collected.
		SmartType.Result = Evaluate(SmartType.Type, SmartType.NumIndices, SmartType.Indices);
		// One element serves all points and otherwise there must be one per collected index. Any
		// other size would let the cursor read the wrong element or run past the end.
		if (SmartType.Result.Num() != 1 && SmartType.Result.Num() != SmartType.NumIndices)
		{
			SmartType.Result = MakeEmptyResult();
		}
		// Taken only now that Result is final, as replacing the buffer would leave the pointer
		// dangling.
		SmartType.ResultData = SmartType.Result.GetView().GetData();
		SmartType.ResultMask = SmartType.Result.GetIndexMask();
	}

	bool bDone = true;
	FVoxelSurfaceTypeBlendBuilder Builder;
	ForEachSetBit(PendingBlends, [&](const int32 BlendIndex)
	{
		FVoxelSurfaceTypeBlend& Blend = Blends[BlendIndex];
		Builder.Reset();
		// The built blend holds only types added here: with no smart one among the resolved
		// layers, it holds none and needs no second look.
		uint32 ResolvedRawValues = 0;
		for (const FVoxelSurfaceTypeBlendLayer& BlendLayer : Blend.GetLayers())
		{
			// Weights are stored as 16-bit fractions, with 65535 standing for 1.
			const float Weight = BlendLayer.Weight / 65535.f;
			if (!(BlendLayer.Type.GetRawValue() & 1))
			{
				Builder.Add(BlendLayer.Type, Weight);
				continue;
			}
			FSmartType& SmartType = SmartTypes[FindSlot(BlendLayer.Type.GetRawValue())];
			const FVoxelSurfaceTypeBlend& Resolved = SmartType.ResultData[SmartType.Cursor & SmartType.ResultMask];
			// Advances once for each smart layer, even for a constant result, where the mask keeps
			// the read at element 0.
			SmartType.Cursor++;
			for (const FVoxelSurfaceTypeBlendLayer& ResolvedLayer : Resolved.GetLayers())
			{
				// The resolved layers share out the weight of the layer they replace: a smart
				// layer at 0.5 whose result holds 0.25 of a type adds 0.125 of it.
				Builder.Add(ResolvedLayer.Type, Weight * (ResolvedLayer.Weight / 65535.f));
				ResolvedRawValues |= ResolvedLayer.Type.GetRawValue();
			}
		}
		// Written after the loop, because the loop is still reading the old layers of the same
		// blend.
		Builder.Build(Blend);

		// The cheap test comes first; the built blend is scanned only if some resolved layer was
		// smart.
		if ((ResolvedRawValues & 1) && HasSmartLayer(Blend))
		{
			bDone = false;
		}
		else
		{
			// Blend 70 is bit 6 of word 1. Clearing it keeps the blend out of the next pass.
			PendingBlends[BlendIndex / 64] &= ~(uint64(1) << (BlendIndex % 64));
		}
	});
	return bDone;
}

FVoxelSurfaceTypeBlendBuffer FVoxelSmartSurfaceInputs::Evaluate(const FVoxelSurfaceType SmartType, const int32 Num, const TConstArrayView<int32> Indices)
{
	const TSharedPtr<const FVoxelSmartSurfaceTypeData>* DataPtr = SurfaceTypeTable->SmartSurfaceTypeToData.Find(SmartType);
	// A type that cannot be evaluated gives one zeroed blend, so its layers are replaced and do
	// not stay pending.
	if (!DataPtr || !*DataPtr || !(*DataPtr)->Evaluator.IsValid() || !Layers || !DependencyCollector)
	{
		return MakeEmptyResult();
	}
	const FVoxelSmartSurfaceTypeData& Data = **DataPtr;
	if (Data.Dependency)
	{
		// Recorded before the graph runs, so the dependency is there even when the output turns
		// out unusable.
		DependencyCollector->AddDependency(*Data.Dependency);
	}

	// Indices ascend without repeats, so as many as there are blends means every blend in order:
	// then, as for a constant, the caller's buffer serves as it is.
	const bool bEveryPoint = Num == NumBlends;
	if (Positions.Num() == 1 || (bEveryPoint && Positions.Num() == Num))
	{
		GatheredPositions = Positions;
	}
	else
	{
		// Starts from a new buffer, since the member may still hold the caller's buffer from an
		// earlier call.
		GatheredPositions = FVoxelDoubleVectorBuffer();
		GatheredPositions.Allocate(Num);
		for (int32 Index = 0; Index < Num; Index++)
		{
			// An empty list means points 0 to Num - 1. With indices 2 and 5, element 0 is read
			// from point 2 and element 1 from point 5.
			const int32 Point = Indices.Num() ? Indices[Index] : Index;
			GatheredPositions.X.Edit(Index) = Read<FVoxelDoubleBuffer, double>(Positions.X, Point);
			GatheredPositions.Y.Edit(Index) = Read<FVoxelDoubleBuffer, double>(Positions.Y, Point);
			GatheredPositions.Z.Edit(Index) = Read<FVoxelDoubleBuffer, double>(Positions.Z, Point);
		}
	}
	// Decided apart from the positions, as either of the two may be constant alone.
	if (Normals.Num() == 1 || (bEveryPoint && Normals.Num() == Num))
	{
		GatheredNormals = Normals;
	}
	else
	{
		GatheredNormals = FVoxelVectorBuffer();
		GatheredNormals.Allocate(Num);
		for (int32 Index = 0; Index < Num; Index++)
		{
			const int32 Point = Indices.Num() ? Indices[Index] : Index;
			GatheredNormals.X.Edit(Index) = Read<FVoxelFloatBuffer, float>(Normals.X, Point);
			GatheredNormals.Y.Edit(Index) = Read<FVoxelFloatBuffer, float>(Normals.Y, Point);
			GatheredNormals.Z.Edit(Index) = Read<FVoxelFloatBuffer, float>(Normals.Z, Point);
		}
	}

	// The graph query keeps a pointer to this local, so both it and the context must live until
	// the pin has been computed below.
	const FVoxelQuery LayerQuery(LOD, *Layers, *SurfaceTypeTable, *DependencyCollector);
	const TUniquePtr<FVoxelGraphContext> Context = Data.Evaluator.MakeContext(*DependencyCollector);
	FVoxelGraphQuery& Query = Context->MakeQuery();
	Query.AddParameter<FVoxelGraphParameters::FLOD>().Value = LOD;
	// ResolveSmartSurfaces looks for this parameter when a graph calls it, and GetVertexNormal for
	// the smart surface one further down.
	Query.AddParameter<FVoxelGraphParameters::FQuery>().Query = &LayerQuery;
	Query.AddParameter<FVoxelGraphParameters::FPosition3D>().SetLocalDouble(GatheredPositions);
	Query.AddParameter<FVoxelGraphParameters::FSmartSurface>().Normal.Set(GatheredNormals);
	Query.AddParameter<FVoxelGraphParameters::FSmartSurfaceUniform>().Layer = Layer;

	const FVoxelRuntimePinValue Value = Data.Evaluator.GetNode<FVoxelOutputNode_OutputSurface>().SurfaceTypePin.GetSynchronous(Query);
	// The type is checked before the typed read, so an absent or different value becomes an empty
	// result. The size is checked by ResolvePass.
	if (!Value.GetStruct() || !Value.GetStruct()->IsChildOf(FVoxelSurfaceTypeBlendBuffer::StaticStruct()))
	{
		return MakeEmptyResult();
	}
	return Value.Get<FVoxelSurfaceTypeBlendBuffer>();
}
