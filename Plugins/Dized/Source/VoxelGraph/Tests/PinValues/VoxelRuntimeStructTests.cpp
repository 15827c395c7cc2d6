/*
 * Checks how a structure's members become runtime pin values, and how a structure buffer keeps one
 * child buffer per supported member. The tests share the user-defined structure from
 * GetTestStruct, write raw instance memory through SetMember, and reach member buffers through
 * AsRuntime. From there they follow the data through reading, counting, gathering, splitting,
 * merging, comparing and serializing, and finally from a stored pin value to a runtime one. A
 * member buffer with one element acts as a constant for the whole structure buffer, and many
 * expected counts rest on that. The structure is built on first use, so the tests do not depend on
 * their order.
 */
#include "PinValues/VoxelRuntimeStruct.h"
#include "Buffers/VoxelBufferSplitter.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "Objects/VoxelInstancedStruct.h"
#include "Utilities/VoxelObjectUtilities.h"
#include "PinValues/VoxelPinValue.h"
#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"
#include "Serialization/ObjectAndNameAsStringProxyArchive.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

namespace
{
	// {float Speed, name Tag, text Label, int32 Count}: the text member is not one a pin can hold.
	UUserDefinedStruct* MakeTestStruct(const TCHAR* Name)
	{
		UUserDefinedStruct* Struct = NewObject<UUserDefinedStruct>(GetTransientPackage(), Name);
		// Rooting keeps the garbage collector from destroying the structure: a plain static
		// pointer, like the one in GetTestStruct, is not a reference the collector can see.
		Struct->AddToRoot();
		// The order of these calls matters: the key list Speed, Tag, Count and the text form
		// "Speed=...,Tag=...,Count=..." are both expected in this member order.
		Struct->AddMemberProperty(new FFloatProperty(Struct, TEXT("Speed")));
		Struct->AddMemberProperty(new FNameProperty(Struct, TEXT("Tag")));
		Struct->AddMemberProperty(new FTextProperty(Struct, TEXT("Label")));
		Struct->AddMemberProperty(new FIntProperty(Struct, TEXT("Count")));
		return Struct;
	}

	// Builds the structure on the first call and returns the same pointer afterwards. Pin types
	// made from it in different tests therefore compare equal, and NewObject is not asked twice
	// for the same name in the transient package.
	UUserDefinedStruct* GetTestStruct()
	{
		static UUserDefinedStruct* Struct = MakeTestStruct(TEXT("RuntimeStructTest"));
		return Struct;
	}

	// Finds the property by name and writes at its offset inside Memory. Nothing converts the
	// value, so T has to be the member's exact type: 2.5f suits the float member, while 2.5 would
	// deduce double and write eight bytes over four. The name has to exist, because the lookup
	// result is dereferenced directly.
	template <typename T>
	void SetMember(const UUserDefinedStruct& Struct, void* Memory, const TCHAR* Name, const T& Value)
	{
		*Struct.FindPropertyByName(FName(Name))->ContainerPtrToValuePtr<T>(Memory) = Value;
	}

	// Downcasts without copying, so the reference lives no longer than the shared buffer it came
	// from. The type check is an EXPECT because ASSERT macros need a function returning void; a
	// mismatch is recorded, but the cast still runs.
	FVoxelRuntimeStructBuffer& AsRuntime(const TSharedRef<FVoxelBuffer>& Buffer)
	{
		EXPECT_EQ(Buffer->GetStruct(), FVoxelRuntimeStructBuffer::StaticStruct());
		return static_cast<FVoxelRuntimeStructBuffer&>(*Buffer);
	}

	// Allocate sets the count first, then Edit fills each slot. One value, as in {1.f}, gives a
	// buffer that a structure buffer treats as a constant.
	TSharedRef<FVoxelBuffer> MakeFloats(const TArray<float>& Values)
	{
		const TSharedRef<FVoxelFloatBuffer> Buffer = MakeShared<FVoxelFloatBuffer>();
		Buffer->Allocate(Values.Num());
		for (int32 Index = 0; Index < Values.Num(); Index++)
		{
			Buffer->Edit(Index) = Values[Index];
		}
		return Buffer;
	}

