/*
 * Times gather, copy, hash, split and merge on voxel buffers, pairing each measurement with a
 * hand-written loop over std::vector data. Fixtures fill a buffer and its plain copy with the same
 * values from fixed seeds, and a benchmark builds its fixture before its timing loop, so the
 * set-up is not measured. The reference loops are templates over the fixture type, so integer and
 * colour fixtures share them as long as their plain fields have the same names. Registration
 * happens during static initialisation, while buffers are created inside the benchmark bodies,
 * which run after RunVoxelBenchmarks has started the modules.
 */
#include "VoxelBenchmarkMain.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "Buffers/VoxelBufferSplitter.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Utilities/VoxelHashUtilities.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <random>
#include <vector>

// Buffer operations against a plain loop doing the same over a std::vector: terminal buffers of
// 4- and 8-byte elements, and linear-colour struct buffers (16-byte elements, four float members)
// against an array of 16-byte structures.
namespace
{
	// Used as the size of all fixtures, the bound of the random indices and the length of the
	// loops, so these stay consistent when it changes.
	constexpr int32 NumElements = 1000000;

	// Integer data for the gather, copy and hash benchmarks. The element type is taken from what
	// Edit returns, with reference and const removed, so Plain stores the same type as the buffer.
	template <typename BufferType>
	struct TFixture
	{
		using T = std::remove_cvref_t<decltype(DeclVal<BufferType&>().Edit(0))>;

		BufferType Buffer;
		std::vector<T> Plain;
		TArray<int32> Indices;

		TFixture()
		{
			// The constant seed makes a benchmark and its reference work on identical values and
			// indices, and repeats them from one run to the next.
			std::mt19937 Random(42);
			Buffer.Allocate(NumElements);
			Plain.resize(NumElements);
			Indices.SetNum(NumElements);
			for (int32 Index = 0; Index < NumElements; Index++)
			{
				// The generator yields 32-bit values, so 64-bit elements lie between 0 and
				// 4294967295, while 32-bit signed elements wrap: 4294967295 becomes -1.
				Plain[Index] = T(Random());
				Buffer.Edit(Index) = Plain[Index];
				// The remainder is taken on the unsigned value, before the cast, so an index is
				// never negative: 2500007 gives 500007. Indices come in random order and may
				// repeat, which makes the gather jump around in memory.
				Indices[Index] = int32(Random() % NumElements);
			}
		}
	};

	template <typename BufferType>
	void BM_Gather(benchmark::State& State)
	{
		TFixture<BufferType> Fixture;
		for (auto _ : State)
		{
			benchmark::DoNotOptimize(Fixture.Buffer.Gather(Fixture.Indices));
		}
		// Counts elements rather than bytes: 500 iterations report 500000000 items. The iteration
		// count is 64 bits wide, so the product does not overflow int32.
		State.SetItemsProcessed(State.iterations() * NumElements);
	}

	// The plain loops, on any fixture with a Plain vector (and Indices, or PlainCondition, as the loop needs).
	template <typename FixtureType>
	using TPlainOf = typename decltype(FixtureType::Plain)::value_type;

	// Needs Plain and Indices in the fixture. Serves both the integer buffers and the array of
	// colour structures.
	template <typename FixtureType>
	void GatherReference(benchmark::State& State)
	{
		FixtureType Fixture;
		for (auto _ : State)
		{
			// Built inside the loop on purpose: allocating, zero-filling and releasing the result
			// are part of the measured time.
			std::vector<TPlainOf<FixtureType>> Result(NumElements);
			for (int32 Index = 0; Index < NumElements; Index++)
			{
				const int32 Source = Fixture.Indices[Index];
				// An index of -1 means no source and gives a zero element: indices {2, -1, 0} over
				// {10, 20, 30} give {30, 0, 10}. The fixtures draw no -1, so here the loop pays
				// for the test but does not take that branch.
				Result[Index] = Source == -1 ? TPlainOf<FixtureType>{} : Fixture.Plain[Source];
			}
			benchmark::DoNotOptimize(Result.data());
		}
		State.SetItemsProcessed(State.iterations() * NumElements);
	}

