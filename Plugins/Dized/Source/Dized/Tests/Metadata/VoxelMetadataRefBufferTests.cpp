// Metadata references as graph values: the typed reference structures and their buffers.

#include "Metadata/VoxelMetadataRefBuffer.h"
#include "Metadata/VoxelMetadata.h"

namespace
{
	template <typename BufferType, typename RefType>
	void CheckRefBuffer(const UVoxelMetadata* Metadata)
	{
		const FVoxelPinType RefPinType = FVoxelPinType::Make<RefType>();
		BufferType Buffer;
		EXPECT_EQ(Buffer.GetInnerType(), RefPinType);
		EXPECT_EQ(Buffer.GetTypeSize(), 4);
		EXPECT_EQ(Buffer.GetMakeEmptyFunction()()->Num(), 0);

		// The default buffer, found from the reference's pin type too, holds one null reference.
		for (const TSharedRef<FVoxelBuffer>& Default : {Buffer.GetMakeDefaultFunction()(), FVoxelBuffer::MakeDefault(RefPinType)})
		{
			ASSERT_EQ(Default->GetStruct(), BufferType::StaticStruct());
			ASSERT_EQ(Default->Num(), 1);
			EXPECT_EQ(static_cast<const BufferType&>(*Default)[0], -1);
			EXPECT_EQ(Default->GetGeneric(0).template Get<RefType>().Index, -1);
		}

		// Elements go in and out as runtime values of the reference structure.
		const FVoxelMetadataRef Ref(Metadata);
		ASSERT_TRUE(Ref.IsValid());
		Buffer.Allocate(2);
		Buffer.SetGeneric(0, FVoxelRuntimePinValue::Make(RefType(Metadata)));
		Buffer.SetGeneric(1, FVoxelRuntimePinValue::Make(7.f));
		EXPECT_EQ(Buffer[0], Ref.Index);
		EXPECT_EQ(Buffer[1], -1);
		const FVoxelRuntimePinValue Value = Buffer.GetGeneric(0);
		EXPECT_EQ(Value.GetType(), RefPinType);
		EXPECT_EQ(Value.template Get<RefType>().Index, Ref.Index);
	}
}

TEST(VoxelMetadataRefBufferTest, EveryReferenceBuffer)
{
	UVoxelFloatMetadata* Float = NewObject<UVoxelFloatMetadata>();
	UVoxelLinearColorMetadata* Color = NewObject<UVoxelLinearColorMetadata>();
	CheckRefBuffer<FVoxelMetadataRefBuffer, FVoxelMetadataRef>(Float);
	CheckRefBuffer<FVoxelFloatMetadataRefBuffer, FVoxelFloatMetadataRef>(Float);
	CheckRefBuffer<FVoxelLinearColorMetadataRefBuffer, FVoxelLinearColorMetadataRef>(Color);
	CheckRefBuffer<FVoxelNormalMetadataRefBuffer, FVoxelNormalMetadataRef>(Float);

	// A reference typed for one channel class is still read by the untyped buffer.
	FVoxelMetadataRefBuffer Untyped;
	Untyped.Allocate(1);
	Untyped.SetGeneric(0, FVoxelRuntimePinValue::Make(FVoxelFloatMetadataRef(Float)));
	EXPECT_EQ(Untyped[0], FVoxelMetadataRef(Float).Index);
}
