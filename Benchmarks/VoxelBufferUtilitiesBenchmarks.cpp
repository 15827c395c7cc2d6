/*
 * Times numeric work over large buffers with Google Benchmark and reports it as items per second.
 * Inputs are built before the timed loop, so their creation stays out of the figures. The
 * benchmarks form groups that do the same work in different ways and count the same number of
 * items, which makes the rates within a group directly comparable. The scalar conversions share
 * one template and are registered at run time from main, while the others register themselves by
 * macro during static initialisation; main starts the run once both sets are in place.
 */
#include "VoxelBenchmarkMain.h"
#include "Buffers/VoxelBufferUtilities.h"
#include "Buffers/VoxelGradientUtilities.h"
#include "Kernels/VoxelBufferConversionUtilitiesKernels.h"
#include "Kernels/VoxelBufferMathUtilitiesKernels.h"
#include "Kernels/VoxelBufferTransformUtilitiesKernels.h"
#include "Graph/VoxelTestBuffers.h"

#include <benchmark/benchmark.h>

// The buffer utilities over 1e6 elements: each conversion and math utility against its kernel
// called directly on outputs allocated per call, as every caller of a kernel must (fresh pages
// cost as much as the kernel's work for the three-output operations), the
// float ApplyTransform against a plain scalar loop, and the 3D gradient split and collapse against
// a plain loop doing both.
namespace
{
	// Inputs, outputs and item counts all use this one size, so it can be changed in one place.
	// The largest index formed from it is 6 * 1000000 - 1, in the gradient loop; beyond roughly
	// 357 million elements that product would no longer fit int32.
	constexpr int32 NumElements = 1000000;

	using VoxelTestBuffers::MakeRandomBuffer;

	// Each component is a separate float buffer, which is what lets the kernels take X, Y and Z as
	// three plain pointers. Y reaches from -50 to 100 and Z from -100 to 50, so the points are not
	// centred on the origin.
	FVoxelVectorBuffer MakeRandomVectors()
	{
		FVoxelVectorBuffer Vectors;
		Vectors.X = MakeRandomBuffer<FVoxelFloatBuffer>(NumElements, -100.f, 100.f);
		Vectors.Y = MakeRandomBuffer<FVoxelFloatBuffer>(NumElements, -50.f, 100.f);
		Vectors.Z = MakeRandomBuffer<FVoxelFloatBuffer>(NumElements, -100.f, 50.f);
		return Vectors;
	}

	// The cast is unchecked: T has to match the element type the buffer really stores, because
	// nothing here compares the two. The pointer belongs to the buffer, so the buffer must outlive
	// its use.
	template <typename T>
	const T* Read(const FVoxelTerminalBuffer& Buffer)
	{
		return static_cast<const T*>(Buffer.GetRawData());
	}

	// Utility and direct kernel call of one conversion.
	template <typename InBufferType, typename InType, typename OutType, typename UtilityType, typename KernelType>
	void RegisterConversion(const char* Name, const InType Min, const InType Max, UtilityType Utility, KernelType Kernel)
	{
		// The lambda captures by value because it runs later, from main's benchmark run, when the
		// parameters of this function are gone. The name is different: the temporary string only
		// has to live until RegisterBenchmark returns, as the library keeps its own copy.
		benchmark::RegisterBenchmark((std::string(Name) + "/Utility").c_str(), [=](benchmark::State& State)
		{
			// Made inside the lambda but ahead of the loop: the memory exists only while this
			// benchmark runs, and filling it is not timed.
			const InBufferType In = MakeRandomBuffer<InBufferType>(NumElements, Min, Max);
			for (auto _ : State)
			{
				benchmark::DoNotOptimize(Utility(In));
			}
			// Items are elements, not bytes, so a conversion to double and one to float report
			// comparable rates although the former writes twice as much.
			State.SetItemsProcessed(State.iterations() * NumElements);
		})->Unit(benchmark::kMicrosecond);
		benchmark::RegisterBenchmark((std::string(Name) + "/Kernel").c_str(), [=](benchmark::State& State)
		{
			const InBufferType In = MakeRandomBuffer<InBufferType>(NumElements, Min, Max);
			for (auto _ : State)
			{
				// Allocated inside the timed loop on purpose, to match a utility that returns a
				// new buffer. Plain new leaves the numbers unwritten, so it is the kernel that
				// first touches the pages; adding () here would write the memory twice.
				const TUniquePtr<OutType[]> Out(new OutType[NumElements]);
				Kernel(Read<InType>(In), Out.Get(), NumElements);
				// DoNotOptimize lets the pointer escape and ClobberMemory then makes the compiler
				// assume the memory behind it is read, so the writes cannot be dropped even though
				// the array is freed unread.
				benchmark::DoNotOptimize(Out.Get());
				benchmark::ClobberMemory();
			}
			State.SetItemsProcessed(State.iterations() * NumElements);
		})->Unit(benchmark::kMicrosecond);
	}

