/*
 * Checks how buffers are created from a pin type and then filled. The first test runs a table of
 * types through both creation functions and compares the buffer's structure and length. The second
 * allocates buffers made the same way, sets all their elements at once, then overwrites chosen
 * ones from another buffer.
 */
#include "VoxelBuffer.h"
#include "VoxelStructBuffers.h"
#include "VoxelGenericStructBuffer.h"
#include "VoxelBufferTestTypes.h"
#include "VoxelPinTypeTestTypes.h"

#include <gtest/gtest.h>

TEST(VoxelBufferCreation, MakeEmptyAndMakeDefaultByInnerType)
{
	// Pairs a pin type with the buffer structure expected for it. An enum maps to the byte buffer,
	// the empty, wildcard and object types to the bool buffer, and the test's own struct to the
	// generic struct buffer. A buffer type gives the same result as its inner type, as the two
	// FVector rows show.
	const struct
	{
		FVoxelPinType Type;
		UScriptStruct* Buffer;
	} Cases[] = {
		{ FVoxelPinType::Make<float>(), FVoxelFloatBuffer::StaticStruct() },
		{ FVoxelPinType::Make<double>(), FVoxelDoubleBuffer::StaticStruct() },
		{ FVoxelPinType::Make<uint16>(), FVoxelUInt16Buffer::StaticStruct() },
		{ FVoxelPinType::Make<int32>(), FVoxelInt32Buffer::StaticStruct() },
		{ FVoxelPinType::Make<int64>(), FVoxelInt64Buffer::StaticStruct() },
		{ FVoxelPinType::Make<FName>(), FVoxelNameBuffer::StaticStruct() },
		{ FVoxelPinType::MakeEnum(StaticEnum<EVoxelPinTypeTestEnumA>()), FVoxelByteBuffer::StaticStruct() },
		{ FVoxelPinType::MakeClass(AActor::StaticClass()), FVoxelClassBuffer::StaticStruct() },
		{ FVoxelPinType::Make<bool>(), FVoxelBoolBuffer::StaticStruct() },
		{ FVoxelPinType(), FVoxelBoolBuffer::StaticStruct() },
		{ FVoxelPinType::MakeWildcard(), FVoxelBoolBuffer::StaticStruct() },
		{ FVoxelPinType::MakeObject(AActor::StaticClass()), FVoxelBoolBuffer::StaticStruct() },
		{ FVoxelPinType::Make<FColor>(), FVoxelColorBuffer::StaticStruct() },
		{ FVoxelPinType::Make<FVector>(), FVoxelVectorBuffer::StaticStruct() },
		{ FVoxelPinType::Make<FVoxelDoubleVector>(), FVoxelDoubleVectorBuffer::StaticStruct() },
		{ FVoxelPinType::Make<FVector>().GetBufferType(), FVoxelVectorBuffer::StaticStruct() },
		{ FVoxelPinType::MakeStruct(FVoxelBufferTestElement::StaticStruct()), FVoxelGenericStructBuffer::StaticStruct() },
	};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(*Case.Type.ToString()));
		const TSharedRef<FVoxelBuffer> Empty = FVoxelBuffer::MakeEmpty(Case.Type);
		EXPECT_EQ(Empty->GetStruct(), Case.Buffer);
		EXPECT_EQ(Empty->Num(), 0);
		const TSharedRef<FVoxelBuffer> Default = FVoxelBuffer::MakeDefault(Case.Type);
		EXPECT_EQ(Default->GetStruct(), Case.Buffer);
		// A default buffer holds one element, unlike an empty one.
		EXPECT_EQ(Default->Num(), 1);
	}

	// The generic buffer's structure does not tell which struct it holds, so the element type is
	// checked separately.
	const TSharedRef<FVoxelBuffer> Generic = FVoxelBuffer::MakeDefault(FVoxelPinType::MakeStruct(FVoxelBufferTestElement::StaticStruct()));
	EXPECT_EQ(Generic->GetInnerType(), FVoxelPinType::MakeStruct(FVoxelBufferTestElement::StaticStruct()));
	EXPECT_EQ(Generic->GetGeneric(0).Get<FVoxelBufferTestElement>().Value, 0);
	EXPECT_EQ(FVoxelBuffer::MakeDefault(FVoxelPinType::Make<FName>())->GetGeneric(0).Get<FName>(), FName());
}

TEST(VoxelBufferCreation, SetAllAndOptionalIndices)
{
	const TSharedRef<FVoxelBuffer> Empty = FVoxelBuffer::MakeEmpty(FVoxelPinType::Make<int32>());
	// With no elements there is nothing to set; SetAll is expected not to grow the buffer.
	Empty->SetAll(FVoxelRuntimePinValue::Make(3));
	EXPECT_EQ(Empty->Num(), 0);

	const TSharedRef<FVoxelBuffer> Five = FVoxelBuffer::MakeEmpty(FVoxelPinType::Make<int32>());
	Five->Allocate(5);
	Five->SetAll(FVoxelRuntimePinValue::Make(3));
	for (int32 Index = 0; Index < 5; Index++)
	{
		EXPECT_EQ(Five->GetGeneric(Index).Get<int32>(), 3);
	}

	const TSharedRef<FVoxelBuffer> Vectors = FVoxelBuffer::MakeEmpty(FVoxelPinType::Make<FVector>());
	Vectors->Allocate(2);
	Vectors->SetAll(FVoxelRuntimePinValue::Make(FVector(1, 2, 3)));
	EXPECT_EQ(Vectors->GetGeneric(1).Get<FVector>(), FVector(1, 2, 3));

	FVoxelInt32Buffer Source;
	Source.Allocate(2);
	Source.Edit(0) = 10;
	Source.Edit(1) = 20;
	const int32 Indices[] = { 4, 0 };
	// Source element i goes to Indices[i]: 10 lands at 4 and 20 at 0, while index 1 keeps the
	// earlier 3.
	Five->CopyFromOptionalIndices(Source, TConstArrayView<int32>(Indices));
	EXPECT_EQ(Five->GetGeneric(4).Get<int32>(), 10);
	EXPECT_EQ(Five->GetGeneric(0).Get<int32>(), 20);
	EXPECT_EQ(Five->GetGeneric(1).Get<int32>(), 3);
}
