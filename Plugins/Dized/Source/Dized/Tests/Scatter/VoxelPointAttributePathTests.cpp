// Attribute paths of point sets: lookups, extractors, the requested-type check and writes.

#include "Scatter/VoxelPointSet.h"
#include "Buffers/VoxelBufferUtilities.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Messages/VoxelMessage.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
	// Builds a buffer of the given element type one value at a time. Allocate comes first so that
	// each index exists when SetGeneric writes it.
	TSharedRef<FVoxelBuffer> MakeValues(const FVoxelPinType& Type, const TArray<FVoxelRuntimePinValue>& Values)
	{
		const TSharedRef<FVoxelBuffer> Buffer = FVoxelBuffer::MakeEmpty(Type);
		Buffer->Allocate(Values.Num());
		for (int32 Index = 0; Index < Values.Num(); Index++)
		{
			Buffer->SetGeneric(Index, Values[Index]);
		}
		(void)Buffer->Num();
		return Buffer;
	}

	// Wraps plain values as pin values and hands them to the overload above. Callers have to name
	// T, because a braced list gives the compiler nothing to deduce it from.
	template <typename T>
	TSharedRef<FVoxelBuffer> MakeValues(const std::vector<T>& Values)
	{
		TArray<FVoxelRuntimePinValue> PinValues;
		for (const T& Value : Values)
		{
			PinValues.Add(FVoxelRuntimePinValue::Make(Value));
		}
		return MakeValues(FVoxelPinType::Make<T>(), PinValues);
	}

	// Reads a single element as a whole value, so a vector buffer is read as FVector and not
	// component by component.
	template <typename T>
	T Get(const FVoxelBuffer& Buffer, const int32 Index)
	{
		return Buffer.GetGeneric(Index).Get<T>();
	}

	// Address of a buffer's data. Equal addresses show that two buffers share one allocation,
	// which equal values alone would not. It takes terminal buffers only, so vectors, rotations
	// and transforms are compared through one of their components.
	const void* Storage(const FVoxelTerminalBuffer& Buffer)
	{
		return Buffer.GetRawData();
	}

	// Turns an element type into the buffer type that Find expects as its requested type.
	FVoxelPinType BufferOf(const FVoxelPinType& Type)
	{
		return Type.GetBufferType();
	}

	// Gives each test a fresh set of two points and records the messages raised while it runs.
	// Tests that expect success end by checking that Messages is empty, so an unexpected report
	// fails them even when the values are right.
	struct VoxelPointAttributePathTest : testing::Test
	{
		TArray<FString> Messages;
		TUniquePtr<FVoxelScopedMessageConsumer> Consumer;
		TSharedRef<FVoxelPointSet> Points = FVoxelPointSet::Create();

		void SetUp() override
		{
			// Installed before the points are built, so a message raised during setup is recorded
			// too.
			Consumer = MakeUnique<FVoxelScopedMessageConsumer>([this](const TSharedRef<FVoxelMessage>& Message) { Messages.Add(Message->ToString()); });

			// X is the pitch and Y the yaw, as the extractors read them back later: the first
			// point has pitch 10 and yaw 30, the second only a yaw of 90.
			FVoxelVectorBuffer Euler;
			Euler.X = static_cast<const FVoxelFloatBuffer&>(*MakeValues<float>({10.f, 0.f}));
			Euler.Y = static_cast<const FVoxelFloatBuffer&>(*MakeValues<float>({30.f, 90.f}));
			Euler.Z = static_cast<const FVoxelFloatBuffer&>(*MakeValues<float>({0.f, 0.f}));
			const FVoxelQuaternionBuffer Rotation = FVoxelBufferMathUtilities::MakeQuaternionFromEuler(Euler);

			Points->SetNum(2);
			// The numbers are picked for easy checking: (3, 4, 12) has length 13, and the cell (3,
			// 0, 4) below has length 5.
			Points->Add("Position", MakeValues<FVector>({FVector(3, 4, 12), FVector(1, 2, 3)}));
			Points->Add("Color", MakeValues<FLinearColor>({FLinearColor(0.1f, 0.2f, 0.3f, 0.4f), FLinearColor(0.5f, 0.6f, 0.7f, 0.8f)}));
			Points->Add("Cell", MakeValues<FIntVector>({FIntVector(3, 0, 4), FIntVector(0, -2, 0)}));
			Points->Add("Rotation", MakeShared<FVoxelQuaternionBuffer>(Rotation));
			Points->Add("Density", MakeValues<float>({0.5f, 1.f}));

			const TSharedRef<FVoxelTransformBuffer> Transform = MakeShared<FVoxelTransformBuffer>();
			Transform->Rotation = Rotation;
			Transform->Translation = static_cast<const FVoxelVectorBuffer&>(*Points->Attributes.FindChecked("Position"));
			// A single scale beside two rotations and two translations: a buffer with one value
			// acts as a constant for all points.
			Transform->Scale = static_cast<const FVoxelVectorBuffer&>(*MakeValues<FVector>({FVector(2, 2, 2)}));
			(void)Transform->Num();
			Points->Add("Transform", Transform);
		}
		void TearDown() override
		{
			// The callback captures this fixture, so it is released before the members it writes
			// to are destroyed.
			Consumer.Reset();
		}

		// This accessor and the two below return the stored buffer itself, not a copy, which is
		// what makes the address comparisons meaningful. The casts are unchecked and rely on the
		// types SetUp stored under these names.
		const FVoxelVectorBuffer& Position() const
		{
			return static_cast<const FVoxelVectorBuffer&>(*Points->Attributes.FindChecked("Position"));
		}
		const FVoxelLinearColorBuffer& Color() const
		{
			return static_cast<const FVoxelLinearColorBuffer&>(*Points->Attributes.FindChecked("Color"));
		}
		const FVoxelTransformBuffer& Transform() const
		{
			return static_cast<const FVoxelTransformBuffer&>(*Points->Attributes.FindChecked("Transform"));
		}

		// Looks up a path without a node, which is why reports begin with "Unknown node". Leaving
		// Type out accepts whatever type the path yields.
		TSharedPtr<const FVoxelBuffer> Find(const TCHAR* Path, const FVoxelPinType& Type = {})
		{
			return Points->FindAttribute(Type, Path, nullptr);
		}
	};
}