	// The target is allocated once, ahead of the loop, so the iterations measure copying into
	// existing storage.
	template <typename FixtureType>
	void CopyFromReference(benchmark::State& State)
	{
		FixtureType Fixture;
		std::vector<TPlainOf<FixtureType>> Target(NumElements);
		for (auto _ : State)
		{
			for (int32 Index = 0; Index < NumElements; Index++)
			{
				Target[Index] = Fixture.Plain[Index];
			}
			benchmark::DoNotOptimize(Target.data());
			// DoNotOptimize lets the target's address escape, and this barrier makes the compiler
			// assume that escaped memory is read. The identical stores of each iteration therefore
			// have to be carried out.
			benchmark::ClobberMemory();
		}
		State.SetItemsProcessed(State.iterations() * NumElements);
	}

	// Splits in two passes: count the true elements, then write each element to its side in the
	// original order. Values {5, 6, 7, 8} with condition {1, 0, 1, 1} count 3 and give {6} and {5,
	// 7, 8}. PlainCondition must hold exactly 0 or 1, because it is both summed and used as an
	// array index.
	template <typename FixtureType>
	void SplitReference(benchmark::State& State)
	{
		FixtureType Fixture;
		using T = TPlainOf<FixtureType>;
		// Index 0 is the false side and 1 the true side. Kept across iterations, so the vectors
		// allocate in the first one and reuse their storage afterwards.
		std::vector<T> Outputs[2];
		for (auto _ : State)
		{
			size_t NumTrue = 0;
			for (int32 Index = 0; Index < NumElements; Index++)
			{
				NumTrue += Fixture.PlainCondition[Index];
			}
			Outputs[0].resize(NumElements - NumTrue);
			Outputs[1].resize(NumTrue);
			// Taken after the resizes, which may move the storage. The cursors are not
			// bounds-checked, so the sizes must match the counts exactly.
			T* Cursors[2] = { Outputs[0].data(), Outputs[1].data() };
			for (int32 Index = 0; Index < NumElements; Index++)
			{
				*Cursors[Fixture.PlainCondition[Index]]++ = Fixture.Plain[Index];
			}
			benchmark::DoNotOptimize(Outputs[1].data());
		}
		State.SetItemsProcessed(State.iterations() * NumElements);
	}

	// The inverse of SplitReference: the condition tells which input supplies the next element.
	// Inputs {6} and {5, 7, 8} with condition {1, 0, 1, 1} are read as 5, 6, 7, 8.
	template <typename FixtureType>
	void MergeReference(benchmark::State& State)
	{
		FixtureType Fixture;
		using T = TPlainOf<FixtureType>;
		std::vector<T> Inputs[2];
		for (int32 Index = 0; Index < NumElements; Index++)
		{
			// Appending keeps the original order within each side, which the merge relies on,
			// since it reads both inputs strictly forwards.
			Inputs[Fixture.PlainCondition[Index]].push_back(Fixture.Plain[Index]);
		}
		std::vector<T> Merged;
		for (auto _ : State)
		{
			// Overwrites all elements with zero in every iteration, so this fill is timed along
			// with the merge; the storage itself is reused.
			Merged.assign(NumElements, T{});
			size_t ReadIndices[2] = { 0, 0 };
			for (int32 Index = 0; Index < NumElements; Index++)
			{
				const uint8 Output = Fixture.PlainCondition[Index];
				Merged[Index] = Inputs[Output][ReadIndices[Output]++];
			}
			benchmark::DoNotOptimize(Merged.data());
		}
		State.SetItemsProcessed(State.iterations() * NumElements);
	}

	// Takes the buffer type and adds the fixture itself, so that a reference is registered with
	// the same template argument as the benchmark it is compared with.
	template <typename BufferType>
	void BM_GatherReference(benchmark::State& State)
	{
		GatherReference<TFixture<BufferType>>(State);
	}

	template <typename BufferType>
	void BM_CopyFrom(benchmark::State& State)
	{
		TFixture<BufferType> Fixture;
		BufferType Target;
		Target.Allocate(NumElements);
		for (auto _ : State)
		{
			Target.CopyFrom(Fixture.Buffer, 0, 0, NumElements);
			benchmark::DoNotOptimize(Target.GetRawData());
		}
		State.SetItemsProcessed(State.iterations() * NumElements);
	}

	template <typename BufferType>
	void BM_CopyFromReference(benchmark::State& State)
	{
		CopyFromReference<TFixture<BufferType>>(State);
	}

	template <typename BufferType>
	void BM_AppendHash(benchmark::State& State)
	{
		TFixture<BufferType> Fixture;
		TArray<uint64> Hashes;
		Hashes.SetNumZeroed(NumElements);
		for (auto _ : State)
		{
			Fixture.Buffer.AppendHash(Hashes);
			benchmark::DoNotOptimize(Hashes.GetData());
		}
		State.SetItemsProcessed(State.iterations() * NumElements);
	}

