/*
 * Creates, copies, fills and serializes type-erased element buffers. A pin type is reduced to its
 * inner type, and a switch then picks a terminal buffer or, for structures, a registered, run-time
 * or generic structure buffer. The helpers that copy or repeat a value start from an empty buffer
 * of the right type, size it, then write through its virtual methods. Serialization records the
 * buffer's structure ahead of its elements, so that loading can rebuild the same concrete type
 * before reading them.
 */
#include "Buffers/VoxelBuffer.h"
#include "Buffers/VoxelBufferTypeRegistry.h"
#include "Buffers/VoxelBufferStruct.h"
#include "Buffers/VoxelGenericStructBuffer.h"
#include "PinValues/VoxelRuntimeStruct.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "Utilities/VoxelObjectUtilities.h"
#include "Serialization/Archive.h"
#include "Templates/Casts.h"

DEFINE_LOG_CATEGORY_STATIC(LogVoxelBuffer, Log, All);

namespace
{
	// Passed down through MakeBuffer and its helpers, so one choice of type serves both MakeEmpty
	// and MakeDefault.
	enum class EMakeKind
	{
		Empty,
		Default,
	};

	template <typename BufferType>
	TSharedRef<FVoxelBuffer> MakeTerminal(const EMakeKind Kind)
	{
		return Kind == EMakeKind::Empty ? MakeEmptyVoxelTerminalBuffer<BufferType>() : MakeDefaultVoxelTerminalBuffer<BufferType>();
	}

	// The order of lookup matters: a registered buffer wins, then a Blueprint structure gets its
	// member-wise buffer, and the generic structure buffer takes what remains.
	TSharedRef<FVoxelBuffer> MakeStructBuffer(const FVoxelPinType& InnerType, const EMakeKind Kind)
	{
		const UScriptStruct* Struct = Cast<UScriptStruct>(InnerType.GetInternalField());
		if (!Struct)
		{
			// A structure type without its structure holds nothing: treated as a type no buffer holds.
			return MakeTerminal<FVoxelBoolBuffer>(Kind);
		}

		const FVoxelBuffer::FMakeFunction MakeFunction = Kind == EMakeKind::Empty
			? FVoxelBufferTypeRegistry::FindMakeEmptyFunction(InnerType)
			: FVoxelBufferTypeRegistry::FindMakeDefaultFunction(InnerType);
		if (MakeFunction)
		{
			return MakeFunction();
		}

		// Blueprint structures are known only at run time: one buffer per member.
		if (Struct->IsA(UUserDefinedStruct::StaticClass()))
		{
			const UUserDefinedStruct& UserStruct = *static_cast<const UUserDefinedStruct*>(Struct);
			return Kind == EMakeKind::Empty ? MakeShared<FVoxelRuntimeStructBuffer>(UserStruct) : FVoxelRuntimeStructBuffer::MakeDefault(UserStruct);
		}
		return Kind == EMakeKind::Empty ? FVoxelGenericStructBuffer::MakeEmpty(*Struct) : FVoxelGenericStructBuffer::MakeDefault(*Struct);
	}

	// The default case makes a bool buffer, both for bool itself and for every internal type the
	// switch does not list, so the result is never null.
	TSharedRef<FVoxelBuffer> MakeBuffer(const FVoxelPinType& Type, const EMakeKind Kind)
	{
		const FVoxelPinType InnerType = Type.GetInnerType();
		switch (InnerType.GetInternalType())
		{
		case EVoxelPinInternalType::Float: return MakeTerminal<FVoxelFloatBuffer>(Kind);
		case EVoxelPinInternalType::Double: return MakeTerminal<FVoxelDoubleBuffer>(Kind);
		case EVoxelPinInternalType::UInt16: return MakeTerminal<FVoxelUInt16Buffer>(Kind);
		case EVoxelPinInternalType::Int32: return MakeTerminal<FVoxelInt32Buffer>(Kind);
		case EVoxelPinInternalType::Int64: return MakeTerminal<FVoxelInt64Buffer>(Kind);
		case EVoxelPinInternalType::Name: return MakeTerminal<FVoxelNameBuffer>(Kind);
		case EVoxelPinInternalType::Byte: return MakeTerminal<FVoxelByteBuffer>(Kind);
		case EVoxelPinInternalType::Class: return MakeTerminal<FVoxelClassBuffer>(Kind);
		case EVoxelPinInternalType::Struct: return MakeStructBuffer(InnerType, Kind);
		default: return MakeTerminal<FVoxelBoolBuffer>(Kind);
		}
	}

	// Structures the archive may name for a buffer: concrete buffer types only. An abstract base
	// or a structure of another family would have buffer virtuals run on memory that is not one.
	bool IsLoadableBufferStruct(const UScriptStruct* Struct)
	{
		return Struct &&
			Struct->IsChildOf(FVoxelBuffer::StaticStruct()) &&
			Struct != FVoxelBuffer::StaticStruct() &&
			Struct != FVoxelTerminalBuffer::StaticStruct() &&
			Struct != FVoxelBufferStruct::StaticStruct();
	}
}

TSharedRef<FVoxelBuffer> FVoxelBuffer::Gather(TConstArrayView<int32> Indices) const
{
	// Every concrete buffer gathers its own elements.
	checkNoEntry();
	return MakeShared<FVoxelBuffer>();
}

