#include "PinValues/VoxelRuntimeStruct.h"
#include "PinValues/VoxelPinValue.h"
#include "Buffers/VoxelBufferSplitter.h"
#include "PinTypes/VoxelObjectPinType.h"
#include "Utilities/VoxelSerializationSizeScope.h"
#include "Serialization/Archive.h"
#include "Templates/Casts.h"
#include "UObject/SoftObjectPtr.h"
#include "UObject/UnrealType.h"

DEFINE_LOG_CATEGORY_STATIC(LogVoxelRuntimeStruct, Log, All);

namespace
{
	// The runtime form of one member read from its property: the stored type's runtime type
	// (objects as their object pin type's structure, user-defined structures as runtime
	// structures). Arrays of values are not read here: they stay an invalid value.
	// A member's value as runtime values carry it, through the pin values' own property reads.
	FVoxelRuntimePinValue MakeMemberValue(const FProperty& Property, const void* Container, const FVoxelPinValueContext& Context)
	{
		const FVoxelPinType Type(Property);
		const FVoxelPinValue Value = FVoxelPinValue::MakeFromProperty(Property, Property.ContainerPtrToValuePtr<void>(Container));
		if (!Value.IsValid())
		{
			return {};
		}
		return FVoxelRuntimePinValue::MakeFromPinValue(Type.GetRuntimeType(), Value, Context);
	}

	// Whether a member buffer of InnerType can take Value: SetGeneric reads it as that type.
	bool CanWrite(const FVoxelRuntimePinValue& Value, const FVoxelPinType& InnerType)
	{
		const FVoxelPinType& ValueType = Value.GetType();
		if (ValueType.IsBuffer() || ValueType.GetInternalType() != InnerType.GetInternalType())
		{
			return false;
		}
		if (InnerType.GetInternalType() != EVoxelPinInternalType::Struct)
		{
			return true;
		}
		const UScriptStruct* InnerStruct = Cast<UScriptStruct>(InnerType.GetInternalField());
		if (InnerStruct && InnerStruct->IsA(UUserDefinedStruct::StaticClass()))
		{
			return ValueType.GetInternalField() == InnerStruct;
		}
		return InnerStruct && Value.GetStruct() && Value.GetStruct()->IsChildOf(InnerStruct);
	}

	// The element type of a member's buffer: what its values are at run time.
	FVoxelPinType GetMemberBufferType(const FProperty& Property)
	{
		return FVoxelPinType(Property).GetInnerType().GetRuntimeType();
	}
}

FVoxelRuntimeStruct::FVoxelRuntimeStruct(const UScriptStruct& InStruct, const void* Memory, const FVoxelPinValueContext& Context)
	: Struct(InStruct.IsA(UUserDefinedStruct::StaticClass()) ? static_cast<const UUserDefinedStruct*>(&InStruct) : nullptr)
{
	PropertyNameToValue.Reserve(16);
	ForEachMember(InStruct, [&](const FProperty& Property)
	{
		PropertyNameToValue.Add(Property.GetFName(), MakeMemberValue(Property, Memory, Context));
	});
}

FVoxelRuntimePinValue FVoxelRuntimeStruct::MakeValue(const UScriptStruct& InStruct, const void* Memory, const FVoxelPinValueContext& Context)
{
	return FVoxelRuntimePinValue::MakeRuntimeStruct(InStruct, MakeShared<FVoxelRuntimeStruct>(InStruct, Memory, Context));
}

FVoxelRuntimePinValue FVoxelRuntimePinValue::MakeRuntimeStruct(const UScriptStruct& InStruct, const TSharedRef<const FVoxelRuntimeStruct>& Value)
{
	FVoxelRuntimePinValue Result;
	Result.Type = FVoxelPinType::MakeStruct(&InStruct);
	Result.Struct = FVoxelRuntimeStruct::StaticStruct();
	Result.SharedStructMemory = ConstCastSharedRef<FVoxelRuntimeStruct>(Value);
	return Result;
}

FVoxelRuntimeStructBuffer::FVoxelRuntimeStructBuffer(const UUserDefinedStruct& InStruct)
	: Struct(&InStruct)
{
	Members.Reserve(16);
	FVoxelRuntimeStruct::ForEachMember(InStruct, [&](const FProperty& Property)
	{
		Members.Add(Property.GetFName(), FVoxelBuffer::MakeEmpty(GetMemberBufferType(Property)));
	});
}

