// Procedural points to point sets and back: the point properties, and metadata by type.

#include "Conversion/VoxelPCGConversion.h"
#include "PCGPointData.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "Messages/VoxelMessage.h"
#include "Scatter/VoxelPointId.h"
#include "Scatter/VoxelPointSet.h"
#include "PinTypes/VoxelGraphStaticMesh.h"
#include "PinTypes/VoxelSoftObjectPath.h"
#include "Engine/StaticMesh.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

namespace
{
	// Gives every point its own metadata entry and values that differ by index, so a swapped or
	// dropped point shows up. For index 2 that is X = 20, density 0.5 and seed 2000.
	UPCGPointData* MakePoints(const int32 Num)
	{
		UPCGPointData* Data = NewObject<UPCGPointData>();
		Data->InitializeMetadata();
		for (int32 Index = 0; Index < Num; Index++)
		{
			FPCGPoint& Point = Data->GetMutablePoints().AddDefaulted_GetRef();
			// One entry per point keeps the number of points and of table entries equal, which
			// WriteAttribute demands before it writes a column.
			Point.MetadataEntry = Data->MutableMetadata()->AddEntry();
			// Sine and cosine of the same angle keep the quaternion at unit length. Index 2 gives
			// Z = sin(0.5) = 0.479 and W = cos(0.5) = 0.878, a turn of 1 radian about Z.
			Point.Transform = FTransform(FQuat(0., 0., FMath::Sin(0.25 * Index), FMath::Cos(0.25 * Index)), FVector(10. * Index, -3., 0.5), FVector(1., 2., 3.));
			// The first point takes the one negative seed, to cover the widening of a signed
			// 32-bit seed to a 64-bit identifier.
			Point.Seed = Index == 0 ? -1 : Index * 1000;
			Point.Density = 0.25f * Index;
		}
		return Data;
	}

	// The points through a point set and back, the set's attributes replaced by Edit.
	TArray<FPCGPoint> RoundTrip(const TArray<FPCGPoint>& Points, const FVector& Offset, TFunctionRef<void(FVoxelPointSet&)> Edit = [](FVoxelPointSet&) {})
	{
		const TSharedRef<FVoxelPointSet> Set = FVoxelPointSet::Create();
		Set->SetNum(Points.Num());
		// The offset is added on the way in and has to be taken off again by ApplyPointProperties,
		// so both calls must get the same value. Edit runs between them, on the set as a graph
		// would leave it.
		FVoxelPCGUtilities::AddPointProperties(*Set, Points, Offset);
		Edit(*Set);
		TArray<FPCGPoint> Result;
		// The result starts as default points, not as a copy of the input. A property that the set
		// fails to deliver therefore stays at its default instead of looking correct by accident.
		Result.SetNum(Points.Num());
		FVoxelPCGUtilities::ApplyPointProperties(*Set, Result, Offset);
		return Result;
	}
}

