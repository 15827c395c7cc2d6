#pragma once

#include "CoreMinimal.h"
#include "Containers/Map.h"
#include "Engine/UserDefinedStruct.h"
#include "UObject/UnrealType.h"
#include "Buffers/VoxelBuffer.h"
#include "VoxelRuntimeStruct.generated.h"

// Values of Blueprint-defined structures, whose layout is known only at run time. Their memory
// is never copied as a whole: one value is a map from member name to a runtime pin value, many
// values a map from member name to a buffer, one buffer per member.
//
//     const FVoxelRuntimePinValue Value = FVoxelRuntimeStruct::MakeValue(*Struct, Instance);
//     const TSharedRef<FVoxelBuffer> Buffer = FVoxelBuffer::MakeDefault(FVoxelPinType::MakeStruct(Struct));
//     Buffer->SetGeneric(0, Value);        // writes every member of the same name
//
// Members are the structure's properties and then its super structures', each name once (the
// first wins), keeping only those a pin type can hold: a text or string member is left out.
// Values are shared and never changed once handed out; buffers follow the buffer rules.

// One value of a structure, member by member.
USTRUCT()
struct FVoxelRuntimeStruct
{
	GENERATED_BODY()

	FVoxelRuntimeStruct() = default;
	// Reads every member of Memory, an instance of Struct; Struct stays null when it is not a
	// user-defined structure, the members are read all the same. Context is handed unchanged to
	// the making of each member's runtime value.
	FVoxelRuntimeStruct(const UScriptStruct& InStruct, const void* Memory, const FVoxelPinValueContext& Context = {});

	// A runtime pin value of the structure, holding a new runtime structure read from Memory.
	static FVoxelRuntimePinValue MakeValue(const UScriptStruct& InStruct, const void* Memory, const FVoxelPinValueContext& Context = {});

	// Calls Lambda(Property) for every member of InStruct, in member order.
	template <typename LambdaType>
	static void ForEachMember(const UScriptStruct& InStruct, LambdaType&& Lambda);

	const UUserDefinedStruct* Struct = nullptr;
	TMap<FName, FVoxelRuntimePinValue> PropertyNameToValue;
};

// A buffer of a user-defined structure: one buffer per member, each a constant (one element) or
// of the buffer's count. Operations that pair two runtime struct buffers do nothing unless both
// have the same structure and the same member names in the same order.
//
// The serialized form is a version int32 (0) and a size-prefixed block of every member's form in
// member order. It does not name the structure: a buffer loaded before it has its structure
// (the shared-pointer form makes a bare one) skips the block and sets the archive error, and a
// load whose members disagree on their counts is refused the same way; a refused buffer is empty.
USTRUCT()
struct FVoxelRuntimeStructBuffer : public FVoxelBuffer
{
	GENERATED_BODY()

	FVoxelRuntimeStructBuffer() = default;
	// One empty member buffer per member.
	explicit FVoxelRuntimeStructBuffer(const UUserDefinedStruct& InStruct);
	// Shares the member buffers; the count is found again.
	FVoxelRuntimeStructBuffer(const FVoxelRuntimeStructBuffer& Other);
	FVoxelRuntimeStructBuffer& operator=(const FVoxelRuntimeStructBuffer& Other);

	// One element: every member holds its type's default.
	static TSharedRef<FVoxelRuntimeStructBuffer> MakeDefault(const UUserDefinedStruct& InStruct);

	// Replaces the buffer of an existing member; an unknown name is ignored.
	void SetMemberBuffer(FName Name, const TSharedRef<FVoxelBuffer>& Buffer);

	[[nodiscard]] const UUserDefinedStruct* GetUserDefinedStruct() const { return Struct; }
	[[nodiscard]] const TMap<FName, TSharedPtr<FVoxelBuffer>>& GetMembers() const { return Members; }

	UScriptStruct* GetStruct() const override { return StaticStruct(); }
	FVoxelPinType GetInnerType() const override;
	int32 Num() const override;
	bool IsValid() const override;
	int64 GetAllocatedSize() const override;
	void Allocate(int32 NewNum) override;
	void AllocateZeroed(int32 NewNum) override;
	void SetNumUnsafe(int32 NewNum) override;
	void Serialize(FArchive& Ar) override;
	bool Identical(const FVoxelBuffer& Other) const override;
	void Equal(const FVoxelBuffer& Other, TArrayView<bool> Result, bool bAnd) const override;
	void CopyFrom(const FVoxelBuffer& Other, int32 OtherIndex, int32 Index, int32 Count) override;
	void MoveFrom(FVoxelBuffer& Other) override;
	void ScatterFrom(const FVoxelBuffer& Other, TConstArrayView<int32> Indices) override;
	TSharedRef<FVoxelBuffer> Gather(TConstArrayView<int32> Indices) const override;
	TSharedRef<FVoxelBuffer> Replicate(TConstArrayView<int32> Counts, int32 NewNum) const override;
	void Split(const FVoxelBufferSplitter& Splitter, TConstArrayView<FVoxelBuffer*> Outputs) const override;
	void Merge(const FVoxelBufferSplitter& Splitter, TConstArrayView<const FVoxelBuffer*> Inputs) override;
	void AppendHash(TArrayView<uint64> Hashes) const override;
	// Value must hold an FVoxelRuntimeStruct; names without a member, and values of another
	// type than their member's, are left out.
	void SetGeneric(int32 Index, const FVoxelRuntimePinValue& Value) override;
	FVoxelRuntimePinValue GetGeneric(int32 Index) const override;

private:
	mutable int32 CachedNum = -1;
	const UUserDefinedStruct* Struct = nullptr;
	TMap<FName, TSharedPtr<FVoxelBuffer>> Members;

	// The count of the first member that is not a constant, 1 when all are; -1 without a structure.
	[[nodiscard]] int32 ComputeNum() const;
	// Other as a runtime struct buffer of the same structure and member names, else null.
	[[nodiscard]] const FVoxelRuntimeStructBuffer* AsMatching(const FVoxelBuffer* Other) const;
	[[nodiscard]] TSharedRef<FVoxelRuntimeStructBuffer> MakeSameLayout() const;
	void ResetMembers();
};

template <typename LambdaType>
void FVoxelRuntimeStruct::ForEachMember(const UScriptStruct& InStruct, LambdaType&& Lambda)
{
	TArray<FName, TInlineAllocator<16>> Seen;
	for (const UStruct* Current = &InStruct; Current; Current = Current->GetSuperStruct())
	{
		for (const FProperty* Property : Current->GetOwnProperties())
		{
			if (!FVoxelPinType::IsSupportedProperty(*Property) || Seen.Contains(Property->GetFName()))
			{
				continue;
			}
			Seen.Add(Property->GetFName());
			Lambda(*Property);
		}
	}
}
