/*
 * Chooses between option pins by a bool, byte, enumeration or integer index. The pins are rebuilt
 * from the index and result pin types, so that an option's place in OptionPins equals the index
 * value that selects it. Compute requests the index first and the options afterwards, from within
 * its task, so that unchosen options are not requested. A uniform index forwards one option; an
 * index buffer is split into a query per option in use, and the partial results are merged back
 * into element order.
 */
#include "Nodes/VoxelNode_Select.h"
#include "Nodes/VoxelNodeValueUtilities.h"
#include "Buffers/VoxelBufferSplitter.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "Graph/VoxelGraphMessageTokens.h"
#include "Messages/VoxelMessage.h"

namespace
{
	bool IsIndexType(const FVoxelPinType& Type)
	{
		switch (Type.GetInternalType())
		{
		case EVoxelPinInternalType::Bool:
		case EVoxelPinInternalType::Byte:
		case EVoxelPinInternalType::Int32:
			return true;
		default:
			return false;
		}
	}

	// The values an enumeration index reaches: one above its largest value, or for a flags
	// enumeration the union of its single-bit values.
	int64 GetEnumOptionCount(const UEnum& Enum)
	{
		if (!Enum.HasAnyEnumFlags(EEnumFlags::Flags))
		{
			// The generated _MAX entry supplies the extra one: enumerators 0 to 2 with _MAX at 3
			// give 3 options.
			return Enum.GetMaxEnumValue();
		}
		int64 Union = 0;
		for (int32 Index = 0; Index < Enum.NumEnums(); Index++)
		{
			// The generated _MAX entry is no enumerator.
			const int64 Value = Enum.GetValueByIndex(Index);
			if (Enum.GetNameByIndex(Index).ToString().EndsWith(TEXT("_MAX")))
			{
				continue;
			}
			// Clearing the lowest set bit leaves zero for a single-bit value: 4 & 3 is 0, so 4
			// counts, while the combined value 6 gives 6 & 5 = 4 and is passed over.
			if (Value > 0 && (Value & (Value - 1)) == 0)
			{
				Union |= Value;
			}
		}
		return Union;
	}

	// Everything the merge needs, kept alive by the task until it has run.
	struct FSelectBranches
	{
		// Holds the index buffer the splitter points into.
		FVoxelRuntimePinValue IndexValue;
		// Optional because the constructor to use depends on the index buffer's type, known only
		// in SelectBuffer.
		TOptional<FVoxelBufferSplitter> Splitter;
		TArray<FVoxelGraphQuery*, TInlineAllocator<8>> Queries;
	};
}

FVoxelNode_Select::FVoxelNode_Select()
{
	FixupValuePins();
}

int32 FVoxelNode_Select::GetNumOptions(const FVoxelPinType& IndexType, bool& bClamped) const
{
	// Counted in 64 bits since an enumeration value may exceed int32; the clamp below makes the
	// narrowing fit. A negative saved count becomes 0.
	int64 NumOptions = 0;
	if (IndexType.GetInternalType() == EVoxelPinInternalType::Bool)
	{
		NumOptions = 2;
	}
	else if (IndexType.GetInternalType() == EVoxelPinInternalType::Int32 ||
		(IndexType.GetInternalType() == EVoxelPinInternalType::Byte && !IndexType.GetInternalField()))
	{
		NumOptions = NumIntegerOptions;
	}
	else if (IndexType.GetInternalType() == EVoxelPinInternalType::Byte)
	{
		if (const UEnum* Enum = Cast<UEnum>(IndexType.GetInternalField()))
		{
			NumOptions = GetEnumOptionCount(*Enum);
		}
	}
	// A byte index reaches no option beyond 255, and a saved count must not ask for more pins
	// than an editor could show.
	bClamped = NumOptions > GVoxelMaxGeneratedPins;
	return int32(FMath::Clamp<int64>(NumOptions, 0, GVoxelMaxGeneratedPins));
}

