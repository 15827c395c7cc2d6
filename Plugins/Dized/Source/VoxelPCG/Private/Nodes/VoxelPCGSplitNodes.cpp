/*
 * Divides a point set in two, either by a boolean held for each point or by comparing a seeded
 * draw per point with its density. Both nodes run as nested queued tasks: the input points come
 * first, then the settings, evaluated in queries made from those points, then the split itself. A
 * null or empty input stores nothing on either output, while settings that fail the count check
 * send the whole input to one side.
 */
#include "Nodes/VoxelPCGSplitNodes.h"
#include "Nodes/VoxelPCGPointNodeValues.h"
#include "Buffers/VoxelBufferSplitter.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "Startup/DizedNames.h"
#include "Utilities/VoxelHashUtilities.h"

using namespace VoxelPCGPointNodeValues;

namespace
{
	// Points whose Condition (one value per point) is false go to FalsePin, the others to
	// TruePin; a side without points is left to its default, the empty set.
	void StoreSplit(FVoxelGraphQuery& Query, const FVoxelPointSet& Points, const FVoxelBoolBuffer& Condition, const FVoxelOutputPinRef& FalsePin, const FVoxelOutputPinRef& TruePin)
	{
		const FVoxelBufferSplitter Splitter(Condition);
		const TArray<TSharedPtr<FVoxelPointSet>> Sets = Points.Split(Splitter);
		const FVoxelOutputPinRef* Pins[2] = {&FalsePin, &TruePin};
		// The splitter may return fewer than two sets, or a null one, so both are checked before
		// storing.
		for (int32 Side = 0; Side < 2 && Side < Sets.Num(); Side++)
		{
			if (Sets[Side])
			{
				StorePointSet(Query, *Pins[Side], *Sets[Side]);
			}
		}
	}

	// The hash of the stream's name, the same in every process.
	uint64 GetStreamHash()
	{
		static const uint64 Hash = FVoxelUtilities::HashString(TEXT("DensityFilter"));
		return Hash;
	}

	FVoxelSeed GetSeed(const FVoxelRuntimePinValue& Value)
	{
		// A buffer or a value of another type falls back to the default seed, because Get needs a
		// value that really holds an FVoxelSeed.
		return Value.GetStruct() == FVoxelSeed::StaticStruct() && !Value.GetType().IsBuffer() ? Value.Get<FVoxelSeed>() : FVoxelSeed();
	}
}

void FVoxelNode_SplitPoints::Compute(FVoxelGraphQuery& Query) const
{
	Locate(InPin, Query);
	Query.Context.QueueTask([this, &Query]
	{
		const FVoxelRuntimePinValue InValue = InPin.GetValue(Query);
		const FVoxelPointSet* In = GetPointSet(InValue);
		if (GetNum(In) == 0)
		{
			return;
		}
		// Captured by the inner task, this reference keeps the points alive until the split has
		// run.
		const TSharedRef<const FVoxelPointSet> Points = In->AsShared();
		FVoxelGraphQuery& BoundQuery = Points->MakeQuery(Query);
		Locate(ConditionPin, BoundQuery);

		Query.Context.QueueTask([this, &Query, &BoundQuery, InValue, Points]
		{
			const TSharedPtr<const FVoxelBuffer> Buffer = GetBufferOrConstant(ConditionPin.GetValue(BoundQuery));
			const FVoxelBoolBuffer* Condition = CastBuffer<FVoxelBoolBuffer>(Buffer.Get());
			if (!Condition)
			{
				return;
			}
			if (!Points->CheckNum(this, Condition->Num()))
			{
				Store(Query, TruePin, InValue);
				return;
			}
			// One value decides for all points, so the input is forwarded whole without building
			// new sets.
			if (Condition->Num() == 1)
			{
				// Read as a byte, as the splitter does: anything but 0 is true.
				const bool bIsTrue = *static_cast<const uint8*>(Condition->GetRawData()) != 0;
				Store(Query, bIsTrue ? TruePin : FalsePin, InValue);
				return;
			}
			StoreSplit(Query, *Points, *Condition, FalsePin, TruePin);
		});
	});
}

