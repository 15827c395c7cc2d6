/*
 * Times kernels that share one signature through a single driver, so each contender pays for the
 * same indirect call and reads the same inputs. RunNode builds the input arrays that its ENode
 * argument asks for, wraps them as FVoxelInputBuffer entries and calls the given function once per
 * iteration. The scalar loops unpack those type-erased pointers themselves, so the order and
 * element type of the arrays form a contract between RunNode and each function. The macro near the
 * end ties a kernel, its two comparison loops and a node kind together.
 */
#include "Kernels/VoxelComputeNodeTrigonometryKernels.h"
#include "Kernels/VoxelCpuFeatures.h"
#include "VoxelKernelBenchmarkUtilities.h"
#include "References/VoxelKernelReference.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

// The trigonometry and power compute nodes, which compute far more than they move, in items per second:
// each variant, the entry point, the scalar reference of the tests (the same steps, one element at a time)
// and a loop over the math library's own function (sinf, atan2f, powf; sin for the double kernel).

using VoxelKernels::FVoxelInputBuffer;

namespace
{
	typedef void (FNodeKernel)(const FVoxelInputBuffer* Inputs, void* const* Outputs, int32 Num);

	VOXEL_SCALAR void ReferenceSin(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
	{
		const float* V = static_cast<const float*>(Inputs[0].Data);
		float* Out = static_cast<float*>(Outputs[0]);
		VOXEL_SCALAR_LOOP
		for (int32 Index = 0; Index < Num; Index++)
		{
			Out[Index] = VoxelKernelReference::Sin(false, V[Index], VoxelKernelReference::UnbiasedCosineCoefficients);
		}
	}

	VOXEL_SCALAR void LibrarySin(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
	{
		const float* V = static_cast<const float*>(Inputs[0].Data);
		float* Out = static_cast<float*>(Outputs[0]);
		VOXEL_SCALAR_LOOP
		for (int32 Index = 0; Index < Num; Index++)
		{
			Out[Index] = sinf(V[Index]);
		}
	}

	VOXEL_SCALAR void ReferenceAtan2(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
	{
		// Input 0 is Y and input 1 is X, the argument order of atan2f; RunNode pushes its arrays
		// in that order.
		const float* Y = static_cast<const float*>(Inputs[0].Data);
		const float* X = static_cast<const float*>(Inputs[1].Data);
		float* Out = static_cast<float*>(Outputs[0]);
		VOXEL_SCALAR_LOOP
		for (int32 Index = 0; Index < Num; Index++)
		{
			Out[Index] = VoxelKernelReference::Atan2(false, Y[Index], X[Index], VoxelKernelReference::UnbiasedArcTangentCoefficients);
		}
	}

	VOXEL_SCALAR void LibraryAtan2(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
	{
		const float* Y = static_cast<const float*>(Inputs[0].Data);
		const float* X = static_cast<const float*>(Inputs[1].Data);
		float* Out = static_cast<float*>(Outputs[0]);
		VOXEL_SCALAR_LOOP
		for (int32 Index = 0; Index < Num; Index++)
		{
			Out[Index] = atan2f(Y[Index], X[Index]);
		}
	}

	VOXEL_SCALAR void ReferencePower(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
	{
		const float* Base = static_cast<const float*>(Inputs[0].Data);
		const float* Exp = static_cast<const float*>(Inputs[1].Data);
		float* Out = static_cast<float*>(Outputs[0]);
		VOXEL_SCALAR_LOOP
		for (int32 Index = 0; Index < Num; Index++)
		{
			Out[Index] = VoxelKernelReference::PowerAbs(false, Base[Index], Exp[Index]);
		}
	}

	VOXEL_SCALAR void LibraryPower(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
	{
		const float* Base = static_cast<const float*>(Inputs[0].Data);
		const float* Exp = static_cast<const float*>(Inputs[1].Data);
		float* Out = static_cast<float*>(Outputs[0]);
		VOXEL_SCALAR_LOOP
		for (int32 Index = 0; Index < Num; Index++)
		{
			// powf returns NaN for a negative base with a fractional exponent, so the base is made
			// positive first. RunNode asks for bases from 0 to 100, where this changes no value.
			Out[Index] = powf(fabsf(Base[Index]), Exp[Index]);
		}
	}

	VOXEL_SCALAR void LibrarySinDouble(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
	{
		const double* V = static_cast<const double*>(Inputs[0].Data);
		double* Out = static_cast<double*>(Outputs[0]);
		VOXEL_SCALAR_LOOP
		for (int32 Index = 0; Index < Num; Index++)
		{
			Out[Index] = sin(V[Index]);
		}
	}

	// Selects the inputs, not the function, so it must agree with the function passed beside it:
	// Atan2 and Power loops read Inputs[1], which RunNode fills only for those two kinds.
	enum class ENode
	{
		Sin,
		Atan2,
		Power,
		SinDouble,
	};

	// Angles over a few turns, ratios of both signs, bases in (0, 100) and exponents in [-4, 4].
	void RunNode(benchmark::State& State, FNodeKernel* Function, const int32 MinLevel, const ENode Node)
	{
		// Must come before the first call of Function, which does not run when the level is
		// unsupported.
		if (KavriBenchmarks::SkipUnsupported(State, MinLevel))
		{
			return;
		}
		const int32 Num = int32(State.range(0));
		// Floats and Doubles own the memory that Buffers points into, so they have to outlive the
		// timing loop.
		std::vector<std::vector<float>> Floats;
		std::vector<double> Doubles;
		std::vector<FVoxelInputBuffer> Buffers;
		switch (Node)
		{
		case ENode::Sin: Floats.push_back(KavriBenchmarks::RandomValues<float>(Num, 1, -20.0f, 20.0f)); break;
		case ENode::Atan2:
			Floats.push_back(KavriBenchmarks::RandomValues<float>(Num, 1, -5.0f, 5.0f));
			Floats.push_back(KavriBenchmarks::RandomValues<float>(Num, 2, -5.0f, 5.0f));
			break;
		case ENode::Power:
			Floats.push_back(KavriBenchmarks::RandomValues<float>(Num, 1, 0.0f, 100.0f));
			Floats.push_back(KavriBenchmarks::RandomValues<float>(Num, 2, -4.0f, 4.0f));
			break;
		case ENode::SinDouble: Doubles = KavriBenchmarks::RandomValues<double>(Num, 1, -20.0, 20.0); break;
		}
		// Buffers keeps the order of Floats: the array pushed first becomes Inputs[0].
		for (const std::vector<float>& Values : Floats)
		{
			Buffers.push_back({Values.data(), 0});
		}
		if (!Doubles.empty())
		{
			Buffers.push_back({Doubles.data(), 0});
		}
		// Sized in doubles so that one allocation suits both element types: 4096 elements take
		// 32768 bytes, of which the float functions write the first 16384.
		std::vector<double> Out(static_cast<size_t>(Num));
		void* const Outputs[] = {Out.data()};
		for (auto _ : State)
		{
			Function(Buffers.data(), Outputs, Num);
			// Makes the compiler assume that memory is read here, so the stores to Out stay in the
			// timed code.
			benchmark::ClobberMemory();
		}
		State.SetItemsProcessed(State.iterations() * int64(Num));
	}
}

// Kernel is also pasted into the benchmark names. Reference is used as written and needs its own
// &, while the macro adds the & to Library. Both comparison loops pass level 0. At 4096 elements,
// a float input takes 16 KB.
#define VOXEL_TRIGONOMETRY_RUNS(Kernel, Reference, Library, Node) \
	VOXEL_KERNEL_TARGET_BENCHMARKS(RunNode, Kernel, Arg(4096), Node) \
	BENCHMARK_CAPTURE(RunNode, Kernel##_reference, Reference, 0, Node)->Arg(4096); \
	BENCHMARK_CAPTURE(RunNode, Kernel##_library, &Library, 0, Node)->Arg(4096);

VOXEL_TRIGONOMETRY_RUNS(VoxelNode_VoxelComputeNode_Sin_Float, &ReferenceSin, LibrarySin, ENode::Sin)
VOXEL_TRIGONOMETRY_RUNS(VoxelNode_VoxelComputeNode_Atan2_Float, &ReferenceAtan2, LibraryAtan2, ENode::Atan2)
VOXEL_TRIGONOMETRY_RUNS(VoxelNode_VoxelComputeNode_Power_Float, &ReferencePower, LibraryPower, ENode::Power)
// The double kernel's reference is the plain library loop itself.
VOXEL_TRIGONOMETRY_RUNS(VoxelNode_VoxelComputeNode_Sin_Double, &LibrarySinDouble, LibrarySinDouble, ENode::SinDouble)

BENCHMARK_MAIN();