// An untouched "Position" comes back in place, also under an origin offset; seeds -1 travel as
// the identifier 0xFFFFFFFFFFFFFFFF and come back.
TEST(VoxelPCGConversionTest, PointPropertiesComeBackAsTheyWent)
{
	const UPCGPointData* Data = MakePoints(4);
	// Sums such as -1.5e7 + 30 and 2e6 + 0.5 are exact in double precision, so adding and removing
	// the offset loses nothing and the positions can be compared with EXPECT_EQ.
	for (const FVector& Offset : {FVector::ZeroVector, FVector(1000., 0., 0.), FVector(-1.5e7, 3., 2e6)})
	{
		const TArray<FPCGPoint> Result = RoundTrip(Data->GetPoints(), Offset);
		for (int32 Index = 0; Index < 4; Index++)
		{
			const FPCGPoint& In = Data->GetPoints()[Index];
			EXPECT_EQ(Result[Index].Transform.GetTranslation(), In.Transform.GetTranslation()) << TCHAR_TO_UTF8(*Offset.ToString());
			EXPECT_EQ(Result[Index].Seed, In.Seed);
			EXPECT_EQ(Result[Index].Density, In.Density);
			// Rotation gets a tolerance because values such as sin(0.25) = 0.2474... change when
			// rounded to single precision. The densities in steps of 0.25 and the scale (1, 2, 3)
			// are exact in either precision.
			EXPECT_NEAR(Result[Index].Transform.GetRotation().Z, In.Transform.GetRotation().Z, 1e-6);
			EXPECT_EQ(Result[Index].Transform.GetScale3D(), FVector(1., 2., 3.));
			// MakePoints sets neither steepness nor color, so both must still hold the defaults of
			// FPCGPoint after the trip.
			EXPECT_EQ(Result[Index].Steepness, 0.5f);
			EXPECT_EQ(Result[Index].Color, FVector4(1., 1., 1., 1.));
		}
	}

	// The set is also inspected directly, since a round trip cannot tell an offset applied and
	// removed from one ignored in both directions.
	const TSharedRef<FVoxelPointSet> Set = FVoxelPointSet::Create();
	Set->SetNum(4);
	FVoxelPCGUtilities::AddPointProperties(*Set, Data->GetPoints(), FVector(1000., 0., 0.));
	const FVoxelPointIdBuffer& Ids = static_cast<const FVoxelPointIdBuffer&>(*Set->Attributes.FindChecked(TEXT("Id")));
	// The seed -1 is sign-extended. Zero extension would give 0x00000000FFFFFFFF instead.
	EXPECT_EQ(Ids[0].PointId, 0xFFFFFFFFFFFFFFFFull);
	const FVoxelDoubleVectorBuffer& Positions = static_cast<const FVoxelDoubleVectorBuffer&>(*Set->Attributes.FindChecked(TEXT("Position")));
	// Point 1 lies at X = 10 and the offset adds 1000.
	EXPECT_EQ(Positions.X[1], 1010.);
}

// Written back only with exactly the property's buffer type; a single value reaches every point;
// identifiers keep their low 32 bits.
TEST(VoxelPCGConversionTest, PropertiesNeedTheirExactBufferType)
{
	const UPCGPointData* Data = MakePoints(3);
	const TArray<FPCGPoint> Result = RoundTrip(Data->GetPoints(), FVector::ZeroVector, [](FVoxelPointSet& Set)
	{
		// "Position" is replaced by a buffer of float vectors, while the property is held in
		// double vectors. The value 5 matches neither the input nor a default point, so applying
		// it would be noticed.
		FVoxelVectorBuffer FloatPositions;
		FloatPositions.Allocate(1);
		FloatPositions.X.Edit(0) = FloatPositions.Y.Edit(0) = FloatPositions.Z.Edit(0) = 5.f;
		Set.Add(TEXT("Position"), MakeShared<FVoxelVectorBuffer>(MoveTemp(FloatPositions)));
		FVoxelFloatBuffer Density;
		Density.Allocate(1);
		// Three points from MakePoints have densities 0, 0.25 and 0.5, so 0.75 can only come from
		// this one-value buffer.
		Density.Edit(0) = 0.75f;
		Set.Add(TEXT("Density"), MakeShared<FVoxelFloatBuffer>(MoveTemp(Density)));
		FVoxelPointIdBuffer Ids;
		Ids.Allocate(1);
		// This identifier needs 33 bits. Keeping the low 32 drops the leading 1 and leaves
		// 0x23456789, which still fits a positive int32 seed.
		Ids.Edit(0).PointId = 0x123456789ull;
		Set.Add(TEXT("Id"), MakeShared<FVoxelPointIdBuffer>(MoveTemp(Ids)));
	});
	for (const FPCGPoint& Point : Result)
	{
		// Zero is the translation of the default result points. The input's own X = 10 for point 1
		// does not return either, because the edit replaced the buffer that carried it.
		EXPECT_EQ(Point.Transform.GetTranslation(), FVector::ZeroVector) << "a float position is ignored";
		EXPECT_EQ(Point.Density, 0.75f);
		EXPECT_EQ(Point.Seed, 0x23456789);
	}
}