	// Has to run before RunVoxelBenchmarks, since only benchmarks registered by then are
	// considered. In each call the explicit template arguments are the input buffer, its element
	// type and the kernel's output element type; they must agree with each other and with the
	// kernel's pointers.
	void RegisterAll()
	{
		RegisterConversion<FVoxelByteBuffer, uint8, int32>("ByteToInt32", uint8(0), uint8(255), &FVoxelBufferConversionUtilities::ByteToInt32, VoxelBufferConversionUtilities_ByteToInt32);
		RegisterConversion<FVoxelInt32Buffer, int32, float>("Int32ToFloat", -1000000, 1000000, &FVoxelBufferConversionUtilities::Int32ToFloat, VoxelBufferConversionUtilities_Int32ToFloat);
		RegisterConversion<FVoxelInt32Buffer, int32, double>("Int32ToDouble", -1000000, 1000000, &FVoxelBufferConversionUtilities::Int32ToDouble, VoxelBufferConversionUtilities_Int32ToDouble);
		// The range is plus or minus 2^40, about 1.1e12, so most values need more than 32 bits and
		// cannot be handled by an int32 conversion. Many also exceed the 24 significant bits of a
		// float and have to be rounded.
		RegisterConversion<FVoxelInt64Buffer, int64, float>("Int64ToFloat", int64(-1) << 40, int64(1) << 40, &FVoxelBufferConversionUtilities::Int64ToFloat, VoxelBufferConversionUtilities_Int64ToFloat);
		RegisterConversion<FVoxelInt64Buffer, int64, double>("Int64ToDouble", int64(-1) << 40, int64(1) << 40, &FVoxelBufferConversionUtilities::Int64ToDouble, VoxelBufferConversionUtilities_Int64ToDouble);
		RegisterConversion<FVoxelFloatBuffer, float, double>("FloatToDouble", -1.e6f, 1.e6f, &FVoxelBufferConversionUtilities::FloatToDouble, VoxelBufferConversionUtilities_FloatToDouble);
		RegisterConversion<FVoxelDoubleBuffer, double, float>("DoubleToFloat", -1.e6, 1.e6, &FVoxelBufferConversionUtilities::DoubleToFloat, VoxelBufferConversionUtilities_DoubleToFloat);
		// The one entry that tests rather than converts: the kernel writes a uint8 per float. The
		// range holds finite numbers only, so infinities and NaN are not part of the measurement.
		RegisterConversion<FVoxelFloatBuffer, float, uint8>("IsFinite", -1.e6f, 1.e6f, &FVoxelBufferMathUtilities::IsFinite, VoxelBufferMathUtilities_IsFinite);
	}
}

// Written out by hand instead of going through RegisterConversion, because its input is a zeroed
// buffer rather than a random range. Every element is therefore false.
static void BM_BooleanToInt32_Utility(benchmark::State& State)
{
	FVoxelBoolBuffer In;
	In.AllocateZeroed(NumElements);
	for (auto _ : State)
	{
		benchmark::DoNotOptimize(FVoxelBufferConversionUtilities::BooleanToInt32(In));
	}
	State.SetItemsProcessed(State.iterations() * NumElements);
}
BENCHMARK(BM_BooleanToInt32_Utility)->Unit(benchmark::kMicrosecond);

