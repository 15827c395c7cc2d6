/*
 * Exercises buffers composed of member buffers, such as a vector of X, Y and Z floats or a
 * transform of nested quaternion and vector buffers. Operations on the whole are forwarded to the
 * leaves, so the tests mostly set up members directly and then check what each member holds
 * afterwards. A member with one element is a constant that answers for every index, and much of
 * the expected behaviour concerns when it stays that way and when it is expanded. The last test
 * links buffer types to their value types through the registry and checks the defaults.
 */
#include "Buffers/VoxelStructBuffers.h"
#include "Buffers/VoxelBufferSplitter.h"
#include "Buffers/VoxelBufferStorage.h"
#include "Buffers/VoxelBufferTypeRegistry.h"
#include "VoxelBufferTestTypes.h"
#include "Utilities/VoxelObjectUtilities.h"
#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"
#include "Graph/VoxelTestBuffers.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
	FVoxelFloatBuffer MakeFloats(const std::vector<float>& Values)
	{
		return VoxelTestBuffers::MakeBuffer<FVoxelFloatBuffer>(Values);
	}

	// Reads stored elements only: a constant member comes back as one value, which lets the tests
	// tell it from an expanded one.
	std::vector<float> FloatValues(const FVoxelFloatBuffer& Buffer)
	{
		std::vector<float> Result;
		for (int32 Index = 0; Index < Buffer.Num(); Index++)
		{
			Result.push_back(Buffer[Index]);
		}
		return Result;
	}

	// Members are assigned without comparing their counts. A one-value list makes that member a
	// constant, so { 1, 2, 3 }, { 5 }, { 6 } describes three vectors sharing Y and Z.
	FVoxelVectorBuffer MakeVectors(const std::vector<float>& X, const std::vector<float>& Y, const std::vector<float>& Z)
	{
		FVoxelVectorBuffer Buffer;
		Buffer.X = MakeFloats(X);
		Buffer.Y = MakeFloats(Y);
		Buffer.Z = MakeFloats(Z);
		return Buffer;
	}

	// Takes a non-const reference because Serialize handles both saving and loading, depending on
	// the archive.
	TArray<uint8> Save(FVoxelBuffer& Buffer)
	{
		TArray<uint8> Bytes;
		FMemoryWriter Writer(Bytes);
		Buffer.Serialize(Writer);
		return Bytes;
	}
}

TEST(VoxelStructBuffer, CountsConstantsAndValidity)
{
	const struct
	{
		const char* Rule;
		int32 NumX;
		int32 NumY;
		int32 NumZ;
		// The expected count is that of the first member, in X, Y, Z order, whose count is not 1.
		// For 1, 0, 50 that is Y, giving 0; if all members have one element, the count is 1.
		int32 Num;
		bool bValid;
	} Cases[] = {
		{ "constant members broadcast", 100, 1, 100, 100, true },
		{ "two full counts disagree", 100, 1, 50, 100, false },
		{ "the first non-constant member wins", 1, 0, 50, 0, false },
		{ "all constant: a constant", 1, 1, 1, 1, true },
		{ "empty", 0, 0, 0, 0, true },
	};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(Case.Rule);
		FVoxelVectorBuffer Buffer;
		// Allocating members one by one allows counts that disagree, unlike Allocate on the whole
		// buffer, which gives the members one common count.
		Buffer.X.Allocate(Case.NumX);
		Buffer.Y.Allocate(Case.NumY);
		Buffer.Z.Allocate(Case.NumZ);
		EXPECT_EQ(Buffer.Num(), Case.Num);
		EXPECT_EQ(Buffer.IsValid(), Case.bValid);
	}

	// A nested member that disagrees with itself makes the whole transform invalid.
	FVoxelTransformBuffer Transform;
	Transform.Allocate(4);
	EXPECT_EQ(Transform.Rotation.Num(), 4);
	EXPECT_EQ(Transform.Scale.Num(), 4);
	EXPECT_TRUE(Transform.IsValid());
	// Scale now has counts 4, 3, 4. Its own count still comes from X and matches Rotation, so only
	// a check inside Scale can find the mismatch.
	Transform.Scale.Y.Allocate(3);
	EXPECT_FALSE(Transform.IsValid());

	FVoxelVectorBuffer Expanded = MakeVectors({ 1, 2, 3 }, { 5 }, { 6 });
	// The constants grow to the buffer's count, 3, taken from X.
	Expanded.ExpandConstants();
	EXPECT_EQ(FloatValues(Expanded.Y), (std::vector<float>{ 5, 5, 5 }));
	EXPECT_EQ(FloatValues(Expanded.Z), (std::vector<float>{ 6, 6, 6 }));

	FVoxelVectorBuffer Constant = MakeVectors({ 1 }, { 2 }, { 3 });
	// All members are constant, so the buffer counts as 1 and grows to 8 together with its
	// members.
	Constant.ExpandConstantIfNeeded(8);
	EXPECT_EQ(Constant.Num(), 8);
	EXPECT_EQ(Constant.Z.Num(), 8);
	FVoxelVectorBuffer Five = MakeVectors({ 1, 2, 3, 4, 5 }, { 1 }, { 1 });
	// A count of 5 is neither 1 nor the requested 8, so nothing changes, and the constant Y keeps
	// its single element.
	Five.ExpandConstantIfNeeded(8);
	EXPECT_EQ(Five.Num(), 5);
	EXPECT_EQ(Five.Y.Num(), 1);
	FVoxelVectorBuffer Eight = MakeVectors({ 1, 2, 3, 4, 5, 6, 7, 8 }, { 1 }, { 1 });
	// The count is already 8, yet the constant members are still expanded to match it.
	Eight.ExpandConstantIfNeeded(8);
	EXPECT_EQ(Eight.Y.Num(), 8);
}