// Metadata through a point set and back: rotators and strings keep their type, names are
// sanitised, unsupported buffers are reported and skipped.
TEST(VoxelPCGConversionTest, AttributesKeepTheirTypes)
{
	// Each attribute below is set on just one of the two points, and the other point falls back to
	// the attribute's default.
	UPCGPointData* Input = MakePoints(2);
	UPCGMetadata& InMetadata = *Input->MutableMetadata();
	const TArray<FPCGPoint>& Points = Input->GetPoints();
	InMetadata.FindOrCreateAttribute<FRotator>("Turn", FRotator::ZeroRotator, true, true, true)->SetValue(Points[1].MetadataEntry, FRotator(10., 20., 30.));
	InMetadata.FindOrCreateAttribute<FString>("Label", FString(), false, true, true)->SetValue(Points[0].MetadataEntry, TEXT("First"));
	InMetadata.FindOrCreateAttribute<FName>("Kind", FName(), false, true, true)->SetValue(Points[0].MetadataEntry, TEXT("Rock"));
	InMetadata.FindOrCreateAttribute<FVector4>("Tint", FVector4(0., 0., 0., 0.), true, true, true)->SetValue(Points[1].MetadataEntry, FVector4(1., 2., 3., 4.));
	// A value of 2^40 does not fit 32 bits; narrowing it to int32 on the way would leave 0.
	InMetadata.FindOrCreateAttribute<int64>("Count", int64(0), true, true, true)->SetValue(Points[1].MetadataEntry, int64(1) << 40);
	// Near 1e7 neighbouring single-precision floats are 1 apart, so the 0.25 survives only if the
	// translation stays in doubles. The rotation has unit length: 0.36 + 0.64 = 1.
	const FTransform Frame(FQuat(0., 0., 0.6, 0.8), FVector(1e7 + 0.25, -2., 3.), FVector(1., 2., 3.));
	InMetadata.FindOrCreateAttribute<FTransform>("Frame", FTransform::Identity, true, true, true)->SetValue(Points[1].MetadataEntry, Frame);
	InMetadata.FindOrCreateAttribute<FSoftObjectPath>("Asset", FSoftObjectPath(), false, true, true)->SetValue(Points[0].MetadataEntry, FSoftObjectPath(TEXT("/Game/Rocks/Rock.Rock:Inner")));
	InMetadata.FindOrCreateAttribute<FSoftClassPath>("Kind Class", FSoftClassPath(), false, true, true)->SetValue(Points[1].MetadataEntry, FSoftClassPath(TEXT("/Script/Game.Rock")));

	TArray<FName> Names;
	TArray<EPCGMetadataTypes> Types;
	InMetadata.GetAttributes(Names, Types);
	// Remembers the metadata type each name came in with. The writers need it to tell apart types
	// that share a buffer: "Turn" and "My.Attr" hold the same buffer below, yet only "Turn", which
	// is listed here, becomes a rotator.
	TMap<FName, EPCGMetadataTypes> InputTypes;
	TMap<FName, TSharedRef<const FVoxelBuffer>> Buffers;
	for (int32 Index = 0; Index < Names.Num(); Index++)
	{
		InputTypes.Add(Names[Index], Types[Index]);
		FVoxelPCGUtilities::ReadAttribute(*InMetadata.GetConstAttribute(Names[Index]), Points, Names[Index], Buffers);
	}
	// One buffer for each of the eight attributes created above. The assertion ends the test here,
	// before FindChecked is used on a map that lacks "Turn".
	ASSERT_EQ(Buffers.Num(), 8);
	// A graph's own vector under another name comes back as a vector.
	Buffers.Add("My.Attr", Buffers.FindChecked("Turn"));
	FVoxelByteBuffer Bytes;
	Bytes.Allocate(1);
	Bytes.Edit(0) = 3;
	Buffers.Add("Byte", MakeShared<FVoxelByteBuffer>(MoveTemp(Bytes)));

	// The output has its own empty metadata, so any attribute found in it later was created by a
	// writer.
	UPCGPointData* Output = NewObject<UPCGPointData>();
	Output->InitializeMetadata();
	for (int32 Index = 0; Index < 2; Index++)
	{
		Output->GetMutablePoints().AddDefaulted_GetRef().MetadataEntry = Output->MutableMetadata()->AddEntry();
	}
	// Writing takes two stages: MakeAttributeWriter checks a buffer and appends a callable, and
	// the callable then creates the column when given the metadata. An unsupported buffer is
	// reported in the first stage.
	TArray<FVoxelPCGAttributeWriter> Writers;
	TArray<FString> Messages;
	{
		// The consumer collects messages only while this block lasts. Messages is captured by
		// reference and so has to be declared outside the block, where the checks can still read
		// it.
		FVoxelScopedMessageConsumer Consumer([&](const TSharedRef<FVoxelMessage>& Message) { Messages.Add(Message->ToString()); });
		for (const auto& It : Buffers)
		{
			FVoxelPCGUtilities::MakeAttributeWriter(It.Key, It.Value, Output->GetPoints(), InputTypes, Writers);
		}
	}
	// Exactly one message means that "Byte" was refused and the nine other buffers, "My.Attr"
	// included, were accepted without complaint.
	ASSERT_EQ(Messages.Num(), 1);
	EXPECT_TRUE(Messages[0].StartsWith(TEXT("Unsupported type for PCG attributes: Byte "))) << TCHAR_TO_UTF8(*Messages[0]);
	for (const FVoxelPCGAttributeWriter& Writer : Writers)
	{
		Writer(*Output->MutableMetadata(), Output->GetPoints());
	}

	const UPCGMetadata& OutMetadata = *Output->ConstMetadata();
	const TArray<FPCGPoint>& Out = Output->GetPoints();
	// The typed lookup gives null when the attribute is missing or has another type, so each
	// assertion checks the type and also guards the dereference on the following line.
	ASSERT_TRUE(OutMetadata.GetConstTypedAttribute<FRotator>("Turn"));
	EXPECT_EQ(OutMetadata.GetConstTypedAttribute<FRotator>("Turn")->GetValueFromItemKey(Out[1].MetadataEntry), FRotator(10., 20., 30.));
	ASSERT_TRUE(OutMetadata.GetConstTypedAttribute<FString>("Label"));
	EXPECT_EQ(OutMetadata.GetConstTypedAttribute<FString>("Label")->GetValueFromItemKey(Out[0].MetadataEntry), TEXT("First"));
	ASSERT_TRUE(OutMetadata.GetConstTypedAttribute<FName>("Kind"));
	EXPECT_EQ(OutMetadata.GetConstTypedAttribute<FName>("Kind")->GetValueFromItemKey(Out[0].MetadataEntry), FName("Rock"));
	ASSERT_TRUE(OutMetadata.GetConstTypedAttribute<FVector4>("Tint"));
	EXPECT_EQ(OutMetadata.GetConstTypedAttribute<FVector4>("Tint")->GetValueFromItemKey(Out[1].MetadataEntry), FVector4(1., 2., 3., 4.));
	ASSERT_TRUE(OutMetadata.GetConstTypedAttribute<int64>("Count"));
	EXPECT_EQ(OutMetadata.GetConstTypedAttribute<int64>("Count")->GetValueFromItemKey(Out[1].MetadataEntry), int64(1) << 40);
	ASSERT_TRUE(OutMetadata.GetConstTypedAttribute<FTransform>("Frame")) << "in double precision";
	const FTransform OutFrame = OutMetadata.GetConstTypedAttribute<FTransform>("Frame")->GetValueFromItemKey(Out[1].MetadataEntry);
	// The parts are compared exactly, without tolerance, so a detour through single precision
	// would fail here on the 0.25 of the translation.
	EXPECT_EQ(OutFrame.GetTranslation(), Frame.GetTranslation());
	EXPECT_EQ(OutFrame.GetRotation(), Frame.GetRotation());
	EXPECT_EQ(OutFrame.GetScale3D(), Frame.GetScale3D());
	// The path's sub-object part does not travel; an empty path stays empty.
	ASSERT_TRUE(OutMetadata.GetConstTypedAttribute<FSoftObjectPath>("Asset"));
	EXPECT_EQ(OutMetadata.GetConstTypedAttribute<FSoftObjectPath>("Asset")->GetValueFromItemKey(Out[0].MetadataEntry).ToString(), TEXT("/Game/Rocks/Rock.Rock"));
	EXPECT_TRUE(OutMetadata.GetConstTypedAttribute<FSoftObjectPath>("Asset")->GetValueFromItemKey(Out[1].MetadataEntry).IsNull());
	ASSERT_TRUE(OutMetadata.GetConstTypedAttribute<FSoftClassPath>("Kind Class"));
	EXPECT_EQ(OutMetadata.GetConstTypedAttribute<FSoftClassPath>("Kind Class")->GetValueFromItemKey(Out[1].MetadataEntry).ToString(), TEXT("/Script/Game.Rock"));
	ASSERT_TRUE(OutMetadata.GetConstTypedAttribute<FVector>("My_Attr")) << "sanitised, and a vector";
	// The rotator's pitch, yaw and roll arrive as X, Y and Z, in that order.
	EXPECT_EQ(OutMetadata.GetConstTypedAttribute<FVector>("My_Attr")->GetValueFromItemKey(Out[1].MetadataEntry), FVector(10., 20., 30.));
	EXPECT_FALSE(OutMetadata.HasAttribute("My.Attr"));
	EXPECT_FALSE(OutMetadata.HasAttribute("Byte"));
}