	// Suits integer buffers: make_unsigned_t does not accept float, which is why the colour
	// version has its own FloatKey.
	template <typename BufferType>
	void BM_AppendHashReference(benchmark::State& State)
	{
		TFixture<BufferType> Fixture;
		// Starts at zero, like the array BM_AppendHash uses, and is not reset between iterations:
		// each pass mixes into the hashes the previous one left.
		std::vector<uint64> Hashes(NumElements);
		for (auto _ : State)
		{
			for (int32 Index = 0; Index < NumElements; Index++)
			{
				using FUnsigned = std::make_unsigned_t<typename TFixture<BufferType>::T>;
				// Going through the unsigned type of the same width zero-extends the value: a
				// 32-bit -1 enters as 0xFFFFFFFF, not as 64 set bits.
				const uint64 Key = FVoxelUtilities::MurmurHash64(uint64(FUnsigned(Fixture.Plain[Index])) ^ FVoxelUtilities::HashSeed);
				Hashes[Index] = FVoxelUtilities::MurmurHash64(Key ^ Hashes[Index] ^ FVoxelUtilities::HashSeed);
			}
			benchmark::DoNotOptimize(Hashes.data());
		}
		State.SetItemsProcessed(State.iterations() * NumElements);
	}
}

BENCHMARK(BM_Gather<FVoxelInt32Buffer>);
BENCHMARK(BM_GatherReference<FVoxelInt32Buffer>);
BENCHMARK(BM_Gather<FVoxelInt64Buffer>);
BENCHMARK(BM_GatherReference<FVoxelInt64Buffer>);
BENCHMARK(BM_CopyFrom<FVoxelInt32Buffer>);
BENCHMARK(BM_CopyFromReference<FVoxelInt32Buffer>);
BENCHMARK(BM_CopyFrom<FVoxelInt64Buffer>);
BENCHMARK(BM_CopyFromReference<FVoxelInt64Buffer>);
BENCHMARK(BM_AppendHash<FVoxelInt32Buffer>);
BENCHMARK(BM_AppendHashReference<FVoxelInt32Buffer>);
BENCHMARK(BM_AppendHash<FVoxelInt64Buffer>);
BENCHMARK(BM_AppendHashReference<FVoxelInt64Buffer>);

namespace
{
	// Adds a random condition to the integer fixture. The base constructor has finished by the
	// time this one runs, and the separate generator leaves the base's values and indices as they
	// are.
	template <typename BufferType>
	struct TSplitFixture : TFixture<BufferType>
	{
		FVoxelBoolBuffer Condition;
		std::vector<uint8> PlainCondition;

		TSplitFixture()
		{
			std::mt19937 Random(7);
			Condition.Allocate(NumElements);
			PlainCondition.resize(NumElements);
			for (int32 Index = 0; Index < NumElements; Index++)
			{
				// Keeping the lowest bit gives exactly 0 or 1, as the reference loops need for
				// indexing, with roughly half of the elements on each side.
				PlainCondition[Index] = Random() & 1;
				Condition.Edit(Index) = PlainCondition[Index] != 0;
			}
		}
	};

	template <typename BufferType>
	void BM_Split(benchmark::State& State)
	{
		TSplitFixture<BufferType> Fixture;
		// Made ahead of the loop, so building the splitter is not in the measured time, whereas
		// SplitReference counts the true elements in every iteration.
		const FVoxelBufferSplitter Splitter(Fixture.Condition);
		BufferType False;
		BufferType True;
		for (auto _ : State)
		{
			Fixture.Buffer.Split(Splitter, { &False, &True });
			benchmark::DoNotOptimize(True.GetRawData());
		}
		State.SetItemsProcessed(State.iterations() * NumElements);
	}

	template <typename BufferType>
	void BM_SplitReference(benchmark::State& State)
	{
		SplitReference<TSplitFixture<BufferType>>(State);
	}

	template <typename BufferType>
	void BM_Merge(benchmark::State& State)
	{
		TSplitFixture<BufferType> Fixture;
		const FVoxelBufferSplitter Splitter(Fixture.Condition);
		BufferType False;
		BufferType True;
		// One untimed split prepares the inputs. The merge has to use the same splitter, as the
		// sizes and order of both sides follow from its condition.
		Fixture.Buffer.Split(Splitter, { &False, &True });
		BufferType Merged;
		for (auto _ : State)
		{
			Merged.Merge(Splitter, { &False, &True });
			benchmark::DoNotOptimize(Merged.GetRawData());
		}
		State.SetItemsProcessed(State.iterations() * NumElements);
	}

