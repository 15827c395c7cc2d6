/*
 * Turns a curve asset into a runtime curve reference and samples it at a buffer of times. Sampling
 * has two routes: the curve's own Eval for each element, or one kernel call over a prepared array
 * of keys. Errors and curves with fewer than two keys give a one-element buffer on the fast route,
 * so callers can't rely on the result having as many elements as the input.
 */
#include "FunctionLibraries/VoxelCurveFunctionLibrary.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Runtime/VoxelGraphQuery.h"
#include "FunctionLibraries/VoxelFunctionCallArguments.h"
#include "FunctionLibraries/VoxelNativeFunctionRegistration.h"
#include "Kernels/VoxelCurveFunctionLibraryKernels.h"

// SampleCurve hands its key array to the kernel through a reinterpret_cast, so both structs must
// agree in size and in the place of these fields. A change to one struct alone stops the build
// here.
static_assert(offsetof(FVoxelFastCurveKey, Time) == offsetof(VoxelKernels::FRichCurveKey, Time));
static_assert(offsetof(FVoxelFastCurveKey, LeaveTangent) == offsetof(VoxelKernels::FRichCurveKey, LeaveTangent));
static_assert(offsetof(FVoxelFastCurveKey, Mode) == offsetof(VoxelKernels::FRichCurveKey, InterpMode));
static_assert(sizeof(FVoxelFastCurveKey) == sizeof(VoxelKernels::FRichCurveKey));

namespace VoxelCurve
{
	FVoxelFloatBuffer MakeConstant(const float Value)
	{
		FVoxelFloatBuffer Result;
		Result.Allocate(1);
		Result.Edit(0) = Value;
		return Result;
	}

	FVoxelRuntimeCurveRef MakeCurveFromAsset(const FVoxelFunctionCallBase& Caller, const FVoxelCurveRef& Asset)
	{
		if (!Asset.Curve)
		{
			Caller.RaiseError(TEXT("{0}: Curve is null"));
			return {};
		}
		FVoxelRuntimeCurveRef Result;
		Result.Curve = Asset.Curve;
		return Result;
	}

	FVoxelFloatBuffer SampleCurve(const FVoxelFunctionCallBase& Caller, const FVoxelFloatBuffer& Value, const FVoxelRuntimeCurveRef& Curve, const bool bFastCurve)
	{
		// The shared pointer is held for the whole call, which keeps the keys alive while the loop
		// or the kernel reads them.
		const TSharedPtr<const FVoxelRuntimeCurve::FData> Data = Curve.Curve ? Curve.Curve->GetData() : nullptr;
		if (!Data)
		{
			Caller.RaiseError(TEXT("{0}: Curve is null"));
			return MakeConstant(0.f);
		}

		// On every path, so that the graph is evaluated again when the curve changes.
		if (Caller.Query)
		{
			// Curve.Curve can be dereferenced here because a null one has already left through the
			// missing Data above.
			Caller.Query->Context.DependencyCollector.AddDependency(*Curve.Curve->Dependency);
		}

		const int32 Num = Value.Num();
		const float* Times = static_cast<const float*>(Value.GetRawData());
		FVoxelFloatBuffer Result;
		if (!bFastCurve)
		{
			Result.Allocate(Num);
			float* Values = static_cast<float*>(Result.GetRawData());
			for (int32 Index = 0; Index < Num; Index++)
			{
				Values[Index] = Data->Curve->Eval(Times[Index], 0.f);
			}
			return Result;
		}

		// Only the fast route depends on the prepared keys, so a preparation error doesn't stop
		// the Eval route above.
		if (!Data->Error.IsEmpty())
		{
			Caller.RaiseError(TEXT("{0}: {1}"), Data->Error);
			return MakeConstant(0.f);
		}
		// With no key or one key the curve is flat, and a single element is enough. The kernel
		// below therefore gets at least two keys.
		if (Data->Keys.Num() == 0)
		{
			return MakeConstant(Data->DefaultValue);
		}
		if (Data->Keys.Num() == 1)
		{
			return MakeConstant(Data->Keys[0].Value);
		}
		Result.Allocate(Num);
		VoxelCurveFunctionLibrary_SampleCurve(
			reinterpret_cast<const VoxelKernels::FRichCurveKey*>(Data->Keys.GetData()), Data->Keys.Num(),
			Times, Num, static_cast<float*>(Result.GetRawData()));
		return Result;
	}
}

FVoxelRuntimeCurveRef UVoxelCurveFunctionLibrary::MakeCurveFromAsset(const FVoxelCurveRef& Asset) const
{
	return VoxelCurve::MakeCurveFromAsset(*this, Asset);
}

FVoxelFloatBuffer UVoxelCurveFunctionLibrary::SampleCurve(const FVoxelFloatBuffer& Value, const FVoxelRuntimeCurveRef& Curve, const bool bFastCurve) const
{
	return VoxelCurve::SampleCurve(*this, Value, Curve, bFastCurve);
}

static const FVoxelNativeFunctionRegistration GVoxelCurveRegistration_MakeCurveFromAsset(&UVoxelCurveFunctionLibrary::StaticClass, TEXT("MakeCurveFromAsset"), &FVoxelFunctionCallArguments::CallBody<&VoxelCurve::MakeCurveFromAsset>);
static const FVoxelNativeFunctionRegistration GVoxelCurveRegistration_SampleCurve(&UVoxelCurveFunctionLibrary::StaticClass, TEXT("SampleCurve"), &FVoxelFunctionCallArguments::CallBody<&VoxelCurve::SampleCurve>);