// A column lands only when the points, the values and the table's own entries agree.
TEST(VoxelPCGConversionTest, WriteAttributeNeedsMatchingCounts)
{
	UPCGPointData* Data = MakePoints(3);
	const float Values[] = {1.f, 2.f, 3.f};
	// Two values for three points: the call must write nothing at all rather than fill the first
	// two rows.
	FVoxelPCGUtilities::WriteAttribute<float>(*Data->MutableMetadata(), Data->GetPoints(), "Short", Values, 2, 0.f, true);
	EXPECT_FALSE(Data->ConstMetadata()->HasAttribute("Short"));
	// From here the table has four entries, while points and values both number three.
	Data->MutableMetadata()->AddEntry();
	FVoxelPCGUtilities::WriteAttribute<float>(*Data->MutableMetadata(), Data->GetPoints(), "Extra", Values, 3, 0.f, true);
	EXPECT_FALSE(Data->ConstMetadata()->HasAttribute("Extra")) << "the table holds an entry no point has";

	// New data is needed because the extra entry stays in the first table and would block every
	// later column there as well.
	UPCGPointData* Fresh = MakePoints(3);
	FVoxelPCGUtilities::WriteAttribute<float>(*Fresh->MutableMetadata(), Fresh->GetPoints(), "Fine", Values, 3, 0.f, true);
	ASSERT_TRUE(Fresh->ConstMetadata()->GetConstTypedAttribute<float>("Fine"));
	EXPECT_EQ(Fresh->ConstMetadata()->GetConstTypedAttribute<float>("Fine")->GetValueFromItemKey(Fresh->GetPoints()[2].MetadataEntry), 3.f);
}

