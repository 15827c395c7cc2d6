#include "Nodes/VoxelNode_Equal.h"
#include "Nodes/VoxelNodeValueUtilities.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "Objects/VoxelInstancedStruct.h"

namespace
{
	// A class value that is no class derived from the engine's base object class counts as none.
	const UClass* AsObjectClass(const FVoxelRuntimePinValue& Value)
	{
		const UClass* Class = Value.GetClass();
		return Class && Class->IsChildOf(UObject::StaticClass()) ? Class : nullptr;
	}

	bool AreUniformsEqual(const FVoxelRuntimePinValue& A, const FVoxelRuntimePinValue& B)
	{
		const EVoxelPinInternalType Type = A.GetType().GetInternalType();
		if (B.GetType().GetInternalType() != Type || B.GetType().IsBuffer())
		{
			return false;
		}
		switch (Type)
		{
		case EVoxelPinInternalType::Bool: return A.Get<bool>() == B.Get<bool>();
		case EVoxelPinInternalType::Byte: return A.Get<uint8>() == B.Get<uint8>();
		case EVoxelPinInternalType::Float: return A.Get<float>() == B.Get<float>();
		case EVoxelPinInternalType::Double: return A.Get<double>() == B.Get<double>();
		case EVoxelPinInternalType::UInt16: return A.Get<uint16>() == B.Get<uint16>();
		case EVoxelPinInternalType::Int32: return A.Get<int32>() == B.Get<int32>();
		case EVoxelPinInternalType::Int64: return A.Get<int64>() == B.Get<int64>();
		case EVoxelPinInternalType::Name: return A.Get<FName>() == B.Get<FName>();
		case EVoxelPinInternalType::Class: return AsObjectClass(A) == AsObjectClass(B);
		case EVoxelPinInternalType::Struct:
		{
			const UScriptStruct* Struct = A.GetStruct();
			if (!Struct || B.GetStruct() != Struct)
			{
				return false;
			}
			return FConstVoxelStructView(Struct, A.GetStructMemory(Struct)).Identical(B.GetStructMemory(Struct));
		}
		default: return false;
		}
	}
}

void FVoxelNode_Equal::Compute(FVoxelGraphQuery& Query) const
{
	VoxelNodeValues::Locate(APin, Query);
	VoxelNodeValues::Locate(BPin, Query);
	Query.Context.QueueTask([this, &Query]
	{
		const bool bInvert = GetStruct()->IsChildOf(FVoxelNode_NotEqual::StaticStruct());
		const FVoxelRuntimePinValue& A = APin.GetValue(Query);
		const FVoxelRuntimePinValue& B = BPin.GetValue(Query);

		if (!A.GetType().IsBuffer())
		{
			VoxelNodeValues::Store(Query, ResultPin, FVoxelRuntimePinValue::Make(AreUniformsEqual(A, B) != bInvert));
			return;
		}

		const FVoxelBuffer* BufferA = A.GetBuffer();
		const FVoxelBuffer* BufferB = B.GetBuffer();
		if (!BufferA || !BufferB)
		{
			return;
		}
		int32 Num = BufferA->Num();
		if (!VoxelNodeValues::CombineNum(Num, BufferB->Num()))
		{
			RaiseBufferSizeError();
			return;
		}
		FVoxelBoolBuffer Result;
		Result.Allocate(Num);
		TArrayView<bool> Bits(static_cast<bool*>(Result.GetRawData()), Num);
		BufferA->Equal(*BufferB, Bits, false);
		if (bInvert)
		{
			uint8* Bytes = static_cast<uint8*>(Result.GetRawData());
			for (int32 Index = 0; Index < Num; Index++)
			{
				Bytes[Index] ^= 1;
			}
		}
		VoxelNodeValues::StoreBuffer(Query, ResultPin, Result);
	});
}
