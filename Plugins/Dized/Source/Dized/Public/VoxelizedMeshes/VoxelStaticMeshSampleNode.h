#pragma once

#include "CoreMinimal.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "Metadata/VoxelNode_MetadataPinsBase.h"
#include "VoxelizedMeshes/VoxelStaticMesh.h"
#include "VoxelStaticMeshSampleNode.generated.h"

// Samples a voxelized mesh inside any graph: its signed distance at "Position" (grid coordinate
// Position / (VoxelSize * Scale) - Origin, clamped one voxel inside the lower faces and 2.0001
// inside the upper ones, so outside the grid the border sample holds) and, per metadata output,
// the mesh's values of that channel blended the same way:
//
//     Distance <- SampleVoxelStaticMesh(Mesh, Position, Scale, UseTricubic).Distance
//
// Only the outputs a graph reads are computed. A mesh without voxelized data reports "{0}: Mesh is
// null" and leaves the outputs unset; a metadata channel the mesh does not store leaves its output
// unset. A mesh too small or too large for tricubic sampling is sampled trilinearly, with an error.
USTRUCT()
struct FVoxelNode_SampleVoxelStaticMesh : public FVoxelNode_MetadataPinsBase
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef MeshPin = DeclareInputPin(MeshPin, FVoxelPinType::Make<FVoxelStaticMeshRef>(), TEXT("Mesh"));
	FVoxelInputPinRef PositionPin = DeclareInputPin(PositionPin, FVoxelPinType::Make<FVector>().GetBufferType(), TEXT("Position"), EVoxelPinMetadataFlags::PositionPin);
	FVoxelInputPinRef ScalePin = DeclareInputPin(ScalePin, FVoxelPinType::Make<float>(), TEXT("Scale"));
	FVoxelInputPinRef UseTricubicPin = DeclareInputPin(UseTricubicPin, FVoxelPinType::Make<bool>(), TEXT("UseTricubic"));
	FVoxelOutputPinRef DistancePin = DeclareOutputPin(DistancePin, FVoxelPinType::Make<float>().GetBufferType(), TEXT("Distance"));

	void Compute(FVoxelGraphQuery& Query) const override;

private:
	void Evaluate(FVoxelGraphQuery& Query) const;
};

// The node's work on its input values, for callers that have them at hand:
//
//     FVoxelStaticMeshSampleRequest Request;
//     Request.bDistance = true;
//     Request.Scale = 2.f;
//     TOptional<FVoxelStaticMeshSamples> Samples = SampleVoxelStaticMesh(Ref, Positions, Request);
//
// Any thread: the reference's payload and buffers are read, never written.
struct FVoxelStaticMeshSampleRequest
{
	bool bDistance = false;
	float Scale = 1.f;
	bool bUseTricubic = false;
	TArray<FVoxelMetadataRef> Metadatas;
};

struct FVoxelStaticMeshSamples
{
	int32 Num = 0;
	// Num distances when asked.
	FVoxelFloatBuffer Distances;
	// One buffer of Num values per requested channel the mesh stores, by the channel's index.
	TMap<int32, TSharedRef<FVoxelBuffer>> Metadatas;
	// Tricubic sampling was asked of a grid that does not allow it: sampled trilinearly.
	bool bTricubicRefused = false;
};

// Unset when the reference has no payload, when the payload's arrays do not match its size (a
// payload made in memory; loaded ones are checked whole), or when the position members are
// neither one value nor the same count.
TOptional<FVoxelStaticMeshSamples> SampleVoxelStaticMesh(const FVoxelStaticMeshRef& Mesh, const FVoxelVectorBuffer& Positions, const FVoxelStaticMeshSampleRequest& Request);