TSharedRef<FVoxelBuffer> FVoxelBuffer::Replicate(TConstArrayView<int32> Counts, int32 NewNum) const
{
	checkNoEntry();
	return MakeShared<FVoxelBuffer>();
}

TSharedRef<FVoxelBuffer> FVoxelBuffer::MakeEmpty(const FVoxelPinType& InnerType)
{
	return MakeBuffer(InnerType, EMakeKind::Empty);
}

TSharedRef<FVoxelBuffer> FVoxelBuffer::MakeDefault(const FVoxelPinType& InnerType)
{
	return MakeBuffer(InnerType, EMakeKind::Default);
}

FVoxelPinType FVoxelBuffer::FindInnerType(const UScriptStruct* BufferStruct)
{
	return FVoxelBufferTypeRegistry::FindInnerType(BufferStruct);
}

// Sizing comes before copying because CopyFrom writes into elements that must already exist. The
// structure comparison has to precede both, since it may replace the buffer.
TSharedRef<FVoxelBuffer> FVoxelBuffer::MakeDeepCopy(const FVoxelBuffer& Source)
{
	TSharedRef<FVoxelBuffer> Copy = MakeEmpty(Source.GetInnerType());
	if (Copy->GetStruct() != Source.GetStruct())
	{
		// A buffer type the registry does not list for its inner type (a deeper descendant):
		// copying into another type would pair two layouts.
		Copy = FVoxelUtilities::MakeSharedStruct<FVoxelBuffer>(Source.GetStruct());
	}
	Copy->Allocate(Source.Num());
	Copy->CopyFrom(Source, 0, 0, Source.Num());
	return Copy;
}

// Relies on CopyFrom repeating a source's single element: with Num() at 8, element 0 of Constant
// fills elements 0 to 7. The buffer keeps its size, and the value's type must lead to this
// buffer's own type.
void FVoxelBuffer::SetAll(const FVoxelRuntimePinValue& Value)
{
	const TSharedRef<FVoxelBuffer> Constant = MakeEmpty(Value.GetType());
	Constant->Allocate(1);
	Constant->SetGeneric(0, Value);
	CopyFrom(*Constant, 0, 0, Num());
}

void FVoxelBuffer::CopyFromOptionalIndices(const FVoxelBuffer& Source, const TOptional<TConstArrayView<int32>>& Indices)
{
	if (Indices.IsSet())
	{
		ScatterFrom(Source, Indices.GetValue());
	}
	else
	{
		// The count is this buffer's, not the source's, so the target must be sized before the
		// call.
		CopyFrom(Source, 0, 0, Num());
	}
}

// The stream holds a null flag, then the structure's path, then the buffer's own body; a null
// buffer ends after the flag. Saving and loading must keep this order.
FArchive& operator<<(FArchive& Ar, TSharedPtr<FVoxelBuffer>& Buffer)
{
	bool bIsNull = !Buffer.IsValid();
	Ar << bIsNull;
	if (Ar.IsLoading() && (bIsNull || Ar.IsError()))
	{
		Buffer.Reset();
		return Ar;
	}
	if (bIsNull)
	{
		return Ar;
	}

	UScriptStruct* Struct = Ar.IsSaving() && Buffer ? Buffer->GetStruct() : nullptr;
	FVoxelUtilities::SerializeObjectWithPath(Ar, Struct);

	if (Ar.IsSaving())
	{
		Buffer->Serialize(Ar);
		return Ar;
	}
	// An archive that neither saves nor loads has visited the structure reference by now and goes
	// no further.
	if (!Ar.IsLoading())
	{
		return Ar;
	}

	if (Ar.IsError())
	{
		Buffer.Reset();
		return Ar;
	}
	if (!Struct)
	{
		// The body that follows cannot be read, nor skipped, without its structure.
		UE_LOG(LogVoxelBuffer, Error, TEXT("%s: unknown buffer structure"), *Ar.GetArchiveName());
		Ar.SetError();
		return Ar;
	}
	if (!IsLoadableBufferStruct(Struct))
	{
		UE_LOG(LogVoxelBuffer, Error, TEXT("%s: %s is not a buffer structure"), *Ar.GetArchiveName(), *Struct->GetPathName());
		Ar.SetError();
		Buffer.Reset();
		return Ar;
	}

	// Read into a new object and handed over only on success, so a caller never receives a
	// half-read buffer.
	const TSharedRef<FVoxelBuffer> NewBuffer = FVoxelUtilities::MakeSharedStruct<FVoxelBuffer>(Struct);
	NewBuffer->Serialize(Ar);
	if (Ar.IsError())
	{
		Buffer.Reset();
		return Ar;
	}
	Buffer = NewBuffer;
	return Ar;
}

// One element is enough to stand for any count: operations treat a buffer whose Num() is 1 as a
// constant.
TSharedRef<FVoxelBuffer> FVoxelBuffer::MakeConstant(const FVoxelRuntimePinValue& Value)
{
	const TSharedRef<FVoxelBuffer> Buffer = MakeEmpty(Value.GetType());
	Buffer->Allocate(1);
	Buffer->SetGeneric(0, Value);
	return Buffer;
}
