/*
 * Implements the array nodes: length, item lookup, building, adding items and joining two arrays.
 * Compute calls Locate on its input pins and then queues a task that reads them, so the reads
 * belong inside the task. Nodes that build a new array allocate a buffer of the result pin's type
 * and fill it, leaving the input arrays untouched. An array value without a buffer counts as an
 * array of length 0.
 */
#include "Nodes/VoxelArrayNodes.h"
#include "Nodes/VoxelNodeValueUtilities.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "Graph/VoxelGraphMessageTokens.h"
#include "Messages/VoxelMessage.h"

namespace
{
	const FVoxelBuffer& GetArrayBuffer(const FVoxelRuntimePinValue& Value)
	{
		// The static lives until the program ends, so callers may hold the returned reference. It
		// is a plain FVoxelBuffer without a particular element type, which is why results are made
		// from the result pin instead.
		static const FVoxelBuffer Empty;
		const FVoxelBuffer* Buffer = Value.GetBuffer();
		return Buffer ? *Buffer : Empty;
	}

	void ReportInvalidIndex(const FVoxelNode& Node, const int32 Index, const int32 Num)
	{
		FVoxelMessage::Report(
			EVoxelMessageSeverity::Error,
			TEXT("{0}: Invalid Index {1}. Values.Num={2}"),
			FVoxelMessageToken_NodeRef::Make(Node.GetNodeRef()),
			FString::FromInt(Index),
			FString::FromInt(Num));
	}
}

void FVoxelNode_ArrayLength::Compute(FVoxelGraphQuery& Query) const
{
	VoxelNodeValues::Locate(ValuesPin, Query);
	Query.Context.QueueTask([this, &Query]
	{
		VoxelNodeValues::Store(Query, ResultPin, FVoxelRuntimePinValue::Make(GetArrayBuffer(ValuesPin.GetValue(Query)).Num()));
	});
}

void FVoxelNode_ArrayGetItem::Compute(FVoxelGraphQuery& Query) const
{
	VoxelNodeValues::Locate(ValuesPin, Query);
	VoxelNodeValues::Locate(IndexPin, Query);
	Query.Context.QueueTask([this, &Query]
	{
		const FVoxelBuffer& Values = GetArrayBuffer(ValuesPin.GetValue(Query));
		const int32 Num = Values.Num();
		const FVoxelRuntimePinValue& IndexValue = IndexPin.GetValue(Query);

		// The type of the index value picks the mode: a single index gives one item, a buffer of
		// indices gives a buffer of items.
		if (!IndexValue.GetType().IsBuffer())
		{
			const int32 Index = IndexValue.Get<int32>();
			if (Index < 0 || Index >= Num)
			{
				ReportInvalidIndex(*this, Index, Num);
				return;
			}
			VoxelNodeValues::Store(Query, ResultPin, Values.GetGeneric(Index));
			return;
		}

		const FVoxelInt32Buffer& Indices = static_cast<const FVoxelInt32Buffer&>(*IndexValue.GetBuffer());
		TArray<int32> IndexArray;
		// The slots may start uninitialized because Gather is reached only after the loop has
		// written all of them.
		IndexArray.SetNumUninitialized(Indices.Num());
		for (int32 Element = 0; Element < Indices.Num(); Element++)
		{
			const int32 Index = Indices[Element];
			// One bad index drops the whole result: with Num = 3, the indices 0, 5, 1 report 5 and
			// nothing is stored.
			if (Index < 0 || Index >= Num)
			{
				ReportInvalidIndex(*this, Index, Num);
				return;
			}
			IndexArray[Element] = Index;
		}
		// No indices is valid even for an empty array, and gives an empty buffer of the result
		// type.
		if (IndexArray.Num() == 0)
		{
			VoxelNodeValues::StoreBuffer(Query, ResultPin, *VoxelNodeValues::MakeEmptyFor(ResultPin));
			return;
		}
		VoxelNodeValues::StoreBuffer(Query, ResultPin, *Values.Gather(IndexArray));
	});
}

void FVoxelNode_MakeArray::Compute(FVoxelGraphQuery& Query) const
{
	VoxelNodeValues::Locate(ItemPin, Query);
	Query.Context.QueueTask([this, &Query]
	{
		const int32 NumItems = ItemPin.Pins.Num();
		if (NumItems == 0)
		{
			return;
		}
		const TSharedRef<FVoxelBuffer> Buffer = VoxelNodeValues::MakeEmptyFor(ResultPin);
		Buffer->Allocate(NumItems);
		for (int32 Item = 0; Item < NumItems; Item++)
		{
			Buffer->SetGeneric(Item, ItemPin.Pins[Item].GetValue(Query));
		}
		VoxelNodeValues::StoreBuffer(Query, ResultPin, *Buffer);
	});
}

void FVoxelNode_AddToArray::Compute(FVoxelGraphQuery& Query) const
{
	VoxelNodeValues::Locate(ArrayPin, Query);
	VoxelNodeValues::Locate(ItemPin, Query);
	Query.Context.QueueTask([this, &Query]
	{
		const FVoxelRuntimePinValue& ArrayValue = ArrayPin.GetValue(Query);
		const int32 NumItems = ItemPin.Pins.Num();
		// With nothing to add, the incoming value is stored as it is and no buffer is built.
		if (NumItems == 0)
		{
			VoxelNodeValues::Store(Query, ResultPin, ArrayValue);
			return;
		}
		const FVoxelBuffer& Array = GetArrayBuffer(ArrayValue);
		const int32 Num = Array.Num();
		const TSharedRef<FVoxelBuffer> Buffer = VoxelNodeValues::MakeEmptyFor(ResultPin);
		Buffer->Allocate(Num + NumItems);
		if (Num > 0)
		{
			Buffer->CopyFrom(Array, 0, 0, Num);
		}
		// Items follow the copied elements: 3 elements and 2 items fill slots 0 to 2 and then 3
		// and 4.
		for (int32 Item = 0; Item < NumItems; Item++)
		{
			Buffer->SetGeneric(Num + Item, ItemPin.Pins[Item].GetValue(Query));
		}
		VoxelNodeValues::StoreBuffer(Query, ResultPin, *Buffer);
	});
}

void FVoxelNode_AppendArray::Compute(FVoxelGraphQuery& Query) const
{
	VoxelNodeValues::Locate(APin, Query);
	VoxelNodeValues::Locate(BPin, Query);
	Query.Context.QueueTask([this, &Query]
	{
		const FVoxelBuffer& A = GetArrayBuffer(APin.GetValue(Query));
		const FVoxelBuffer& B = GetArrayBuffer(BPin.GetValue(Query));
		const TSharedRef<FVoxelBuffer> Buffer = VoxelNodeValues::MakeEmptyFor(ResultPin);
		Buffer->Allocate(A.Num() + B.Num());
		if (A.Num() > 0)
		{
			Buffer->CopyFrom(A, 0, 0, A.Num());
		}
		if (B.Num() > 0)
		{
			// B starts where A ends: with 2 elements in A and 3 in B, B lands in slots 2 to 4.
			Buffer->CopyFrom(B, 0, A.Num(), B.Num());
		}
		VoxelNodeValues::StoreBuffer(Query, ResultPin, *Buffer);
	});
}