	// The int32 twin of MakeFloats. It serves the Count member, whose type it has to match:
	// MakeInts({8}) is the constant 8 used in the gather test below.
	TSharedRef<FVoxelBuffer> MakeInts(const TArray<int32>& Values)
	{
		const TSharedRef<FVoxelInt32Buffer> Buffer = MakeShared<FVoxelInt32Buffer>();
		Buffer->Allocate(Values.Num());
		for (int32 Index = 0; Index < Values.Num(); Index++)
		{
			Buffer->Edit(Index) = Values[Index];
		}
		return Buffer;
	}
}

TEST(VoxelRuntimeStructTest, ReadsSupportedMembersOfAnInstance)
{
	const UUserDefinedStruct& Struct = *GetTestStruct();
	FVoxelInstancedStruct Instance;
	// The instance owns the memory that SetMember and MakeValue work on, so it has to be
	// initialised before a member is written and has to outlive the reads.
	Instance.InitializeAs(const_cast<UUserDefinedStruct*>(&Struct));
	SetMember(Struct, Instance.GetStructMemory(), TEXT("Speed"), 2.5f);
	SetMember(Struct, Instance.GetStructMemory(), TEXT("Tag"), FName(TEXT("Fast")));
	SetMember(Struct, Instance.GetStructMemory(), TEXT("Count"), 7);

	const FVoxelRuntimePinValue Value = FVoxelRuntimeStruct::MakeValue(Struct, Instance.GetStructMemory());
	EXPECT_EQ(Value.GetType(), FVoxelPinType::MakeStruct(&Struct));
	const FVoxelRuntimeStruct& RuntimeStruct = Value.Get<FVoxelRuntimeStruct>();
	EXPECT_EQ(RuntimeStruct.Struct, &Struct);

	TArray<FName> Names;
	RuntimeStruct.PropertyNameToValue.GetKeys(Names);
	// Array equality respects order, so this checks three things at once: the supported members
	// are there, Label is left out, and the keys follow member order.
	EXPECT_EQ(Names, (TArray<FName>{TEXT("Speed"), TEXT("Tag"), TEXT("Count")}));
	EXPECT_EQ(RuntimeStruct.PropertyNameToValue.FindChecked(TEXT("Speed")).Get<float>(), 2.5f);
	EXPECT_EQ(RuntimeStruct.PropertyNameToValue.FindChecked(TEXT("Tag")).Get<FName>(), FName(TEXT("Fast")));
	EXPECT_EQ(RuntimeStruct.PropertyNameToValue.FindChecked(TEXT("Count")).Get<int32>(), 7);

	// A structure that is not user-defined still gives its members, without a structure.
	const FVector2D Vector(1, 2);
	const FVoxelRuntimeStruct Native(*TBaseStructure<FVector2D>::Get(), &Vector);
	EXPECT_EQ(Native.Struct, nullptr);
	// The components of FVector2D are doubles, hence Get<double>: Y of (1, 2) reads back as 2.
	EXPECT_EQ(Native.PropertyNameToValue.FindChecked(TEXT("Y")).Get<double>(), 2.);
}