TEST(VoxelStructBuffer, LayoutIsDepthFirstInDeclarationOrder)
{
	FVoxelTransformBuffer Transform;
	// Four rotation, three translation and three scale components. This is an ASSERT because the
	// loops below index exactly ten leaves.
	ASSERT_EQ(Transform.NumTerminalBuffers(), 10);
	const FVoxelTerminalBuffer* Expected[] = {
		&Transform.Rotation.X, &Transform.Rotation.Y, &Transform.Rotation.Z, &Transform.Rotation.W,
		&Transform.Translation.X, &Transform.Translation.Y, &Transform.Translation.Z,
		&Transform.Scale.X, &Transform.Scale.Y, &Transform.Scale.Z,
	};
	for (int32 Index = 0; Index < 10; Index++)
	{
		// Compares addresses, not contents: the leaf must be the member itself, so that writing
		// through GetTerminalBuffer changes the transform.
		EXPECT_EQ(&Transform.GetTerminalBuffer(Index), Expected[Index]) << Index;
	}

	// The serialized form is version 0, then the ten member forms in that order.
	Transform.Allocate(1);
	for (int32 Index = 0; Index < 10; Index++)
	{
		// Each leaf stores its own index, so the saved bytes reveal the order in which members
		// were written. The cast holds because the leaves of this transform are float buffers.
		static_cast<FVoxelFloatBuffer&>(Transform.GetTerminalBuffer(Index)).Edit(0) = float(Index);
	}
	const TArray<uint8> Bytes = Save(Transform);
	// Each one-element member takes 8 bytes of header and 4 of data, so the total is 4 + 10 * 12 =
	// 124 bytes.
	ASSERT_EQ(Bytes.Num(), 4 + 10 * (4 + 4 + 4));
	for (int32 Index = 0; Index < 10; Index++)
	{
		float Value = -1;
		// Skips the version, the earlier members and this member's header. For index 9 that is 4 +
		// 108 + 8 = 120, the last four of the 124 bytes.
		std::memcpy(&Value, Bytes.GetData() + 4 + Index * 12 + 8, 4);
		EXPECT_EQ(Value, float(Index));
	}

	// The vector form is 4 + 3 x (8 + 4 x Num) bytes.
	FVoxelVectorBuffer Vectors = MakeVectors({ 1, 2, 3 }, { 4, 5, 6 }, { 7, 8, 9 });
	// Three floats take 12 bytes after an 8-byte header, so each member is 20 bytes and the whole
	// form 64.
	EXPECT_EQ(Save(Vectors).Num(), 4 + 3 * 20);
}