void FVoxelNode_Select::FixupValuePins()
{
	for (const FVoxelInputPinRef& OptionPin : OptionPins)
	{
		RemovePin(OptionPin.Name);
	}
	OptionPins.Reset();

	const FVoxelPinType IndexType = GetPin(IndexPin.Name).Type;
	const FVoxelPinType ResultType = GetPin(ResultPin.Name).Type;
	// Without a usable index type the node has no option pins, as the old ones are already gone.
	if (IndexType.IsWildcard() || !IsIndexType(IndexType))
	{
		return;
	}

	bool bClamped = false;
	const int32 NumOptions = GetNumOptions(IndexType, bClamped);
	const UEnum* Enum = IndexType.GetInternalType() == EVoxelPinInternalType::Byte ? Cast<UEnum>(IndexType.GetInternalField()) : nullptr;
	for (int32 Option = 0; Option < NumOptions; Option++)
	{
		FName Name;
		EVoxelPinMetadataFlags Metadata = EVoxelPinMetadataFlags::None;
		if (IndexType.GetInternalType() == EVoxelPinInternalType::Bool)
		{
			Name = Option == 0 ? FName(TEXT("False")) : FName(TEXT("True"));
		}
		else if (!Enum)
		{
			// FName shows its number less one, so the first integer option reads Option_0.
			Name = FName(TEXT("Option"), Option + 1);
		}
		else if (Enum->GetIndexByValue(Option) != INDEX_NONE)
		{
			Name = Enum->GetNameByValue(Option);
		}
		else
		{
			// A gap in the enumeration gets a hidden pin so that later pins keep their place: with
			// values 0 and 2, pin 1 is the filler and value 2 still selects pin 2.
			Name = FName(Enum->GetFName(), Option);
			Metadata = EVoxelPinMetadataFlags::HidePin;
		}
		FVoxelInputPinRef& OptionPin = OptionPins.Add_GetRef(CreateInputPin(FVoxelPinType::MakeWildcard(), Name, Metadata));
		GetPin(OptionPin.Name).Type = ResultType;
	}
}

void FVoxelNode_Select::Initialize(FVoxelPinRefInitializer& Initializer)
{
	bool bClamped = false;
	GetNumOptions(GetPin(IndexPin.Name).Type, bClamped);
	if (bClamped)
	{
		FVoxelMessage::Report(
			EVoxelMessageSeverity::Warning,
			TEXT("{0}: too many options asked for: only the first {1} are made"),
			FVoxelMessageToken_NodeRef::Make(GetNodeRef()),
			FString::FromInt(GVoxelMaxGeneratedPins));
	}
	for (FVoxelInputPinRef& OptionPin : OptionPins)
	{
		Initializer.InitializeInputPinRef(OptionPin);
	}
}

void FVoxelNode_Select::PostSerialize()
{
	FVoxelNode::PostSerialize();
	FixupValuePins();
}

void FVoxelNode_Select::Compute(FVoxelGraphQuery& Query) const
{
	if (!IsIndexType(IndexPin.Type))
	{
		return;
	}
	VoxelNodeValues::Locate(IndexPin, Query);
	Query.Context.QueueTask([this, &Query]
	{
		if (IndexPin.Type.IsBuffer())
		{
			SelectBuffer(Query);
		}
		else
		{
			SelectUniform(Query);
		}
	});
}

void FVoxelNode_Select::SelectUniform(FVoxelGraphQuery& Query) const
{
	const FVoxelRuntimePinValue& IndexValue = IndexPin.GetValue(Query);
	int32 Option = 0;
	switch (IndexValue.GetType().GetInternalType())
	{
	case EVoxelPinInternalType::Bool: Option = IndexValue.Get<bool>() ? 1 : 0; break;
	case EVoxelPinInternalType::Byte: Option = IndexValue.Get<uint8>(); break;
	case EVoxelPinInternalType::Int32: Option = IndexValue.Get<int32>(); break;
	default: return;
	}
	// Covers negative integers and indexes past the last pin; the result stays unwritten.
	if (Option < 0 || Option >= OptionPins.Num())
	{
		return;
	}
	ForwardOption(Query, Option);
}

void FVoxelNode_Select::ForwardOption(FVoxelGraphQuery& Query, const int32 Option) const
{
	const FVoxelInputPinRef& OptionPin = OptionPins[Option];
	VoxelNodeValues::Locate(OptionPin, Query);
	// The captured reference is to the element in OptionPins, so the array must not be rebuilt
	// while the task is pending.
	Query.Context.QueueTask([this, &Query, &OptionPin]
	{
		VoxelNodeValues::Store(Query, ResultPin, OptionPin.GetValue(Query));
	});
}