TEST(VoxelRuntimeStructTest, DefaultBufferAndMemberCounts)
{
	const UUserDefinedStruct& Struct = *GetTestStruct();
	const TSharedRef<FVoxelBuffer> Default = FVoxelBuffer::MakeDefault(FVoxelPinType::MakeStruct(&Struct));
	FVoxelRuntimeStructBuffer& Buffer = AsRuntime(Default);
	// Four members less the text one leave three child buffers.
	EXPECT_EQ(Buffer.GetMembers().Num(), 3);
	EXPECT_EQ(Buffer.Num(), 1);
	EXPECT_TRUE(Buffer.IsValid());
	// Held in a local because Get returns a reference into the value. Calling Get on the temporary
	// from GetGeneric would leave Element dangling after the statement.
	const FVoxelRuntimePinValue ElementValue = Buffer.GetGeneric(0);
	const FVoxelRuntimeStruct& Element = ElementValue.Get<FVoxelRuntimeStruct>();
	EXPECT_EQ(Element.PropertyNameToValue.FindChecked(TEXT("Speed")).Get<float>(), 0.f);
	EXPECT_EQ(Element.PropertyNameToValue.FindChecked(TEXT("Tag")).Get<FName>(), FName());
	EXPECT_EQ(Buffer.GetInnerType(), FVoxelPinType::MakeStruct(&Struct));

	// An empty buffer has no element at all, unlike the default one above, which has a single
	// element of default values. The temporary buffer lives until the end of this statement, long
	// enough for Num.
	EXPECT_EQ(AsRuntime(FVoxelBuffer::MakeEmpty(FVoxelPinType::MakeStruct(&Struct))).Num(), 0);

	// Member counts with the resulting length and validity. A count of 1 fits any length, so 1, 5,
	// 5 is a valid buffer of 5 and 1, 1, 1 a valid buffer of 1. With 5, 3, 1 the length is still
	// reported as 5, but the buffer is invalid because 3 is neither 1 nor 5.
	struct FCase
	{
		int32 Speed;
		int32 Tag;
		int32 Count;
		int32 ExpectedNum;
		bool bValid;
	};
	const FCase Cases[] = {
		{1, 5, 5, 5, true},
		{5, 1, 1, 5, true},
		{1, 1, 1, 1, true},
		{5, 3, 1, 5, false},
		{1, 5, 3, 5, false},
	};
	for (const FCase& Case : Cases)
	{
		// Adds the three counts to a failure message, which would otherwise not tell which row of
		// the table failed.
		SCOPED_TRACE(testing::Message() << Case.Speed << " " << Case.Tag << " " << Case.Count);
		FVoxelRuntimeStructBuffer Counted(Struct);
		Counted.SetMemberBuffer(TEXT("Speed"), FVoxelBuffer::MakeDefault(FVoxelPinType::Make<float>()));
		// Members are resized through the map, behind the structure buffer's back. This has to
		// come before the first call to Num, because a count once established is kept. Tag and
		// Count are found here without having been set: they exist from construction.
		Counted.GetMembers().FindChecked(TEXT("Speed"))->Allocate(Case.Speed);
		Counted.GetMembers().FindChecked(TEXT("Tag"))->Allocate(Case.Tag);
		Counted.GetMembers().FindChecked(TEXT("Count"))->AllocateZeroed(Case.Count);
		EXPECT_EQ(Counted.Num(), Case.ExpectedNum);
		EXPECT_EQ(Counted.IsValid(), Case.bValid);
	}

	// A copy finds its count again rather than taking the source's cached one.
	FVoxelRuntimeStructBuffer Source(Struct);
	Source.Allocate(4);
	EXPECT_EQ(Source.Num(), 4);
	// Leaves member counts of 2, 1 and 1 under a structure buffer that has already settled on 4.
	// Source goes on reporting 4, while the copy works out 2 from its members.
	Source.GetMembers().FindChecked(TEXT("Speed"))->Allocate(2);
	Source.GetMembers().FindChecked(TEXT("Tag"))->Allocate(1);
	Source.GetMembers().FindChecked(TEXT("Count"))->Allocate(1);
	const FVoxelRuntimeStructBuffer Copy = Source;
	EXPECT_EQ(Source.Num(), 4);
	EXPECT_EQ(Copy.Num(), 2);
	// Unknown names are ignored.
	Source.SetMemberBuffer(TEXT("Label"), MakeFloats({1.f}));
	EXPECT_EQ(Source.GetMembers().Num(), 3);
}