// A path attribute named as an object attribute becomes objects of that pin type, resolved
// without loading; a path to nothing gives the type's empty value. Other names stay paths.
TEST(VoxelPCGConversionTest, ObjectAttributesBecomeObjects)
{
	UPCGPointData* Input = MakePoints(2);
	const TArray<FPCGPoint>& Points = Input->GetPoints();
	// The mesh exists only in memory, in the transient package, so its path can be resolved by
	// finding the live object and there is no asset to load.
	UStaticMesh* Mesh = NewObject<UStaticMesh>(GetTransientPackage());
	// Both attributes get identical paths. Only "Mesh" is listed in ObjectTypes, so any difference
	// between the two buffers comes from that map.
	for (const FName Name : {FName("Mesh"), FName("Path")})
	{
		FPCGMetadataAttribute<FSoftObjectPath>* Attribute = Input->MutableMetadata()->FindOrCreateAttribute<FSoftObjectPath>(Name, FSoftObjectPath(), false, true, true);
		Attribute->SetValue(Points[0].MetadataEntry, FSoftObjectPath(Mesh));
		Attribute->SetValue(Points[1].MetadataEntry, FSoftObjectPath(TEXT("/Game/Nothing.Nothing")));
	}
	TMap<FName, FVoxelPinType> ObjectTypes;
	ObjectTypes.Add("Mesh", FVoxelPinType::Make<FVoxelGraphStaticMesh>());
	TMap<FName, TSharedRef<const FVoxelBuffer>> Buffers;
	for (const FName Name : {FName("Mesh"), FName("Path")})
	{
		FVoxelPCGUtilities::ReadAttribute(*Input->ConstMetadata()->GetConstAttribute(Name), Points, ObjectTypes, Name, Buffers);
	}
	// The struct is checked before the static_cast, which performs no check of its own.
	ASSERT_EQ(Buffers.FindChecked("Mesh")->GetStruct(), FVoxelGraphStaticMeshBuffer::StaticStruct());
	const FVoxelGraphStaticMeshBuffer& Meshes = static_cast<const FVoxelGraphStaticMeshBuffer&>(*Buffers.FindChecked("Mesh"));
	EXPECT_EQ(Meshes[0].StaticMesh.Resolve(), Mesh);
	EXPECT_EQ(Meshes[1].StaticMesh.Resolve(), nullptr);
	EXPECT_EQ(Buffers.FindChecked("Path")->GetStruct(), FVoxelSoftObjectPathBuffer::StaticStruct());

	// Back as paths to the objects, empty for none.
	UPCGPointData* Output = NewObject<UPCGPointData>();
	Output->InitializeMetadata();
	for (int32 Index = 0; Index < 2; Index++)
	{
		Output->GetMutablePoints().AddDefaulted_GetRef().MetadataEntry = Output->MutableMetadata()->AddEntry();
	}
	TArray<FVoxelPCGAttributeWriter> Writers;
	// No input types are passed, so the soft path type of the written attribute follows from the
	// buffer alone.
	FVoxelPCGUtilities::MakeAttributeWriter("Mesh", Buffers.FindChecked("Mesh"), Output->GetPoints(), {}, Writers);
	ASSERT_EQ(Writers.Num(), 1);
	Writers[0](*Output->MutableMetadata(), Output->GetPoints());
	const FPCGMetadataAttribute<FSoftObjectPath>* Written = Output->ConstMetadata()->GetConstTypedAttribute<FSoftObjectPath>("Mesh");
	ASSERT_TRUE(Written);
	EXPECT_EQ(Written->GetValueFromItemKey(Output->GetPoints()[0].MetadataEntry), FSoftObjectPath(Mesh));
	// The path "/Game/Nothing.Nothing" is not restored: it was already reduced to an empty mesh
	// when read, and an empty mesh is written as an empty path.
	EXPECT_TRUE(Written->GetValueFromItemKey(Output->GetPoints()[1].MetadataEntry).IsNull());
}
