#include "VoxelBenchmarkMain.h"
#include "FunctionLibraries/VoxelAutocastFunctionLibrary.h"
#include "Nodes/VoxelNode.h"
#include "Kernels/VoxelBufferConversionUtilitiesKernels.h"
#include "Kernels/VoxelMathFunctionLibraryKernels.h"
#include "Buffers/VoxelBufferUtilities.h"
#include "FunctionLibraries/VoxelFunctionCallArguments.h"
#include "FunctionLibraries/VoxelNativeFunctionRegistration.h"
#include "UObject/UnrealType.h"
#include "Graph/VoxelTestBuffers.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

// The autocast functions through their native implementations, as graphs call them: each kind of
// conversion over 1e6 elements against the kernel or the plain loop doing the same work on
// outputs allocated per call (as the conversion must); storage-sharing conversions at 1e3 and
// 1e6 elements, which must cost the same; and a one-element call through the native path
// against the same call through the exec thunk with its parameter block.
namespace
{
	constexpr int32 NumElements = 1000000;

	using VoxelTestBuffers::MakeRandomBuffer;

	template <typename T>
	const T* Read(const FVoxelTerminalBuffer& Buffer)
	{
		return static_cast<const T*>(Buffer.GetRawData());
	}

	UFunction* GetFunction(const TCHAR* Name)
	{
		return UVoxelAutocastFunctionLibrary::StaticClass()->FindFunctionByName(FName(Name));
	}

	// One call of a function's native implementation on records made once, as the graph's call
	// step hands them over. The output record keeps each result until the next call; over many
	// elements it is released first, as a fresh record would be, so that the allocator may hand
	// the same memory out again as it does for the references.
	struct FNativeCall
	{
		FVoxelNativeFunction Implementation = nullptr;
		TArray<FVoxelRuntimePinValue> Records;
		TArray<FVoxelRuntimePinValue*> Pointers;
		FVoxelNode Node;

		FNativeCall(const TCHAR* Name, const TArray<const FVoxelBuffer*>& Inputs)
		{
			const UFunction* Function = GetFunction(Name);
			Implementation = FVoxelNativeFunctionRegistration::FindImplementation(Function);
			for (const FVoxelBuffer* Input : Inputs)
			{
				const TSharedRef<FVoxelBuffer> Copy = FVoxelBuffer::MakeEmpty(Input->GetInnerType());
				Input->GetStruct()->CopyScriptStruct(&*Copy, Input);
				Records.Add(FVoxelRuntimePinValue::Make(MoveTemp(*Copy)));
			}
			Records.Add(FVoxelFunctionCallArguments::MakeOutput(FVoxelPinType::MakeFromFunctionProperty(*Function->GetReturnProperty())));
			for (FVoxelRuntimePinValue& Record : Records)
			{
				Pointers.Add(&Record);
			}
		}

		const FVoxelBuffer& Run(const bool bReleaseResult)
		{
			if (bReleaseResult)
			{
				FVoxelBuffer& Result = FVoxelFunctionCallArguments::EditBuffer<FVoxelBuffer>(Records.Last());
				Result.MoveFrom(*FVoxelBuffer::MakeEmpty(Result.GetInnerType()));
			}
			Implementation(FVoxelFunctionCallContext(&Node, nullptr), Pointers.GetData(), Pointers.Num());
			return *Records.Last().GetBuffer();
		}
	};

	void RegisterNative(const char* Name, const TCHAR* Function, TFunction<TArray<const FVoxelBuffer*>()> MakeInputs, const int32 Num = NumElements)
	{
		benchmark::RegisterBenchmark(Name, [=](benchmark::State& State)
		{
			FNativeCall Call(Function, MakeInputs());
			for (auto _ : State)
			{
				benchmark::DoNotOptimize(&Call.Run(Num > 1));
				benchmark::ClobberMemory();
			}
			State.SetItemsProcessed(State.iterations() * Num);
		})->Unit(benchmark::kMicrosecond);
	}

