/*
 * Measures the node class's own comparison and hash next to hand-written ones on the same 20,000
 * nodes. MakeNode builds each node and fills its saved pin data, FPairs holds two parallel lists
 * of them, and GetPairs creates the lists once, before the first timed loop that needs them. The
 * hand-written functions read that saved data, so the nodes must be serialized before they are
 * compared or hashed. Each benchmark goes through all the pairs per iteration and counts a pair as
 * one item.
 */
#include "VoxelBenchmarkMain.h"
#include "Nodes/VoxelNode.h"
#include "Utilities/VoxelHashUtilities.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

// Node identity and node hash over 10,000 pairs of identical nodes (GUIDs aside), against a
// comparison and a hash written member by member over the same fields: the version and the
// saved pin state (promoted types, element pins), plus the GUID for the hash.

namespace
{
	constexpr int32 NumPairs = 10000;

	// The same Index gives the same pins, which is what makes a pair identical. Index % 3 sets 2,
	// 3 or 4 variadic elements and an odd Index promotes pin A, so the shapes repeat every six
	// nodes; Index 5 has 4 elements and a promoted A.
	std::unique_ptr<FVoxelNode> MakeNode(const int32 Index)
	{
		std::unique_ptr<FVoxelNode> Node = std::make_unique<FVoxelNode>();
		// Differs even within a pair, so the two nodes match in all but this field.
		Node->NodeGuid = FGuid::NewGuid();
		Node->CreatePin(FVoxelPinType::MakeWildcard(), true, TEXT("A"), {}, EVoxelPinFlags::Promotable);
		Node->CreatePin(FVoxelPinType::Make<float>(), true, TEXT("Values"), {}, EVoxelPinFlags::VariadicPin, 2 + Index % 3);
		Node->CreatePin(FVoxelPinType::MakeWildcard(), false, TEXT("Result"), {}, EVoxelPinFlags::Promotable);
		Node->CreatePin(FVoxelPinType::Make<int32>(), false, TEXT("Count"));
		if (Index % 2)
		{
			Node->PromotePin(Node->GetPin(TEXT("A")), FVoxelPinType::Make<float>().GetBufferType());
		}
		// Materialises the pins and fills the saved form the hand-written versions read.
		Node->PreSerialize();
		return Node;
	}

	struct FPairs
	{
		std::vector<std::unique_ptr<FVoxelNode>> First;
		std::vector<std::unique_ptr<FVoxelNode>> Second;

		FPairs()
		{
			for (int32 Index = 0; Index < NumPairs; Index++)
			{
				First.push_back(MakeNode(Index));
				Second.push_back(MakeNode(Index));
			}
		}
	};

	FPairs& GetPairs()
	{
		static FPairs Pairs;
		return Pairs;
	}

	// The counts are compared first. With equal counts and unique keys, finding each key of A in B
	// is enough, and no second pass from B to A is needed.
	bool AreDataEqual(const FVoxelNodeSerializedData& A, const FVoxelNodeSerializedData& B)
	{
		if (A.bIsValid != B.bIsValid ||
			A.NameToPinType.Num() != B.NameToPinType.Num() ||
			A.VariadicPinNameToSerializedData.Num() != B.VariadicPinNameToSerializedData.Num())
		{
			return false;
		}
		for (const auto& It : A.NameToPinType)
		{
			const FVoxelPinType* Other = B.NameToPinType.Find(It.Key);
			if (!Other || !(*Other == It.Value))
			{
				return false;
			}
		}
		for (const auto& It : A.VariadicPinNameToSerializedData)
		{
			const FVoxelNodeVariadicPinSerializedData* Other = B.VariadicPinNameToSerializedData.Find(It.Key);
			if (!Other || Other->PinNames != It.Value.PinNames)
			{
				return false;
			}
		}
		return true;
	}

