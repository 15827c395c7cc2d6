/*
 * Times compute-node kernels against scalar and plain loops through one common function signature.
 * RunNode skips levels the machine lacks, has MakeInputs build the input buffers for the chosen
 * node, borrows shared output arrays and calls the kernel repeatedly. It then reports bytes or
 * items, depending on whether a byte count was given. The macros at the end register the runs, and
 * their node, output size and byte count must agree with the kernel they name.
 */
#include "Kernels/VoxelComputeNodeClampKernels.h"
#include "Kernels/VoxelComputeNodeComparisonKernels.h"
#include "Kernels/VoxelComputeNodeInterpolateKernels.h"
#include "Kernels/VoxelComputeNodeLerpKernels.h"
#include "Kernels/VoxelComputeNodeMiscellaneousKernels.h"
#include "Kernels/VoxelComputeNodeRoundingKernels.h"
#include "Kernels/VoxelCpuFeatures.h"
#include "VoxelKernelBenchmarkUtilities.h"
#include "VoxelKernelPlainLoops.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

// Compute-node kernels: each variant, the entry point (dispatch included), a plain scalar loop and, for the
// element-wise ones, a loop that only reads as many bytes as the kernel moves and per target the compiler's
// plain loop and the floor that reads and writes those bytes (VoxelKernelPlainLoops.h), in bytes per second
// (read plus written). Interpolate and MakeQuaternion, which compute far more than they move, count items.
// The scalar loops are built with baseline flags and kept scalar, so the ratio shows what the variants add.

using VoxelKernels::FVoxelInputBuffer;

namespace
{
	// Inputs and outputs are found by position alone, so the buffer order made by MakeInputs has
	// to match what each function reads.
	typedef void (FNodeKernel)(const FVoxelInputBuffer* Inputs, void* const* Outputs, int32 Num);

	using KavriBenchmarks::SkipUnsupported;