TEST_F(VoxelPointAttributePathTest, ALiteralDottedNameWinsOverItsPath)
{
	const TSharedPtr<const FVoxelBuffer> Z = Find(TEXT("Position.Z"));
	ASSERT_TRUE(Z);
	EXPECT_EQ(Z->GetStruct(), FVoxelFloatBuffer::StaticStruct());
	// Extracting a component hands out the data the vector already holds instead of copying it.
	EXPECT_EQ(Storage(static_cast<const FVoxelTerminalBuffer&>(*Z)), Storage(Position().Z));

	// Its int32 elements set it apart from the float component that the same path returned a
	// moment ago.
	const TSharedRef<FVoxelBuffer> Literal = MakeValues<int32>({5, 6});
	Points->Add("Position.Z", Literal);
	EXPECT_EQ(Find(TEXT("Position.Z")).Get(), &Literal.Get());

	// The longest prefix naming an attribute is the name; the rest are extractors.
	FName BaseName;
	TArray<FString> Extractors;
	// No attribute is called Position.Z.Y, but Position.Z now exists, so only Y is left as an
	// extractor.
	EXPECT_EQ(Points->ParseAttributePath("Position.Z.Y", BaseName, Extractors).Get(), &Literal.Get());
	EXPECT_EQ(BaseName, FName("Position.Z"));
	EXPECT_EQ(Extractors, (TArray<FString>{TEXT("Y")}));
	// Position.X is not an attribute, so the name falls back to Position, and the extractors keep
	// the order of the path. Parsing does not test whether they fit: X gives a scalar, which has
	// no Y.
	EXPECT_EQ(Points->ParseAttributePath("Position.X.Y", BaseName, Extractors).Get(), &Position());
	EXPECT_EQ(BaseName, FName("Position"));
	EXPECT_EQ(Extractors, (TArray<FString>{TEXT("X"), TEXT("Y")}));
	// A path without a dot has nothing to extract, so parsing returns null although the attribute
	// exists, and reports nothing.
	EXPECT_FALSE(Points->ParseAttributePath("Position", BaseName, Extractors));
	EXPECT_TRUE(Messages.IsEmpty());
}