TEST(VoxelStructBuffer, CopiesShareMemberStorage)
{
	FVoxelDoubleTransformBuffer Source;
	Source.Allocate(3);
	FVoxelDoubleTransformBuffer Copy = Source;
	for (int32 Index = 0; Index < 10; Index++)
	{
		// The two references are Source and Copy; a count of 1 would mean that copying had
		// duplicated the storage.
		EXPECT_EQ(FVoxelBufferStorage::GetRefCount(Source.GetTerminalBuffer(Index).GetRawData()), 2) << Index;
	}
	EXPECT_EQ(Copy.Num(), 3);

	FVoxelDoubleTransformBuffer Moved;
	// Moving hands over the contents and leaves the source empty rather than still sharing
	// storage.
	Moved.MoveFrom(Copy);
	EXPECT_EQ(Moved.Num(), 3);
	EXPECT_EQ(Copy.Num(), 0);

	// A deep copy owns its storage and expands constant members.
	const FVoxelVectorBuffer Vectors = MakeVectors({ 1, 2, 3 }, { 4 }, { 5 });
	// Y and Z are constants in the source, and in the deep copy each has three elements of its
	// own.
	const TSharedRef<FVoxelBuffer> Deep = FVoxelBuffer::MakeDeepCopy(Vectors);
	const FVoxelVectorBuffer& DeepVectors = static_cast<const FVoxelVectorBuffer&>(*Deep);
	EXPECT_EQ(FloatValues(DeepVectors.Y), (std::vector<float>{ 4, 4, 4 }));
	EXPECT_NE(DeepVectors.X.GetRawData(), Vectors.X.GetRawData());
	EXPECT_TRUE(Deep->IsValid());

	// A type the registry does not list copies into its own type.
	FVoxelBufferTestDerivedVectorBuffer Derived;
	// The write below goes to index 1, so two elements are needed; a constant would have only one.
	Derived.Allocate(2);
	Derived.SetGeneric(1, FVoxelRuntimePinValue::Make(FVector(1, 2, 3)));
	const TSharedRef<FVoxelBuffer> DerivedCopy = FVoxelBuffer::MakeDeepCopy(Derived);
	EXPECT_EQ(DerivedCopy->GetStruct(), FVoxelBufferTestDerivedVectorBuffer::StaticStruct());
	EXPECT_EQ(DerivedCopy->GetGeneric(1).Get<FVector>(), FVector(1, 2, 3));
}

TEST(VoxelStructBuffer, MemberWiseOperations)
{
	const FVoxelVectorBuffer Vectors = MakeVectors({ 1, 2, 3 }, { 4, 5, 6 }, { 9 });

	// Index -1 gives zero in X and Y. Z is not expanded to hold a zero at that position, so its
	// count stays 1 while the buffer's count is 3.
	const TSharedRef<FVoxelBuffer> Gathered = Vectors.Gather({ 2, -1, 0 });
	const FVoxelVectorBuffer& GatheredVectors = static_cast<const FVoxelVectorBuffer&>(*Gathered);
	EXPECT_EQ(FloatValues(GatheredVectors.X), (std::vector<float>{ 3, 0, 1 }));
	EXPECT_EQ(FloatValues(GatheredVectors.Y), (std::vector<float>{ 6, 0, 4 }));
	EXPECT_EQ(GatheredVectors.Z.Num(), 1) << "a constant member stays a constant";
	EXPECT_EQ(Gathered->Num(), 3);

	// Counts 2, 0 and 1 repeat the first element twice, drop the second and keep the third once;
	// the last argument is their sum.
	const TSharedRef<FVoxelBuffer> Replicated = Vectors.Replicate({ 2, 0, 1 }, 3);
	EXPECT_EQ(FloatValues(static_cast<const FVoxelVectorBuffer&>(*Replicated).X), (std::vector<float>{ 1, 1, 3 }));

	// Split by [true, false, true] and merge back.
	FVoxelBoolBuffer Condition;
	Condition.Allocate(3);
	Condition.Edit(0) = true;
	Condition.Edit(1) = false;
	Condition.Edit(2) = true;
	const FVoxelBufferSplitter Splitter(Condition);
	FVoxelVectorBuffer False;
	FVoxelVectorBuffer True;
	// The parts are ordered false, then true. False receives position 1 and True positions 0 and
	// 2, so True.Y becomes { 4, 6 } while the constant Z stays a single element.
	Vectors.Split(Splitter, { &False, &True });
	EXPECT_EQ(False.Num(), 1);
	EXPECT_EQ(True.Num(), 2);
	EXPECT_EQ(FloatValues(True.Y), (std::vector<float>{ 4, 6 }));
	EXPECT_EQ(True.Z.Num(), 1);
	FVoxelVectorBuffer Merged;
	// The parts must be given in the order used for the split. Z is constant in both of them but
	// comes back as three stored elements.
	Merged.Merge(Splitter, { &False, &True });
	EXPECT_EQ(Merged.Num(), 3);
	EXPECT_EQ(FloatValues(Merged.X), (std::vector<float>{ 1, 2, 3 }));
	EXPECT_EQ(FloatValues(Merged.Z), (std::vector<float>{ 9, 9, 9 }));

	// Equal: an element is equal when every component is.
	FVoxelVectorBuffer Other = MakeVectors({ 1, 0, 3 }, { 4, 5, 7 }, { 9 });
	bool Result[3] = {};
	Vectors.Equal(Other, Result, false);
	EXPECT_TRUE(Result[0]);
	EXPECT_FALSE(Result[1]);
	EXPECT_FALSE(Result[2]);
	EXPECT_TRUE(Vectors.Identical(MakeVectors({ 1, 2, 3 }, { 4, 5, 6 }, { 9 })));
	EXPECT_FALSE(Vectors.Identical(Other));

	// Hashes: the constant member mixes into position 0 only, the others into every position.
	TArray<uint64> Hashes = { 0, 0, 0 };
	Vectors.AppendHash(Hashes);
	// Appending the members in turn to one array reproduces what the whole buffer should do,
	// including the order X, Y, Z.
	TArray<uint64> Expected = { 0, 0, 0 };
	Vectors.X.AppendHash(Expected);
	Vectors.Y.AppendHash(Expected);
	Vectors.Z.AppendHash(Expected);
	EXPECT_EQ(Hashes, Expected);

	FVoxelVectorBuffer Target;
	Target.Allocate(4);
	// Copies three elements from source index 0 to target index 1. The constant Z supplies 9 for
	// all three, and index 0 lies outside the range, so the check compares it with itself.
	Target.CopyFrom(Vectors, 0, 1, 3);
	EXPECT_EQ(FloatValues(Target.Z), (std::vector<float>{ Target.Z[0], 9, 9, 9 }));
	Target.ScatterFrom(MakeVectors({ 7 }, { 7 }, { 7 }), { 0 });
	EXPECT_EQ(Target.X[0], 7.f);
}

