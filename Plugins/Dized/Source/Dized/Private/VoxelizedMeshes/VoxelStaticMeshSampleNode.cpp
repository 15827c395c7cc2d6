/*
 * Samples a voxelized mesh's distance field and metadata at a batch of positions for a graph node.
 * Compute queues the inputs and then Evaluate, which turns the pin values into a request, calls
 * SampleVoxelStaticMesh and moves the results into the query's slots. The sampler checks sizes
 * before it passes raw pointers to the kernels, because those take no lengths for the mesh arrays.
 * Only outputs that have a value slot are requested and stored.
 */
#include "VoxelizedMeshes/VoxelStaticMeshSampleNode.h"
#include "Graph/VoxelGraphMessageTokens.h"
#include "Kernels/VoxelNode_SampleVoxelStaticMeshKernels.h"
#include "Messages/VoxelMessage.h"
#include "Runtime/VoxelGraphQuery.h"

namespace
{
	void StoreOutput(FVoxelGraphQuery& Query, const FVoxelOutputPinRef& Pin, FVoxelRuntimePinValue&& Value)
	{
		// The value takes the type the pin declares before it is stored. The slot index must not
		// be -1, which the callers test.
		Value.SetType(Pin.Type);
		Query.Values[Pin.ValueSlotIndex] = MoveTemp(Value);
	}

	const float* GetFloats(const FVoxelFloatBuffer& Buffer)
	{
		return static_cast<const float*>(Buffer.GetRawData());
	}

	float* GetFloats(FVoxelFloatBuffer& Buffer)
	{
		return static_cast<float*>(Buffer.GetRawData());
	}

	bool FitsAxes(const FIntVector& Size, const int32 Min, const int32 Max)
	{
		return Size.X >= Min && Size.Y >= Min && Size.Z >= Min && Size.X <= Max && Size.Y <= Max && Size.Z <= Max;
	}

	bool HoldsAll(const FVoxelLinearColorBuffer& Buffer, const int32 Num)
	{
		return Buffer.R.Num() == Num && Buffer.G.Num() == Num && Buffer.B.Num() == Num && Buffer.A.Num() == Num;
	}
}