TEST_F(VoxelPointAttributePathTest, ComponentSelectionsShareTheSourceStorage)
{
	const TSharedPtr<const FVoxelBuffer> XY = Find(TEXT("Position.XY"));
	ASSERT_TRUE(XY);
	ASSERT_EQ(XY->GetStruct(), FVoxelVector2DBuffer::StaticStruct());
	EXPECT_EQ(Get<FVector2D>(*XY, 0), FVector2D(3, 4));

	const TSharedPtr<const FVoxelBuffer> YX = Find(TEXT("Position.YX"));
	ASSERT_TRUE(YX);
	const FVoxelVector2DBuffer& Swapped = static_cast<const FVoxelVector2DBuffer&>(*YX);
	// The second point (1, 2, 3) read as YX gives (2, 1).
	EXPECT_EQ(Get<FVector2D>(Swapped, 1), FVector2D(2, 1));
	// Reordering only rearranges references: the new X is the old Y data and the new Y is the old
	// X data.
	EXPECT_EQ(Storage(Swapped.X), Storage(Position().Y));
	EXPECT_EQ(Storage(Swapped.Y), Storage(Position().X));

	const TSharedPtr<const FVoxelBuffer> XYZ = Find(TEXT("Position.xyz"));
	ASSERT_TRUE(XYZ);
	// Lower case works too, and selecting all components in order gives back the same values.
	EXPECT_TRUE(XYZ->Identical(Position()));

	// Letters may repeat and may outnumber the source's components: (3, 0, 4) read as ZZXX becomes
	// the four-component (4, 4, 3, 3).
	const TSharedPtr<const FVoxelBuffer> ZZXX = Find(TEXT("Cell.ZZXX"));
	ASSERT_TRUE(ZZXX);
	ASSERT_EQ(ZZXX->GetStruct(), FVoxelIntVector4Buffer::StaticStruct());
	EXPECT_EQ(Get<FIntVector4>(*ZZXX, 0), FIntVector4(4, 4, 3, 3));

	// Colour letters and position letters name the same channels, in either case.
	for (const TCHAR* Path : {TEXT("Color.a"), TEXT("Color.A"), TEXT("Color.W"), TEXT("Color.w")})
	{
		const TSharedPtr<const FVoxelBuffer> Alpha = Find(Path, BufferOf(FVoxelPinType::Make<float>()));
		ASSERT_TRUE(Alpha) << TCHAR_TO_UTF8(Path);
		EXPECT_EQ(Storage(static_cast<const FVoxelTerminalBuffer&>(*Alpha)), Storage(Color().A)) << TCHAR_TO_UTF8(Path);
	}
	EXPECT_TRUE(Messages.IsEmpty());
}

