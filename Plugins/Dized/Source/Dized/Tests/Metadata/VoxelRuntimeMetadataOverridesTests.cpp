// A stamp's merged metadata overrides: fixed values and graph pins.

#include "Metadata/VoxelRuntimeMetadataOverrides.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "Messages/VoxelMessage.h"
#include "Metadata/VoxelMetadata.h"
#include "Metadata/VoxelMetadataOverrides.h"

namespace
{
	// Reads the first element of a fixed value. It returns -1 both for a channel without an
	// override and for one fed by a graph pin, which has no Constant, so tests need values other
	// than -1. The cast is unchecked: pass float channels only.
	float ConstantOf(const FVoxelRuntimeMetadataOverrides& Overrides, const UVoxelMetadata* Metadata)
	{
		const FVoxelRuntimeMetadataOverrides::FOverride* Override = Overrides.Find(FVoxelMetadataRef(Metadata));
		if (!Override || !Override->Constant)
		{
			return -1.f;
		}
		return static_cast<const FVoxelFloatBuffer&>(*Override->Constant)[0];
	}
}

TEST(VoxelRuntimeMetadataOverridesTest, FixedValues)
{
	UVoxelFloatMetadata* A = NewObject<UVoxelFloatMetadata>();
	UVoxelFloatMetadata* B = NewObject<UVoxelFloatMetadata>();

	const TSharedRef<const FVoxelRuntimeMetadataOverrides> Empty = FVoxelRuntimeMetadataOverrides::Create({});
	EXPECT_EQ(Empty->Overrides.Num(), 0);
	EXPECT_FALSE(Empty->HasAnyQueriedMetadata({FVoxelMetadataRef(A)}));

	FVoxelMetadataOverrides Fixed;
	// Of these four entries one survives. The null channel and the entry with an empty value are
	// dropped, and the second entry for A replaces the first, giving 2 instead of 1.
	Fixed.Overrides.Add({A, FVoxelPinValue::Make(1.f)});
	Fixed.Overrides.Add({nullptr, FVoxelPinValue::Make(5.f)});
	Fixed.Overrides.Add({B, FVoxelPinValue()});
	Fixed.Overrides.Add({A, FVoxelPinValue::Make(2.f)});
	const TSharedRef<const FVoxelRuntimeMetadataOverrides> Overrides = FVoxelRuntimeMetadataOverrides::Create(Fixed);
	EXPECT_EQ(Overrides->Overrides.Num(), 1);
	EXPECT_FLOAT_EQ(ConstantOf(*Overrides, A), 2.f);
	// A PinIndex of -1 marks a fixed value; an override from a graph holds the index of its pin
	// instead.
	EXPECT_EQ(Overrides->Find(FVoxelMetadataRef(A))->PinIndex, -1);
	EXPECT_TRUE(Overrides->HasAnyQueriedMetadata({FVoxelMetadataRef(B), FVoxelMetadataRef(A)}));
	// B was listed with an empty value, so it counts as not overridden.
	EXPECT_FALSE(Overrides->HasAnyQueriedMetadata({FVoxelMetadataRef(B)}));
	EXPECT_FALSE(Overrides->HasAnyQueriedMetadata({}));
}