	template <typename BufferType>
	void BM_MergeReference(benchmark::State& State)
	{
		MergeReference<TSplitFixture<BufferType>>(State);
	}

	// 16-byte elements: a linear-colour struct buffer against an array of structures.
	struct FColor16
	{
		float R, G, B, A;
	};

	// Holds one set of colours in three layouts: the struct buffer, an array of structures and
	// four separate arrays. Its Plain, Indices and PlainCondition fields are what the shared
	// reference templates look for.
	struct FColorFixture
	{
		FVoxelLinearColorBuffer Buffer;
		std::vector<FColor16> Plain;
		// The same values as four member arrays, the layout the buffer has.
		std::vector<float> Members[4];
		TArray<int32> Indices;
		FVoxelBoolBuffer Condition;
		std::vector<uint8> PlainCondition;

		FColorFixture()
		{
			std::mt19937 Random(42);
			Buffer.Allocate(NumElements);
			Plain.resize(NumElements);
			Indices.SetNum(NumElements);
			Condition.Allocate(NumElements);
			PlainCondition.resize(NumElements);
			for (int32 Index = 0; Index < NumElements; Index++)
			{
				// Braced initialisers are evaluated left to right, so the draws go to R, G, B and
				// A in that order. The conversion rounds large values, for instance 16777217 to
				// 16777216; the other layouts copy the rounded result and thus agree.
				Plain[Index] = { float(Random()), float(Random()), float(Random()), float(Random()) };
				Buffer.R.Edit(Index) = Plain[Index].R;
				Buffer.G.Edit(Index) = Plain[Index].G;
				Buffer.B.Edit(Index) = Plain[Index].B;
				Buffer.A.Edit(Index) = Plain[Index].A;
				// Members are numbered in declaration order, from 0 for R to 3 for A.
				const float* Components = &Plain[Index].R;
				for (int32 Member = 0; Member < 4; Member++)
				{
					Members[Member].push_back(Components[Member]);
				}
				// The index and the condition come from the same generator as the colours, six
				// draws per element, so adding or removing a draw changes all the data after it.
				Indices[Index] = int32(Random() % NumElements);
				PlainCondition[Index] = Random() & 1;
				Condition.Edit(Index) = PlainCondition[Index] != 0;
			}
		}
	};

	void BM_ColorGather(benchmark::State& State)
	{
		FColorFixture Fixture;
		for (auto _ : State)
		{
			benchmark::DoNotOptimize(Fixture.Buffer.Gather(Fixture.Indices));
		}
		// An item is a whole colour of four floats, so these rates do not compare directly with
		// those of the integer buffers.
		State.SetItemsProcessed(State.iterations() * NumElements);
	}

	void BM_ColorGatherReference(benchmark::State& State)
	{
		GatherReference<FColorFixture>(State);
	}

	void BM_ColorSplit(benchmark::State& State)
	{
		FColorFixture Fixture;
		const FVoxelBufferSplitter Splitter(Fixture.Condition);
		FVoxelLinearColorBuffer False;
		FVoxelLinearColorBuffer True;
		for (auto _ : State)
		{
			Fixture.Buffer.Split(Splitter, { &False, &True });
			benchmark::DoNotOptimize(True.R.GetRawData());
		}
		State.SetItemsProcessed(State.iterations() * NumElements);
	}

	void BM_ColorSplitReference(benchmark::State& State)
	{
		SplitReference<FColorFixture>(State);
	}

	void BM_ColorMerge(benchmark::State& State)
	{
		FColorFixture Fixture;
		const FVoxelBufferSplitter Splitter(Fixture.Condition);
		FVoxelLinearColorBuffer False;
		FVoxelLinearColorBuffer True;
		Fixture.Buffer.Split(Splitter, { &False, &True });
		FVoxelLinearColorBuffer Merged;
		for (auto _ : State)
		{
			Merged.Merge(Splitter, { &False, &True });
			benchmark::DoNotOptimize(Merged.R.GetRawData());
		}
		State.SetItemsProcessed(State.iterations() * NumElements);
	}

	void BM_ColorMergeReference(benchmark::State& State)
	{
		MergeReference<FColorFixture>(State);
	}