// Returns nothing when the mesh has no data or when the payload or position sizes do not fit. A
// missing metadata channel is no failure: it is simply absent from the result.
TOptional<FVoxelStaticMeshSamples> SampleVoxelStaticMesh(const FVoxelStaticMeshRef& Mesh, const FVoxelVectorBuffer& Positions, const FVoxelStaticMeshSampleRequest& Request)
{
	if (!Mesh.Data)
	{
		return {};
	}
	const FVoxelStaticMeshData& Data = *Mesh.Data;
	// What a loaded payload has been checked for in full; one made in memory gets the cheap part.
	const int64 NumVoxels = int64(Data.Size.X) * Data.Size.Y * Data.Size.Z;
	if (!FitsAxes(Data.Size, 3, MAX_int32) || NumVoxels >= (int64(1) << 29) || Data.VoxelSize < 1 || Data.DistanceField.Num() != NumVoxels)
	{
		return {};
	}
	// The longest component sets the count, and the others must match it or hold a single value.
	// Lengths 100, 1 and 100 give 100 samples with Y repeated; 100, 50 and 100 are refused, as is
	// an empty batch.
	const int32 Num = FMath::Max3(Positions.X.Num(), Positions.Y.Num(), Positions.Z.Num());
	for (const FVoxelFloatBuffer* Member : {&Positions.X, &Positions.Y, &Positions.Z})
	{
		if (Num <= 0 || (Member->Num() != Num && Member->Num() != 1))
		{
			return {};
		}
	}
	// Expansion works on local buffers, so the caller's positions stay as they were.
	FVoxelFloatBuffer X = Positions.X;
	FVoxelFloatBuffer Y = Positions.Y;
	FVoxelFloatBuffer Z = Positions.Z;
	X.ExpandConstantIfNeeded(Num);
	Y.ExpandConstantIfNeeded(Num);
	Z.ExpandConstantIfNeeded(Num);

	const VoxelKernels::int3 Size{Data.Size.X, Data.Size.Y, Data.Size.Z};
	const float VoxelSize = float(Data.VoxelSize);
	const VoxelKernels::float3 Origin{Data.Origin.X, Data.Origin.Y, Data.Origin.Z};

	FVoxelStaticMeshSamples Samples;
	Samples.Num = Num;
	if (Request.bDistance)
	{
		// Tricubic sampling needs 4 to 2050 voxels on each axis. A mesh of 3 by 64 by 64 passes
		// the check above but falls back to trilinear, and the flag lets the caller report it.
		const bool bTricubic = Request.bUseTricubic && FitsAxes(Data.Size, 4, 2050);
		Samples.bTricubicRefused = Request.bUseTricubic && !bTricubic;
		Samples.Distances.Allocate(Num);
		VoxelNode_SampleVoxelStaticMesh(GetFloats(X), GetFloats(Y), GetFloats(Z), GetFloats(Samples.Distances), Num, Request.Scale, bTricubic, Size, VoxelSize, Origin,
			Data.DistanceField.GetData());
	}
	// Metadata is found through one index per voxel; without a full set the distances alone are
	// returned.
	if (Request.Metadatas.IsEmpty() || Data.MetadataIndices.Num() != NumVoxels)
	{
		return Samples;
	}

	const int32 NumValues = Data.MetadataSamples.Num();
	const int32* Indices = Data.MetadataIndices.GetData();
	for (const FVoxelMetadataRef& Metadata : Request.Metadatas)
	{
		const TSharedPtr<const FVoxelBuffer>* Found = Mesh.MetadataToBuffer.Find(Metadata);
		// A channel the mesh does not hold is skipped, and one requested twice is sampled only
		// once.
		if (!Found || !*Found || Samples.Metadatas.Contains(Metadata.Index))
		{
			continue;
		}
		const FVoxelBuffer& Source = **Found;
		const UScriptStruct* Struct = Source.GetStruct();
		TSharedRef<FVoxelBuffer> Output = Metadata.MakeDefaultBuffer(Num);
		// The reference holds buffers of the channel's type with one value per sample; the output
		// has to be the same buffer type to be written in place.
		if (Output->GetStruct() != Struct)
		{
			continue;
		}
		// The length is tested again right before the raw pointers are taken, because the indices
		// address the source by sample number.
		if (Struct == FVoxelFloatBuffer::StaticStruct() && Source.Num() == NumValues)
		{
			FVoxelFloatBuffer& Out = static_cast<FVoxelFloatBuffer&>(*Output);
			// A default buffer may hold one constant for all positions; the kernel writes Num
			// separate values, so it has to be expanded first.
			Out.ExpandConstantIfNeeded(Num);
			VoxelNode_SampleVoxelStaticMesh_ApplyMetadata_Float(GetFloats(X), GetFloats(Y), GetFloats(Z), GetFloats(Out), Num, Request.Scale, Size, VoxelSize, Origin, Indices,
				GetFloats(static_cast<const FVoxelFloatBuffer&>(Source)));
		}
		else if (Struct == FVoxelLinearColorBuffer::StaticStruct() && HoldsAll(static_cast<const FVoxelLinearColorBuffer&>(Source), NumValues))
		{
			// All four planes were measured above, since each is handed to the kernel as its own
			// pointer.
			const FVoxelLinearColorBuffer& Values = static_cast<const FVoxelLinearColorBuffer&>(Source);
			FVoxelLinearColorBuffer& Out = static_cast<FVoxelLinearColorBuffer&>(*Output);
			Out.ExpandConstantIfNeeded(Num);
			VoxelNode_SampleVoxelStaticMesh_ApplyMetadata_LinearColor(GetFloats(X), GetFloats(Y), GetFloats(Z), GetFloats(Out.R), GetFloats(Out.G), GetFloats(Out.B), GetFloats(Out.A),
				Num, Request.Scale, Size, VoxelSize, Origin, Indices, GetFloats(Values.R), GetFloats(Values.G), GetFloats(Values.B), GetFloats(Values.A));
		}
		else if (Struct == FVoxelNormalBuffer::StaticStruct() && Source.Num() == NumValues)
		{
			FVoxelNormalBuffer& Out = static_cast<FVoxelNormalBuffer&>(*Output);
			Out.ExpandConstantIfNeeded(Num);
			VoxelNode_SampleVoxelStaticMesh_ApplyMetadata_Normal(GetFloats(X), GetFloats(Y), GetFloats(Z), static_cast<VoxelKernels::FVoxelOctahedron*>(Out.GetRawData()), Num,
				Request.Scale, Size, VoxelSize, Origin, Indices, static_cast<const VoxelKernels::FVoxelOctahedron*>(static_cast<const FVoxelNormalBuffer&>(Source).GetRawData()));
		}
		// Any other type keeps its default values.
		Samples.Metadatas.Add(Metadata.Index, Output);
	}
	return Samples;
}

