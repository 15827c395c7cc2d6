// Procedural-content point attributes written from metadata values.

#include "Metadata/VoxelPCGUtilities.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "Metadata/VoxelMetadataCallbacks.h"
#include "PCGPointData.h"

namespace
{
	// Every point gets a metadata entry of its own, because a defaulted point carries the invalid
	// entry key and a value could not be stored for it separately. With a Parent the new metadata
	// starts from the parent's, so its attributes are visible in the child before anything is
	// written there.
	UPCGPointData* MakePoints(const int32 Num, const UPCGPointData* Parent = nullptr)
	{
		UPCGPointData* Data = NewObject<UPCGPointData>();
		Data->InitializeMetadata(Parent);
		for (int32 Index = 0; Index < Num; Index++)
		{
			Data->GetMutablePoints().AddDefaulted_GetRef().MetadataEntry = Data->MutableMetadata()->AddEntry();
		}
		return Data;
	}

	FVoxelFloatBuffer MakeFloats(const TArray<float>& Values)
	{
		FVoxelFloatBuffer Buffer;
		Buffer.Allocate(Values.Num());
		for (int32 Index = 0; Index < Values.Num(); Index++)
		{
			Buffer.Edit(Index) = Values[Index];
		}
		return Buffer;
	}

	// Returns the values in point order. The array is empty when the attribute is missing and also
	// when it holds another type, since the typed lookup gives null for both. The data must have
	// metadata, as the pointer is used without a check.
	TArray<float> ReadFloats(const UPCGPointData& Data, const FName Name)
	{
		TArray<float> Values;
		const FPCGMetadataAttribute<float>* Attribute = Data.ConstMetadata()->GetConstTypedAttribute<float>(Name);
		if (!Attribute)
		{
			return Values;
		}
		for (const FPCGPoint& Point : Data.GetPoints())
		{
			Values.Add(Attribute->GetValueFromItemKey(Point.MetadataEntry));
		}
		return Values;
	}
}

TEST(VoxelPCGUtilitiesTest, FloatAttributes)
{
	UPCGPointData* Data = MakePoints(3);
	const float Values[] = {1.f, 2.f, 3.f};
	FVoxelPCGUtilities::WriteFloatAttribute(*Data, Data->GetPoints().GetData(), 3, "Wetness", Values, 3, 0.f, true);
	EXPECT_EQ(ReadFloats(*Data, "Wetness"), TArray<float>({1.f, 2.f, 3.f}));
	EXPECT_TRUE(Data->ConstMetadata()->GetConstAttribute("Wetness")->bAllowsInterpolation);

	// Counts that disagree write nothing.
	FVoxelPCGUtilities::WriteFloatAttribute(*Data, Data->GetPoints().GetData(), 3, "Short", Values, 2, 0.f, true);
	// Both counts agree at 2 here, but the data holds three points, so the point count has to
	// match the whole point array as well as the number of values.
	FVoxelPCGUtilities::WriteFloatAttribute(*Data, Data->GetPoints().GetData(), 2, "Fewer", Values, 2, 0.f, true);
	EXPECT_FALSE(Data->ConstMetadata()->HasAttribute("Short"));
	EXPECT_FALSE(Data->ConstMetadata()->HasAttribute("Fewer"));
	// No metadata: nothing, and no crash.
	UPCGPointData* Bare = NewObject<UPCGPointData>();
	// The points are added without InitializeMetadata, so there is no metadata object, and the
	// write is expected not to create one.
	Bare->GetMutablePoints().AddDefaulted(3);
	FVoxelPCGUtilities::WriteFloatAttribute(*Bare, Bare->GetPoints().GetData(), 3, "Wetness", Values, 3, 0.f, true);
	EXPECT_EQ(Bare->ConstMetadata(), nullptr);

	// An attribute of another type is replaced; a parent's is overridden in the child.
	const FVector Vectors[] = {FVector(1.), FVector(2.), FVector(3.)};
	// "Wetness" is still the float attribute written above. After this call the float lookup
	// fails, which ReadFloats shows as an empty array, and the vector lookup succeeds.
	FVoxelPCGUtilities::WriteVectorAttribute(*Data, Data->GetPoints().GetData(), 3, "Wetness", Vectors, 3, FVector(0.), true);
	EXPECT_EQ(ReadFloats(*Data, "Wetness"), TArray<float>());
	ASSERT_NE(Data->ConstMetadata()->GetConstTypedAttribute<FVector>("Wetness"), nullptr);
	EXPECT_EQ(Data->ConstMetadata()->GetConstTypedAttribute<FVector>("Wetness")->GetValueFromItemKey(Data->GetPoints()[2].MetadataEntry), FVector(3.));

	UPCGPointData* Parent = MakePoints(3);
	FVoxelPCGUtilities::WriteFloatAttribute(*Parent, Parent->GetPoints().GetData(), 3, "Height", Values, 3, 0.f, true);
	UPCGPointData* Child = MakePoints(3, Parent);
	const float Others[] = {7.f, 8.f, 9.f};
	// The child already sees the parent's float "Height" of 1, 2, 3. Reading both back shows that
	// 7, 8, 9 went to the child alone.
	FVoxelPCGUtilities::WriteFloatAttribute(*Child, Child->GetPoints().GetData(), 3, "Height", Others, 3, 0.f, true);
	EXPECT_EQ(ReadFloats(*Child, "Height"), TArray<float>({7.f, 8.f, 9.f}));
	EXPECT_EQ(ReadFloats(*Parent, "Height"), TArray<float>({1.f, 2.f, 3.f}));
}