TEST(VoxelRuntimeStructTest, ElementsGoMemberByMember)
{
	const UUserDefinedStruct& Struct = *GetTestStruct();
	FVoxelRuntimeStructBuffer Buffer(Struct);
	// The zeros matter later: element 0 and the refused Count are both expected to read back as 0.
	Buffer.AllocateZeroed(3);

	const TSharedRef<FVoxelRuntimeStruct> Value = MakeShared<FVoxelRuntimeStruct>();
	Value->Struct = &Struct;
	Value->PropertyNameToValue.Add(TEXT("Speed"), FVoxelRuntimePinValue::Make(4.f));
	Value->PropertyNameToValue.Add(TEXT("Extra"), FVoxelRuntimePinValue::Make(9.f));
	// Of another type than its member: left out rather than read as an int32.
	Value->PropertyNameToValue.Add(TEXT("Count"), FVoxelRuntimePinValue::Make(1.5f));
	// Writes element 1 alone. Speed takes 4, Extra has no member buffer to go to, Count arrives as
	// a float for an int32 member and is skipped, and the missing Tag does not stop the others.
	Buffer.SetGeneric(1, FVoxelRuntimePinValue::MakeRuntimeStruct(Struct, Value));

	const FVoxelRuntimePinValue ReadValue = Buffer.GetGeneric(1);
	const FVoxelRuntimeStruct& Read = ReadValue.Get<FVoxelRuntimeStruct>();
	// Reading goes by the buffer's own members, not by what was written: Tag is present although
	// the value lacked it, and Extra is gone.
	EXPECT_EQ(Read.PropertyNameToValue.Num(), 3);
	EXPECT_EQ(Read.PropertyNameToValue.FindChecked(TEXT("Speed")).Get<float>(), 4.f);
	EXPECT_EQ(Read.PropertyNameToValue.FindChecked(TEXT("Count")).Get<int32>(), 0);
	EXPECT_EQ(Buffer.GetGeneric(0).Get<FVoxelRuntimeStruct>().PropertyNameToValue.FindChecked(TEXT("Speed")).Get<float>(), 0.f);

	// A constant member gathers for its own count.
	FVoxelRuntimeStructBuffer Mixed(Struct);
	Mixed.SetMemberBuffer(TEXT("Speed"), MakeFloats({1.f, 2.f, 3.f}));
	Mixed.SetMemberBuffer(TEXT("Count"), MakeInts({8}));
	Mixed.GetMembers().FindChecked(TEXT("Tag"))->AllocateZeroed(1);
	// Speed {1, 2, 3} gathered at {2, 0, 2} becomes {3, 1, 3}, so element 1 of the result is 1.
	// Count keeps its single 8 instead of being expanded to three copies.
	const TSharedRef<FVoxelBuffer> Gathered = Mixed.Gather({2, 0, 2});
	const FVoxelRuntimeStructBuffer& GatheredBuffer = AsRuntime(Gathered);
	EXPECT_EQ(GatheredBuffer.Num(), 3);
	EXPECT_EQ(GatheredBuffer.GetMembers().FindChecked(TEXT("Count"))->Num(), 1);
	EXPECT_EQ(GatheredBuffer.GetGeneric(1).Get<FVoxelRuntimeStruct>().PropertyNameToValue.FindChecked(TEXT("Speed")).Get<float>(), 1.f);
	// Two gathers give separate buffers, so Identical has to compare contents. Indices {2, 1, 2}
	// would give Speed {3, 2, 3}, which differs from {3, 1, 3} at element 1.
	EXPECT_TRUE(GatheredBuffer.Identical(*Mixed.Gather({2, 0, 2})));
	EXPECT_FALSE(GatheredBuffer.Identical(*Mixed.Gather({2, 1, 2})));

	// Split and merge by a condition route every member alike.
	FVoxelBoolBuffer Condition;
	Condition.Allocate(3);
	Condition.Edit(0) = true;
	Condition.Edit(1) = false;
	Condition.Edit(2) = true;
	const FVoxelBufferSplitter Splitter(Condition);
	FVoxelRuntimeStructBuffer False(Struct);
	FVoxelRuntimeStructBuffer True(Struct);
	// The outputs go in the order false, then true. With the condition true, false, true, False
	// receives Speed {2} and True receives {1, 3}.
	Mixed.Split(Splitter, {&False, &True});
	EXPECT_EQ(False.Num(), 1);
	EXPECT_EQ(True.Num(), 2);
	FVoxelRuntimeStructBuffer Merged(Struct);
	// Merging needs the same splitter and the same output order as the split. Element 2 comes back
	// from the second slot of True, which holds 3.
	Merged.Merge(Splitter, {&False, &True});
	EXPECT_EQ(Merged.Num(), 3);
	EXPECT_EQ(Merged.GetGeneric(2).Get<FVoxelRuntimeStruct>().PropertyNameToValue.FindChecked(TEXT("Speed")).Get<float>(), 3.f);

	// Buffers of another structure do not match: nothing happens.
	FVoxelRuntimeStructBuffer Other(*MakeTestStruct(TEXT("RuntimeStructOther")));
	Other.Allocate(3);
	Other.CopyFrom(Mixed, 0, 0, 3);
	EXPECT_FALSE(Other.Identical(Mixed));
	TArray<bool> Equal = {true, true, true};
	Mixed.Equal(Other, Equal, false);
	EXPECT_EQ(Equal, (TArray<bool>{true, true, true}));
	// Gathering at {0, 2, 2} gives Speed {1, 3, 3} against {1, 2, 3}. The middle pair differs, so
	// that entry alone turns false.
	Mixed.Equal(*Mixed.Gather({0, 2, 2}), Equal, false);
	EXPECT_EQ(Equal, (TArray<bool>{true, false, true}));
}

