/*
 * Implements the graph functions that resolve smart surface types and read the vertex normal, plus
 * the splitting of the normal parameter. The work is done in free functions that take the call
 * object first. The library's methods forward to them, and the registrations at the end bind the
 * same functions by name. Both functions read their context from parameters of the running query
 * and fall back to a harmless value when it is absent.
 */
#include "Surface/VoxelSmartSurfaceFunctionLibrary.h"

#include "Buffers/VoxelBufferSplitter.h"
#include "FunctionLibraries/VoxelFunctionCallArguments.h"
#include "FunctionLibraries/VoxelNativeFunctionRegistration.h"
#include "Query/VoxelQuery.h"
#include "Runtime/VoxelGraphEnvironment.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Stamps/Graphs/VoxelStampGraphParameters.h"
#include "Surface/VoxelSmartSurfaceInputs.h"

void FVoxelGraphParameters::FSmartSurface::Split(const FSmartSurface& Source, const FVoxelBufferSplitter& Splitter, FSmartSurface* const* Outputs, int32)
{
	// Without a normal there is nothing to split, and the outputs keep theirs unset.
	if (!Source.Normal.IsSet())
	{
		return;
	}
	TArray<FVoxelBuffer*, TInlineAllocator<8>> Buffers;
	// Zeroed because only valid outputs get a buffer; the other slots stay null.
	Buffers.SetNumZeroed(Splitter.NumOutputs);
	for (const int32 Output : Splitter.ValidOutputs)
	{
		// The value must be set before its address can be taken on the next line.
		Outputs[Output]->Normal.Set({});
		Buffers[Output] = &Outputs[Output]->Normal.Get();
	}
	Source.Normal.Get().Split(Splitter, Buffers);
}

namespace VoxelSmartSurfaceFunctions
{
	FVoxelSurfaceTypeBlendBuffer ResolveSmartSurfaces(
		const FVoxelFunctionCallBase& Caller,
		const FVoxelSurfaceTypeBlendBuffer& SurfaceTypes,
		const FVoxelDoubleVectorBuffer& Position,
		const FVoxelVectorBuffer& Normal,
		const int32 LOD,
		const FVoxelWeakStackLayer& Layer)
	{
		int32 Num = 0;
		// The three inputs must agree on a size, where a single element fits any. Otherwise the
		// result is one zeroed blend.
		if (!Caller.TryGetCommonNum({SurfaceTypes.Num(), Position.Num(), Normal.Num()}, Num))
		{
			FVoxelSurfaceTypeBlendBuffer Empty;
			Empty.AllocateZeroed(1);
			return Empty;
		}

		const FVoxelGraphParameters::FQuery* QueryParameter = Caller.Query ? Caller.Query->FindParameter<FVoxelGraphParameters::FQuery>() : nullptr;
		if (!QueryParameter || !QueryParameter->Query)
		{
			Caller.RaiseError(TEXT("{0}: Cannot resolve smart surface types, no query"));
			// The blends go back unresolved, smart types included.
			return SurfaceTypes;
		}
		const FVoxelQuery& LayerQuery = *QueryParameter->Query;

		// Resolving writes into the blends in place, so it must work on a copy and not on the
		// caller's input.
		FVoxelSurfaceTypeBlendBuffer Result = StaticCastSharedRef<FVoxelSurfaceTypeBlendBuffer>(FVoxelBuffer::MakeDeepCopy(SurfaceTypes)).Get();
		// One blend can resolve differently at each point: a constant blend with 64 positions has
		// to become 64 blends first.
		if (Result.Num() == 1 && Num != 1)
		{
			Result.ExpandConstantIfNeeded(Num);
		}

		// Takes a raw pointer to the blends, so it is built only after the expansion, which may
		// move them, and Result must outlive it.
		FVoxelSmartSurfaceInputs Inputs(
			LOD,
			Layer,
			&LayerQuery.Layers,
			&LayerQuery.SurfaceTypeTable,
			&Caller.Query->Context.DependencyCollector,
			Position,
			Normal,
			Result.Num() > 0 ? &Result.Edit(0) : nullptr,
			Result.Num());
		Inputs.Resolve();
		return Result;
	}

	FVoxelVectorBuffer GetVertexNormal(const FVoxelFunctionCallBase& Caller)
	{
		if (const FVoxelGraphParameters::FSmartSurface* Parameter = Caller.Query ? Caller.Query->FindParameter<FVoxelGraphParameters::FSmartSurface>() : nullptr)
		{
			if (Parameter->Normal.IsSet())
			{
				// This is the normal that FVoxelSmartSurfaceInputs::Evaluate puts on the query.
				return Parameter->Normal.Get();
			}
		}

		if (Caller.Query && Caller.Query->Context.Environment.bIsPreviewScene)
		{
			Caller.RaiseError(TEXT("{0}: No Smart Surface Type Preview Data node in Editor Graph found"));
		}
		else
		{
			Caller.RaiseError(TEXT("{0}: No vertex data"));
		}
		// A single element acts as a constant, so every point gets straight up, (0, 0, 1), after
		// the error.
		FVoxelVectorBuffer Up;
		Up.Allocate(1);
		Up.X.Edit(0) = 0.f;
		Up.Y.Edit(0) = 0.f;
		Up.Z.Edit(0) = 1.f;
		return Up;
	}
}

FVoxelSurfaceTypeBlendBuffer UVoxelSmartSurfaceFunctionLibrary::ResolveSmartSurfaces(
	const FVoxelSurfaceTypeBlendBuffer& SurfaceTypes,
	const FVoxelDoubleVectorBuffer& Position,
	const FVoxelVectorBuffer& Normal,
	const int32 LOD,
	const FVoxelWeakStackLayer& Layer) const
{
	return VoxelSmartSurfaceFunctions::ResolveSmartSurfaces(*this, SurfaceTypes, Position, Normal, LOD, Layer);
}

FVoxelVectorBuffer UVoxelSmartSurfaceFunctionLibrary::GetVertexNormal() const
{
	return VoxelSmartSurfaceFunctions::GetVertexNormal(*this);
}

// The text must match the function's name in the library class, since the lookup goes by name.
static const FVoxelNativeFunctionRegistration GVoxelSmartSurfaceRegistration_Resolve(&UVoxelSmartSurfaceFunctionLibrary::StaticClass, TEXT("ResolveSmartSurfaces"), &FVoxelFunctionCallArguments::CallBody<&VoxelSmartSurfaceFunctions::ResolveSmartSurfaces>);
static const FVoxelNativeFunctionRegistration GVoxelSmartSurfaceRegistration_GetVertexNormal(&UVoxelSmartSurfaceFunctionLibrary::StaticClass, TEXT("GetVertexNormal"), &FVoxelFunctionCallArguments::CallBody<&VoxelSmartSurfaceFunctions::GetVertexNormal>);
