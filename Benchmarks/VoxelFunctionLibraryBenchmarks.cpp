/*
 * Measures library functions by calling their native implementations directly, with argument
 * records built from reflection data. Register gives each benchmark a name and a closure; nothing
 * is measured until RunVoxelBenchmarks runs them. RegisterNative wraps an FNativeCall, which is
 * set up outside the timing and then run repeatedly, while RegisterReference times a plain loop
 * writing to a raw array. The curve, the sample times and the hash positions are function-local
 * statics built on first use, so a native function and its plain loop read the same data.
 */
#include "VoxelBenchmarkMain.h"
#include "Buffers/VoxelStructBuffers.h"
#include "FunctionLibraries/VoxelBasicFunctionLibrary.h"
#include "FunctionLibraries/VoxelCurveFunctionLibrary.h"
#include "FunctionLibraries/VoxelFunctionCallArguments.h"
#include "FunctionLibraries/VoxelMathFunctionLibrary.h"
#include "FunctionLibraries/VoxelNativeFunctionRegistration.h"
#include "Nodes/VoxelNode.h"
#include "PinTypes/VoxelRuntimeCurve.h"
#include "UObject/UnrealType.h"

#include <benchmark/benchmark.h>
#include <bit>
#include <cmath>
#include <malloc.h>
#include <random>

// The library functions through their native implementations, as graphs call them: SampleCurve's
// fast path against a plain loop doing the same segment search and cubic, and against its exact
// path; MakeVector and BreakVector at 1e3 and 1e6 elements, which must cost the same (no element
// is copied); HashPosition against a plain loop of the same hash. References allocate their
// output per call, as the functions must.
namespace
{
	constexpr int32 NumElements = 1000000;

	FVoxelFloatBuffer MakeRandom(const int32 Num, const float Min, const float Max, const uint32 Seed)
	{
		std::mt19937 Random(Seed);
		std::uniform_real_distribution<float> Distribution{Min, Max};
		FVoxelFloatBuffer Buffer;
		Buffer.Allocate(Num);
		for (int32 Index = 0; Index < Num; Index++)
		{
			Buffer.Edit(Index) = Distribution(Random);
		}
		return Buffer;
	}

	// One native call on records made once; the output records are emptied before each call, as
	// fresh records would be.
	struct FNativeCall
	{
		FVoxelNativeFunction Implementation = nullptr;
		TArray<FVoxelRuntimePinValue> Records;
		// Addresses of the elements of Records, which must therefore not grow after construction.
		// A copy of this struct would still point at the original's records.
		TArray<FVoxelRuntimePinValue*> Pointers;
		// Indices into Records of the values that the function writes.
		TArray<int32> Outputs;
		FVoxelNode Node;

		// Walks the function's properties in order, giving each output a fresh record and each
		// other property the next element of Inputs. Inputs therefore needs one value per input
		// parameter, in declaration order.
		FNativeCall(const UClass* Class, const TCHAR* Name, const TArray<FVoxelRuntimePinValue>& Inputs)
		{
			const UFunction* Function = Class->FindFunctionByName(FName(Name));
			check(Function);
			Implementation = FVoxelNativeFunctionRegistration::FindImplementation(Function);
			check(Implementation);
			int32 Input = 0;
			for (const FProperty* Property : Function->GetOwnProperties())
			{
				// Unreal also sets CPF_OutParm on const reference parameters; the CPF_ConstParm
				// test keeps those as inputs.
				const bool bOutput = Property->HasAnyPropertyFlags(CPF_ReturnParm) ||
					(Property->HasAnyPropertyFlags(CPF_OutParm) && !Property->HasAnyPropertyFlags(CPF_ConstParm));
				if (bOutput)
				{
					Outputs.Add(Records.Num());
					Records.Add(FVoxelFunctionCallArguments::MakeOutput(FVoxelPinType::MakeFromFunctionProperty(*Property)));
				}
				else
				{
					Records.Add(Inputs[Input++]);
				}
			}
			// Done in a second pass because adding to Records can reallocate it and leave earlier
			// addresses dangling.
			for (FVoxelRuntimePinValue& Record : Records)
			{
				Pointers.Add(&Record);
			}
		}