FVoxelRuntimeStructBuffer::FVoxelRuntimeStructBuffer(const FVoxelRuntimeStructBuffer& Other)
	: FVoxelBuffer(Other)
	, Struct(Other.Struct)
	, Members(Other.Members)
{
}

FVoxelRuntimeStructBuffer& FVoxelRuntimeStructBuffer::operator=(const FVoxelRuntimeStructBuffer& Other)
{
	Struct = Other.Struct;
	Members = Other.Members;
	CachedNum = -1;
	return *this;
}

TSharedRef<FVoxelRuntimeStructBuffer> FVoxelRuntimeStructBuffer::MakeDefault(const UUserDefinedStruct& InStruct)
{
	const TSharedRef<FVoxelRuntimeStructBuffer> Result = MakeShared<FVoxelRuntimeStructBuffer>(InStruct);
	FVoxelRuntimeStruct::ForEachMember(InStruct, [&](const FProperty& Property)
	{
		Result->Members[Property.GetFName()] = FVoxelBuffer::MakeDefault(GetMemberBufferType(Property));
	});
	Result->CachedNum = 1;
	return Result;
}

void FVoxelRuntimeStructBuffer::SetMemberBuffer(const FName Name, const TSharedRef<FVoxelBuffer>& Buffer)
{
	if (TSharedPtr<FVoxelBuffer>* Member = Members.Find(Name))
	{
		*Member = Buffer;
		CachedNum = -1;
	}
}

FVoxelPinType FVoxelRuntimeStructBuffer::GetInnerType() const
{
	return FVoxelPinType::MakeStruct(Struct);
}

int32 FVoxelRuntimeStructBuffer::ComputeNum() const
{
	for (const auto& Member : Members)
	{
		if (Member.Value->Num() != 1)
		{
			return Member.Value->Num();
		}
	}
	return 1;
}

int32 FVoxelRuntimeStructBuffer::Num() const
{
	if (CachedNum == -1)
	{
		CachedNum = ComputeNum();
	}
	return CachedNum;
}

bool FVoxelRuntimeStructBuffer::IsValid() const
{
	if (!Struct)
	{
		return false;
	}
	const int32 Count = ComputeNum();
	for (const auto& Member : Members)
	{
		if (!Member.Value->IsValid() || (Member.Value->Num() != 1 && Member.Value->Num() != Count))
		{
			return false;
		}
	}
	return Num() == Count;
}

int64 FVoxelRuntimeStructBuffer::GetAllocatedSize() const
{
	int64 Size = 0;
	for (const auto& Member : Members)
	{
		Size += Member.Value->GetAllocatedSize();
	}
	return Size;
}

void FVoxelRuntimeStructBuffer::Allocate(const int32 NewNum)
{
	for (const auto& Member : Members)
	{
		Member.Value->Allocate(NewNum);
	}
	CachedNum = NewNum;
}

void FVoxelRuntimeStructBuffer::AllocateZeroed(const int32 NewNum)
{
	for (const auto& Member : Members)
	{
		Member.Value->AllocateZeroed(NewNum);
	}
	CachedNum = NewNum;
}

void FVoxelRuntimeStructBuffer::SetNumUnsafe(const int32 NewNum)
{
	for (const auto& Member : Members)
	{
		Member.Value->SetNumUnsafe(NewNum);
	}
	CachedNum = NewNum;
}

void FVoxelRuntimeStructBuffer::ResetMembers()
{
	for (auto& Member : Members)
	{
		Member.Value = FVoxelBuffer::MakeEmpty(Member.Value->GetInnerType());
	}
	CachedNum = -1;
}

void FVoxelRuntimeStructBuffer::Serialize(FArchive& Ar)
{
	int32 Version = 0;
	Ar << Version;

	FVoxelSerializationSizeScope SizeScope(Ar);
	if (Ar.IsLoading() && !Struct)
	{
		// The form does not name the structure, so its members cannot be known here. Skipping
		// the block keeps the archive readable, but the values are lost: say so.
		UE_LOG(LogVoxelRuntimeStruct, Error, TEXT("%s: a runtime struct buffer was loaded before its structure was set; its values are dropped"), *Ar.GetArchiveName());
		Ar.SetError();
		return;
	}

	if (Ar.IsLoading())
	{
		// Members are loaded into buffers of their own, so a refused load leaves nothing half-read.
		ResetMembers();
	}
	for (auto& Member : Members)
	{
		if (Ar.IsError())
		{
			break;
		}
		Member.Value->Serialize(Ar);
	}
	if (!Ar.IsLoading())
	{
		return;
	}
	CachedNum = -1;
	if (!Ar.IsError() && !IsValid())
	{
		UE_LOG(LogVoxelRuntimeStruct, Error, TEXT("%s: the members of a runtime struct buffer disagree on their counts"), *Ar.GetArchiveName());
		Ar.SetError();
	}
	if (Ar.IsError())
	{
		ResetMembers();
	}
}

