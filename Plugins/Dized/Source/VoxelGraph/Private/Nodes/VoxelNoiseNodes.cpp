/*
 * Defines the noise compute nodes, a node that mixes two seeds and a node that derives several
 * seeds from one. The noise constructors declare their pins through shared helpers, and
 * GetExpression returns kernel text whose braced names must match those pins. The seed-deriving
 * node runs in C++ instead: FixupSeedPins rebuilds its outputs, Initialize hands them to the
 * initializer, and Compute writes each result to its pin's value slot from a queued task. The list
 * of output pin refs ties these steps together, and a pin's place in it decides which seed it
 * gets.
 */
#include "Nodes/VoxelNoiseNodes.h"
#include "Graph/VoxelGraphMessageTokens.h"
#include "Messages/VoxelMessage.h"
#include "Nodes/VoxelComputeNodePins.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Utilities/VoxelHashUtilities.h"

namespace
{
// Added by every GetExpression here that calls a noise function; mixing seeds leaves the include
// list alone.
const TCHAR* const NoiseInclude = TEXT("VoxelNoiseNodesImpl.isph");

// A noise node's pins are fixed buffers: it always computes buffers.
FVoxelComputeNodePins DeclareNoiseInputs(FVoxelNode& Node, const int32 Dimension, const bool bHasJitter)
{
	const FVoxelPinType FloatBuffer = FVoxelPinType::Make<float>().GetBufferType();
	// Only 2 selects the 2D type; any other Dimension declares an FVector position. The value must
	// agree with the 2D or 3D function named in the node's expression.
	const FVoxelPinType PositionBuffer = (Dimension == 2 ? FVoxelPinType::Make<FVector2D>() : FVoxelPinType::Make<FVector>()).GetBufferType();
	FVoxelComputeNodePins Pins(Node);
	Pins.Input(PositionBuffer, TEXT("Position"), EVoxelPinFlags::None, EVoxelPinMetadataFlags::PositionPin);
	Pins.Input(FloatBuffer, TEXT("Amplitude"), EVoxelPinFlags::None);
	Pins.Input(FloatBuffer, TEXT("FeatureScale"), EVoxelPinFlags::None);
	// Only the cellular nodes ask for this pin. Their text names {Jitter}, so passing false for
	// one of them would leave that placeholder without a pin.
	if (bHasJitter)
	{
		Pins.Input(FloatBuffer, TEXT("Jitter"), EVoxelPinFlags::None);
	}
	Pins.Input(FVoxelPinType::Make<FVoxelSeed>().GetBufferType(), TEXT("Seed"), EVoxelPinFlags::None);
	Pins.Output(FloatBuffer, TEXT("Value"), EVoxelPinFlags::None);
	// The builder is returned so that a caller can append more outputs after Value, as the
	// true-distance nodes do.
	return Pins;
}

// Appends seven outputs to the builder that DeclareNoiseInputs returns, so they follow Value in
// pin order. The names must match the placeholders in MakeTrueDistanceExpression, and Dimension
// must be the one used for the inputs, because the same kernel call reads Position and writes
// these positions.
void DeclareTrueDistanceOutputs(FVoxelComputeNodePins Pins, const int32 Dimension)
{
	const FVoxelPinType FloatBuffer = FVoxelPinType::Make<float>().GetBufferType();
	const FVoxelPinType PositionBuffer = (Dimension == 2 ? FVoxelPinType::Make<FVector2D>() : FVoxelPinType::Make<FVector>()).GetBufferType();
	Pins.Output(PositionBuffer, TEXT("CellPosition"), EVoxelPinFlags::None)
		.Output(PositionBuffer, TEXT("FirstNeighborPosition"), EVoxelPinFlags::None)
		.Output(FloatBuffer, TEXT("FirstNeighborDistance"), EVoxelPinFlags::None)
		.Output(PositionBuffer, TEXT("SecondNeighborPosition"), EVoxelPinFlags::None)
		.Output(FloatBuffer, TEXT("SecondNeighborDistance"), EVoxelPinFlags::None)
		.Output(PositionBuffer, TEXT("ThirdNeighborPosition"), EVoxelPinFlags::None)
		.Output(FloatBuffer, TEXT("ThirdNeighborDistance"), EVoxelPinFlags::None);
}

// The function returns the first distance and writes the other outputs; every position and
// distance is scaled back to world units, and only Value carries the amplitude.
FString MakeTrueDistanceExpression(const TCHAR* Function)
{
	// The order of these statements matters. {Value} first holds the raw distance,
	// FirstNeighborDistance is taken from it, and only then is the amplitude applied. With a raw
	// distance of 0.3, FeatureScale 100 and Amplitude 2, FirstNeighborDistance is 30 and Value
	// ends as 0.6; multiplying by the amplitude first would make the distance 60.
	return FString(TEXT("{Value} = ")) + Function +
		TEXT("({Seed}, {Position} / {FeatureScale}, {Jitter}, &{CellPosition}, &{FirstNeighborPosition}, &{SecondNeighborPosition}, {SecondNeighborDistance}, &{ThirdNeighborPosition}, {ThirdNeighborDistance});"
			 "{FirstNeighborPosition} = {FirstNeighborPosition} * {FeatureScale};"
			 "{FirstNeighborDistance} = {Value} * {FeatureScale};"
			 "{SecondNeighborPosition} = {SecondNeighborPosition} * {FeatureScale};"
			 "{SecondNeighborDistance} = {SecondNeighborDistance} * {FeatureScale};"
			 "{ThirdNeighborPosition} = {ThirdNeighborPosition} * {FeatureScale};"
			 "{ThirdNeighborDistance} = {ThirdNeighborDistance} * {FeatureScale};"
			 "{Value} = {Value} * {Amplitude};"
			 "{CellPosition} = {CellPosition} * {FeatureScale}");
}
}