TEST_F(VoxelPointAttributePathTest, TransformPartsShareStorageAndChainsCheckOnlyTheLastStep)
{
	const TSharedPtr<const FVoxelBuffer> Location = Find(TEXT("Transform.Location"));
	ASSERT_TRUE(Location);
	// One component stands in for the whole part, since Storage cannot take a vector buffer.
	EXPECT_EQ(Storage(static_cast<const FVoxelVectorBuffer&>(*Location).X), Storage(Transform().Translation.X));

	const TSharedPtr<const FVoxelBuffer> Rotation = Find(TEXT("Transform.rotation"));
	ASSERT_TRUE(Rotation);
	EXPECT_EQ(Storage(static_cast<const FVoxelQuaternionBuffer&>(*Rotation).W), Storage(Transform().Rotation.W));

	// The requested float describes the end of the chain. The intermediate Location is a vector,
	// and that mismatch has to pass without a message.
	const TSharedPtr<const FVoxelBuffer> Z = Find(TEXT("Transform.Location.Z"), BufferOf(FVoxelPinType::Make<float>()));
	ASSERT_TRUE(Z);
	EXPECT_EQ(Storage(static_cast<const FVoxelTerminalBuffer&>(*Z)), Storage(Transform().Translation.Z));

	const TSharedPtr<const FVoxelBuffer> Scale = Find(TEXT("Transform.Scale.X"));
	ASSERT_TRUE(Scale);
	// The scale was stored as one constant and stays one value; extraction does not expand it to
	// the two points.
	EXPECT_EQ(Scale->Num(), 1);
	EXPECT_EQ(Get<float>(*Scale, 0), 2.f);
	EXPECT_TRUE(Messages.IsEmpty());
}

TEST_F(VoxelPointAttributePathTest, ComputedExtractors)
{
	const TSharedPtr<const FVoxelBuffer> Length = Find(TEXT("Position.Length"));
	const TSharedPtr<const FVoxelBuffer> Size = Find(TEXT("Position.size"));
	const TSharedPtr<const FVoxelBuffer> Squared = Find(TEXT("Position.SquaredLength"));
	ASSERT_TRUE(Length && Size && Squared);
	// 9 + 16 + 144 = 169, whose root is 13.
	EXPECT_FLOAT_EQ(Get<float>(*Length, 0), 13.f);
	// Size and Length are two spellings of the same extractor.
	EXPECT_TRUE(Length->Identical(*Size));
	EXPECT_FLOAT_EQ(Get<float>(*Squared, 0), 169.f);

	// The source holds integers, but the result has to be a float vector: (3, 0, 4) / 5 is (0.6,
	// 0, 0.8), which integers could not hold. The second cell, (0, -2, 0), becomes (0, -1, 0).
	const TSharedPtr<const FVoxelBuffer> Normalized = Find(TEXT("Cell.Normalized"), BufferOf(FVoxelPinType::Make<FVector>()));
	ASSERT_TRUE(Normalized);
	ASSERT_EQ(Normalized->GetStruct(), FVoxelVectorBuffer::StaticStruct());
	const FVector First = Get<FVector>(*Normalized, 0);
	EXPECT_NEAR(First.X, 0.6, 1e-6);
	EXPECT_NEAR(First.Z, 0.8, 1e-6);
	EXPECT_NEAR(Get<FVector>(*Normalized, 1).Y, -1, 1e-6);

	const TSharedPtr<const FVoxelBuffer> Yaw = Find(TEXT("Rotation.Yaw"), BufferOf(FVoxelPinType::Make<float>()));
	const TSharedPtr<const FVoxelBuffer> Pitch = Find(TEXT("Rotation.Pitch"));
	ASSERT_TRUE(Yaw && Pitch);
	// The angles went through a quaternion and back, so they are compared with a tolerance.
	EXPECT_NEAR(Get<float>(*Yaw, 0), 30.f, 1e-3);
	EXPECT_NEAR(Get<float>(*Yaw, 1), 90.f, 1e-3);
	EXPECT_NEAR(Get<float>(*Pitch, 0), 10.f, 1e-3);

	// A yaw of 90 degrees turns forward (X) to the right axis (Y).
	const TSharedPtr<const FVoxelBuffer> Forward = Find(TEXT("Rotation.Forward"));
	const TSharedPtr<const FVoxelBuffer> Up = Find(TEXT("Rotation.Up"));
	ASSERT_TRUE(Forward && Up);
	EXPECT_NEAR(Get<FVector>(*Forward, 1).Y, 1, 1e-5);
	// The second rotation is a pure yaw, so up stays on Z.
	EXPECT_NEAR(Get<FVector>(*Up, 1).Z, 1, 1e-5);
	EXPECT_TRUE(Messages.IsEmpty());
}