	void BM_ColorCopyFrom(benchmark::State& State)
	{
		FColorFixture Fixture;
		FVoxelLinearColorBuffer Target;
		Target.Allocate(NumElements);
		for (auto _ : State)
		{
			Target.CopyFrom(Fixture.Buffer, 0, 0, NumElements);
			benchmark::DoNotOptimize(Target.R.GetRawData());
		}
		State.SetItemsProcessed(State.iterations() * NumElements);
	}

	void BM_ColorCopyFromReference(benchmark::State& State)
	{
		CopyFromReference<FColorFixture>(State);
	}

	// Hashes the bit pattern instead of the number, since converting to an integer would drop the
	// fraction and turn 0.5 into 0. With the bits, 1.0 enters as 0x3F800000, and 0.0 and -0.0 give
	// different keys.
	uint64 FloatKey(const float Value)
	{
		uint32 Bits;
		std::memcpy(&Bits, &Value, 4);
		return FVoxelUtilities::MurmurHash64(uint64(Bits) ^ FVoxelUtilities::HashSeed);
	}

	void BM_ColorAppendHash(benchmark::State& State)
	{
		FColorFixture Fixture;
		TArray<uint64> Hashes;
		Hashes.SetNumZeroed(NumElements);
		for (auto _ : State)
		{
			Fixture.Buffer.AppendHash(Hashes);
			benchmark::DoNotOptimize(Hashes.GetData());
		}
		State.SetItemsProcessed(State.iterations() * NumElements);
	}

	// The same mixing, one element's four components at a time.
	void BM_ColorAppendHashReference(benchmark::State& State)
	{
		FColorFixture Fixture;
		std::vector<uint64> Hashes(NumElements);
		for (auto _ : State)
		{
			for (int32 Index = 0; Index < NumElements; Index++)
			{
				const FColor16& Color = Fixture.Plain[Index];
				uint64 Hash = Hashes[Index];
				// Each step feeds its result into the next, so the order R, G, B, A is part of the
				// result: swapping two components would give another hash.
				Hash = FVoxelUtilities::MurmurHash64(FloatKey(Color.R) ^ Hash ^ FVoxelUtilities::HashSeed);
				Hash = FVoxelUtilities::MurmurHash64(FloatKey(Color.G) ^ Hash ^ FVoxelUtilities::HashSeed);
				Hash = FVoxelUtilities::MurmurHash64(FloatKey(Color.B) ^ Hash ^ FVoxelUtilities::HashSeed);
				Hash = FVoxelUtilities::MurmurHash64(FloatKey(Color.A) ^ Hash ^ FVoxelUtilities::HashSeed);
				Hashes[Index] = Hash;
			}
			benchmark::DoNotOptimize(Hashes.data());
		}
		State.SetItemsProcessed(State.iterations() * NumElements);
	}

	// Plain loops over the four member arrays, one pass each: the work the struct buffer does.
	void BM_ColorGatherMembersReference(benchmark::State& State)
	{
		FColorFixture Fixture;
		for (auto _ : State)
		{
			// Allocated per iteration, as in GatherReference, so that both gather loops include
			// the cost of their results.
			std::vector<float> Result[4];
			for (int32 Member = 0; Member < 4; Member++)
			{
				Result[Member].resize(NumElements);
				const float* In = Fixture.Members[Member].data();
				float* Out = Result[Member].data();
				for (int32 Index = 0; Index < NumElements; Index++)
				{
					const int32 Source = Fixture.Indices[Index];
					Out[Index] = Source == -1 ? 0.f : In[Source];
				}
			}
			benchmark::DoNotOptimize(Result[3].data());
		}
		State.SetItemsProcessed(State.iterations() * NumElements);
	}

	void BM_ColorSplitMembersReference(benchmark::State& State)
	{
		FColorFixture Fixture;
		std::vector<float> Outputs[4][2];
		for (auto _ : State)
		{
			// Counted once per iteration and used for all four members, which share the condition.
			size_t NumTrue = 0;
			for (int32 Index = 0; Index < NumElements; Index++)
			{
				NumTrue += Fixture.PlainCondition[Index];
			}
			for (int32 Member = 0; Member < 4; Member++)
			{
				Outputs[Member][0].resize(NumElements - NumTrue);
				Outputs[Member][1].resize(NumTrue);
				// Fresh cursors for each member, because every member has its own pair of outputs,
				// filled from the start.
				float* Cursors[2] = { Outputs[Member][0].data(), Outputs[Member][1].data() };
				const float* In = Fixture.Members[Member].data();
				for (int32 Index = 0; Index < NumElements; Index++)
				{
					*Cursors[Fixture.PlainCondition[Index]]++ = In[Index];
				}
			}
			benchmark::DoNotOptimize(Outputs[3][1].data());
		}
		State.SetItemsProcessed(State.iterations() * NumElements);
	}