TEST(VoxelRuntimeStructTest, SerializedFormRoundTripsAndRefusesABareBuffer)
{
	const UUserDefinedStruct& Struct = *GetTestStruct();
	FVoxelRuntimeStructBuffer Source(Struct);
	Source.SetMemberBuffer(TEXT("Speed"), MakeFloats({1.f, 2.f}));
	Source.SetMemberBuffer(TEXT("Count"), MakeInts({3}));
	// The three members now have counts 2, 1 and 2, so the round trip also covers a constant
	// member beside full ones.
	Source.GetMembers().FindChecked(TEXT("Tag"))->AllocateZeroed(2);

	TArray<uint8> Bytes;
	{
		FMemoryWriter Writer(Bytes);
		// The proxy writes names and object references as strings, so the bytes do not depend on
		// name table indices. The blocks below all read this same byte array, except the
		// shared-pointer one, which makes its own.
		FObjectAndNameAsStringProxyArchive Archive(Writer, false);
		Source.Serialize(Archive);
	}

	{
		FMemoryReader Reader(Bytes);
		FObjectAndNameAsStringProxyArchive Archive(Reader, false);
		FVoxelRuntimeStructBuffer Loaded(Struct);
		Loaded.Serialize(Archive);
		EXPECT_FALSE(Archive.IsError());
		EXPECT_TRUE(Loaded.Identical(Source));
		// Loading has to consume exactly what was written; otherwise whatever follows in a larger
		// archive would be read from the wrong offset.
		EXPECT_EQ(Reader.Tell(), Bytes.Num());
	}
	{
		// No structure, no members: the block is skipped, but the load is a failure.
		FMemoryReader Reader(Bytes);
		FObjectAndNameAsStringProxyArchive Archive(Reader, false);
		FVoxelRuntimeStructBuffer Bare;
		Bare.Serialize(Archive);
		EXPECT_TRUE(Archive.IsError());
		EXPECT_EQ(Reader.Tell(), Bytes.Num());
	}
	{
		// The shared-pointer form makes a bare buffer, so it refuses it.
		TArray<uint8> PointerBytes;
		FMemoryWriter Writer(PointerBytes);
		FObjectAndNameAsStringProxyArchive WriteArchive(Writer, false);
		// MakeShared copies Source into a new buffer, so the pointer form is written from its own
		// object. Writing succeeds; the refusal comes on reading.
		TSharedPtr<FVoxelBuffer> Pointer = MakeShared<FVoxelRuntimeStructBuffer>(Source);
		WriteArchive << Pointer;

		FMemoryReader Reader(PointerBytes);
		FObjectAndNameAsStringProxyArchive ReadArchive(Reader, false);
		TSharedPtr<FVoxelBuffer> Loaded;
		ReadArchive << Loaded;
		EXPECT_TRUE(ReadArchive.IsError());
		EXPECT_FALSE(Loaded.IsValid());
	}

	// Every truncated prefix fails and leaves the buffer empty.
	for (int32 Size = 0; Size < Bytes.Num(); Size++)
	{
		const TArray<uint8> Prefix(Bytes.GetData(), Size);
		FMemoryReader Reader(Prefix);
		FObjectAndNameAsStringProxyArchive Archive(Reader, false);
		FVoxelRuntimeStructBuffer Loaded(Struct);
		Loaded.Serialize(Archive);
		// The error may be flagged on the proxy or on the reader inside it, so either one counts.
		EXPECT_TRUE(Archive.IsError() || Reader.IsError()) << Size;
		// An allocated size of 0 shows that members read before the cut were dropped too, not left
		// half loaded.
		EXPECT_EQ(Loaded.GetAllocatedSize(), 0) << Size;
	}
}

