/*
 * Gives voxel graphs the sculpt height, validity and distance that a query carries as parameters.
 * The library's two methods forward to free functions, and the same free functions are registered
 * by name for native calls, so both routes give the same result. When a query is split into
 * branches, the Split functions divide the carried buffers by the same splitter, so that each
 * value stays with its point. The parameter has to be on the query before a getter runs, otherwise
 * the getter raises an error on its caller.
 */
#include "Sculpt/VoxelSculptGraphFunctionLibrary.h"

#include "Buffers/VoxelBufferSplitter.h"
#include "FunctionLibraries/VoxelFunctionCallArguments.h"
#include "FunctionLibraries/VoxelNativeFunctionRegistration.h"
#include "Runtime/VoxelGraphEnvironment.h"
#include "Runtime/VoxelGraphQuery.h"

namespace
{
	template <typename BufferType>
	void SplitForm(const TVoxelPositionForm<BufferType>& Source, const FVoxelBufferSplitter& Splitter, const TFunctionRef<TVoxelPositionForm<BufferType>&(int32)> GetOutput)
	{
		// An unset source leaves the outputs as they are, so a missing value is not turned into an
		// empty buffer that counts as set.
		if (!Source.IsSet())
		{
			return;
		}
		const BufferType& Buffer = Source.Get();
		TArray<FVoxelBuffer*, TInlineAllocator<8>> Buffers;
		// Indexed by output number, with null for outputs that are not valid: if only 0 and 2 of
		// three are valid, slot 1 stays null.
		Buffers.SetNumZeroed(Splitter.NumOutputs);
		for (const int32 Output : Splitter.ValidOutputs)
		{
			TVoxelPositionForm<BufferType>& Form = GetOutput(Output);
			// The form is set to an empty buffer first, so that Get() has a buffer whose address
			// the splitter can fill.
			Form.Set({});
			Buffers[Output] = &Form.Get();
		}
		// A preview may wire values of another count than the query's points: the branches get
		// nothing rather than elements of other points.
		if (Buffer.Num() > 1 && Buffer.Num() != Splitter.Num)
		{
			// With 8 points, a buffer of 8 values or of 1 goes on to the split, while one of 5
			// stops here and leaves the valid branches set but empty.
			return;
		}
		Buffer.Split(Splitter, Buffers);
	}

	const FVoxelGraphParameters::FHeightSculpt* FindHeightSculpt(const FVoxelFunctionCallBase& Caller)
	{
		return Caller.Query ? Caller.Query->FindParameter<FVoxelGraphParameters::FHeightSculpt>() : nullptr;
	}

	bool IsPreview(const FVoxelFunctionCallBase& Caller)
	{
		return Caller.Query && Caller.Query->Context.Environment.bIsPreviewScene;
	}
}

void FVoxelGraphParameters::FHeightSculpt::Split(const FHeightSculpt& Source, const FVoxelBufferSplitter& Splitter, FHeightSculpt* const* Outputs, int32)
{
	// Outputs is dereferenced for valid outputs only, as SplitForm asks for no others.
	SplitForm<FVoxelFloatBuffer>(Source.Height, Splitter, [&](const int32 Output) -> TVoxelPositionForm<FVoxelFloatBuffer>& { return Outputs[Output]->Height; });
	SplitForm<FVoxelBoolBuffer>(Source.IsValid, Splitter, [&](const int32 Output) -> TVoxelPositionForm<FVoxelBoolBuffer>& { return Outputs[Output]->IsValid; });
}

void FVoxelGraphParameters::FVolumeSculpt::Split(const FVolumeSculpt& Source, const FVoxelBufferSplitter& Splitter, FVolumeSculpt* const* Outputs, int32)
{
	SplitForm<FVoxelFloatBuffer>(Source.Distance, Splitter, [&](const int32 Output) -> TVoxelPositionForm<FVoxelFloatBuffer>& { return Outputs[Output]->Distance; });
}

namespace VoxelSculptGraphFunctions
{
	void GetPreviousHeight(const FVoxelFunctionCallBase& Caller, FVoxelFloatBuffer& Height, FVoxelBoolBuffer& IsValid)
	{
		const FVoxelGraphParameters::FHeightSculpt* Sculpt = FindHeightSculpt(Caller);
		if (!Sculpt)
		{
			// On this path Height and IsValid keep whatever the caller passed in.
			Caller.RaiseError(IsPreview(Caller)
				? TEXT("{0}: No Height Sculpt Preview Data in Editor Graph found")
				: TEXT("{0}: No height sculpt data"));
			return;
		}
		// A parameter whose form was never set gives an empty buffer and no error; only a missing
		// parameter is an error.
		Height = Sculpt->Height.IsSet() ? Sculpt->Height.Get() : FVoxelFloatBuffer();
		IsValid = Sculpt->IsValid.IsSet() ? Sculpt->IsValid.Get() : FVoxelBoolBuffer();
	}

	FVoxelFloatBuffer GetPreviousDistance(const FVoxelFunctionCallBase& Caller)
	{
		const FVoxelGraphParameters::FVolumeSculpt* Sculpt = Caller.Query ? Caller.Query->FindParameter<FVoxelGraphParameters::FVolumeSculpt>() : nullptr;
		if (Sculpt && Sculpt->Distance.IsSet())
		{
			return Sculpt->Distance.Get();
		}
		if (!Sculpt)
		{
			Caller.RaiseError(IsPreview(Caller)
				? TEXT("{0}: No Volume Sculpt Preview Data in Editor Graph found")
				: TEXT("{0}: No volume sculpt data"));
		}
		// Reached both without a parameter and with an unset distance, the latter without an
		// error. The result is then a single 0, not an empty buffer as for heights.
		FVoxelFloatBuffer Zero;
		Zero.AllocateZeroed(1);
		return Zero;
	}
}

void UVoxelSculptGraphFunctionLibrary::GetPreviousHeight(FVoxelFloatBuffer& Height, FVoxelBoolBuffer& IsValid) const
{
	VoxelSculptGraphFunctions::GetPreviousHeight(*this, Height, IsValid);
}

FVoxelFloatBuffer UVoxelSculptGraphFunctionLibrary::GetPreviousDistance() const
{
	return VoxelSculptGraphFunctions::GetPreviousDistance(*this);
}

// StaticClass is passed as a function pointer, so this line does not itself fetch the class during
// static initialisation.
static const FVoxelNativeFunctionRegistration GVoxelSculptGraphRegistration_GetPreviousHeight(&UVoxelSculptGraphFunctionLibrary::StaticClass, TEXT("GetPreviousHeight"), &FVoxelFunctionCallArguments::CallBody<&VoxelSculptGraphFunctions::GetPreviousHeight>);
static const FVoxelNativeFunctionRegistration GVoxelSculptGraphRegistration_GetPreviousDistance(&UVoxelSculptGraphFunctionLibrary::StaticClass, TEXT("GetPreviousDistance"), &FVoxelFunctionCallArguments::CallBody<&VoxelSculptGraphFunctions::GetPreviousDistance>);
