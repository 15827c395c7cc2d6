#pragma once

#include "CoreMinimal.h"
#include "Buffers/VoxelBufferStruct.h"
#include "FunctionLibraries/VoxelFunctionCallContext.h"
#include "Nodes/VoxelNode.h"
#include "Runtime/VoxelGraphContext.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Scatter/VoxelPointSet.h"

// What the point nodes of this folder share when they read their inputs and store outputs. All
// of it runs inside one query's tasks, on the evaluating thread.
namespace VoxelPCGPointNodeValues
{
	inline void Locate(const FVoxelInputPinRef& Pin, FVoxelGraphQuery& Query)
	{
		if (Pin.NeedsCompute(Query))
		{
			Pin.QueueComputeUpstream(Query);
		}
	}

	// The set a value holds; null for a value that holds none (an unlinked pin without default).
	inline const FVoxelPointSet* GetPointSet(const FVoxelRuntimePinValue& Value)
	{
		const UScriptStruct* Struct = Value.GetStruct();
		return Struct && !Value.GetType().IsBuffer() && Struct->IsChildOf(FVoxelPointSet::StaticStruct())
			? static_cast<const FVoxelPointSet*>(Value.GetStructMemory(FVoxelPointSet::StaticStruct()))
			: nullptr;
	}

	inline int32 GetNum(const FVoxelPointSet* Points)
	{
		return Points ? Points->Num : 0;
	}

	// The buffer a value holds, sharing it; null when it holds none.
	inline TSharedPtr<const FVoxelBuffer> GetBuffer(const FVoxelRuntimePinValue& Value)
	{
		if (!Value.GetBuffer())
		{
			return nullptr;
		}
		return StaticCastSharedPtr<const FVoxelBuffer>(Value.GetSharedStructMemory());
	}

	// The buffer a buffer input holds, or a one-element buffer of a single value linked into it
	// (a uniform source); null when it holds nothing.
	inline TSharedPtr<const FVoxelBuffer> GetBufferOrConstant(const FVoxelRuntimePinValue& Value)
	{
		if (TSharedPtr<const FVoxelBuffer> Buffer = GetBuffer(Value))
		{
			return Buffer;
		}
		if (!Value.IsValid() || Value.GetType().IsWildcard())
		{
			return nullptr;
		}
		return FVoxelBuffer::MakeConstant(Value);
	}

	// Buffer as BufferType (or a type derived from it); null for any other buffer.
	template <typename BufferType>
	const BufferType* CastBuffer(const FVoxelBuffer* Buffer)
	{
		return Buffer && Buffer->GetStruct()->IsChildOf(BufferType::StaticStruct()) ? static_cast<const BufferType*>(Buffer) : nullptr;
	}

	// Value (a set or In's own value) into Pin's slot, retyped as the pin: the instance is shared.
	inline void Store(FVoxelGraphQuery& Query, const FVoxelOutputPinRef& Pin, FVoxelRuntimePinValue Value)
	{
		if (Pin.ValueSlotIndex == -1)
		{
			return;
		}
		Value.SetType(Pin.Type);
		Query.Values[Pin.ValueSlotIndex] = MoveTemp(Value);
	}
	// A set made by the node: its attribute map is copied into the value, the buffers stay shared.
	inline void StorePointSet(FVoxelGraphQuery& Query, const FVoxelOutputPinRef& Pin, const FVoxelPointSet& Points)
	{
		if (Pin.ValueSlotIndex != -1)
		{
			Store(Query, Pin, FVoxelRuntimePinValue::MakeStruct(FVoxelPointSet::StaticStruct(), &Points));
		}
	}

	// A set the node hands on as it is (an input's, a parameter's): the value holds that very set.
	inline void StoreSharedPointSet(FVoxelGraphQuery& Query, const FVoxelOutputPinRef& Pin, const TSharedRef<const FVoxelPointSet>& Points)
	{
		if (Pin.ValueSlotIndex != -1)
		{
			Store(Query, Pin, FVoxelRuntimePinValue::MakeStructSharing(*Points->GetStruct(), Points));
		}
	}

	// Same count and attributes as Points, every buffer shared: the start of every written set.
	inline TSharedRef<FVoxelPointSet> CopyPointSet(const FVoxelPointSet& Points)
	{
		const TSharedRef<FVoxelPointSet> Copy = FVoxelPointSet::Create();
		Copy->Num = Points.Num;
		Copy->Attributes = Points.Attributes;
		return Copy;
	}

	// A new buffer of Buffer's own type whose members share Buffer's storage: what a component
	// write changes in place of the shared attribute, and what an output value takes over.
	inline TSharedRef<FVoxelBuffer> MakeSharingCopy(const FVoxelBuffer& Buffer)
	{
		const FVoxelBuffer::FMakeFunction MakeEmpty = Buffer.GetMakeEmptyFunction();
		const TSharedRef<FVoxelBuffer> Copy = MakeEmpty ? MakeEmpty() : FVoxelBuffer::MakeEmpty(Buffer.GetInnerType());
		if (Copy->GetStruct() != Buffer.GetStruct())
		{
			return FVoxelBuffer::MakeDeepCopy(Buffer);
		}
		if (Buffer.GetStruct()->IsChildOf(FVoxelTerminalBuffer::StaticStruct()))
		{
			static_cast<FVoxelTerminalBuffer&>(*Copy) = static_cast<const FVoxelTerminalBuffer&>(Buffer);
		}
		else if (Buffer.GetStruct()->IsChildOf(FVoxelBufferStruct::StaticStruct()))
		{
			const FVoxelBufferStruct& Source = static_cast<const FVoxelBufferStruct&>(Buffer);
			FVoxelBufferStruct& Target = static_cast<FVoxelBufferStruct&>(*Copy);
			for (int32 Index = 0; Index < Source.NumTerminalBuffers(); Index++)
			{
				Target.GetTerminalBuffer(Index) = Source.GetTerminalBuffer(Index);
			}
			// Members written in place leave the cached count stale: a move clears it.
			const TSharedRef<FVoxelBuffer> Moved = MakeEmpty ? MakeEmpty() : FVoxelBuffer::MakeEmpty(Buffer.GetInnerType());
			Moved->MoveFrom(*Copy);
			return Moved;
		}
		else
		{
			return FVoxelBuffer::MakeDeepCopy(Buffer);
		}
		return Copy;
	}

	// A buffer output holding Buffer's elements, storage shared.
	inline void StoreBuffer(FVoxelGraphQuery& Query, const FVoxelOutputPinRef& Pin, const FVoxelBuffer& Buffer)
	{
		if (Pin.ValueSlotIndex != -1)
		{
			Store(Query, Pin, FVoxelRuntimePinValue::Make(MoveTemp(*MakeSharingCopy(Buffer))));
		}
	}

	// An error message whose {0} is Node; the arguments after it are already text.
	template <typename... ArgTypes>
	void Report(const FVoxelNode& Node, const TCHAR* Format, const ArgTypes&... Args)
	{
		FVoxelFunctionCallBase Caller;
		Caller.Node = &Node;
		Caller.RaiseError(Format, Args...);
	}
}