TEST(VoxelRuntimeMetadataOverridesTest, GraphPinsAndTheirMessages)
{
	UVoxelFloatMetadata* A = NewObject<UVoxelFloatMetadata>();
	UVoxelFloatMetadata* B = NewObject<UVoxelFloatMetadata>();
	UVoxelFloatMetadata* C = NewObject<UVoxelFloatMetadata>();
	// The explicit name lets the message about this channel be compared in full. The other
	// channels have generated names, so their messages are matched by their start or end only.
	UVoxelLinearColorMetadata* Colour = NewObject<UVoxelLinearColorMetadata>(nullptr, TEXT("Tint"));
	const FVoxelPinType FloatBuffer = FVoxelPinType::Make<float>().GetBufferType();
	// Any object stands for the graph the messages name.
	const UObject* Graph = NewObject<UVoxelFloatMetadata>(nullptr, TEXT("MyGraph"));
	// Channels without a GUID would add the registry's repair message to the ones checked here.
	for (UVoxelMetadata* Channel : TArray<UVoxelMetadata*>{A, B, C, Colour})
	{
		Channel->Guid = FGuid::NewGuid();
	}

	TArray<FString> Messages;
	// The consumer has to be in place before CreateFromGraph runs, or the messages would not reach
	// the array. It holds Messages by reference, so the array is declared first and outlives it.
	const FVoxelScopedMessageConsumer Consumer([&](const TSharedRef<FVoxelMessage>& Message) { Messages.Add(Message->ToString()); });

	FVoxelMetadataOverrides Fixed;
	Fixed.Overrides.Add({B, FVoxelPinValue::Make(3.f)});
	// Going by index: 0 is accepted for A, 1 has no channel and is skipped silently, 2 loses to
	// the fixed B without a message, 3 offers floats to a colour channel, 4 repeats A, and 5 is a
	// plain float where a buffer is needed. The last three give one message each, in this order.
	const FVoxelRuntimeMetadataOverrides::FGraphPin Pins[] = {
		{FVoxelMetadataRef(A), FloatBuffer},
		{FVoxelMetadataRef(), FloatBuffer},
		{FVoxelMetadataRef(B), FloatBuffer},
		{FVoxelMetadataRef(Colour), FloatBuffer},
		{FVoxelMetadataRef(A), FloatBuffer},
		{FVoxelMetadataRef(C), FVoxelPinType::Make<float>()},
	};
	const TSharedRef<const FVoxelRuntimeMetadataOverrides> Overrides = FVoxelRuntimeMetadataOverrides::CreateFromGraph(Fixed, Pins, Graph);

	EXPECT_EQ(Overrides->Overrides.Num(), 2);
	// The first pin for A is kept; the repeat at index 4 is reported and does not replace it.
	EXPECT_EQ(Overrides->Find(FVoxelMetadataRef(A))->PinIndex, 0);
	// The fixed value wins over the pin.
	EXPECT_EQ(Overrides->Find(FVoxelMetadataRef(B))->PinIndex, -1);
	EXPECT_FLOAT_EQ(ConstantOf(*Overrides, B), 3.f);
	EXPECT_EQ(Overrides->Find(FVoxelMetadataRef(C)), nullptr);

	// Fatal on a mismatch, because the lines below index into the array.
	ASSERT_EQ(Messages.Num(), 3);
	// The pin is a float buffer, yet the text names the plain float type: both types are printed
	// without their buffer flags.
	EXPECT_EQ(Messages[0], FString::Printf(TEXT("MyGraph: Mismatched pin type for Metadata Tint: Pin type is %s, metadata type is %s"),
		*FVoxelPinType::Make<float>().ToString(), *FVoxelPinType::Make<FLinearColor>().ToString())) << TCHAR_TO_UTF8(*Messages[0]);
	EXPECT_TRUE(Messages[1].StartsWith(TEXT("MyGraph: Metadata "))) << TCHAR_TO_UTF8(*Messages[1]);
	EXPECT_TRUE(Messages[1].EndsWith(TEXT(" is outputted multiple times"))) << TCHAR_TO_UTF8(*Messages[1]);
	// A value pin that is not a buffer is reported without its buffer flags all the same.
	EXPECT_TRUE(Messages[2].EndsWith(FString::Printf(TEXT(": Pin type is %s, metadata type is %s"),
		*FVoxelPinType::Make<float>().ToString(), *FVoxelPinType::Make<float>().ToString()))) << TCHAR_TO_UTF8(*Messages[2]);
}

TEST(VoxelRuntimeMetadataOverridesTest, Identical)
{
	UVoxelFloatMetadata* A = NewObject<UVoxelFloatMetadata>();
	UVoxelFloatMetadata* B = NewObject<UVoxelFloatMetadata>();
	// Adds the values in the order given, so a caller can vary the order alone.
	const auto Make = [](const TArray<TPair<UVoxelMetadata*, float>>& Values)
	{
		FVoxelMetadataOverrides Fixed;
		for (const TPair<UVoxelMetadata*, float>& Value : Values)
		{
			Fixed.Overrides.Add({Value.Key, FVoxelPinValue::Make(Value.Value)});
		}
		return FVoxelRuntimeMetadataOverrides::Create(Fixed);
	};
	// The same channels and values added in another order are still identical.
	EXPECT_TRUE(Make({{A, 1.f}, {B, 2.f}})->Identical(*Make({{B, 2.f}, {A, 1.f}})));
	EXPECT_TRUE(*Make({}) == *Make({}));
	EXPECT_FALSE(Make({{A, 1.f}, {B, 2.f}})->Identical(*Make({{A, 1.f}, {B, 3.f}})));
	// One side holds everything the other does plus B, so finding matching entries is not enough;
	// the number of overrides must agree too.
	EXPECT_FALSE(Make({{A, 1.f}})->Identical(*Make({{A, 1.f}, {B, 2.f}})));

	const FVoxelPinType FloatBuffer = FVoxelPinType::Make<float>().GetBufferType();
	// Both lists name the same channels, but A is pin 0 in First and pin 1 in Second. For graph
	// pins the order therefore matters, unlike for fixed values.
	const FVoxelRuntimeMetadataOverrides::FGraphPin First[] = {{FVoxelMetadataRef(A), FloatBuffer}, {FVoxelMetadataRef(B), FloatBuffer}};
	const FVoxelRuntimeMetadataOverrides::FGraphPin Second[] = {{FVoxelMetadataRef(B), FloatBuffer}, {FVoxelMetadataRef(A), FloatBuffer}};
	EXPECT_FALSE(FVoxelRuntimeMetadataOverrides::CreateFromGraph({}, First, nullptr)->Identical(*FVoxelRuntimeMetadataOverrides::CreateFromGraph({}, Second, nullptr)));
	// The channels match, but one side takes them from pins and the other from fixed values.
	EXPECT_FALSE(FVoxelRuntimeMetadataOverrides::CreateFromGraph({}, First, nullptr)->Identical(*Make({{A, 1.f}, {B, 2.f}})));
}