	// Collects one mixed 64-bit word per field in a stack array, without allocating, then hashes
	// the filled part of the array.
	uint32 HandWrittenHash(const FVoxelNode& Node)
	{
		using namespace FVoxelUtilities;
		const FVoxelNodeSerializedData& Data = Node.GetSerializedDataProperty();
		// Four fixed words (struct, GUID, version, validity) and up to 16 for pins. The checks
		// against 20 below are the length of this array and must change with it.
		uint64 Words[4 + 16];
		int32 Num = 0;
		Words[Num++] = MurmurHash64(uint64(reinterpret_cast<UPTRINT>(Node.GetStruct())) ^ FVoxelUtilities::HashSeed);
		// Folds the 128-bit GUID into one word: C and D are mixed first, combined with A and B,
		// and mixed again.
		Words[Num++] = MurmurHash64((uint64(Node.NodeGuid.A) | (uint64(Node.NodeGuid.B) << 32)) ^ MurmurHash64(uint64(Node.NodeGuid.C) | (uint64(Node.NodeGuid.D) << 32)));
		Words[Num++] = MurmurHash64(uint64(uint32(Node.GetVersion())));
		Words[Num++] = MurmurHash64(Data.bIsValid);
		for (const auto& It : Data.NameToPinType)
		{
			if (Num < 20)
			{
				// The name goes in the low half and the type in the high half of one word, which
				// ties each type to its pin.
				Words[Num++] = MurmurHash64(uint64(HashName(It.Key)) | (uint64(GetTypeHash(It.Value)) << 32));
			}
		}
		for (const auto& It : Data.VariadicPinNameToSerializedData)
		{
			for (const FName Name : It.Value.PinNames)
			{
				if (Num < 20)
				{
					// One word per element, paired with the name of its variadic pin.
					Words[Num++] = MurmurHash64(uint64(HashName(It.Key)) | (uint64(HashName(Name)) << 32));
				}
			}
		}
		// Covers the filled words alone, since the rest of the array is uninitialized. With 9
		// words that is 72 bytes.
		return uint32(MurmurHashBytes(Words, Num * int32(sizeof(uint64)), 0));
	}
}

static void BM_VoxelNode_IsNodeIdentical(benchmark::State& State)
{
	FPairs& Pairs = GetPairs();
	for (auto _ : State)
	{
		int32 NumIdentical = 0;
		for (int32 Index = 0; Index < NumPairs; Index++)
		{
			// Adds 1 for each identical pair; passing the sum to DoNotOptimize keeps the compiler
			// from dropping the comparisons.
			NumIdentical += Pairs.First[Index]->IsNodeIdentical(*Pairs.Second[Index]);
		}
		benchmark::DoNotOptimize(NumIdentical);
	}
	State.SetItemsProcessed(State.iterations() * NumPairs);
}
BENCHMARK(BM_VoxelNode_IsNodeIdentical);

static void BM_VoxelNode_HandWrittenIdentical(benchmark::State& State)
{
	FPairs& Pairs = GetPairs();
	for (auto _ : State)
	{
		int32 NumIdentical = 0;
		for (int32 Index = 0; Index < NumPairs; Index++)
		{
			const FVoxelNode& A = *Pairs.First[Index];
			const FVoxelNode& B = *Pairs.Second[Index];
			// Cheapest tests first: the maps are walked if struct and version match. The GUID is
			// left out, as it differs within each pair.
			NumIdentical += A.GetStruct() == B.GetStruct() &&
				A.GetVersion() == B.GetVersion() &&
				AreDataEqual(A.GetSerializedDataProperty(), B.GetSerializedDataProperty());
		}
		benchmark::DoNotOptimize(NumIdentical);
	}
	State.SetItemsProcessed(State.iterations() * NumPairs);
}
BENCHMARK(BM_VoxelNode_HandWrittenIdentical);

static void BM_VoxelNode_GetNodeHash(benchmark::State& State)
{
	FPairs& Pairs = GetPairs();
	for (auto _ : State)
	{
		uint32 Hash = 0;
		for (int32 Index = 0; Index < NumPairs; Index++)
		{
			// The combined value serves to keep both hashes in use. Each pair costs two hashes, so
			// the time per item covers two nodes.
			Hash ^= Pairs.First[Index]->GetNodeHash() + Pairs.Second[Index]->GetNodeHash();
		}
		benchmark::DoNotOptimize(Hash);
	}
	State.SetItemsProcessed(State.iterations() * NumPairs);
}
BENCHMARK(BM_VoxelNode_GetNodeHash);

static void BM_VoxelNode_HandWrittenHash(benchmark::State& State)
{
	FPairs& Pairs = GetPairs();
	for (auto _ : State)
	{
		uint32 Hash = 0;
		for (int32 Index = 0; Index < NumPairs; Index++)
		{
			// Combined in the same way as in the GetNodeHash benchmark, so that the two loops
			// differ in the hash function alone.
			Hash ^= HandWrittenHash(*Pairs.First[Index]) + HandWrittenHash(*Pairs.Second[Index]);
		}
		benchmark::DoNotOptimize(Hash);
	}
	State.SetItemsProcessed(State.iterations() * NumPairs);
}
BENCHMARK(BM_VoxelNode_HandWrittenHash);

int main(int argc, char** argv)
{
	return RunVoxelBenchmarks(argc, argv);
}