	template <typename OutType, typename LambdaType>
	void RegisterReference(const char* Name, LambdaType Body)
	{
		benchmark::RegisterBenchmark(Name, [=](benchmark::State& State)
		{
			for (auto _ : State)
			{
				const TUniquePtr<OutType[]> Out(new OutType[NumElements]);
				Body(Out.Get());
				benchmark::DoNotOptimize(Out.Get());
				benchmark::ClobberMemory();
			}
			State.SetItemsProcessed(State.iterations() * NumElements);
		})->Unit(benchmark::kMicrosecond);
	}

	const FVoxelInt32Buffer& Ints()
	{
		static const FVoxelInt32Buffer Buffer = MakeRandomBuffer<FVoxelInt32Buffer>(NumElements, -1000000, 1000000);
		return Buffer;
	}
	const FVoxelInt64Buffer& Int64s()
	{
		static const FVoxelInt64Buffer Buffer = MakeRandomBuffer<FVoxelInt64Buffer>(NumElements, -4.e9, 4.e9);
		return Buffer;
	}
	const FVoxelIntPointBuffer& IntPoints()
	{
		static const FVoxelIntPointBuffer Buffer = []
		{
			FVoxelIntPointBuffer Result;
			Result.X = Ints();
			Result.Y = MakeRandomBuffer<FVoxelInt32Buffer>(NumElements, -1000, 1000);
			return Result;
		}();
		return Buffer;
	}
	const FVoxelVectorBuffer& Vectors()
	{
		static const FVoxelVectorBuffer Buffer = []
		{
			FVoxelVectorBuffer Result;
			Result.X = MakeRandomBuffer<FVoxelFloatBuffer>(NumElements, -1.f, 1.f);
			Result.Y = MakeRandomBuffer<FVoxelFloatBuffer>(NumElements, -1.f, 1.f);
			Result.Z = MakeRandomBuffer<FVoxelFloatBuffer>(NumElements, -1.f, 1.f);
			return Result;
		}();
		return Buffer;
	}

	void RegisterConversions()
	{
		// Widening.
		RegisterNative("Widening/Int32ToDouble/Native", TEXT("Int32ToDouble"), [] { return TArray<const FVoxelBuffer*>{&Ints()}; });
		RegisterReference<double>("Widening/Int32ToDouble/Kernel", [](double* Out)
		{
			VoxelBufferConversionUtilities_Int32ToDouble(Read<int32>(Ints()), Out, NumElements);
		});

		// Narrowing with clamp.
		RegisterNative("Narrowing/Int64ToInt32/Native", TEXT("Int64ToInt32"), [] { return TArray<const FVoxelBuffer*>{&Int64s()}; });
		// The conversion utility the native implementation calls, alone: what the path itself adds.
		benchmark::RegisterBenchmark("Narrowing/Int64ToInt32/Utility", [](benchmark::State& State)
		{
			for (auto _ : State)
			{
				benchmark::DoNotOptimize(FVoxelBufferConversionUtilities::Int64ToInt32(Int64s()).GetRawData());
				benchmark::ClobberMemory();
			}
			State.SetItemsProcessed(State.iterations() * NumElements);
		})->Unit(benchmark::kMicrosecond);
		RegisterReference<int32>("Narrowing/Int64ToInt32/PlainLoop", [](int32* Out)
		{
			const int64* In = Read<int64>(Int64s());
			for (int32 Index = 0; Index < NumElements; Index++)
			{
				Out[Index] = int32(FMath::Clamp<int64>(In[Index], MIN_int32, MAX_int32));
			}
		});

		// Two components converted, the third an extra input.
		RegisterNative("TwoDToThreeD/IntPointToVector/Native", TEXT("IntPointToVector"), []
		{
			static const FVoxelFloatBuffer Z = MakeRandomBuffer<FVoxelFloatBuffer>(NumElements, -1.f, 1.f);
			return TArray<const FVoxelBuffer*>{&IntPoints(), &Z};
		});
		RegisterReference<float>("TwoDToThreeD/IntPointToVector/Kernel", [](float* OutX)
		{
			const TUniquePtr<float[]> OutY(new float[NumElements]);
			VoxelBufferConversionUtilities_Int32ToFloat(Read<int32>(IntPoints().X), OutX, NumElements);
			VoxelBufferConversionUtilities_Int32ToFloat(Read<int32>(IntPoints().Y), OutY.Get(), NumElements);
			benchmark::DoNotOptimize(OutY.Get());
		});

		// Normal encode.
		RegisterNative("NormalEncode/VectorToNormal/Native", TEXT("VectorToNormal"), [] { return TArray<const FVoxelBuffer*>{&Vectors()}; });
		RegisterReference<VoxelKernels::FVoxelOctahedron>("NormalEncode/VectorToNormal/Kernel", [](VoxelKernels::FVoxelOctahedron* Out)
		{
			VoxelMathFunctionLibrary_MakeNormal(Read<float>(Vectors().X), 0, Read<float>(Vectors().Y), 0, Read<float>(Vectors().Z), 0, Out, NumElements);
		});

		// Storage sharing: no element is touched, whatever the count.
		for (const int32 Num : {1000, NumElements})
		{
			RegisterNative(Num == 1000 ? "Sharing/DoubleToDoubleVector/1e3" : "Sharing/DoubleToDoubleVector/1e6", TEXT("DoubleToDoubleVector"), [Num]
			{
				static TMap<int32, FVoxelDoubleBuffer> Values;
				Values.Add(Num, MakeRandomBuffer<FVoxelDoubleBuffer>(Num, -1.0, 1.0));
				return TArray<const FVoxelBuffer*>{&Values[Num]};
			}, Num);
			RegisterNative(Num == 1000 ? "Sharing/LinearColorToVector/1e3" : "Sharing/LinearColorToVector/1e6", TEXT("LinearColorToVector"), [Num]
			{
				static TMap<int32, FVoxelLinearColorBuffer> Values;
				FVoxelLinearColorBuffer& Color = Values.Add(Num);
				Color.R = MakeRandomBuffer<FVoxelFloatBuffer>(Num, 0.f, 1.f);
				Color.G = Color.R;
				Color.B = Color.R;
				Color.A = Color.R;
				return TArray<const FVoxelBuffer*>{&Color};
			}, Num);
		}
	}

