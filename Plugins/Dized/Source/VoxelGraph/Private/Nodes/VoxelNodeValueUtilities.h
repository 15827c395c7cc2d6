#pragma once

#include "CoreMinimal.h"
#include "Buffers/VoxelBuffer.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "Nodes/VoxelNodePin.h"
#include "PinValues/VoxelRuntimeStruct.h"
#include "Utilities/VoxelHashUtilities.h"
#include "Runtime/VoxelGraphQuery.h"

// The two steps every node computation takes: locate its inputs (queueing the producers that
// still have to run), then, in a task queued after them, read the values and store the outputs.
//
//     VoxelNodeValues::Locate(APin, Query);
//     Query.Context.QueueTask([this, &Query]
//     {
//         VoxelNodeValues::Store(Query, ResultPin, APin.GetValue(Query));
//     });
//
// Tasks a task queues run before the tasks already waiting, in the order queued, so every
// producer located before the continuation has finished when it runs. One query's thread only.
namespace VoxelNodeValues
{
	inline void Locate(const FVoxelInputPinRef& PinRef, FVoxelGraphQuery& Query)
	{
		if (PinRef.NeedsCompute(Query))
		{
			PinRef.QueueComputeUpstream(Query);
		}
	}
	inline void Locate(const FVoxelArrayInputPinRef& PinRef, FVoxelGraphQuery& Query)
	{
		for (const FVoxelInputPinRef& Element : PinRef.Pins)
		{
			Locate(Element, Query);
		}
	}

	// Stores Value, retyped as the output, unless no consumer reads the output. The payload is
	// shared, not copied.
	inline void Store(FVoxelGraphQuery& Query, const FVoxelOutputPinRef& PinRef, FVoxelRuntimePinValue Value)
	{
		if (PinRef.ValueSlotIndex == -1)
		{
			return;
		}
		Value.SetType(PinRef.Type);
		Query.Values[PinRef.ValueSlotIndex] = MoveTemp(Value);
	}
	// A buffer value holding Buffer's contents (storage shared, not copied).
	inline FVoxelRuntimePinValue MakeBufferValue(FVoxelBuffer& Buffer)
	{
		return FVoxelRuntimePinValue::Make(MoveTemp(Buffer));
	}
	// A buffer value of Buffer's elements: a terminal buffer's storage is shared, any other
	// buffer is copied.
	inline FVoxelRuntimePinValue MakeSharedBufferValue(const FVoxelBuffer& Buffer)
	{
		const TSharedRef<FVoxelBuffer> Copy = FVoxelBuffer::MakeEmpty(Buffer.GetInnerType());
		if (Copy->GetStruct() == Buffer.GetStruct() && Copy->GetStruct()->IsChildOf(FVoxelTerminalBuffer::StaticStruct()))
		{
			static_cast<FVoxelTerminalBuffer&>(*Copy) = static_cast<const FVoxelTerminalBuffer&>(Buffer);
			return MakeBufferValue(*Copy);
		}
		return MakeBufferValue(*FVoxelBuffer::MakeDeepCopy(Buffer));
	}
	inline void StoreBuffer(FVoxelGraphQuery& Query, const FVoxelOutputPinRef& PinRef, FVoxelBuffer& Buffer)
	{
		if (PinRef.ValueSlotIndex != -1)
		{
			Store(Query, PinRef, MakeBufferValue(Buffer));
		}
	}
	// A new empty buffer for the elements of the output's type.
	inline TSharedRef<FVoxelBuffer> MakeEmptyFor(const FVoxelOutputPinRef& PinRef)
	{
		return FVoxelBuffer::MakeEmpty(PinRef.Type.GetInnerType());
	}

	// The element count of buffer inputs combined element by element: a count of 1 broadcasts;
	// any other count must agree with the running one. False on a mismatch.
	inline bool CombineNum(int32& RunningNum, const int32 Num)
	{
		if (Num == 1 || Num == RunningNum)
		{
			return true;
		}
		if (RunningNum == 1)
		{
			RunningNum = Num;
			return true;
		}
		return false;
	}

	// fmix64 of a 32-bit key mixed with a seed: Base = Key * 0x6D261E7F + 0xECAA0261, low 32
	// bits of fmix64(Base ^ Seed). The shared derivation of seeds and random picks.
	[[nodiscard]] FORCEINLINE uint32 MixSeed(const uint32 Key, const uint32 Seed)
	{
		const uint32 Base = Key * 0x6D261E7Fu + 0xECAA0261u;
		return uint32(FVoxelUtilities::MurmurHash64(uint64(Base ^ Seed)));
	}
}

// The member pins of the structure make and break nodes.
namespace VoxelStructNodes
{
	// The user-defined structure a Struct pin's type names, uniform or buffer; null otherwise.
	inline const UUserDefinedStruct* GetUserDefinedStruct(const FVoxelPinType& Type)
	{
		return Type.GetInternalType() == EVoxelPinInternalType::Struct ? Cast<UUserDefinedStruct>(Type.GetInternalField()) : nullptr;
	}

	// Calls Lambda(Name, Type) for every member pin a Struct pin of Type asks for.
	template <typename LambdaType>
	void ForEachMemberPin(const FVoxelPinType& Type, LambdaType&& Lambda)
	{
		const UUserDefinedStruct* Struct = GetUserDefinedStruct(Type);
		if (!Struct)
		{
			return;
		}
		FVoxelRuntimeStruct::ForEachMember(*Struct, [&](const FProperty& Property)
		{
			const FVoxelPinType MemberType = FVoxelPinType(Property).GetRuntimeType();
			Lambda(Property.GetFName(), Type.IsBuffer() ? MemberType.GetBufferType() : MemberType);
		});
	}
}