TEST(VoxelRuntimeStructTest, StoredBlueprintStructureBecomesARuntimeStruct)
{
	const UUserDefinedStruct& Struct = *GetTestStruct();
	const FVoxelPinType Type = FVoxelPinType::MakeStruct(&Struct);
	FVoxelInstancedStruct Instance;
	Instance.InitializeAs(const_cast<UUserDefinedStruct*>(&Struct));
	SetMember(Struct, Instance.GetStructMemory(), TEXT("Speed"), 2.5f);
	SetMember(Struct, Instance.GetStructMemory(), TEXT("Tag"), FName(TEXT("Fast")));
	SetMember(Struct, Instance.GetStructMemory(), TEXT("Count"), 7);
	// A temporary property describing the structure, owned by this pointer. MakeFromProperty needs
	// it to know how to read the instance memory, so it has to live through that call.
	const TUniquePtr<FStructProperty> Property = FVoxelUtilities::MakeStructProperty(&Struct);
	const FVoxelPinValue Stored = FVoxelPinValue::MakeFromProperty(*Property, Instance.GetStructMemory());
	ASSERT_EQ(Stored.GetType(), Type);

	const FVoxelRuntimePinValue Value = FVoxelRuntimePinValue::MakeFromPinValue(Type.GetRuntimeType(), Stored);
	ASSERT_TRUE(Value.IsValid());
	EXPECT_EQ(Value.GetType(), Type);
	// The pin type names the user-defined structure, but the object held is an
	// FVoxelRuntimeStruct. This is asserted because the Get below relies on it.
	ASSERT_EQ(Value.GetStruct(), FVoxelRuntimeStruct::StaticStruct());
	const FVoxelRuntimeStruct& RuntimeStruct = Value.Get<FVoxelRuntimeStruct>();
	EXPECT_EQ(RuntimeStruct.Struct, &Struct);
	EXPECT_EQ(RuntimeStruct.PropertyNameToValue.FindChecked(TEXT("Speed")).Get<float>(), 2.5f);
	EXPECT_EQ(RuntimeStruct.PropertyNameToValue.FindChecked(TEXT("Count")).Get<int32>(), 7);

	// Members in member order, the text member left out, each as its own runtime value's text.
	EXPECT_EQ(Value.ToString(true, true), FString(TEXT("Speed=2.500000,Tag=Fast,Count=7")));
	EXPECT_EQ(Value.ToString(false, true), FString(TEXT("Speed=2.500,Tag=Fast,Count=7.000")));

	// As the element of a buffer, and refused for another structure's runtime type.
	const FVoxelRuntimePinValue Buffer = FVoxelRuntimePinValue::MakeFromPinValue(Type.GetRuntimeType().GetBufferType(), Stored);
	ASSERT_TRUE(Buffer.IsValid());
	const FVoxelRuntimeStructBuffer& Elements = Buffer.Get<FVoxelRuntimeStructBuffer>();
	EXPECT_EQ(Elements.Num(), 1);
	EXPECT_EQ(Elements.GetGeneric(0).Get<FVoxelRuntimeStruct>().PropertyNameToValue.FindChecked(TEXT("Count")).Get<int32>(), 7);
	// A type that does not fit the stored value gives an invalid result, not a value read as
	// something else.
	EXPECT_FALSE(FVoxelRuntimePinValue::MakeFromPinValue(FVoxelPinType::Make<FVector>(), Stored).IsValid());
}