	void RegisterCallPaths()
	{
		static const FVoxelInt32Buffer One = MakeRandomBuffer<FVoxelInt32Buffer>(1, -10, 10);
		RegisterNative("OneElement/Int32ToFloat/Native", TEXT("Int32ToFloat"), [] { return TArray<const FVoxelBuffer*>{&One}; }, 1);
		benchmark::RegisterBenchmark("OneElement/Int32ToFloat/ExecThunk", [](benchmark::State& State)
		{
			UVoxelAutocastFunctionLibrary* Library = NewObject<UVoxelAutocastFunctionLibrary>();
			Library->AddToRoot();
			FVoxelNode Node;
			Library->Node = &Node;
			UFunction* Function = GetFunction(TEXT("Int32ToFloat"));
			const FProperty* Input = Function->GetOwnProperties()[0];
			const FProperty* Return = Function->GetReturnProperty();
			FVoxelFloatBuffer Result;
			for (auto _ : State)
			{
				// The parameter block a reflected call is made with, from the input to the result.
				alignas(16) uint8 Parms[256];
				Function->InitializeStruct(Parms);
				Input->CopyCompleteValue(Input->ContainerPtrToValuePtr<void>(Parms), &One);
				Library->ProcessEvent(Function, Parms);
				Result = MoveTemp(*Return->ContainerPtrToValuePtr<FVoxelFloatBuffer>(Parms));
				Function->DestroyStruct(Parms);
				benchmark::DoNotOptimize(Result.GetRawData());
			}
			State.SetItemsProcessed(State.iterations());
		});
	}
}

int main(int argc, char** argv)
{
	// Blocks of a megabyte and more stay in the heap whatever was freed before, so that no
	// benchmark pays page faults another one's history spared it.
	mallopt(M_MMAP_THRESHOLD, 256 << 20);
	mallopt(M_TRIM_THRESHOLD, 1024 << 20);
	RegisterConversions();
	RegisterCallPaths();
	return RunVoxelBenchmarks(argc, argv);
}