FVoxelComputeNode_PerlinNoise2D::FVoxelComputeNode_PerlinNoise2D()
{
	DeclareNoiseInputs(*this, 2, false);
}

FString FVoxelComputeNode_PerlinNoise2D::GetExpression(TArray<FString>& Includes) const
{
	Includes.Add(NoiseInclude);
	// FeatureScale stretches the pattern and Amplitude scales the result: at position (250, 100)
	// with a FeatureScale of 100 the noise is sampled at (2.5, 1). The other single-output noise
	// nodes follow the same form.
	return TEXT("{Value} = GetPerlin2D({Seed}, {Position} / {FeatureScale}) * {Amplitude}");
}

FVoxelComputeNode_SimplexNoise2D::FVoxelComputeNode_SimplexNoise2D()
{
	DeclareNoiseInputs(*this, 2, false);
}

FString FVoxelComputeNode_SimplexNoise2D::GetExpression(TArray<FString>& Includes) const
{
	Includes.Add(NoiseInclude);
	return TEXT("{Value} = GetSimplex2D({Seed}, {Position} / {FeatureScale}) * {Amplitude}");
}

FVoxelComputeNode_ValueNoise2D::FVoxelComputeNode_ValueNoise2D()
{
	DeclareNoiseInputs(*this, 2, false);
}

FString FVoxelComputeNode_ValueNoise2D::GetExpression(TArray<FString>& Includes) const
{
	Includes.Add(NoiseInclude);
	return TEXT("{Value} = GetValue2D({Seed}, {Position} / {FeatureScale}) * {Amplitude}");
}

FVoxelComputeNode_PerlinNoise3D::FVoxelComputeNode_PerlinNoise3D()
{
	DeclareNoiseInputs(*this, 3, false);
}

FString FVoxelComputeNode_PerlinNoise3D::GetExpression(TArray<FString>& Includes) const
{
	Includes.Add(NoiseInclude);
	return TEXT("{Value} = GetPerlin3D({Seed}, {Position} / {FeatureScale}) * {Amplitude}");
}

FVoxelComputeNode_SimplexNoise3D::FVoxelComputeNode_SimplexNoise3D()
{
	DeclareNoiseInputs(*this, 3, false);
}

FString FVoxelComputeNode_SimplexNoise3D::GetExpression(TArray<FString>& Includes) const
{
	Includes.Add(NoiseInclude);
	return TEXT("{Value} = GetSimplex3D({Seed}, {Position} / {FeatureScale}) * {Amplitude}");
}

FVoxelComputeNode_ValueNoise3D::FVoxelComputeNode_ValueNoise3D()
{
	DeclareNoiseInputs(*this, 3, false);
}

FString FVoxelComputeNode_ValueNoise3D::GetExpression(TArray<FString>& Includes) const
{
	Includes.Add(NoiseInclude);
	return TEXT("{Value} = GetValue3D({Seed}, {Position} / {FeatureScale}) * {Amplitude}");
}

FVoxelComputeNode_CellularNoise2D::FVoxelComputeNode_CellularNoise2D()
{
	DeclareNoiseInputs(*this, 2, true);
}

