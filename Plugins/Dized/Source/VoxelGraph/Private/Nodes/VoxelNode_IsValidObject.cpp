/*
 * Tells whether an object reference has been set, for a single value or element by element for a
 * buffer. Compute asks for the object pin first and reads it inside the queued task, where the
 * value's struct is mapped to its object pin type and the reference is tested for null. A type
 * with no such mapping ends the task with the result pin unwritten.
 */
#include "Nodes/VoxelNode_IsValidObject.h"
#include "Nodes/VoxelNodeValueUtilities.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "PinTypes/VoxelObjectPinType.h"

namespace
{
	const FVoxelObjectPinType* FindObjectPinType(const FVoxelPinType& Type)
	{
		if (Type.GetInternalType() != EVoxelPinInternalType::Struct)
		{
			return nullptr;
		}
		const TSharedRef<const FVoxelObjectPinType>* PinType = FVoxelObjectPinType::GetStructToPinType().Find(Cast<UScriptStruct>(Type.GetInternalField()));
		return PinType ? &PinType->Get() : nullptr;
	}

	// A set reference: one that was made from an object, whether or not it still resolves.
	bool RefersToObject(const FVoxelObjectPinType& PinType, const FVoxelRuntimePinValue& Value)
	{
		const UScriptStruct* Struct = Value.GetStruct();
		// Struct is tested first because the memory lookup and GetObject both need it; a value
		// without a struct counts as not set.
		return Struct && !PinType.GetObject(Struct, Value.GetStructMemory(Struct)).IsNull();
	}
}

void FVoxelNode_IsValidObject::Compute(FVoxelGraphQuery& Query) const
{
	VoxelNodeValues::Locate(ObjectPin, Query);
	Query.Context.QueueTask([this, &Query]
	{
		const FVoxelRuntimePinValue& Value = ObjectPin.GetValue(Query);
		if (!Value.GetType().IsBuffer())
		{
			const FVoxelObjectPinType* PinType = FindObjectPinType(Value.GetType());
			if (!PinType)
			{
				return;
			}
			VoxelNodeValues::Store(Query, ResultPin, FVoxelRuntimePinValue::Make(RefersToObject(*PinType, Value)));
			return;
		}

		const FVoxelBuffer* Buffer = Value.GetBuffer();
		const FVoxelObjectPinType* PinType = Buffer ? FindObjectPinType(Buffer->GetInnerType()) : nullptr;
		if (!PinType)
		{
			return;
		}
		FVoxelBoolBuffer Result;
		Result.Allocate(Buffer->Num());
		for (int32 Index = 0; Index < Buffer->Num(); Index++)
		{
			Result.Edit(Index) = RefersToObject(*PinType, Buffer->GetGeneric(Index));
		}
		VoxelNodeValues::StoreBuffer(Query, ResultPin, Result);
	});
}
