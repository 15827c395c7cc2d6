/*
 * Works out on the CPU how far one mesh vertex is displaced by the particles or clusters it is
 * bound to. The bind record at BindStart plus the vertex supplies indices, weights and a rest
 * position, and BindMode picks which pair of buffers is compared. Indices are checked against the
 * view sizes before loading; an entry that fails is dropped, and a vertex left with no entry
 * returns the default zero result.
 */
#include "Deformer/KavriPBDFleshDeformation.h"

#include "RenderGraphBufferView.h"
#include "Shaders/KavriPBDShaderCommon.h"

namespace
{
	constexpr uint32 EmptyEntry = 0xFFFFFFFFu;
	// Rows per cluster in the two buffers. The first three of each are read as a transform, so
	// cluster 2 uses rows 12 to 14 of ClusterXform and 8 to 10 of ClusterState.
	constexpr uint32 ClusterXformStride = 6;
	constexpr uint32 ClusterStateStride = 4;

	float Dot3(const FVector4f& Row, const FVector3f& V)
	{
		return Row.X * V.X + Row.Y * V.Y + Row.Z * V.Z;
	}

	// Element First + Local × Stride + Stride - 1 exists in a view of Num elements, without wrapping.
	bool Fits(const uint32 First, const uint32 Local, const uint32 Stride, const uint32 Num)
	{
		// Asks for the cluster's whole stride, not just the rows read: First 3, Local 1 and Stride
		// 6 need 30 elements, so 29 fails.
		return (uint64(First) + uint64(Local) + 1u) * Stride <= Num;
	}
}

FKavriPBDFleshVertexDeformation KavriPBD::EvaluateFleshDeformation(const FKavriPBDFleshDeformerParameters& P, const uint32 Vertex)
{
	FKavriPBDFleshVertexDeformation Result;
	if (Vertex >= P.NumBoundVertices)
	{
		return Result;
	}
	const TRDGBufferView<FUintVector4> BindClusters(P.BindClusters);
	const TRDGBufferView<FVector4f> BindWeights(P.BindWeights);
	const TRDGBufferView<FVector4f> BindRestPos(P.BindRestPos);
	const uint64 Bind = uint64(P.BindStart) + Vertex;
	// The three bind buffers share one index, so the shortest sets the limit. The 64-bit sum keeps
	// a large BindStart from wrapping back into range.
	if (Bind >= FMath::Min3(BindClusters.Num(), BindWeights.Num(), BindRestPos.Num()))
	{
		return Result;
	}
	const FUintVector4 Indices = BindClusters.Load(uint32(Bind));
	const FVector4f Weights = BindWeights.Load(uint32(Bind));
	const FVector3f Rest = XYZ(BindRestPos.Load(uint32(Bind)));
	const TRDGBufferView<FVector4f> ParticlePos(P.ParticlePos);
	const TRDGBufferView<FVector4f> ParticleTarget(P.ParticleTarget);
	const TRDGBufferView<FVector4f> ClusterXform(P.ClusterXform);
	const TRDGBufferView<FVector4f> ClusterState(P.ClusterState);
	const uint32 EntryIndices[4] = {Indices.X, Indices.Y, Indices.Z, Indices.W};
	const float EntryWeights[4] = {Weights.X, Weights.Y, Weights.Z, Weights.W};

	FVector3f Sum(0.f, 0.f, 0.f);
	float Total = 0.f;
	for (int32 Entry = 0; Entry < 4; ++Entry)
	{
		const uint32 Local = EntryIndices[Entry];
		const float Weight = EntryWeights[Entry];
		// Written as a negated comparison so that a NaN weight is skipped too.
		if (Local == EmptyEntry || !(Weight > 0.f))
		{
			continue;
		}
		FVector3f Offset;
		if (P.BindMode == 1u)
		{
			if (!Fits(P.ParticleStart, Local, 1u, FMath::Min(ParticlePos.Num(), ParticleTarget.Num())))
			{
				continue;
			}
			const uint32 Particle = P.ParticleStart + Local;
			Offset = XYZ(ParticlePos.Load(Particle)) - XYZ(ParticleTarget.Load(Particle));
		}
		else
		{
			if (!Fits(P.ClusterStart, Local, ClusterXformStride, ClusterXform.Num()) || !Fits(P.ClusterStart, Local, ClusterStateStride, ClusterState.Num()))
			{
				continue;
			}
			const uint32 Cluster = P.ClusterStart + Local;
			const FVector4f Fitted[3] = {ClusterXform.Load(Cluster * ClusterXformStride), ClusterXform.Load(Cluster * ClusterXformStride + 1u),
				ClusterXform.Load(Cluster * ClusterXformStride + 2u)};
			const FVector4f Skinned[3] = {ClusterState.Load(Cluster * ClusterStateStride), ClusterState.Load(Cluster * ClusterStateStride + 1u),
				ClusterState.Load(Cluster * ClusterStateStride + 2u)};
			// Both transforms act on the same rest position, so a cluster whose fit matches its
			// skinned pose contributes no offset.
			Offset = ApplyRows(Fitted, Rest) - ApplyRows(Skinned, Rest);
		}
		Sum += Offset * Weight;
		Total += Weight;
	}
	if (!(Total > 0.f))
	{
		return Result;
	}
	// Dividing by the kept weights stops dropped entries from shrinking the offset: offsets 4 and
	// 1 with weights 0.5 and 0.25 give 2.25 / 0.75 = 3, and the shortfall shows in Weight as 0.75.
	const FVector3f World = Sum / Total;
	// The rows' W is left out because this is a displacement, which must not pick up the
	// transform's translation.
	Result.Delta = FVector3f(Dot3(P.WorldToLocal0, World), Dot3(P.WorldToLocal1, World), Dot3(P.WorldToLocal2, World));
	Result.Weight = FMath::Min(Total, 1.f);
	return Result;
}