TEST_F(VoxelPointAttributePathTest, FailuresReportTheirMessagesInOrder)
{
	const FVoxelPinType Int32Buffer = BufferOf(FVoxelPinType::Make<int32>());
	const FVoxelPinType FloatBuffer = BufferOf(FVoxelPinType::Make<float>());
	// The type names are taken from ToString instead of being typed out, so the expected texts
	// follow the names the types give themselves.
	const FString Vector = BufferOf(FVoxelPinType::Make<FVector>()).ToString();
	const FString LinearColor = BufferOf(FVoxelPinType::Make<FLinearColor>()).ToString();
	const FString Quaternion = BufferOf(FVoxelPinType::Make<FQuat>()).ToString();

	// Expected lists the messages in the order they have to arrive, without the node prefix.
	struct FCase
	{
		const TCHAR* Path;
		FVoxelPinType Type;
		TArray<FString> Expected;
	};
	// A failed extraction first reports its reason and then that the attribute could not be
	// extracted, while an unknown attribute gives one message with the full path. In a selection
	// such as XYZW the report names the letter that does not fit, here W on a three-component
	// vector. A trailing dot counts as an empty extractor and is refused like any other unknown
	// one.
	const FCase Cases[] = {
		{TEXT("Position.Z"), Int32Buffer, {
			FString::Printf(TEXT("Attribute named Position of type %s, cannot extract Z to type %s"), *Int32Buffer.ToString(), *FloatBuffer.ToString()),
			TEXT("Failed to extract Position")}},
		{TEXT("Position.XYZW"), {}, {
			FString::Printf(TEXT("Attribute named Position of type %s, cannot extract XYZW component W"), *Vector),
			TEXT("Failed to extract Position")}},
		{TEXT("Position.XQ"), {}, {
			FString::Printf(TEXT("Attribute named Position of type %s, cannot extract XQ component Q"), *Vector),
			TEXT("Failed to extract Position")}},
		{TEXT("Foo.X"), {}, {TEXT("No attribute named Foo.X found")}},
		{TEXT("Color.Length"), {}, {
			FString::Printf(TEXT("Invalid extractor Length, for attribute Color with type %s"), *LinearColor),
			TEXT("Failed to extract Color")}},
		{TEXT("Position."), {}, {
			FString::Printf(TEXT("Invalid extractor , for attribute Position with type %s"), *Vector),
			TEXT("Failed to extract Position")}},
		{TEXT("Rotation.X"), {}, {
			FString::Printf(TEXT("Invalid extractor X, for attribute Rotation with type %s"), *Quaternion),
			TEXT("Failed to extract Rotation")}},
		{TEXT("Density.X"), FloatBuffer, {
			FString::Printf(TEXT("Cannot extract data from attribute Density with type %s"), *FloatBuffer.ToString()),
			TEXT("Failed to extract Density")}},
		{TEXT("Density"), BufferOf(FVoxelPinType::Make<FVector>()), {
			FString::Printf(TEXT("Found attribute named Density of type %s, cannot cast to %s"), *FVoxelPinType::Make<float>().ToString(), *FVoxelPinType::Make<FVector>().ToString())}},
		{TEXT("Position.Normalized"), FloatBuffer, {
			FString::Printf(TEXT("Found attribute named Position of type %s, cannot cast to %s"), *Vector, *FloatBuffer.ToString()),
			FString::Printf(TEXT("Attribute named Position of type %s, cannot extract Normalized to type %s"), *FloatBuffer.ToString(), *Vector),
			TEXT("Failed to extract Position")}},
	};
	for (const FCase& Case : Cases)
	{
		// Cleared for each case, so the count below covers this lookup alone.
		Messages.Reset();
		EXPECT_FALSE(Find(Case.Path, Case.Type)) << TCHAR_TO_UTF8(Case.Path);
		// Stops on a different count, because the loop below indexes Expected by the number of
		// messages received.
		ASSERT_EQ(Messages.Num(), Case.Expected.Num()) << TCHAR_TO_UTF8(Case.Path);
		for (int32 Index = 0; Index < Messages.Num(); Index++)
		{
			EXPECT_EQ(Messages[Index], TEXT("Unknown node: ") + Case.Expected[Index]) << TCHAR_TO_UTF8(Case.Path);
		}
	}

	// No name asks for nothing: no message.
	Messages.Reset();
	EXPECT_FALSE(Points->FindAttribute({}, NAME_None, nullptr));
	EXPECT_TRUE(Messages.IsEmpty());
}