FString FVoxelComputeNode_CellularNoise2D::GetExpression(TArray<FString>& Includes) const
{
	Includes.Add(NoiseInclude);
	// Jitter goes in as it is, not divided by FeatureScale. The result is in scaled cell space
	// times Amplitude; unlike the neighbour distances of the true-distance node, it is not
	// multiplied back by FeatureScale.
	return TEXT("{Value} = GetCellularNoise2D({Seed}, {Position} / {FeatureScale}, {Jitter}) * {Amplitude}");
}

FVoxelComputeNode_TrueDistanceCellularNoise2D::FVoxelComputeNode_TrueDistanceCellularNoise2D()
{
	DeclareTrueDistanceOutputs(DeclareNoiseInputs(*this, 2, true), 2);
}

FString FVoxelComputeNode_TrueDistanceCellularNoise2D::GetExpression(TArray<FString>& Includes) const
{
	Includes.Add(NoiseInclude);
	return MakeTrueDistanceExpression(TEXT("GetTrueDistanceCellularNoise2D"));
}

FVoxelComputeNode_CellularNoise3D::FVoxelComputeNode_CellularNoise3D()
{
	DeclareNoiseInputs(*this, 3, true);
}

FString FVoxelComputeNode_CellularNoise3D::GetExpression(TArray<FString>& Includes) const
{
	Includes.Add(NoiseInclude);
	return TEXT("{Value} = GetCellularNoise3D({Seed}, {Position} / {FeatureScale}, {Jitter}) * {Amplitude}");
}

FVoxelComputeNode_TrueDistanceCellularNoise3D::FVoxelComputeNode_TrueDistanceCellularNoise3D()
{
	DeclareTrueDistanceOutputs(DeclareNoiseInputs(*this, 3, true), 3);
}

FString FVoxelComputeNode_TrueDistanceCellularNoise3D::GetExpression(TArray<FString>& Includes) const
{
	Includes.Add(NoiseInclude);
	return MakeTrueDistanceExpression(TEXT("GetTrueDistanceCellularNoise3D"));
}

FVoxelComputeNode_MixSeeds::FVoxelComputeNode_MixSeeds()
{
	// These pins are declared as single seeds, whereas the noise nodes declare their Seed pin as a
	// buffer.
	const FVoxelPinType Seed = FVoxelPinType::Make<FVoxelSeed>();
	FVoxelComputeNodePins(*this).Input(Seed, APinName).Input(Seed, BPinName).Output(Seed, ReturnValuePinName);
}

FString FVoxelComputeNode_MixSeeds::GetExpression(TArray<FString>& Includes) const
{
	// Only A passes the finaliser twice: swapping A and B changes the seed.
	return TEXT("{ReturnValue} = MurmurHash32(MurmurHash32({A}) ^ {B})");
}

FVoxelNode_MakeSeeds::FVoxelNode_MakeSeeds()
{
	// Nothing is linked yet: uniform seeds, and no pin is materialised for asking.
	DeclareSeedPins(false);
}

void FVoxelNode_MakeSeeds::FixupSeedPins()
{
	// Pins are removed by the names remembered in the list, not by counting to NumNewSeeds, which
	// may have changed since they were made. With three old pins and a new count of 2, all three
	// go and two are created.
	for (const FVoxelOutputPinRef& PinRef : SeedOutputPinRefs)
	{
		RemovePin(PinRef.Name);
	}
	SeedOutputPinRefs.Reset();
	// Asked once the old seed outputs are gone, so they have no say in the answer. An unset answer
	// counts as uniform.
	DeclareSeedPins(ArePromotablePinsBuffers().Get(false));
}

void FVoxelNode_MakeSeeds::DeclareSeedPins(const bool bBuffers)
{
	// A zero or negative count leaves the node with no seed outputs at all; Compute then loops
	// over nothing.
	if (NumNewSeeds < 1)
	{
		return;
	}
	const FVoxelPinType Type = bBuffers ? FVoxelPinType::Make<FVoxelSeed>().GetBufferType() : FVoxelPinType::Make<FVoxelSeed>();
	// The count is clamped silently here because this also runs while loading; Initialize reports
	// the excess.
	const int32 Num = FMath::Min(NumNewSeeds, GVoxelMaxGeneratedPins);
	SeedOutputPinRefs.Reserve(Num);
	for (int32 Index = 0; Index < Num; Index++)
	{
		// Seed_0 is the name Seed with number 1.
		SeedOutputPinRefs.Add(CreateOutputPin(Type, FName(TEXT("Seed"), Index + 1), EVoxelPinMetadataFlags::None, EVoxelPinFlags::Promotable));
	}
}