void FVoxelNode_Select::SelectBuffer(FVoxelGraphQuery& Query) const
{
	const FVoxelRuntimePinValue IndexValue = IndexPin.GetValue(Query);
	const FVoxelBuffer* IndexBuffer = IndexValue.GetBuffer();
	if (!IndexBuffer)
	{
		return;
	}
	const int32 Num = IndexBuffer->Num();
	const int32 NumOptions = OptionPins.Num();
	if (Num == 0)
	{
		VoxelNodeValues::StoreBuffer(Query, ResultPin, *VoxelNodeValues::MakeEmptyFor(ResultPin));
		return;
	}

	const TSharedRef<FSelectBranches> Branches = MakeShared<FSelectBranches>();
	Branches->IndexValue = IndexValue;
	// The struct identifies the concrete buffer class, which the static casts rely on. A bool
	// buffer fixes its own output count, so NumOptions is passed for bytes and integers alone.
	if (const UScriptStruct* Struct = IndexBuffer->GetStruct(); Struct == FVoxelBoolBuffer::StaticStruct())
	{
		Branches->Splitter.Emplace(static_cast<const FVoxelBoolBuffer&>(*IndexBuffer));
	}
	else if (Struct == FVoxelByteBuffer::StaticStruct())
	{
		Branches->Splitter.Emplace(static_cast<const FVoxelByteBuffer&>(*IndexBuffer), NumOptions);
	}
	else if (Struct == FVoxelInt32Buffer::StaticStruct())
	{
		Branches->Splitter.Emplace(static_cast<const FVoxelInt32Buffer&>(*IndexBuffer), NumOptions);
	}
	else
	{
		return;
	}
	const FVoxelBufferSplitter& Splitter = *Branches->Splitter;
	// A bool index always names one of two options; a select without them has nothing to give.
	if (Splitter.NumOutputs > NumOptions)
	{
		return;
	}

	if (Num == 1)
	{
		// One index element acts as a uniform index, so its option is passed on whole, whatever
		// its size.
		const int32 Option = Splitter.GetOutput(0);
		if (Option != -1)
		{
			ForwardOption(Query, Option);
		}
		return;
	}

	// Handing one option on whole is only right when it covers every element: elements whose
	// index names no option must come out as zero, as they do in a merge.
	if (Splitter.ValidOutputs.Num() == 1 && Splitter.OutputCounts[Splitter.ValidOutputs[0]] == Num)
	{
		// Indices 2, 2, 2 cover three of three elements and take this path; with four options, 2,
		// 2, 9 cover two of three and go on to the merge.
		ForwardOption(Query, Splitter.ValidOutputs[0]);
		return;
	}
	if (Splitter.ValidOutputs.Num() == 0)
	{
		// Every element out of range: N zero elements.
		const TSharedRef<FVoxelBuffer> Result = VoxelNodeValues::MakeEmptyFor(ResultPin);
		Result->AllocateZeroed(Num);
		VoxelNodeValues::StoreBuffer(Query, ResultPin, *Result);
		return;
	}

	// An option in use gets a query for just the elements that chose it: indices 0, 1, 0 make a
	// query of two elements for option 0 and a query of one element for option 1.
	Branches->Queries = Query.Split(Splitter);
	for (const int32 Output : Splitter.ValidOutputs)
	{
		VoxelNodeValues::Locate(OptionPins[Output], *Branches->Queries[Output]);
	}
	Query.Context.QueueTask([this, &Query, Branches]
	{
		const FVoxelBufferSplitter& Splitter = *Branches->Splitter;
		const FVoxelPinType InnerType = ResultPin.Type.GetInnerType();
		// Owns the buffers made below, since Inputs holds raw pointers that must last until Merge.
		TArray<TSharedPtr<const FVoxelBuffer>, TInlineAllocator<8>> Keep;
		TArray<const FVoxelBuffer*, TInlineAllocator<8>> Inputs;
		Inputs.SetNumZeroed(Splitter.NumOutputs);
		for (const int32 Output : Splitter.ValidOutputs)
		{
			const FVoxelRuntimePinValue& Value = OptionPins[Output].GetValue(*Branches->Queries[Output]);
			const FVoxelBuffer* Buffer = Value.GetBuffer();
			if (!Buffer)
			{
				// A uniform option broadcasts.
				const TSharedRef<FVoxelBuffer> Constant = Value.IsValid() && !Value.GetType().IsBuffer() ? FVoxelBuffer::MakeConstant(Value) : FVoxelBuffer::MakeDefault(InnerType);
				Keep.Add(Constant);
				Buffer = &Constant.Get();
			}
			// A constant broadcasts; a branch of one element takes the first of any non-empty buffer.
			const int32 Count = Splitter.OutputCounts[Output];
			const int32 BufferNum = Buffer->Num();
			// For a branch of three elements, a buffer of 1 or 3 passes and one of 2 raises the
			// error, leaving the result unwritten.
			if (BufferNum != 1 && BufferNum != Count && !(Count == 1 && BufferNum > 0))
			{
				RaiseBufferSizeError();
				return;
			}
			Inputs[Output] = Buffer;
		}
		const TSharedRef<FVoxelBuffer> Result = FVoxelBuffer::MakeEmpty(InnerType);
		// For indices 0, 1, 0 the merged elements are option 0's first, option 1's first and
		// option 0's second.
		Result->Merge(Splitter, Inputs);
		VoxelNodeValues::StoreBuffer(Query, ResultPin, *Result);
	});
}