static void BM_BooleanToInt32_Kernel(benchmark::State& State)
{
	FVoxelBoolBuffer In;
	In.AllocateZeroed(NumElements);
	for (auto _ : State)
	{
		const TUniquePtr<int32[]> Out(new int32[NumElements]);
		// The bool buffer is read as one byte per element, so the kernel gets NumElements bytes
		// and writes four times as many.
		VoxelBufferConversionUtilities_BooleanToInt32(Read<uint8>(In), Out.Get(), NumElements);
		benchmark::ClobberMemory();
	}
	State.SetItemsProcessed(State.iterations() * NumElements);
}
BENCHMARK(BM_BooleanToInt32_Kernel)->Unit(benchmark::kMicrosecond);

// One item is a whole vector: each iteration does three million multiplications but counts one
// million items. The kernel version counts the same way, and changing one without the other would
// skew the comparison by a factor of three.
static void BM_Multiply_Utility(benchmark::State& State)
{
	const FVoxelVectorBuffer A = MakeRandomVectors();
	const FVoxelVectorBuffer B = MakeRandomVectors();
	for (auto _ : State)
	{
		benchmark::DoNotOptimize(FVoxelBufferMathUtilities::Multiply(A, B));
	}
	State.SetItemsProcessed(State.iterations() * NumElements);
}
BENCHMARK(BM_Multiply_Utility)->Unit(benchmark::kMicrosecond);

static void BM_Multiply_Kernel(benchmark::State& State)
{
	const FVoxelVectorBuffer A = MakeRandomVectors();
	const FVoxelVectorBuffer B = MakeRandomVectors();
	for (auto _ : State)
	{
		// Three fresh arrays per iteration, 12 MB in total, stand for the three component buffers
		// of a result vector. The kernel handles one component per call, so it is called once for
		// each.
		const TUniquePtr<float[]> X(new float[NumElements]), Y(new float[NumElements]), Z(new float[NumElements]);
		VoxelBufferMathUtilities_Multiply(Read<float>(A.X), false, Read<float>(B.X), false, X.Get(), NumElements);
		VoxelBufferMathUtilities_Multiply(Read<float>(A.Y), false, Read<float>(B.Y), false, Y.Get(), NumElements);
		VoxelBufferMathUtilities_Multiply(Read<float>(A.Z), false, Read<float>(B.Z), false, Z.Get(), NumElements);
		benchmark::ClobberMemory();
	}
	State.SetItemsProcessed(State.iterations() * NumElements);
}
BENCHMARK(BM_Multiply_Kernel)->Unit(benchmark::kMicrosecond);

static void BM_Length_Utility(benchmark::State& State)
{
	const FVoxelVectorBuffer A = MakeRandomVectors();
	for (auto _ : State)
	{
		benchmark::DoNotOptimize(FVoxelBufferMathUtilities::Length(A));
	}
	State.SetItemsProcessed(State.iterations() * NumElements);
}
BENCHMARK(BM_Length_Utility)->Unit(benchmark::kMicrosecond);

// Three inputs but a single output, so far less fresh memory is written per item than in Multiply
// or Normalize; their rates should not be compared with this one as if only the arithmetic
// differed.
static void BM_Length_Kernel(benchmark::State& State)
{
	const FVoxelVectorBuffer A = MakeRandomVectors();
	for (auto _ : State)
	{
		const TUniquePtr<float[]> Out(new float[NumElements]);
		VoxelBufferMathUtilities_Length_float3(Read<float>(A.X), false, Read<float>(A.Y), false, Read<float>(A.Z), false, Out.Get(), NumElements);
		benchmark::ClobberMemory();
	}
	State.SetItemsProcessed(State.iterations() * NumElements);
}
BENCHMARK(BM_Length_Kernel)->Unit(benchmark::kMicrosecond);