	// The scalar loops take the kernels' arguments, all inputs varying but Lerp's Clamp.
	VOXEL_SCALAR void ScalarClampFloat(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
	{
		const float* V = static_cast<const float*>(Inputs[0].Data);
		const float* Lo = static_cast<const float*>(Inputs[1].Data);
		const float* Hi = static_cast<const float*>(Inputs[2].Data);
		float* Out = static_cast<float*>(Outputs[0]);
		VOXEL_SCALAR_LOOP
		for (int32 Index = 0; Index < Num; Index++)
		{
			// A NaN value fails the comparison and becomes Lo. With V = 1.7, Lo = -0.5 and Hi =
			// 0.4, T is 1.7 and the output 0.4.
			const float T = V[Index] > Lo[Index] ? V[Index] : Lo[Index];
			Out[Index] = T < Hi[Index] ? T : Hi[Index];
		}
	}

	VOXEL_SCALAR void ScalarLessFloat(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
	{
		const float* A = static_cast<const float*>(Inputs[0].Data);
		const float* B = static_cast<const float*>(Inputs[1].Data);
		uint8* Out = static_cast<uint8*>(Outputs[0]);
		VOXEL_SCALAR_LOOP
		for (int32 Index = 0; Index < Num; Index++)
		{
			// One byte per element, 0 or 1; a NaN on either side gives 0.
			Out[Index] = A[Index] < B[Index];
		}
	}

	VOXEL_SCALAR void ScalarLerp(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
	{
		const float* A = static_cast<const float*>(Inputs[0].Data);
		const float* B = static_cast<const float*>(Inputs[1].Data);
		const float* Alpha = static_cast<const float*>(Inputs[2].Data);
		// Read once for the whole call, and only the lowest bit counts.
		const bool bClamp = *static_cast<const uint8*>(Inputs[3].Data) & 1;
		float* Out = static_cast<float*>(Outputs[0]);
		VOXEL_SCALAR_LOOP
		for (int32 Index = 0; Index < Num; Index++)
		{
			float T = Alpha[Index];
			if (bClamp)
			{
				// A NaN alpha fails this test and turns into 0 when clamping is on.
				T = T > 0.0f ? T : 0.0f;
				T = T < 1.0f ? T : 1.0f;
			}
			// With A = 2, B = 10 and T = 0.25 this is 2.5 + 1.5 = 4.
			const float Value = B[Index] * T + A[Index] * (1.0f - T);
			// A NaN endpoint yields the other endpoint, whatever the alpha; if both are NaN, so is
			// the result.
			Out[Index] = std::isnan(A[Index]) ? B[Index] : std::isnan(B[Index]) ? A[Index] : Value;
		}
	}

	VOXEL_SCALAR void ScalarRoundFloatToInt32(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
	{
		const float* V = static_cast<const float*>(Inputs[0].Data);
		int32* Out = static_cast<int32*>(Outputs[0]);
		VOXEL_SCALAR_LOOP
		for (int32 Index = 0; Index < Num; Index++)
		{
			// Follows the current rounding mode, by default halves to even: 2.5 becomes 2 and 3.5
			// becomes 4.
			const float R = std::nearbyint(V[Index]);
			// Checked before the cast, since converting a float outside the int32 range is
			// undefined. The upper bound is exclusive because 2147483648 is a float but not an
			// int32. NaN fails both tests and takes the fallback, the smallest int32.
			Out[Index] = R >= -2147483648.0f && R < 2147483648.0f ? int32(R) : int32(0x80000000u);
		}
	}

	VOXEL_SCALAR void ScalarInterpolate(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
	{
		const uint8* Types = static_cast<const uint8*>(Inputs[0].Data);
		const float* A = static_cast<const float*>(Inputs[1].Data);
		const float* B = static_cast<const float*>(Inputs[2].Data);
		const float* Alpha = static_cast<const float*>(Inputs[3].Data);
		const float* Exp = static_cast<const float*>(Inputs[4].Data);
		float* Out = static_cast<float*>(Outputs[0]);
		VOXEL_SCALAR_LOOP
		for (int32 Index = 0; Index < Num; Index++)
		{
			const float X = Alpha[Index];
			// Used only by the two power curves, where a negative base with a fractional exponent
			// would give NaN. The other curves take the unclamped alpha.
			const float C = X > 0.0f ? (X < 1.0f ? X : 1.0f) : 0.0f;
			float T;
			// The type is chosen per element; any value without a case of its own takes the
			// default formula.
			switch (Types[Index])
			{
			case 0: T = X; break;
			case 3: T = 1.0f - std::cos(X * 1.5707964f); break;
			case 4: T = std::sin(X * 1.5707964f); break;
			case 6: T = std::pow(C, Exp[Index]); break;
			case 7: T = 1.0f - std::pow(1.0f - C, Exp[Index]); break;
			// The formula alone gives about 0.00098 at X = 0, so the start is set to exactly 0.
			case 9: T = X == 0.0f ? 0.0f : std::exp2((X - 1.0f) * 10.0f); break;
			// The mirrored case: at X = 1 the formula reaches only about 0.99902, so the end is
			// set to exactly 1.
			case 10: T = X == 1.0f ? 1.0f : 1.0f - std::exp2(X * -10.0f); break;
			case 12: T = 1.0f - std::sqrt(1.0f - X * X); break;
			default: T = std::sqrt(1.0f - (X - 1.0f) * (X - 1.0f)); break;
			}
			Out[Index] = A[Index] * (1.0f - T) + B[Index] * T;
		}
	}

	VOXEL_SCALAR void ScalarMakeQuaternion(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
	{
		const float* Roll = static_cast<const float*>(Inputs[0].Data);
		const float* Pitch = static_cast<const float*>(Inputs[1].Data);
		const float* Yaw = static_cast<const float*>(Inputs[2].Data);
		float* OutX = static_cast<float*>(Outputs[0]);
		float* OutY = static_cast<float*>(Outputs[1]);
		float* OutZ = static_cast<float*>(Outputs[2]);
		float* OutW = static_cast<float*>(Outputs[3]);
		VOXEL_SCALAR_LOOP
		for (int32 Index = 0; Index < Num; Index++)
		{
			// Drops whole turns, then converts degrees to half the angle in radians: 450 becomes
			// 90 and then about 0.785. fmod keeps the sign, so -450 becomes -90.
			const auto Half = [](const float Angle) { return (std::fmod(Angle, 360.0f) * 3.1415927f) / 360.0f; };
			const float P = Half(Pitch[Index]), Y = Half(Yaw[Index]), R = Half(Roll[Index]);
			const float SP = std::sin(P), CP = std::cos(P), SY = std::sin(Y), CY = std::cos(Y), SR = std::sin(R), CR = std::cos(R);
			// Three zero angles give (0, 0, 0, 1); a yaw of 90 alone gives about 0.707 in both Z
			// and W.
			OutX[Index] = CR * SP * SY - SR * CP * CY;
			OutY[Index] = -CR * SP * CY - SR * CP * SY;
			OutZ[Index] = CR * CP * SY - SR * SP * CY;
			OutW[Index] = CR * CP * CY + SR * SP * SY;
		}
	}

	// Reads as many bytes as the kernel moves with the widest loads of the baseline.
	void ReadMemory(benchmark::State& State, const int64 BytesPerElement)
	{
		KavriBenchmarks::ReadBytes(State, State.range(0) * BytesPerElement);
	}

	// One node call over Num elements: the float inputs in [Low, High), the others from their own arrays.
	struct FNodeInputs
	{
		// Points at arrays owned by the shared benchmark utilities; nothing here frees them.
		std::vector<const std::vector<float>*> Floats;
		// Either one curve type per element for Interpolate or the single Clamp byte for Lerp.
		std::vector<uint8> Bytes;
		std::vector<int32> Ints;
		// Raw pointers into the arrays above. Moving the struct keeps them valid, since a moved
		// vector keeps its storage; a copy would still point into the source.
		std::vector<FVoxelInputBuffer> Buffers;
	};

	enum class ENode
	{
		Clamp,
		Less,
		Lerp,
		Round,
		Interpolate,
		MakeQuaternion,
	};

	FNodeInputs MakeInputs(const ENode Node, const int32 Num)
	{
		FNodeInputs In;
		const auto AddFloats = [&](const int32 Count, const float Low, const float High)
		{
			for (int32 Index = 0; Index < Count; Index++)
			{
				// The seed is the input's position plus one, so inputs of a node differ from each
				// other but repeat from run to run.
				In.Floats.push_back(&KavriBenchmarks::SharedRandomValues<float>(Num, uint32(In.Floats.size() + 1), Low, High));
			}
		};
		switch (Node)
		{
		case ENode::Clamp:
			// The value range is wider than both bounds, so all three outcomes occur, and Lo stays
			// below 0 while Hi starts there, so the bounds never cross.
			AddFloats(1, -2.0f, 2.0f);
			AddFloats(1, -1.0f, 0.0f);
			AddFloats(1, 0.0f, 1.0f);
			break;
		case ENode::Less: AddFloats(2, -1.0f, 1.0f); break;
		case ENode::Lerp:
			// Alpha leaves 0 to 1 on both sides, which gives the clamp something to do.
			AddFloats(3, -1.5f, 1.5f);
			In.Bytes = {1};
			break;
		// Well inside the int32 range, so the scalar loop does not reach its fallback.
		case ENode::Round: AddFloats(1, -1e6f, 1e6f); break;
		case ENode::MakeQuaternion: AddFloats(3, -720.0f, 720.0f); break;
		case ENode::Interpolate:
		{
			// Mixed curves in every step.
			std::mt19937 Random(7);
			In.Bytes.resize(size_t(Num));
			for (uint8& Type : In.Bytes)
			{
				// Types 0 to 14, from a fixed seed.
				Type = uint8(Random() % 15);
			}
			AddFloats(2, -10.0f, 10.0f);
			AddFloats(1, -0.2f, 1.2f);
			AddFloats(1, 0.5f, 3.0f);
			In.Ints.assign(size_t(Num), 4);
			// Types come first here, ahead of the floats, so this case fills its own buffers and
			// returns early. The pointer is taken after the resize, which may move the storage.
			In.Buffers.push_back({In.Bytes.data(), 0});
			for (const std::vector<float>* Floats : In.Floats)
			{
				In.Buffers.push_back({Floats->data(), 0});
			}
			In.Buffers.push_back({In.Ints.data(), 0});
			return In;
		}
		}
		for (const std::vector<float>* Floats : In.Floats)
		{
			In.Buffers.push_back({Floats->data(), 0});
		}
		if (Node == ENode::Lerp)
		{
			// The second field is 1 here and 0 for the buffers with a value per element: Bytes
			// holds a single value for the entire call.
			In.Buffers.push_back({In.Bytes.data(), 1});
		}
		return In;
	}

	void RunNode(benchmark::State& State, FNodeKernel* Function, const int32 MinLevel, const ENode Node, const int64 OutputBytes, const int32 NumOutputs, const int64 BytesPerElement)
	{
		if (SkipUnsupported(State, MinLevel))
		{
			return;
		}
		const int32 Num = int32(State.range(0));
		const FNodeInputs In = MakeInputs(Node, Num);
		// The same pages for every variant and reference of a node, in slots of 8 bytes an element.
		if (OutputBytes > 8)
		{
			// The output arrays have one uint64 per element, so a larger element would be written
			// past their end.
			State.SkipWithError("output elements of more than 8 bytes");
			return;
		}
		std::vector<void*> Outputs;
		for (int32 Output = 0; Output < NumOutputs; Output++)
		{
			// The output number selects the array, which gives the four results of MakeQuaternion
			// separate memory.
			Outputs.push_back(KavriBenchmarks::SharedOutputValues<uint64>(Num, uint32(Output)));
		}
		for (auto _ : State)
		{
			Function(In.Buffers.data(), Outputs.data(), Num);
			// Makes the compiler treat the written outputs as observed, so the stores are kept.
			benchmark::ClobberMemory();
		}
		// Zero bytes per element selects the item count instead.
		if (BytesPerElement > 0)
		{
			State.SetBytesProcessed(State.iterations() * int64(Num) * BytesPerElement);
		}
		else
		{
			State.SetItemsProcessed(State.iterations() * int64(Num));
		}
	}
}

// Apply is the benchmark setting that chooses the element counts, a streaming series or a single
// Arg.
#define VOXEL_NODE_KERNEL_RUNS(Kernel, Scalar, Node, OutputBytes, NumOutputs, BytesPerElement, Apply) \
	VOXEL_KERNEL_VARIANT_BENCHMARKS(RunNode, Kernel, Scalar, Apply, Node, OutputBytes, NumOutputs, BytesPerElement)

// Bytes per element: the varying inputs read plus the output written (Lerp's Clamp is one constant byte).
#define VOXEL_STREAMING_NODE_BENCHMARKS(Kernel, Scalar, Plain, Node, OutputBytes, BytesPerElement) \
	VOXEL_NODE_KERNEL_RUNS(Kernel, Scalar, Node, OutputBytes, 1, BytesPerElement, VOXEL_STREAMING_COUNTS) \
	VOXEL_KERNEL_PLAIN_LOOP_BENCHMARKS(RunNode, Kernel, Plain, VOXEL_STREAMING_COUNTS, Node, OutputBytes, 1, BytesPerElement) \
	BENCHMARK_CAPTURE(ReadMemory, Kernel##_read, BytesPerElement)->VOXEL_STREAMING_COUNTS;

// The last number is what RunNode and the read loop count per element: Clamp reads three floats
// and writes one, 16 bytes; Less reads two and writes one byte, 9.
VOXEL_STREAMING_NODE_BENCHMARKS(VoxelNode_VoxelComputeNode_Clamp_Float, ScalarClampFloat, ClampFloatNode, ENode::Clamp, 4, 16)
VOXEL_STREAMING_NODE_BENCHMARKS(VoxelNode_VoxelComputeNode_Less_Float, ScalarLessFloat, LessFloatNode, ENode::Less, 1, 9)
VOXEL_STREAMING_NODE_BENCHMARKS(VoxelNode_VoxelComputeNode_Lerp, ScalarLerp, LerpNode, ENode::Lerp, 4, 16)
VOXEL_STREAMING_NODE_BENCHMARKS(VoxelNode_VoxelComputeNode_Round_FloatToInt32, ScalarRoundFloatToInt32, RoundFloatToInt32Node, ENode::Round, 4, 8)
VOXEL_NODE_KERNEL_RUNS(VoxelNode_VoxelComputeNode_Interpolate, ScalarInterpolate, ENode::Interpolate, 4, 1, 0, Arg(4096))
VOXEL_NODE_KERNEL_RUNS(VoxelNode_VoxelComputeNode_MakeQuaternion, ScalarMakeQuaternion, ENode::MakeQuaternion, 4, 4, 0, Arg(4096))

BENCHMARK_MAIN();