	void BM_ColorMergeMembersReference(benchmark::State& State)
	{
		FColorFixture Fixture;
		// Indexed by member first, then by side, with 0 for false and 1 for true.
		std::vector<float> Inputs[4][2];
		for (int32 Index = 0; Index < NumElements; Index++)
		{
			for (int32 Member = 0; Member < 4; Member++)
			{
				Inputs[Member][Fixture.PlainCondition[Index]].push_back(Fixture.Members[Member][Index]);
			}
		}
		std::vector<float> Merged[4];
		for (auto _ : State)
		{
			for (int32 Member = 0; Member < 4; Member++)
			{
				// Changes the size in the first iteration alone, so later ones write straight over
				// the old values without the zero fill that MergeReference performs.
				Merged[Member].resize(NumElements);
				float* Out = Merged[Member].data();
				const float* Ins[2] = { Inputs[Member][0].data(), Inputs[Member][1].data() };
				// Must restart at zero for each member: carried over, the positions would run past
				// the end of the next member's inputs.
				size_t ReadIndices[2] = { 0, 0 };
				for (int32 Index = 0; Index < NumElements; Index++)
				{
					const uint8 Output = Fixture.PlainCondition[Index];
					Out[Index] = Ins[Output][ReadIndices[Output]++];
				}
			}
			benchmark::DoNotOptimize(Merged[3].data());
		}
		State.SetItemsProcessed(State.iterations() * NumElements);
	}

	// Member-wise copy of a vector buffer against the same copy over an array of structures.
	struct FVector12
	{
		float X, Y, Z;
	};

	void BM_VectorCopyFrom(benchmark::State& State)
	{
		FVoxelVectorBuffer Source;
		// Zeros are enough here, as a plain copy does the same work whatever the values; the
		// reference's vectors start zeroed too.
		Source.AllocateZeroed(NumElements);
		FVoxelVectorBuffer Target;
		Target.Allocate(NumElements);
		for (auto _ : State)
		{
			Target.CopyFrom(Source, 0, 0, NumElements);
			benchmark::DoNotOptimize(Target.X.GetRawData());
		}
		State.SetItemsProcessed(State.iterations() * NumElements);
	}

	void BM_VectorCopyFromReference(benchmark::State& State)
	{
		std::vector<FVector12> Source(NumElements);
		std::vector<FVector12> Target(NumElements);
		for (auto _ : State)
		{
			for (int32 Index = 0; Index < NumElements; Index++)
			{
				Target[Index] = Source[Index];
			}
			benchmark::DoNotOptimize(Target.data());
			benchmark::ClobberMemory();
		}
		State.SetItemsProcessed(State.iterations() * NumElements);
	}
}

// This group comes after the second namespace block because the macros need the functions declared
// first. The colour gather, split and merge have two references, one over structures and one over
// member arrays.
BENCHMARK(BM_Split<FVoxelInt32Buffer>);
BENCHMARK(BM_SplitReference<FVoxelInt32Buffer>);
BENCHMARK(BM_Merge<FVoxelInt32Buffer>);
BENCHMARK(BM_MergeReference<FVoxelInt32Buffer>);
BENCHMARK(BM_ColorGather);
BENCHMARK(BM_ColorGatherReference);
BENCHMARK(BM_ColorGatherMembersReference);
BENCHMARK(BM_ColorSplit);
BENCHMARK(BM_ColorSplitReference);
BENCHMARK(BM_ColorSplitMembersReference);
BENCHMARK(BM_ColorMerge);
BENCHMARK(BM_ColorMergeReference);
BENCHMARK(BM_ColorMergeMembersReference);
BENCHMARK(BM_ColorCopyFrom);
BENCHMARK(BM_ColorCopyFromReference);
BENCHMARK(BM_ColorAppendHash);
BENCHMARK(BM_ColorAppendHashReference);
BENCHMARK(BM_VectorCopyFrom);
BENCHMARK(BM_VectorCopyFromReference);

// The arguments go on to the benchmark library, which reads its own flags from them. An
// unrecognised argument ends the program with 1 before any benchmark runs.
int main(int argc, char** argv)
{
	return RunVoxelBenchmarks(argc, argv);
}