static void BM_Normalize_Utility(benchmark::State& State)
{
	const FVoxelVectorBuffer A = MakeRandomVectors();
	for (auto _ : State)
	{
		benchmark::DoNotOptimize(FVoxelBufferMathUtilities::Normalize(A));
	}
	State.SetItemsProcessed(State.iterations() * NumElements);
}
BENCHMARK(BM_Normalize_Utility)->Unit(benchmark::kMicrosecond);

// Unlike Multiply, one call reads all three components and writes all three, because each output
// depends on the length of the whole vector.
static void BM_Normalize_Kernel(benchmark::State& State)
{
	const FVoxelVectorBuffer A = MakeRandomVectors();
	for (auto _ : State)
	{
		const TUniquePtr<float[]> X(new float[NumElements]), Y(new float[NumElements]), Z(new float[NumElements]);
		VoxelBufferMathUtilities_Normalize_float3(Read<float>(A.X), false, Read<float>(A.Y), false, Read<float>(A.Z), false, X.Get(), Y.Get(), Z.Get(), NumElements);
		benchmark::ClobberMemory();
	}
	State.SetItemsProcessed(State.iterations() * NumElements);
}
BENCHMARK(BM_Normalize_Kernel)->Unit(benchmark::kMicrosecond);

// Rotation, translation and non-uniform scale all differ from the identity, so no part of the work
// is trivial. The axis is normalised because the axis and angle constructor of FQuat expects a
// unit vector; 0.7 is in radians. The utility, kernel and scalar benchmarks share this object so
// that they compute the same mapping.
static const FTransform GBenchmarkTransform(FQuat(FVector(1, 2, 3).GetSafeNormal(), 0.7), FVector(10, -20, 30), FVector(2, 0.5, 1.5));

static void BM_ApplyTransform_Utility(benchmark::State& State)
{
	const FVoxelVectorBuffer Positions = MakeRandomVectors();
	for (auto _ : State)
	{
		benchmark::DoNotOptimize(FVoxelBufferTransformUtilities::ApplyTransform(Positions, GBenchmarkTransform));
	}
	State.SetItemsProcessed(State.iterations() * NumElements);
}
BENCHMARK(BM_ApplyTransform_Utility)->Unit(benchmark::kMicrosecond);

// Where the utility's time goes: the kernel alone into fresh outputs.
static void BM_ApplyTransform_Kernel(benchmark::State& State)
{
	const FVoxelVectorBuffer Positions = MakeRandomVectors();
	const FTransform& Transform = GBenchmarkTransform;
	// The transform holds doubles and the kernel takes floats. Narrowing once, ahead of the loop,
	// keeps it out of the timing.
	const VoxelKernels::float3 Translation{float(Transform.GetTranslation().X), float(Transform.GetTranslation().Y), float(Transform.GetTranslation().Z)};
	// The quaternion is passed as X, Y, Z, W, with the real part last. Putting W first would still
	// compile, but would describe another rotation.
	const VoxelKernels::float4 Rotation{float(Transform.GetRotation().X), float(Transform.GetRotation().Y), float(Transform.GetRotation().Z), float(Transform.GetRotation().W)};
	const VoxelKernels::float3 Scale{float(Transform.GetScale3D().X), float(Transform.GetScale3D().Y), float(Transform.GetScale3D().Z)};
	for (auto _ : State)
	{
		const TUniquePtr<float[]> X(new float[NumElements]), Y(new float[NumElements]), Z(new float[NumElements]);
		VoxelBufferTransformUtilities_ApplyTransform(Read<float>(Positions.X), false, Read<float>(Positions.Y), false, Read<float>(Positions.Z), false,
			NumElements, Translation, Rotation, Scale, X.Get(), Y.Get(), Z.Get());
		benchmark::DoNotOptimize(X.Get());
		benchmark::ClobberMemory();
	}
	State.SetItemsProcessed(State.iterations() * NumElements);
}
BENCHMARK(BM_ApplyTransform_Kernel)->Unit(benchmark::kMicrosecond);