uint64 FVoxelNode_DensityFilter::GetStreamKey(const FVoxelSeed Seed)
{
	// The cast through uint32 stops sign extension: a seed of -1 enters as 0x00000000FFFFFFFF.
	return
		FVoxelUtilities::MurmurHash64(uint64(uint32(Seed.Seed)) ^ 0xECAA0261ull) ^
		FVoxelUtilities::MurmurHash64(GetStreamHash() ^ 0x59D020E0ull);
}

// Gives a value from 0 up to, but not including, 1 from the low 32 bits of key and identifier. If
// their XOR is 0x80000000, the shift leaves 0x400000, the float bits become 0x3FC00000, which is
// 1.5, and the result is 0.5.
float FVoxelNode_DensityFilter::GetDraw(const uint64 StreamKey, const uint64 PointId)
{
	// 23 random bits as the mantissa of a float in [1, 2).
	const uint32 Bits = (uint32(StreamKey ^ PointId) >> 9) | 0x3F800000u;
	float Value;
	FMemory::Memcpy(&Value, &Bits, sizeof(Value));
	return Value - 1.f;
}

void FVoxelNode_DensityFilter::Compute(FVoxelGraphQuery& Query) const
{
	Locate(InPin, Query);
	Query.Context.QueueTask([this, &Query]
	{
		const FVoxelRuntimePinValue InValue = InPin.GetValue(Query);
		const FVoxelPointSet* In = GetPointSet(InValue);
		if (GetNum(In) == 0)
		{
			return;
		}
		const TSharedRef<const FVoxelPointSet> Points = In->AsShared();
		FVoxelGraphQuery& DensityQuery = Points->MakeQuery(Query);
		FVoxelGraphQuery& SeedQuery = Points->MakeQuery(Query);
		Locate(DensityPin, DensityQuery);
		Locate(SeedPin, SeedQuery);

		Query.Context.QueueTask([this, &Query, &DensityQuery, &SeedQuery, InValue, Points]
		{
			const TSharedPtr<const FVoxelBuffer> Buffer = GetBufferOrConstant(DensityPin.GetValue(DensityQuery));
			const FVoxelFloatBuffer* Density = CastBuffer<FVoxelFloatBuffer>(Buffer.Get());
			if (!Density)
			{
				return;
			}
			if (!Points->CheckNum(this, Density->Num()))
			{
				Store(Query, APin, InValue);
				return;
			}
			const int32 Num = Points->Num;
			const TSharedRef<const FVoxelBuffer>* IdAttribute = Points->Attributes.Find(DizedNames::Point_Id);
			const FVoxelPointIdBuffer* Ids = IdAttribute ? CastBuffer<FVoxelPointIdBuffer>(&IdAttribute->Get()) : nullptr;
			// A single identifier is accepted for all points, which then share one draw.
			if (!Ids || (Ids->Num() != 1 && Ids->Num() != Num))
			{
				Report(*this, TEXT("{0}: Missing attribute Id"));
				return;
			}

			const uint64 StreamKey = GetStreamKey(GetSeed(SeedPin.GetValue(SeedQuery)));
			const uint64* IdData = static_cast<const uint64*>(Ids->GetRawData());
			const float* DensityData = static_cast<const float*>(Density->GetRawData());
			// A stride of 0 rereads element 0 for each point, so the loop relies on both buffers
			// holding either one value or Num.
			const int32 IdStride = Ids->Num() == 1 ? 0 : 1;
			const int32 DensityStride = Density->Num() == 1 ? 0 : 1;

			FVoxelBoolBuffer IsA;
			IsA.Allocate(Num);
			bool* IsAData = static_cast<bool*>(IsA.GetRawData());
			// Density is the chance of landing in B: with 0.3, a draw of 0.2 goes to B and 0.5 to
			// A. Density 0 sends all points to A and density 1 all to B, since a draw never
			// reaches 1.
			for (int32 Index = 0; Index < Num; Index++)
			{
				// A NaN density compares false: the point goes to B.
				IsAData[Index] = GetDraw(StreamKey, IdData[Index * IdStride]) >= DensityData[Index * DensityStride];
			}
			StoreSplit(Query, *Points, IsA, BPin, APin);
		});
	});
}