		void Run()
		{
			for (const int32 Output : Outputs)
			{
				FVoxelBuffer& Result = FVoxelFunctionCallArguments::EditBuffer<FVoxelBuffer>(Records[Output]);
				// The replacement has the same inner type, so the record keeps its type and loses
				// only its elements. This happens inside the timing.
				Result.MoveFrom(*FVoxelBuffer::MakeEmpty(Result.GetInnerType()));
			}
			Implementation(FVoxelFunctionCallContext(&Node, nullptr), Pointers.GetData(), Pointers.Num());
			benchmark::DoNotOptimize(Records.Last().GetBuffer());
		}
	};

	void RegisterNative(const char* Name, const UClass* Class, const TCHAR* Function, TFunction<TArray<FVoxelRuntimePinValue>()> MakeInputs, const int32 Num)
	{
		// The closure runs after Register has returned, so it captures by value. Function is
		// captured as a bare pointer and has to be a string literal or live as long.
		benchmark::RegisterBenchmark(Name, [=](benchmark::State& State)
		{
			FNativeCall Call(Class, Function, MakeInputs());
			for (auto _ : State)
			{
				Call.Run();
				benchmark::ClobberMemory();
			}
			State.SetItemsProcessed(State.iterations() * Num);
		})->Unit(benchmark::kMicrosecond);
	}

	template <typename LambdaType>
	void RegisterReference(const char* Name, LambdaType Body)
	{
		benchmark::RegisterBenchmark(Name, [=](benchmark::State& State)
		{
			for (auto _ : State)
			{
				// One 32-bit word per element, left uninitialised, so Body must write all
				// NumElements of them. The same storage serves float and uint32 results.
				const TUniquePtr<uint32[]> Out(new uint32[NumElements]);
				Body(Out.Get());
				benchmark::DoNotOptimize(Out.Get());
				benchmark::ClobberMemory();
			}
			State.SetItemsProcessed(State.iterations() * NumElements);
		})->Unit(benchmark::kMicrosecond);
	}

	// Six cubic keys with tangents and constant extrapolation: eight fast keys.
	const TSharedRef<FVoxelRuntimeCurve>& GetCurve()
	{
		static const TSharedRef<FVoxelRuntimeCurve> Curve = []
		{
			FRichCurve Source;
			const float Times[] = {0.f, 0.2f, 0.45f, 0.5f, 0.8f, 1.f};
			for (int32 Index = 0; Index < 6; Index++)
			{
				FRichCurveKey& Key = Source.Keys.Emplace_GetRef();
				Key.Time = Times[Index];
				// The values cycle through -0.5, 0.5 and 1.5. Arrive and leave tangents have
				// opposite signs from the second key on, so the slope jumps at the inner keys.
				Key.Value = float(Index % 3) - 0.5f;
				Key.InterpMode = ERichCurveInterpMode::RCIM_Cubic;
				Key.ArriveTangent = 0.5f * Index;
				Key.LeaveTangent = -0.25f * Index;
			}
			const TSharedRef<FVoxelRuntimeCurve> NewCurve = MakeShared<FVoxelRuntimeCurve>(TEXT("Inline Curve"));
			NewCurve->SetCurve(Source, false);
			return NewCurve;
		}();
		return Curve;
	}
	const FVoxelFloatBuffer& CurveTimes()
	{
		// The keys span 0 to 1, so about a seventh of the samples fall before the first key and a
		// seventh after the last.
		static const FVoxelFloatBuffer Buffer = MakeRandom(NumElements, -0.2f, 1.2f, 1);
		return Buffer;
	}

	TArray<FVoxelRuntimePinValue> SampleInputs(const bool bFast)
	{
		// A copy, since the shared buffer is const and the record takes its buffer by move.
		FVoxelFloatBuffer Times = CurveTimes();
		FVoxelRuntimeCurveRef Ref;
		Ref.Curve = GetCurve();
		return {FVoxelRuntimePinValue::Make(MoveTemp(Times)), FVoxelRuntimePinValue::Make(Ref), FVoxelRuntimePinValue::Make(bFast)};
	}