static void BM_ApplyTransform_ScalarLoop(benchmark::State& State)
{
	const FVoxelVectorBuffer Positions = MakeRandomVectors();
	// Converted to single precision once, so the loop computes in float as the kernel does instead
	// of paying for double arithmetic.
	const FTransform3f Transform(GBenchmarkTransform);
	for (auto _ : State)
	{
		const TUniquePtr<float[]> X(new float[NumElements]), Y(new float[NumElements]), Z(new float[NumElements]);
		for (int32 Index = 0; Index < NumElements; Index++)
		{
			// TransformPosition scales, then rotates, then translates. The point (0, 0, 0) is
			// unchanged by the first two steps and comes out as (10, -20, 30).
			const FVector3f Position = Transform.TransformPosition(FVector3f(Positions.X[Index], Positions.Y[Index], Positions.Z[Index]));
			X[Index] = Position.X;
			Y[Index] = Position.Y;
			Z[Index] = Position.Z;
		}
		// The loop is visible to the compiler, so each of the three arrays has to escape; an array
		// without this could have its stores removed as unread.
		benchmark::DoNotOptimize(X.Get());
		benchmark::DoNotOptimize(Y.Get());
		benchmark::DoNotOptimize(Z.Get());
	}
	State.SetItemsProcessed(State.iterations() * NumElements);
}
BENCHMARK(BM_ApplyTransform_ScalarLoop)->Unit(benchmark::kMicrosecond);

// The kernel and the scalar loop again, into outputs written once before timing and reused by
// every iteration: the compute alone, without the cost of fresh output pages both sides pay above.
static void BM_ApplyTransform_KernelWarmOutputs(benchmark::State& State)
{
	const FVoxelVectorBuffer Positions = MakeRandomVectors();
	const FTransform& Transform = GBenchmarkTransform;
	const VoxelKernels::float3 Translation{float(Transform.GetTranslation().X), float(Transform.GetTranslation().Y), float(Transform.GetTranslation().Z)};
	const VoxelKernels::float4 Rotation{float(Transform.GetRotation().X), float(Transform.GetRotation().Y), float(Transform.GetRotation().Z), float(Transform.GetRotation().W)};
	const VoxelKernels::float3 Scale{float(Transform.GetScale3D().X), float(Transform.GetScale3D().Y), float(Transform.GetScale3D().Z)};
	// The trailing () zeroes the arrays, which touches their pages before the clock starts.
	// Without it the memory would stay unwritten and the first iteration would still pay for the
	// page faults.
	const TUniquePtr<float[]> X(new float[NumElements]()), Y(new float[NumElements]()), Z(new float[NumElements]());
	for (auto _ : State)
	{
		VoxelBufferTransformUtilities_ApplyTransform(Read<float>(Positions.X), false, Read<float>(Positions.Y), false, Read<float>(Positions.Z), false,
			NumElements, Translation, Rotation, Scale, X.Get(), Y.Get(), Z.Get());
		benchmark::DoNotOptimize(X.Get());
		benchmark::ClobberMemory();
	}
	State.SetItemsProcessed(State.iterations() * NumElements);
}
BENCHMARK(BM_ApplyTransform_KernelWarmOutputs)->Unit(benchmark::kMicrosecond);

static void BM_ApplyTransform_ScalarLoopWarmOutputs(benchmark::State& State)
{
	const FVoxelVectorBuffer Positions = MakeRandomVectors();
	const FTransform3f Transform(GBenchmarkTransform);
	// Allocated outside the loop and zeroed just as for the kernel, so the two warm benchmarks
	// differ only in how they compute.
	const TUniquePtr<float[]> X(new float[NumElements]()), Y(new float[NumElements]()), Z(new float[NumElements]());
	for (auto _ : State)
	{
		for (int32 Index = 0; Index < NumElements; Index++)
		{
			const FVector3f Position = Transform.TransformPosition(FVector3f(Positions.X[Index], Positions.Y[Index], Positions.Z[Index]));
			X[Index] = Position.X;
			Y[Index] = Position.Y;
			Z[Index] = Position.Z;
		}
		benchmark::DoNotOptimize(X.Get());
		benchmark::ClobberMemory();
	}
	State.SetItemsProcessed(State.iterations() * NumElements);
}
BENCHMARK(BM_ApplyTransform_ScalarLoopWarmOutputs)->Unit(benchmark::kMicrosecond);