const FVoxelRuntimeStructBuffer* FVoxelRuntimeStructBuffer::AsMatching(const FVoxelBuffer* Other) const
{
	if (!Other || Other->GetStruct() != StaticStruct())
	{
		return nullptr;
	}
	const FVoxelRuntimeStructBuffer& OtherBuffer = static_cast<const FVoxelRuntimeStructBuffer&>(*Other);
	if (OtherBuffer.Struct != Struct || OtherBuffer.Members.Num() != Members.Num())
	{
		return nullptr;
	}
	auto It = Members.CreateConstIterator();
	auto OtherIt = OtherBuffer.Members.CreateConstIterator();
	for (; It; ++It, ++OtherIt)
	{
		if (It->Key != OtherIt->Key)
		{
			return nullptr;
		}
	}
	return &OtherBuffer;
}

bool FVoxelRuntimeStructBuffer::Identical(const FVoxelBuffer& Other) const
{
	const FVoxelRuntimeStructBuffer* OtherBuffer = AsMatching(&Other);
	if (!OtherBuffer || OtherBuffer->Num() != Num())
	{
		return false;
	}
	for (const auto& Member : Members)
	{
		if (!Member.Value->Identical(*OtherBuffer->Members[Member.Key]))
		{
			return false;
		}
	}
	return true;
}

void FVoxelRuntimeStructBuffer::Equal(const FVoxelBuffer& Other, const TArrayView<bool> Result, const bool bAnd) const
{
	const FVoxelRuntimeStructBuffer* OtherBuffer = AsMatching(&Other);
	if (!OtherBuffer)
	{
		return;
	}
	bool bCombine = bAnd;
	for (const auto& Member : Members)
	{
		Member.Value->Equal(*OtherBuffer->Members[Member.Key], Result, bCombine);
		bCombine = true;
	}
}

void FVoxelRuntimeStructBuffer::CopyFrom(const FVoxelBuffer& Other, const int32 OtherIndex, const int32 Index, const int32 Count)
{
	const FVoxelRuntimeStructBuffer* OtherBuffer = AsMatching(&Other);
	if (!OtherBuffer || Count == 0 || Members.Num() == 0)
	{
		return;
	}
	for (const auto& Member : Members)
	{
		Member.Value->CopyFrom(*OtherBuffer->Members[Member.Key], OtherIndex, Index, Count);
	}
}

void FVoxelRuntimeStructBuffer::MoveFrom(FVoxelBuffer& Other)
{
	FVoxelRuntimeStructBuffer* OtherBuffer = const_cast<FVoxelRuntimeStructBuffer*>(AsMatching(&Other));
	if (!OtherBuffer)
	{
		return;
	}
	for (const auto& Member : Members)
	{
		Member.Value->MoveFrom(*OtherBuffer->Members[Member.Key]);
	}
	CachedNum = -1;
	OtherBuffer->CachedNum = -1;
}

void FVoxelRuntimeStructBuffer::ScatterFrom(const FVoxelBuffer& Other, const TConstArrayView<int32> Indices)
{
	const FVoxelRuntimeStructBuffer* OtherBuffer = AsMatching(&Other);
	if (!OtherBuffer)
	{
		return;
	}
	for (const auto& Member : Members)
	{
		Member.Value->ScatterFrom(*OtherBuffer->Members[Member.Key], Indices);
	}
}

TSharedRef<FVoxelRuntimeStructBuffer> FVoxelRuntimeStructBuffer::MakeSameLayout() const
{
	const TSharedRef<FVoxelRuntimeStructBuffer> Result = MakeShared<FVoxelRuntimeStructBuffer>();
	Result->Struct = Struct;
	Result->Members.Reserve(Members.Num());
	return Result;
}

TSharedRef<FVoxelBuffer> FVoxelRuntimeStructBuffer::Gather(const TConstArrayView<int32> Indices) const
{
	const TSharedRef<FVoxelRuntimeStructBuffer> Result = MakeSameLayout();
	for (const auto& Member : Members)
	{
		Result->Members.Add(Member.Key, Member.Value->Gather(Indices));
	}
	return Result;
}