TEST(VoxelStructBuffer, GenericValuesConvertComponents)
{
	FVoxelVectorBuffer Vectors = MakeVectors({ 1.5f, 0, 0, 0 }, { 2, 0, 0, 0 }, { 3 });
	EXPECT_EQ(Vectors.GetGeneric(0).Get<FVector>(), FVector(1.5, 2, 3));
	EXPECT_EQ(Vectors.GetGeneric(3).Get<FVector>().Z, 3.0) << "constant Z answers every index";
	// A constant Z has a single slot, so it needs four elements before SetGeneric can write index
	// 1.
	Vectors.Z.Allocate(4);
	Vectors.SetGeneric(1, FVoxelRuntimePinValue::Make(FVector(0.1, -1, 2)));
	EXPECT_EQ(Vectors.X[1], 0.1f) << "the nearest float";
	// The double 0.1 is narrowed to float when stored, and reading widens that float again, so the
	// result equals double(0.1f) and not 0.1.
	EXPECT_EQ(Vectors.GetGeneric(1).Get<FVector>().X, double(0.1f));

	FVoxelDoubleVectorBuffer Doubles;
	Doubles.Allocate(1);
	// 1e10 + 0.5 is exact as a double but not as a float, so any narrowing along the way would
	// show.
	Doubles.SetGeneric(0, FVoxelRuntimePinValue::Make(FVoxelDoubleVector(1e10 + 0.5, 0, 0)));
	EXPECT_EQ(Doubles.GetGeneric(0).Get<FVoxelDoubleVector>().X, 1e10 + 0.5) << "no precision change";

	FVoxelDoubleTransformBuffer Transforms;
	Transforms.Allocate(1);
	// Ten distinct components make any swap between members or within one visible.
	const FVoxelDoubleTransform Transform(FVoxelDoubleQuat(1, 2, 3, 4), FVoxelDoubleVector(5, 6, 7), FVoxelDoubleVector(8, 9, 10));
	Transforms.SetGeneric(0, FVoxelRuntimePinValue::Make(Transform));
	EXPECT_EQ(Transforms.Scale.Z[0], 10.0) << "Scale3D goes to Scale";
	EXPECT_EQ(Transforms.Rotation.W[0], 4.0);
	const FVoxelDoubleTransform Read = Transforms.GetGeneric(0).Get<FVoxelDoubleTransform>();
	EXPECT_EQ(Read.Translation, Transform.Translation);
	EXPECT_EQ(Read.Scale3D, Transform.Scale3D);

	FVoxelTransformBuffer FloatTransforms;
	FloatTransforms.Allocate(1);
	FloatTransforms.SetGeneric(0, FVoxelRuntimePinValue::Make(FTransform(FQuat(0, 0, 0, 1), FVector(1, 2, 3), FVector(4, 5, 6))));
	EXPECT_EQ(FloatTransforms.GetGeneric(0).Get<FTransform>().GetScale3D(), FVector(4, 5, 6));

	// Every catalogue type round-trips distinct components in member order.
	FVoxelInt64Vector4Buffer Int64s;
	Int64s.Allocate(1);
	// 1 << 40 does not fit in 32 bits, so a component passed through int32 would not survive.
	Int64s.SetGeneric(0, FVoxelRuntimePinValue::Make(FInt64Vector4(1, int64(1) << 40, 3, 4)));
	EXPECT_EQ(Int64s.Y[0], int64(1) << 40);
	EXPECT_EQ(Int64s.GetGeneric(0).Get<FInt64Vector4>(), FInt64Vector4(1, int64(1) << 40, 3, 4));
	FVoxelLinearColorBuffer Colors;
	Colors.Allocate(1);
	Colors.SetGeneric(0, FVoxelRuntimePinValue::Make(FLinearColor(0.25f, 0.5f, 0.75f, 1.f)));
	EXPECT_EQ(Colors.B[0], 0.75f);
	EXPECT_EQ(Colors.GetGeneric(0).Get<FLinearColor>(), FLinearColor(0.25f, 0.5f, 0.75f, 1.f));
}

