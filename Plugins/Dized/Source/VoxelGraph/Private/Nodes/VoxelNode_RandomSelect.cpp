/*
 * Picks an element of a list from a seed, either evenly or in proportion to weights. A seed
 * becomes a fraction in GetFraction, MakeRunningWeights turns the weights into running sums, and
 * Pick maps the fraction to an index. A uniform seed yields one value and index; a buffer of seeds
 * yields one of each per seed, with the running sums built once and shared.
 */
#include "Nodes/VoxelNode_RandomSelect.h"
#include "Nodes/VoxelNodeValueUtilities.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "Messages/VoxelMessage.h"
#include "Utilities/VoxelHashUtilities.h"

#include <cmath>

namespace
{
	uint32 GetSelectHash()
	{
		static const uint32 Hash = uint32(FVoxelUtilities::HashString(TEXT("RandomSelect")));
		return Hash;
	}

	const FVoxelBuffer& GetListBuffer(const FVoxelRuntimePinValue& Value)
	{
		// A static keeps the returned reference valid after the call and spares callers a null
		// test.
		static const FVoxelBuffer Empty;
		const FVoxelBuffer* Buffer = Value.GetBuffer();
		return Buffer ? *Buffer : Empty;
	}

	// The running sums of the weights, a negative or NaN weight counting as 0; false (reported)
	// when there are weights but not one per value.
	bool MakeRunningWeights(const FVoxelBuffer& Weights, const int32 NumValues, TArray<double>& OutRunningWeights)
	{
		const int32 NumWeights = Weights.Num();
		if (NumWeights < 1)
		{
			// The sums stay empty, which Pick takes as a uniform choice.
			return true;
		}
		if (NumWeights != NumValues)
		{
			FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Values.Num={0} but Weights.Num={1}"), FString::FromInt(NumValues), FString::FromInt(NumWeights));
			return false;
		}
		// Precondition: a non-empty weights buffer holds floats.
		const FVoxelFloatBuffer& FloatWeights = static_cast<const FVoxelFloatBuffer&>(Weights);
		OutRunningWeights.SetNumUninitialized(NumWeights);
		double Sum = 0;
		for (int32 Index = 0; Index < NumWeights; Index++)
		{
			const float Weight = FloatWeights[Index];
			Sum += Weight > 0.f ? double(Weight) : 0.;
			OutRunningWeights[Index] = Sum;
		}
		return true;
	}
}

float FVoxelNode_RandomSelect::GetFraction(const FVoxelSeed Seed)
{
	// The shifted hash fills the 23 mantissa bits and 0x3F800000 sets the exponent of 1, giving a
	// float from 1 up to but not including 2. Mantissa 0x400000 reads as 1.5, so the fraction is
	// 0.5.
	const uint32 Bits = (VoxelNodeValues::MixSeed(GetSelectHash(), uint32(Seed.Seed)) >> 9) | 0x3F800000u;
	float Value;
	FMemory::Memcpy(&Value, &Bits, sizeof(float));
	return Value - 1.f;
}

int32 FVoxelNode_RandomSelect::Pick(const float Fraction, const int32 NumValues, const TConstArrayView<double> RunningWeights)
{
	if (RunningWeights.Num() == 0)
	{
		// floor(N * r) in single precision, rounded as the vector code does it.
		const float X = float(NumValues) * Fraction;
		// With 4 values and a fraction of 0.6, X is 2.4 and 2X - 0.5 is 4.3, which rounds to 4 and
		// halves to index 2.
		return int32(std::lrintf(2.f * X - 0.5f)) >> 1;
	}
	// Strictly above: a zero weight, whose running sum equals the one before it, is never
	// picked, not even for a fraction of 0. A zero total finds nothing and picks 0.
	const double Threshold = double(Fraction) * RunningWeights.Last();
	// Weights 1, 0, 3 give sums 1, 1, 4: a fraction of 0.25 makes the threshold 1, passes over the
	// first two and picks index 2.
	for (int32 Index = 0; Index < RunningWeights.Num(); Index++)
	{
		if (RunningWeights[Index] > Threshold)
		{
			return Index;
		}
	}
	return 0;
}

void FVoxelNode_RandomSelect::Compute(FVoxelGraphQuery& Query) const
{
	VoxelNodeValues::Locate(ValuesPin, Query);
	VoxelNodeValues::Locate(WeightsPin, Query);
	VoxelNodeValues::Locate(SeedPin, Query);
	Query.Context.QueueTask([this, &Query]
	{
		const FVoxelRuntimePinValue& ValuesValue = ValuesPin.GetValue(Query);
		const FVoxelBuffer& Values = GetListBuffer(ValuesValue);
		const FVoxelRuntimePinValue& SeedValue = SeedPin.GetValue(Query);
		const int32 NumValues = Values.Num();

		if (!SeedValue.GetType().IsBuffer())
		{
			if (NumValues == 0)
			{
				return;
			}
			TArray<double> RunningWeights;
			if (!MakeRunningWeights(GetListBuffer(WeightsPin.GetValue(Query)), NumValues, RunningWeights))
			{
				return;
			}
			const int32 Index = Pick(GetFraction(SeedValue.Get<FVoxelSeed>()), NumValues, RunningWeights);
			VoxelNodeValues::Store(Query, ResultPin, Values.GetGeneric(Index));
			VoxelNodeValues::Store(Query, IndexPin, FVoxelRuntimePinValue::Make(Index));
			return;
		}

		if (NumValues == 0)
		{
			// An empty list gives an empty result and no indices, however many seeds came in.
			VoxelNodeValues::Store(Query, ResultPin, ValuesValue);
			FVoxelInt32Buffer Empty;
			VoxelNodeValues::StoreBuffer(Query, IndexPin, Empty);
			return;
		}
		TArray<double> RunningWeights;
		if (!MakeRunningWeights(GetListBuffer(WeightsPin.GetValue(Query)), NumValues, RunningWeights))
		{
			return;
		}
		const FVoxelSeedBuffer& Seeds = static_cast<const FVoxelSeedBuffer&>(*SeedValue.GetBuffer());
		FVoxelInt32Buffer Indices;
		Indices.Allocate(Seeds.Num());
		for (int32 Element = 0; Element < Seeds.Num(); Element++)
		{
			Indices.Edit(Element) = Pick(GetFraction(Seeds[Element]), NumValues, RunningWeights);
		}
		// Gather takes a plain index array, so the picks are copied out of the buffer; result
		// element i is the value at pick i.
		TArray<int32> IndexArray;
		IndexArray.SetNumUninitialized(Seeds.Num());
		for (int32 Element = 0; Element < Seeds.Num(); Element++)
		{
			IndexArray[Element] = Indices[Element];
		}
		VoxelNodeValues::StoreBuffer(Query, ResultPin, *Values.Gather(IndexArray));
		VoxelNodeValues::StoreBuffer(Query, IndexPin, Indices);
	});
}