TEST_F(VoxelPointAttributePathTest, SetComponentWritesTheSelectedComponents)
{
	const FVoxelVectorBuffer& Source = Position();
	// One entry is one step of the path: "XY" is a single step that selects two components,
	// whereas a nested path needs several entries.
	const TArray<FString> XY = {TEXT("XY")};
	const TArray<FString> ZX = {TEXT("ZX")};
	const TArray<FString> X = {TEXT("X")};

	// A constant goes to every selected component; Z keeps sharing the attribute's storage.
	FVoxelVectorBuffer Target = Source;
	FVoxelPointSet::SetComponent(Target, MakeValues<float>({7.f}), XY, 0, "Position", nullptr);
	EXPECT_EQ(Target.Num(), 2);
	// The second point (1, 2, 3) takes the constant in X and Y and keeps its Z.
	EXPECT_EQ(Get<FVector>(Target, 1), FVector(7, 7, 3));
	EXPECT_EQ(Storage(Target.Z), Storage(Source.Z));
	// Target began as a copy sharing this data, so the write has to replace the target's
	// components and not change the shared values in place.
	EXPECT_EQ(Get<FVector>(Source, 1), FVector(1, 2, 3));

	Target = Source;
	// Values are paired with letters in the order written: the first goes to Z and the second to
	// X, so (3, 4, 12) with (10, 20) becomes (20, 4, 10).
	FVoxelPointSet::SetComponent(Target, MakeValues<FVector2D>({FVector2D(10, 20), FVector2D(30, 40)}), ZX, 0, "Position", nullptr);
	EXPECT_EQ(Get<FVector>(Target, 0), FVector(20, 4, 10));

	Target = Source;
	// A value with more components than are selected is accepted, and here only its X is used: (1,
	// 2, 3) becomes (8, 2, 3).
	FVoxelPointSet::SetComponent(Target, MakeValues<FVector>({FVector(5, 6, 7), FVector(8, 9, 10)}), X, 0, "Position", nullptr);
	EXPECT_EQ(Get<FVector>(Target, 1), FVector(8, 2, 3));
	EXPECT_TRUE(Messages.IsEmpty());

	Target = Source;
	// An int32 is not converted to the float component. The write is refused with one message and
	// the target keeps its values.
	FVoxelPointSet::SetComponent(Target, MakeValues<int32>({1}), X, 0, "Position", nullptr);
	ASSERT_EQ(Messages.Num(), 1);
	EXPECT_EQ(Messages[0], FString::Printf(TEXT("Unknown node: Attribute named Position of type %s, cannot extract X to type %s"),
		*BufferOf(FVoxelPinType::Make<FVector>()).ToString(), *BufferOf(FVoxelPinType::Make<int32>()).ToString()));
	EXPECT_TRUE(Target.Identical(Source));
}