// The inputs are queued before Evaluate because it reads their values. The task captures Query by
// reference, so the query has to outlive it.
void FVoxelNode_SampleVoxelStaticMesh::Compute(FVoxelGraphQuery& Query) const
{
	for (const FVoxelInputPinRef* Pin : {&MeshPin, &PositionPin, &ScalePin, &UseTricubicPin})
	{
		if (Pin->NeedsCompute(Query))
		{
			Pin->QueueComputeUpstream(Query);
		}
	}
	Query.Context.QueueTask([this, &Query] { Evaluate(Query); });
}

void FVoxelNode_SampleVoxelStaticMesh::Evaluate(FVoxelGraphQuery& Query) const
{
	const FVoxelRuntimePinValue MeshValue = MeshPin.GetValue(Query);
	// The type is tested before Get, so a pin holding some other struct is treated like a missing
	// mesh.
	const FVoxelStaticMeshRef* Mesh = MeshValue.GetStruct() == FVoxelStaticMeshRef::StaticStruct() ? &MeshValue.Get<FVoxelStaticMeshRef>() : nullptr;
	if (!Mesh || !Mesh->Data)
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("{0}: Mesh is null"), FVoxelMessageToken_NodeRef::Make(GetNodeRef()));
		return;
	}
	const FVoxelRuntimePinValue PositionValue = PositionPin.GetValue(Query);
	const FVoxelBuffer* PositionBuffer = PositionValue.GetBuffer();
	if (!PositionBuffer || !PositionBuffer->GetStruct()->IsChildOf(FVoxelVectorBuffer::StaticStruct()))
	{
		// Without a vector buffer there is nothing to sample; the output slots are left unwritten.
		// The test also makes the cast further down valid.
		return;
	}
	const FVoxelRuntimePinValue ScaleValue = ScalePin.GetValue(Query);
	const FVoxelRuntimePinValue UseTricubicValue = UseTricubicPin.GetValue(Query);

	FVoxelStaticMeshSampleRequest Request;
	// A slot index of -1 marks an output without a place for its value, so its sampling work is
	// skipped.
	Request.bDistance = DistancePin.ValueSlotIndex != -1;
	// An input of another type falls back to a scale of 1, and the tricubic flag next to it to
	// false.
	Request.Scale = ScaleValue.GetType().GetInternalType() == EVoxelPinInternalType::Float ? ScaleValue.Get<float>() : 1.f;
	Request.bUseTricubic = UseTricubicValue.GetType().GetInternalType() == EVoxelPinInternalType::Bool && UseTricubicValue.Get<bool>();
	for (const FMetadataPin& Pin : MetadataPins)
	{
		if (Pin.PinRef.ValueSlotIndex != -1)
		{
			Request.Metadatas.Add(Pin.Metadata);
		}
	}
	TOptional<FVoxelStaticMeshSamples> Samples = SampleVoxelStaticMesh(*Mesh, static_cast<const FVoxelVectorBuffer&>(*PositionBuffer), Request);
	// A null mesh was ruled out above, so an empty result means that the sizes of the positions or
	// the payload were refused.
	if (!Samples)
	{
		RaiseBufferSizeError();
		return;
	}
	// This is reported but does not stop the node: the trilinear distances are still stored.
	if (Samples->bTricubicRefused)
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("{0}: mesh of size {1} cannot be sampled tricubic, sampled trilinear"),
			FVoxelMessageToken_NodeRef::Make(GetNodeRef()), Mesh->Data->Size.ToString());
	}
	if (Request.bDistance)
	{
		StoreOutput(Query, DistancePin, FVoxelRuntimePinValue::Make(MoveTemp(Samples->Distances)));
	}
	for (const FMetadataPin& Pin : MetadataPins)
	{
		if (Pin.PinRef.ValueSlotIndex == -1)
		{
			continue;
		}
		// A channel the sampler skipped has no entry here, and the slot of its pin stays
		// unwritten.
		if (const TSharedRef<FVoxelBuffer>* Buffer = Samples->Metadatas.Find(Pin.Metadata.Index))
		{
			StoreOutput(Query, Pin.PinRef, FVoxelRuntimePinValue::Make(MoveTemp(**Buffer)));
		}
	}
}