TEST(VoxelStructBuffer, CatalogueDefaultsAndRegistry)
{
	// The checks below look up buffers by value type, so the registry is set up before the first
	// lookup.
	FVoxelBufferTypeRegistry::Initialize();

	// A default buffer is a constant, hence the count of 1 and the read at index 0. EXPECT works
	// in this value-returning lambda, where ASSERT would not compile.
	const auto Default = [](const FVoxelPinType& Type)
	{
		const TSharedRef<FVoxelBuffer> Buffer = FVoxelBuffer::MakeDefault(Type);
		EXPECT_EQ(Buffer->Num(), 1);
		return Buffer->GetGeneric(0);
	};
	// Rotations default to identity and scales to one, because an all-zero value would be no
	// usable rotation or would collapse whatever it scales.
	EXPECT_EQ(Default(FVoxelPinType::Make<FQuat>()).Get<FQuat>().W, 1.0);
	EXPECT_EQ(Default(FVoxelPinType::Make<FVoxelDoubleQuat>()).Get<FVoxelDoubleQuat>(), FVoxelDoubleQuat(0, 0, 0, 1));
	EXPECT_EQ(Default(FVoxelPinType::Make<FTransform>()).Get<FTransform>().GetScale3D(), FVector(1, 1, 1));
	EXPECT_EQ(Default(FVoxelPinType::Make<FTransform>()).Get<FTransform>().GetRotation().W, 1.0);
	EXPECT_EQ(Default(FVoxelPinType::Make<FVoxelDoubleTransform>()).Get<FVoxelDoubleTransform>().Scale3D, FVoxelDoubleVector(1, 1, 1));
	EXPECT_EQ(Default(FVoxelPinType::Make<FVoxelFloatRange>()).Get<FVoxelFloatRange>(), FVoxelFloatRange(0, 1));
	EXPECT_EQ(Default(FVoxelPinType::Make<FVoxelInt32Range>()).Get<FVoxelInt32Range>(), FVoxelInt32Range(0, 1));
	// Colours default to zero in alpha as well, so they start fully transparent rather than opaque
	// black.
	EXPECT_EQ(Default(FVoxelPinType::Make<FLinearColor>()).Get<FLinearColor>().A, 0.f);
	EXPECT_EQ(Default(FVoxelPinType::Make<FVoxelDoubleLinearColor>()).Get<FVoxelDoubleLinearColor>().A, 0.0);
	// The value types' own defaults differ from the buffers' on purpose.
	EXPECT_EQ(FVoxelDoubleTransform().Scale3D, FVoxelDoubleVector(0, 0, 0));
	EXPECT_EQ(FVoxelDoubleQuat().W, 0.0);

	const struct
	{
		UScriptStruct* Buffer;
		FVoxelPinType InnerType;
	} Cases[] = {
		{ FVoxelVector2DBuffer::StaticStruct(), FVoxelPinType::Make<FVector2D>() },
		{ FVoxelVectorBuffer::StaticStruct(), FVoxelPinType::Make<FVector>() },
		{ FVoxelLinearColorBuffer::StaticStruct(), FVoxelPinType::Make<FLinearColor>() },
		{ FVoxelQuaternionBuffer::StaticStruct(), FVoxelPinType::Make<FQuat>() },
		{ FVoxelTransformBuffer::StaticStruct(), FVoxelPinType::Make<FTransform>() },
		{ FVoxelIntPointBuffer::StaticStruct(), FVoxelPinType::Make<FIntPoint>() },
		{ FVoxelIntVectorBuffer::StaticStruct(), FVoxelPinType::Make<FIntVector>() },
		{ FVoxelIntVector4Buffer::StaticStruct(), FVoxelPinType::Make<FIntVector4>() },
		{ FVoxelInt64PointBuffer::StaticStruct(), FVoxelPinType::MakeStruct(FVoxelUtilities::FindCoreUObjectStruct(TEXT("Int64Point"))) },
		{ FVoxelInt64VectorBuffer::StaticStruct(), FVoxelPinType::MakeStruct(FVoxelUtilities::FindCoreUObjectStruct(TEXT("Int64Vector"))) },
		{ FVoxelInt64Vector4Buffer::StaticStruct(), FVoxelPinType::MakeStruct(FVoxelUtilities::FindCoreUObjectStruct(TEXT("Int64Vector4"))) },
		{ FVoxelDoubleVector2DBuffer::StaticStruct(), FVoxelPinType::Make<FVoxelDoubleVector2D>() },
		{ FVoxelDoubleVectorBuffer::StaticStruct(), FVoxelPinType::Make<FVoxelDoubleVector>() },
		{ FVoxelDoubleLinearColorBuffer::StaticStruct(), FVoxelPinType::Make<FVoxelDoubleLinearColor>() },
		{ FVoxelDoubleQuaternionBuffer::StaticStruct(), FVoxelPinType::Make<FVoxelDoubleQuat>() },
		{ FVoxelDoubleTransformBuffer::StaticStruct(), FVoxelPinType::Make<FVoxelDoubleTransform>() },
		{ FVoxelFloatRangeBuffer::StaticStruct(), FVoxelPinType::Make<FVoxelFloatRange>() },
		{ FVoxelInt32RangeBuffer::StaticStruct(), FVoxelPinType::Make<FVoxelInt32Range>() },
	};
	// Checks each pair in both directions: from buffer structure to value type, then from value
	// type back to the buffer through MakeEmpty and MakeDefault.
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(*Case.Buffer->GetName()));
		EXPECT_EQ(FVoxelBuffer::FindInnerType(Case.Buffer), Case.InnerType);
		const TSharedRef<FVoxelBuffer> Empty = FVoxelBuffer::MakeEmpty(Case.InnerType);
		EXPECT_EQ(Empty->GetStruct(), Case.Buffer);
		EXPECT_EQ(Empty->Num(), 0);
		const TSharedRef<FVoxelBuffer> DefaultBuffer = FVoxelBuffer::MakeDefault(Case.InnerType);
		EXPECT_EQ(DefaultBuffer->GetStruct(), Case.Buffer);
		EXPECT_TRUE(DefaultBuffer->IsValid());
		// The value read back must also report the registered type, so that it matches the pin
		// type the buffer was requested with.
		EXPECT_EQ(DefaultBuffer->GetGeneric(0).GetType(), Case.InnerType);
	}

	// A second-level descendant is not registered and did not take its parent's place.
	EXPECT_EQ(FVoxelBuffer::FindInnerType(FVoxelBufferTestDerivedVectorBuffer::StaticStruct()), FVoxelPinType());
	// FVector must still resolve to the plain vector buffer even though the derived one handles
	// the same value.
	EXPECT_EQ(FVoxelBuffer::MakeEmpty(FVoxelPinType::Make<FVector>())->GetStruct(), FVoxelVectorBuffer::StaticStruct());
	// The common base has no value type of its own, and a default pin type is the answer for
	// "none".
	EXPECT_EQ(FVoxelBuffer::FindInnerType(FVoxelBufferStruct::StaticStruct()), FVoxelPinType());
}