TSharedRef<FVoxelBuffer> FVoxelRuntimeStructBuffer::Replicate(const TConstArrayView<int32> Counts, const int32 NewNum) const
{
	const TSharedRef<FVoxelRuntimeStructBuffer> Result = MakeSameLayout();
	for (const auto& Member : Members)
	{
		Result->Members.Add(Member.Key, Member.Value->Replicate(Counts, NewNum));
	}
	return Result;
}

void FVoxelRuntimeStructBuffer::Split(const FVoxelBufferSplitter& Splitter, const TConstArrayView<FVoxelBuffer*> Outputs) const
{
	check(Outputs.Num() >= Splitter.NumOutputs);
	TArray<FVoxelRuntimeStructBuffer*, TInlineAllocator<8>> OutputBuffers;
	OutputBuffers.SetNumZeroed(Splitter.NumOutputs);
	for (const int32 Output : Splitter.ValidOutputs)
	{
		OutputBuffers[Output] = const_cast<FVoxelRuntimeStructBuffer*>(AsMatching(Outputs[Output]));
		if (!OutputBuffers[Output])
		{
			return;
		}
	}

	TArray<FVoxelBuffer*, TInlineAllocator<8>> MemberOutputs;
	MemberOutputs.SetNumZeroed(Splitter.NumOutputs);
	for (const auto& Member : Members)
	{
		for (const int32 Output : Splitter.ValidOutputs)
		{
			MemberOutputs[Output] = OutputBuffers[Output]->Members[Member.Key].Get();
		}
		Member.Value->Split(Splitter, MemberOutputs);
	}
	for (const int32 Output : Splitter.ValidOutputs)
	{
		OutputBuffers[Output]->CachedNum = -1;
	}
}

void FVoxelRuntimeStructBuffer::Merge(const FVoxelBufferSplitter& Splitter, const TConstArrayView<const FVoxelBuffer*> Inputs)
{
	check(Inputs.Num() >= Splitter.NumOutputs);
	TArray<const FVoxelRuntimeStructBuffer*, TInlineAllocator<8>> InputBuffers;
	InputBuffers.SetNumZeroed(Splitter.NumOutputs);
	for (const int32 Output : Splitter.ValidOutputs)
	{
		InputBuffers[Output] = AsMatching(Inputs[Output]);
		if (!InputBuffers[Output])
		{
			return;
		}
	}

	TArray<const FVoxelBuffer*, TInlineAllocator<8>> MemberInputs;
	MemberInputs.SetNumZeroed(Splitter.NumOutputs);
	for (const auto& Member : Members)
	{
		for (const int32 Output : Splitter.ValidOutputs)
		{
			MemberInputs[Output] = InputBuffers[Output]->Members[Member.Key].Get();
		}
		Member.Value->Merge(Splitter, MemberInputs);
	}
	CachedNum = -1;
	(void)Num();
}

void FVoxelRuntimeStructBuffer::AppendHash(const TArrayView<uint64> Hashes) const
{
	for (const auto& Member : Members)
	{
		Member.Value->AppendHash(Hashes);
	}
}

void FVoxelRuntimeStructBuffer::SetGeneric(const int32 Index, const FVoxelRuntimePinValue& Value)
{
	if (Value.GetStruct() != FVoxelRuntimeStruct::StaticStruct())
	{
		return;
	}
	const FVoxelRuntimeStruct& RuntimeStruct = Value.Get<FVoxelRuntimeStruct>();
	for (const auto& Pair : RuntimeStruct.PropertyNameToValue)
	{
		const TSharedPtr<FVoxelBuffer>* Member = Members.Find(Pair.Key);
		if (Member && CanWrite(Pair.Value, (*Member)->GetInnerType()))
		{
			(*Member)->SetGeneric(Index, Pair.Value);
		}
	}
}

FVoxelRuntimePinValue FVoxelRuntimeStructBuffer::GetGeneric(const int32 Index) const
{
	if (!Struct)
	{
		return {};
	}
	const TSharedRef<FVoxelRuntimeStruct> Result = MakeShared<FVoxelRuntimeStruct>();
	Result->Struct = Struct;
	Result->PropertyNameToValue.Reserve(16);
	for (const auto& Member : Members)
	{
		Result->PropertyNameToValue.Add(Member.Key, Member.Value->GetGeneric(Index));
	}
	return FVoxelRuntimePinValue::MakeRuntimeStruct(*Struct, Result);
}