// Derives the seed for output Index from one input seed. The same pair gives the same result each
// time, so changing the constants or the index of an output changes every graph that uses it.
int32 FVoxelNode_MakeSeeds::MakeSeed(const int32 Seed, const int32 Index)
{
	// Unsigned arithmetic, so the product and sum wrap instead of overflowing. Index 0 gives the
	// key 0xECAA0261; index 1 gives 0x6D261E7F + 0xECAA0261, which wraps to 0x59D020E0.
	const uint32 Key = uint32(Index) * 0x6D261E7Fu + 0xECAA0261u;
	// The 32-bit mix is widened without sign extension, hashed, and cut to the low 32 bits of the
	// hash.
	return int32(uint32(FVoxelUtilities::MurmurHash64(uint64(Key ^ uint32(Seed)))));
}

void FVoxelNode_MakeSeeds::PostSerialize()
{
	// The saved pin state names the seed pins: they exist before it is applied, and follow the
	// seed input's buffer-ness after.
	FixupSeedPins();
	FVoxelNode::PostSerialize();
	FixupSeedPins();
}

void FVoxelNode_MakeSeeds::Initialize(FVoxelPinRefInitializer& Initializer)
{
	// Reported once per compiled graph, where the compilation's messages go.
	if (NumNewSeeds > GVoxelMaxGeneratedPins)
	{
		FVoxelMessage::Report(
			EVoxelMessageSeverity::Warning,
			TEXT("{0}: NumNewSeeds is {1}: only the first {2} seeds are made"),
			FVoxelMessageToken_NodeRef::Make(GetNodeRef()),
			FString::FromInt(NumNewSeeds),
			FString::FromInt(GVoxelMaxGeneratedPins));
	}
	// Taken by non-const reference so that the refs held by the node are initialized in place;
	// Compute later reads ValueSlotIndex from these same objects.
	for (FVoxelOutputPinRef& PinRef : SeedOutputPinRefs)
	{
		Initializer.InitializeOutputPinRef(PinRef);
	}
}

void FVoxelNode_MakeSeeds::Compute(FVoxelGraphQuery& Query) const
{
	if (SeedPin.NeedsCompute(Query))
	{
		SeedPin.QueueComputeUpstream(Query);
	}
	// The upstream work is queued before this task, which reads its result. The lambda holds Query
	// by reference, so the query has to outlive the task.
	Query.Context.QueueTask([this, &Query]
	{
		const FVoxelRuntimePinValue& Value = SeedPin.GetValue(Query);
		const FVoxelBuffer* Buffer = Value.GetBuffer();
		for (int32 Index = 0; Index < SeedOutputPinRefs.Num(); Index++)
		{
			const FVoxelOutputPinRef& PinRef = SeedOutputPinRefs[Index];
			// An output without a slot has nowhere to put its value. Index still advances, so
			// skipping output 0 leaves output 1 with the seed of index 1.
			if (PinRef.ValueSlotIndex == -1)
			{
				continue;
			}
			FVoxelRuntimePinValue Result;
			// A buffer input yields a buffer of equal length for each output, seeded element by
			// element; a single seed yields a single seed.
			if (Buffer)
			{
				const FVoxelSeed* Seeds = static_cast<const FVoxelSeed*>(static_cast<const FVoxelSeedBuffer*>(Buffer)->GetRawData());
				const int32 Num = Buffer->Num();
				FVoxelSeedBuffer NewSeeds;
				NewSeeds.Allocate(Num);
				FVoxelSeed* NewData = static_cast<FVoxelSeed*>(NewSeeds.GetRawData());
				for (int32 Element = 0; Element < Num; Element++)
				{
					NewData[Element].Seed = MakeSeed(Seeds[Element].Seed, Index);
				}
				Result = FVoxelRuntimePinValue::Make(MoveTemp(NewSeeds));
			}
			else if (Value.IsValid())
			{
				Result = FVoxelRuntimePinValue::Make(FVoxelSeed(MakeSeed(Value.Get<FVoxelSeed>().Seed, Index)));
			}
			else
			{
				// With no valid input seed the slot is left untouched.
				continue;
			}
			// The result takes the type declared on the pin before it is moved into the slot.
			Result.SetType(PinRef.Type);
			Query.Values[PinRef.ValueSlotIndex] = MoveTemp(Result);
		}
	});
}