	// The segment search and evaluation of the fast path, written as a plain loop.
	void SampleCurvePlainLoop(float* Out)
	{
		const TArray<FVoxelFastCurveKey>& Keys = GetCurve()->GetData()->Keys;
		const FVoxelFastCurveKey* K = Keys.GetData();
		const int32 NumKeys = Keys.Num();
		const float* Times = static_cast<const float*>(CurveTimes().GetRawData());
		for (int32 Index = 0; Index < NumElements; Index++)
		{
			const float X = Times[Index];
			int32 Segment = 0;
			// Has no early exit: as key times ascend, the last key at or before X wins, and an X
			// before them all stays in segment 0. Stopping at NumKeys - 2 keeps Segment + 1 in
			// range; with eight keys, Segment is at most 6.
			for (int32 Key = 1; Key < NumKeys - 1; Key++)
			{
				if (K[Key].Time <= X)
				{
					Segment = Key;
				}
			}
			const FVoxelFastCurveKey& A = K[Segment];
			const FVoxelFastCurveKey& B = K[Segment + 1];
			const float DeltaTime = B.Time - A.Time;
			const float T = (X - A.Time) / DeltaTime;
			float Value;
			if (A.Mode == 0)
			{
				Value = A.Value;
			}
			else if (A.Mode == 1)
			{
				Value = B.Value * T + A.Value * (1.f - T);
			}
			else
			{
				// Turns the two tangents into Bezier control points a third of the way in from
				// each end. With values 0.5 and 1.5, tangents -0.25 and 1 and a DeltaTime of 0.25,
				// P1 is about 0.479 and P2 about 1.417; the value at T = 0.5 is then about 0.961.
				const float P0 = A.Value;
				const float P1 = A.Value + A.LeaveTangent * DeltaTime * 0.33333334f;
				const float P2 = B.Value - B.ArriveTangent * DeltaTime * 0.33333334f;
				const float P3 = B.Value;
				// Repeated linear interpolation (de Casteljau) reduces four points to three, then
				// two, then one.
				const float Q0 = P0 + (P1 - P0) * T;
				const float Q1 = P1 + (P2 - P1) * T;
				const float Q2 = P2 + (P3 - P2) * T;
				const float R0 = Q0 + (Q1 - Q0) * T;
				const float R1 = Q1 + (Q2 - Q1) * T;
				Value = R0 + (R1 - R0) * T;
			}
			Out[Index] = Value;
		}
	}

	FVoxelVectorBuffer Positions(const int32 Num)
	{
		FVoxelVectorBuffer Result;
		Result.X = MakeRandom(Num, -1000.f, 1000.f, 2);
		Result.Y = MakeRandom(Num, -1000.f, 1000.f, 3);
		Result.Z = MakeRandom(Num, -1000.f, 1000.f, 4);
		return Result;
	}
	const FVoxelVectorBuffer& HashPositions()
	{
		static const FVoxelVectorBuffer Buffer = Positions(NumElements);
		return Buffer;
	}

	// Each step is reversible, so distinct inputs give distinct results; zero maps to zero.
	FORCEINLINE uint64 FMix64(uint64 S)
	{
		S ^= S >> 33;
		S *= 0xff51afd7ed558ccdull;
		S ^= S >> 33;
		S *= 0xc4ceb9fe1a85ec53ull;
		return S ^ (S >> 33);
	}
	// S must be from 1 to 31: with 0, the right shift would be by 32, which is undefined.
	FORCEINLINE uint32 Rotl(const uint32 V, const int32 S) { return (V << S) | (V >> (32 - S)); }