static void BM_Gradient3D_Utility(benchmark::State& State)
{
	const FVoxelVectorBuffer Positions = MakeRandomVectors();
	for (auto _ : State)
	{
		// The split is inside the timed loop, as its result is a new buffer that the collapse
		// consumes. Both calls must be given the same step, or the differences would be divided by
		// the wrong distance.
		const FVoxelVectorBuffer Split = FVoxelGradientUtilities::SplitPositions3D(Positions, 0.5f);
		// The samples stand for an evaluation: the split X coordinates.
		benchmark::DoNotOptimize(FVoxelGradientUtilities::CollapseGradient3D(Split.X, NumElements, 0.5f));
	}
	State.SetItemsProcessed(State.iterations() * NumElements);
}
BENCHMARK(BM_Gradient3D_Utility)->Unit(benchmark::kMicrosecond);

static void BM_Gradient3D_PlainLoop(benchmark::State& State)
{
	const FVoxelVectorBuffer Positions = MakeRandomVectors();
	// The step is not known when the loop is compiled, as for the utility.
	float Step = 0.5f;
	benchmark::DoNotOptimize(Step);
	// Samples lie half a step to each side, so the two samples of a pair are exactly one Step
	// apart, which is the divisor used below.
	const float H = Step * 0.5f;
	for (auto _ : State)
	{
		// Six samples per position, so six million floats per array. They are allocated per
		// iteration, like the buffers a utility returns.
		const TUniquePtr<float[]> SX(new float[6 * NumElements]), SY(new float[6 * NumElements]), SZ(new float[6 * NumElements]);
		for (int32 Index = 0; Index < NumElements; Index++)
		{
			const float X = Positions.X[Index];
			const float Y = Positions.Y[Index];
			const float Z = Positions.Z[Index];
			// The neighbours come as minus and plus pairs along X, then Y, then Z. The second loop
			// relies on this order when it subtracts entry 0 from 1, 2 from 3 and 4 from 5.
			const float NX[6] = {X - H, X + H, X, X, X, X};
			const float NY[6] = {Y, Y, Y - H, Y + H, Y, Y};
			const float NZ[6] = {Z, Z, Z, Z, Z - H, Z + H};
			for (int32 Neighbour = 0; Neighbour < 6; Neighbour++)
			{
				SX[6 * Index + Neighbour] = NX[Neighbour];
				SY[6 * Index + Neighbour] = NY[Neighbour];
				SZ[6 * Index + Neighbour] = NZ[Neighbour];
			}
		}
		const TUniquePtr<float[]> GX(new float[NumElements]), GY(new float[NumElements]), GZ(new float[NumElements]);
		for (int32 Index = 0; Index < NumElements; Index++)
		{
			// Only the X samples are differentiated, as if the evaluated function were f = x. For
			// X = 10 and Step = 0.5 they are 9.75, 10.25 and four times 10, so the gradient is
			// (0.5 / 0.5, 0, 0) = (1, 0, 0).
			const float* S = &SX[6 * Index];
			GX[Index] = (S[1] - S[0]) / Step;
			GY[Index] = (S[3] - S[2]) / Step;
			GZ[Index] = (S[5] - S[4]) / Step;
		}
		// SY and SZ are not read by the second loop. Letting them escape keeps the compiler from
		// dropping their part of the split, which the utility also performs.
		benchmark::DoNotOptimize(SY.Get());
		benchmark::DoNotOptimize(SZ.Get());
		benchmark::DoNotOptimize(GX.Get());
		benchmark::DoNotOptimize(GY.Get());
		benchmark::DoNotOptimize(GZ.Get());
	}
	State.SetItemsProcessed(State.iterations() * NumElements);
}
BENCHMARK(BM_Gradient3D_PlainLoop)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
	// The macros have already registered their benchmarks at this point; the conversions must be
	// added before the run starts.
	RegisterAll();
	return RunVoxelBenchmarks(argc, argv);
}
