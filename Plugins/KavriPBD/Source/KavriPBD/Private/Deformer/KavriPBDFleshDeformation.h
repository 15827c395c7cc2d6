#pragma once

#include "CoreMinimal.h"
#include "Deformer/KavriPBDFleshDeformerDataInterface.h"

// The flesh deformer's per-vertex answer.
struct FKavriPBDFleshVertexDeformation
{
	// Mesh-space offset from the skinned position.
	FVector3f Delta = FVector3f(0.f, 0.f, 0.f);
	// 0 to 1.
	float Weight = 0.f;
};

namespace KavriPBD
{
	// What "ReadFleshDelta" and "ReadFleshWeight" of the deformer template return for Vertex, on
	// the CPU from the same parameters (their buffers read once their graph has run). A vertex at
	// or past NumBoundVertices gives 0 and 0. Otherwise, over the bind record's four entries
	// (skipping -1, weights of 0 or less and indices past the buffers), the world offset is the
	// weighted mean of the entries' offsets, in mesh space through the WorldToLocal rows, and
	// the weight is the entries' weight sum limited to 1. An entry's offset is, with BindMode 1,
	// its particle's simulated minus skinned-target position; otherwise its cluster's final fit
	// minus its fit to the skinned targets, both applied to the vertex's rest position.
	FKavriPBDFleshVertexDeformation EvaluateFleshDeformation(const FKavriPBDFleshDeformerParameters& Parameters, uint32 Vertex);
}
