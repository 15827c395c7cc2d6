/*
 * Checks the registry that links terminal buffer structures to the pin type of their elements, in
 * both directions. Each pair is looked up from the structure to the type, then from the type to
 * the functions that make an empty and a default buffer. The rest covers lookups that must find
 * nothing, and a call to Initialize once the registry is in use.
 */
#include "Buffers/VoxelBufferTypeRegistry.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "VoxelPinTypeTestTypes.h"

#include <gtest/gtest.h>

TEST(VoxelBufferTypeRegistry, MapsBuffersAndInnerTypesBothWays)
{
	const struct
	{
		UScriptStruct* Struct;
		FVoxelPinType InnerType;
	} Cases[] = {
		{ FVoxelBoolBuffer::StaticStruct(), FVoxelPinType::Make<bool>() },
		{ FVoxelInt32Buffer::StaticStruct(), FVoxelPinType::Make<int32>() },
		{ FVoxelFloatBuffer::StaticStruct(), FVoxelPinType::Make<float>() },
		{ FVoxelDoubleBuffer::StaticStruct(), FVoxelPinType::Make<double>() },
		{ FVoxelByteBuffer::StaticStruct(), FVoxelPinType::Make<uint8>() },
		{ FVoxelUInt16Buffer::StaticStruct(), FVoxelPinType::Make<uint16>() },
		{ FVoxelInt64Buffer::StaticStruct(), FVoxelPinType::Make<int64>() },
		{ FVoxelNameBuffer::StaticStruct(), FVoxelPinType::Make<FName>() },
		{ FVoxelClassBuffer::StaticStruct(), FVoxelPinType::MakeClass(UObject::StaticClass()) },
		{ FVoxelColorBuffer::StaticStruct(), FVoxelPinType::Make<FColor>() },
		{ FVoxelNormalBuffer::StaticStruct(), FVoxelPinType::Make<FVoxelOctahedron>() },
	};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(*Case.Struct->GetName()));
		EXPECT_EQ(FVoxelBufferTypeRegistry::FindInnerType(Case.Struct), Case.InnerType);

		const FVoxelBuffer::FMakeFunction MakeEmpty = FVoxelBufferTypeRegistry::FindMakeEmptyFunction(Case.InnerType);
		// Asserted rather than expected, because the next line calls through the pointer.
		ASSERT_NE(MakeEmpty, nullptr);
		const TSharedRef<FVoxelBuffer> Empty = MakeEmpty();
		EXPECT_EQ(Empty->GetStruct(), Case.Struct);
		EXPECT_EQ(Empty->Num(), 0);

		const FVoxelBuffer::FMakeFunction MakeDefault = FVoxelBufferTypeRegistry::FindMakeDefaultFunction(Case.InnerType);
		ASSERT_NE(MakeDefault, nullptr);
		const TSharedRef<FVoxelBuffer> Default = MakeDefault();
		EXPECT_EQ(Default->GetStruct(), Case.Struct);
		// The byte loop below reads the first element, so the test must stop here if there is
		// none.
		ASSERT_EQ(Default->Num(), 1);
		const FVoxelTerminalBuffer& Terminal = static_cast<const FVoxelTerminalBuffer&>(*Default);
		// Comparing raw bytes works for all element types alike, and shows that a default element
		// is entirely zero.
		for (int32 Byte = 0; Byte < Terminal.GetTypeSize(); Byte++)
		{
			EXPECT_EQ(static_cast<const uint8*>(Terminal.GetRawData())[Byte], 0);
		}
	}

	// Keyed by the whole pin type: the buffer forms of a type carry no buffer of their own.
	EXPECT_EQ(FVoxelBufferTypeRegistry::FindMakeEmptyFunction(FVoxelPinType::Make<float>().GetBufferType()), nullptr);
	// A structure without a registered buffer gives null here; falling back to the generic buffer
	// is left to FVoxelBuffer::MakeEmpty.
	EXPECT_EQ(FVoxelBufferTypeRegistry::FindMakeEmptyFunction(FVoxelPinType::MakeStruct(FVoxelPinTypeTestStruct::StaticStruct())), nullptr);

	// Abstract bases, buffers outside the terminal family and deeper descendants are left out.
	for (const UScriptStruct* Struct : {
		// FindInnerType answers an unset pin type, not an error, for a structure it does not know.
		FVoxelBuffer::StaticStruct(),
		FVoxelTerminalBuffer::StaticStruct(),
		FVoxelPinTypeTestBuffer::StaticStruct(),
		FVoxelPinTypeTestDerivedFloatBuffer::StaticStruct() })
	{
		EXPECT_EQ(FVoxelBufferTypeRegistry::FindInnerType(Struct), FVoxelPinType()) << TCHAR_TO_UTF8(*Struct->GetName());
	}
	// The descendant did not replace its parent for the float type.
	EXPECT_EQ(FVoxelBufferTypeRegistry::FindMakeEmptyFunction(FVoxelPinType::Make<float>())()->GetStruct(), FVoxelFloatBuffer::StaticStruct());

	// Initializing again after the lookups above must leave the existing entries usable.
	FVoxelBufferTypeRegistry::Initialize();
	EXPECT_EQ(FVoxelBufferTypeRegistry::FindInnerType(FVoxelFloatBuffer::StaticStruct()), FVoxelPinType::Make<float>());
}