TEST_F(VoxelPointAttributePathTest, SetComponentThroughTransformsAndAngles)
{
	// The steps run from the outside in: first the rotation of the transform, then its pitch.
	const TArray<FString> Pitch = {TEXT("Rotation"), TEXT("Pitch")};
	FVoxelTransformBuffer Target = Transform();
	FVoxelPointSet::SetComponent(Target, MakeValues<float>({45.f}), Pitch, 0, "Transform", nullptr);
	EXPECT_TRUE(Messages.IsEmpty());

	// A quaternion has no pitch to overwrite directly, so both rotations are turned into angles to
	// show that pitch became 45 while the other two survived.
	const FVoxelVectorBuffer Before = FVoxelBufferMathUtilities::MakeEulerFromQuaternion(Transform().Rotation);
	const FVoxelVectorBuffer After = FVoxelBufferMathUtilities::MakeEulerFromQuaternion(Target.Rotation);
	for (int32 Index = 0; Index < 2; Index++)
	{
		EXPECT_NEAR(After.X[Index], 45.f, 1e-3);
		EXPECT_NEAR(After.Y[Index], Before.Y[Index], 1e-3);
		EXPECT_NEAR(After.Z[Index], Before.Z[Index], 1e-3);
	}
	// The other parts keep their storage.
	EXPECT_EQ(Storage(Target.Translation.X), Storage(Transform().Translation.X));

	const TArray<FString> Location = {TEXT("Location")};
	Target = Transform();
	FVoxelPointSet::SetComponent(Target, MakeValues<FVector>({FVector(0, 0, 1)}), Location, 0, "Transform", nullptr);
	// One location was written for two points, so the second reads the same constant.
	EXPECT_EQ(Get<FTransform>(Target, 1).GetTranslation(), FVector(0, 0, 1));

	const TArray<FString> LocationZ = {TEXT("Location"), TEXT("Z")};
	// Starts again from the original transform, so the location written above does not carry over.
	Target = Transform();
	FVoxelPointSet::SetComponent(Target, MakeValues<float>({-5.f, -6.f}), LocationZ, 0, "Transform", nullptr);
	// Only Z of the second translation changes: (1, 2, 3) becomes (1, 2, -6).
	EXPECT_EQ(Get<FTransform>(Target, 1).GetTranslation(), FVector(1, 2, -6));
	EXPECT_TRUE(Messages.IsEmpty());

	Target = Transform();
	// A whole part takes only a value of its own type. A float for the location is refused, not
	// spread over X, Y and Z as a constant is over selected components.
	FVoxelPointSet::SetComponent(Target, MakeValues<float>({1.f}), Location, 0, "Transform", nullptr);
	ASSERT_EQ(Messages.Num(), 1);
	EXPECT_EQ(Messages[0], FString::Printf(TEXT("Unknown node: Attribute named Transform of type %s, cannot set extracted component Location to type %s"),
		*BufferOf(FVoxelPinType::Make<FTransform>()).ToString(), *BufferOf(FVoxelPinType::Make<float>()).ToString()));
	EXPECT_TRUE(Target.Identical(Transform()));
}

TEST_F(VoxelPointAttributePathTest, SetComponentRefusesValuesOfAnotherCount)
{
	const TArray<FString> X = {TEXT("X")};
	FVoxelVectorBuffer Target = Position();
	// Three values match neither the two points nor a single constant, so nothing is written.
	FVoxelPointSet::SetComponent(Target, MakeValues<float>({1.f, 2.f, 3.f}), X, 0, "Position", nullptr);
	ASSERT_EQ(Messages.Num(), 1);
	EXPECT_EQ(Messages[0], TEXT("Unknown node: Buffer has Num=3, but attributes have Num=2"));
	EXPECT_TRUE(Target.Identical(Position()));

	// Reading three angles against two rotations would run past the rotations' end.
	const TArray<FString> Yaw = {TEXT("Yaw")};
	// Works on a copy, so the stored attribute remains available as the reference for the
	// comparison at the end.
	FVoxelQuaternionBuffer Rotation = static_cast<const FVoxelQuaternionBuffer&>(*Points->Attributes.FindChecked("Rotation"));
	FVoxelPointSet::SetComponent(Rotation, MakeValues<float>({1.f, 2.f, 3.f}), Yaw, 0, "Rotation", nullptr);
	// Messages was not cleared in between, so 2 means that this call added exactly one.
	EXPECT_EQ(Messages.Num(), 2);
	EXPECT_TRUE(Rotation.Identical(*Points->Attributes.FindChecked("Rotation")));
}