TEST(VoxelPCGUtilitiesTest, ChannelWriters)
{
	UPCGPointData* Data = MakePoints(3);
	// The pointer is taken once and reused for each write below. That holds only while no points
	// are added, since growing the array may move its storage.
	const FPCGPoint* Points = Data->GetPoints().GetData();

	// A constant reaches every point; a buffer of another size reaches none.
	FVoxelMetadataCallbacks::GetFloat().WritePCGAttribute(*Data, Points, 3, "Constant", MakeFloats({4.f}));
	EXPECT_EQ(ReadFloats(*Data, "Constant"), TArray<float>({4.f, 4.f, 4.f}));
	// Two values for three points are neither one per point nor a single constant, so not even an
	// empty attribute may appear.
	FVoxelMetadataCallbacks::GetFloat().WritePCGAttribute(*Data, Points, 3, "Two", MakeFloats({4.f, 5.f}));
	EXPECT_FALSE(Data->ConstMetadata()->HasAttribute("Two"));

	FVoxelLinearColorBuffer Colors;
	Colors.R = MakeFloats({1.f, 2.f, 3.f});
	// The components differ in length: R has one value per point, the others a single constant.
	// Point 2 therefore reads R = 3 from its own slot and 0.5, 0.5, 1 from the constants.
	Colors.G = Colors.B = MakeFloats({0.5f});
	Colors.A = MakeFloats({1.f});
	FVoxelMetadataCallbacks::GetLinearColor().WritePCGAttribute(*Data, Points, 3, "Tint", Colors);
	const FPCGMetadataAttribute<FVector4>* Tint = Data->ConstMetadata()->GetConstTypedAttribute<FVector4>("Tint");
	ASSERT_NE(Tint, nullptr);
	EXPECT_EQ(Tint->GetValueFromItemKey(Points[2].MetadataEntry), FVector4(3., 0.5, 0.5, 1.));
	// The default is zero in alpha too, not an opaque 1.
	EXPECT_EQ(Tint->GetDefaultValue(), FVector4(0., 0., 0., 0.));

	FVoxelNormalBuffer Normals;
	Normals.Allocate(1);
	Normals.Edit(0).X = 127;
	Normals.Edit(0).Y = 127;
	FVoxelMetadataCallbacks::GetNormal().WritePCGAttribute(*Data, Points, 3, "Up", Normals);
	const FPCGMetadataAttribute<FVector>* Up = Data->ConstMetadata()->GetConstTypedAttribute<FVector>("Up");
	ASSERT_NE(Up, nullptr);
	for (int32 Index = 0; Index < 3; Index++)
	{
		// The buffer holds one normal, so it acts as a constant and all three points must read it,
		// with Z between 0.98 and 1.02.
		EXPECT_NEAR(Up->GetValueFromItemKey(Points[Index].MetadataEntry).Z, 1., 0.02);
	}
}