	// The same rounding and hash on three plain arrays, at two decimals and seed 42.
	void HashPositionPlainLoop(uint32* Out)
	{
		const float* X = static_cast<const float*>(HashPositions().X.GetRawData());
		const float* Y = static_cast<const float*>(HashPositions().Y.GetRawData());
		const float* Z = static_cast<const float*>(HashPositions().Z.GetRawData());
		const float Scale = 100.f;
		const float InvScale = 1.f / Scale;
		const uint64 SeedMix = FMix64(42);
		for (int32 Index = 0; Index < NumElements; Index++)
		{
			uint32 H = 0xecaa0261u;
			for (const float C : {X[Index], Y[Index], Z[Index]})
			{
				// Rounds to hundredths: 1.234 becomes 123.4, then 123, then 1.23. Hashing the bits
				// needs equal values to have equal bits, and adding 0.5 before floor ensures that
				// a zero result is never negative zero.
				uint32 K = std::bit_cast<uint32>(std::floor(C * Scale + 0.5f) * InvScale);
				K *= 0xcc9e2d51u;
				K = Rotl(K, 15);
				K *= 0x1b873593u;
				H ^= K;
				H = Rotl(H, 13) * 5 + 0xe6546b64u;
			}
			Out[Index] = uint32(FMix64(SeedMix ^ FMix64(uint64(H ^ 3u))));
		}
	}

	void Register()
	{
		const UClass* Curve = UVoxelCurveFunctionLibrary::StaticClass();
		const UClass* Math = UVoxelMathFunctionLibrary::StaticClass();
		const UClass* Basic = UVoxelBasicFunctionLibrary::StaticClass();

		RegisterNative("SampleCurve/Fast", Curve, TEXT("SampleCurve"), [] { return SampleInputs(true); }, NumElements);
		RegisterReference("SampleCurve/PlainLoop", [](uint32* Out) { SampleCurvePlainLoop(reinterpret_cast<float*>(Out)); });
		RegisterNative("SampleCurve/Exact", Curve, TEXT("SampleCurve"), [] { return SampleInputs(false); }, NumElements);

		// If a call costs the same at both sizes, items per second differ a thousandfold; compare
		// the time per call instead.
		for (const int32 Num : {1000, NumElements})
		{
			const std::string Suffix = Num == 1000 ? "/1e3" : "/1e6";
			RegisterNative(("MakeVector" + Suffix).c_str(), Math, TEXT("MakeVector"), [Num]
			{
				const FVoxelVectorBuffer Vector = Positions(Num);
				FVoxelFloatBuffer X = Vector.X, Y = Vector.Y, Z = Vector.Z;
				return TArray<FVoxelRuntimePinValue>{FVoxelRuntimePinValue::Make(MoveTemp(X)), FVoxelRuntimePinValue::Make(MoveTemp(Y)), FVoxelRuntimePinValue::Make(MoveTemp(Z))};
			}, Num);
			RegisterNative(("BreakVector" + Suffix).c_str(), Math, TEXT("BreakVector"), [Num]
			{
				FVoxelVectorBuffer Vector = Positions(Num);
				return TArray<FVoxelRuntimePinValue>{FVoxelRuntimePinValue::Make(MoveTemp(Vector))};
			}, Num);
		}

		RegisterNative("HashPosition/Native", Basic, TEXT("HashPosition"), []
		{
			FVoxelVectorBuffer Vector = HashPositions();
			// Seed 42 and 2 decimals must match FMix64(42) and the Scale of 100 in
			// HashPositionPlainLoop.
			return TArray<FVoxelRuntimePinValue>{FVoxelRuntimePinValue::Make(MoveTemp(Vector)), FVoxelRuntimePinValue::Make(FVoxelSeed(42)), FVoxelRuntimePinValue::Make(2)};
		}, NumElements);
		RegisterReference("HashPosition/PlainLoop", HashPositionPlainLoop);
	}
}

int main(int argc, char** argv)
{
	// Both settings precede the allocation of benchmark buffers. A buffer of NumElements floats
	// takes 4 MB, against thresholds of 256 MiB and 1 GiB.
	mallopt(M_MMAP_THRESHOLD, 256 << 20);
	mallopt(M_TRIM_THRESHOLD, 1024 << 20);
	Register();
	return RunVoxelBenchmarks(argc, argv);
}
