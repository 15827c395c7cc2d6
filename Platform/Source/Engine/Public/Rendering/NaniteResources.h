#pragma once

#include "CoreMinimal.h"

// A mesh's Nanite data as plain records in our own layout: clusters of up to 128 triangles packed
// into pages, a 4-ary hierarchy of bounds whose leaves point at clusters, and per page a
// streaming state. The layout of a page (see FPageDiskHeader, FClusterDiskHeader, FPackedCluster)
// is fixed here and written by the voxel foundation's encoder; nothing in the stand-in reads it back
// except tests. Built on any thread, then only read.
//
// A page in RootData, at its streaming state's BulkOffset:
// 	fixup chunk:  FFixupChunkHeader, NumClusters x FHierarchyFixup, NumClusters x FClusterFixup
// 	disk part:    FPageDiskHeader, NumClusters x FClusterDiskHeader
// 	GPU part:     FPageGPUHeader, the packed clusters column by column (8 columns of 16 bytes per
// 	              cluster), the clusters' sections at the offsets their records give
namespace Nanite
{
	inline constexpr int32 MaxClusterTriangles = 128;
	inline constexpr int32 MaxClusterVertices = 256;
	inline constexpr int32 MaxClustersPerPage = 64;
	inline constexpr int32 MaxPageGPUSize = 32768;
	inline constexpr int32 HierarchyFanout = 4;
	inline constexpr int32 MaxHierarchyDepth = 32;
	// A hierarchy slot that leads nowhere (an unused leaf slot).
	inline constexpr uint32 InvalidChildReference = 0xFFFFFFFF;
	// Cluster flags.
	inline constexpr uint32 ClusterFlagStreamingLeaf = 1 << 0;
	inline constexpr uint32 ClusterFlagRootLeaf = 1 << 1;
	// The runtime resource identifier of resources the renderer has not registered.
	inline constexpr uint32 InvalidRuntimeResourceID = 0xFFFFFFFF;

	// 128 bytes: eight 16-byte columns, stored column-major across a page's clusters.
	struct FPackedCluster
	{
		// Column 0
		uint32 NumVerts = 0;
		uint32 NumTris = 0;
		// BitsPerIndex (bits 0-3), position bits X (4-8), Y (9-13), Z (14-18).
		uint32 BitsPerIndex_PosBits = 0;
		// Bits per vertex of the attribute section.
		uint32 BitsPerAttribute = 0;
		// Column 1: the quantised minimum position and the precision it is quantised at.
		FIntVector PosStart = FIntVector(0, 0, 0);
		int32 PositionPrecision = 0;
		// Column 2
		FVector4f LODBounds = FVector4f(0.f, 0.f, 0.f, 0.f);
		// Column 3: LOD error (low 16 bits) and longest edge (high 16 bits), as half floats.
		FVector3f BoxBoundsCenter = FVector3f(0.f, 0.f, 0.f);
		uint32 LODError_EdgeLength = 0;
		// Column 4
		FVector3f BoxBoundsExtent = FVector3f(0.f, 0.f, 0.f);
		uint32 Flags = 0;
		// Column 5: constant colour (or the per-channel minimum) as R | G << 8 | B << 16 | A << 24;
		// bit counts per channel (4 bits each, R lowest) and bit 16 set in the variable-colour mode.
		uint32 ColorMin = 0;
		uint32 ColorMode_ColorBits = 0;
		uint32 NumTexCoords = 0;
		// Material index (bits 0-5), first triangle (6-12), triangle count (13-20).
		uint32 MaterialRange = 0;
		// Column 6: byte offsets of the sections inside the GPU part of the page.
		uint32 IndexOffset = 0;
		uint32 PositionOffset = 0;
		uint32 AttributeOffset = 0;
		uint32 DecodeInfoOffset = 0;
		// Column 7
		uint32 VertexIndexBlockOffset = 0;
		uint32 ReuseOffset = 0;
		uint32 StripBitmaskOffset = 0;
		uint32 Padding = 0;
	};
	static_assert(sizeof(FPackedCluster) == 128);

	struct FPageGPUHeader
	{
		uint32 NumClusters = 0;
		uint32 Padding[3] = {};
	};

	struct FPageDiskHeader
	{
		uint32 NumClusters = 0;
		uint32 GPUSize = 0;
		uint32 NumTexCoords = 0;
		uint32 Padding = 0;
	};

	// Where a cluster's sections are, and how long each is (bytes, inside the GPU part).
	struct FClusterDiskHeader
	{
		uint32 IndexOffset = 0;
		uint32 IndexSize = 0;
		uint32 PositionOffset = 0;
		uint32 PositionSize = 0;
		uint32 AttributeOffset = 0;
		uint32 AttributeSize = 0;
		uint32 DecodeInfoOffset = 0;
		uint32 DecodeInfoSize = 0;
		uint32 VertexIndexBlockOffset = 0;
		uint32 VertexIndexBlockSize = 0;
		uint32 ReuseOffset = 0;
		uint32 ReuseSize = 0;
		uint32 StripBitmaskOffset = 0;
		uint32 StripBitmaskSize = 0;
		uint32 Padding[2] = {};
	};

	// Per texture-coordinate channel of a cluster: the encoded minimum and the bits per axis.
	struct FUVDecodeInfo
	{
		uint32 MinX = 0;
		uint32 MinY = 0;
		uint32 BitsX = 0;
		uint32 BitsY = 0;
	};

	struct FFixupChunkHeader
	{
		uint16 NumClusters = 0;
		uint16 NumHierarchyFixups = 0;
		uint16 NumClusterFixups = 0;
		uint16 Padding = 0;
	};
	struct FHierarchyFixup
	{
		uint32 PageIndex = 0;
		// Node index << 2 | child slot.
		uint32 HierarchyNodeAndChildIndex = 0;
		uint32 ClusterIndexInPage = 0;
		uint32 Padding = 0;
	};
	struct FClusterFixup
	{
		uint32 PageIndex = 0;
		uint32 ClusterIndexInPage = 0;
	};

	// Four child slots. An internal slot refers to its child node; a leaf slot to a cluster of one page.
	struct FPackedHierarchyNode
	{
		FVector4f LODBounds[HierarchyFanout];
		struct
		{
			FVector3f BoxBoundsCenter = FVector3f(0.f, 0.f, 0.f);
			// Minimum LOD error (low 16 bits) and maximum parent LOD error (high 16 bits), as half floats.
			uint32 MinLODError_MaxParentLODError = 0;
		} Misc0[HierarchyFanout];
		struct
		{
			FVector3f BoxBoundsExtent = FVector3f(0.f, 0.f, 0.f);
			// Internal slot: the child node's index. Leaf slot: the cluster's index in its page.
			// Unused leaf slot: InvalidChildReference.
			uint32 ChildStartReference = InvalidChildReference;
		} Misc1[HierarchyFanout];
		struct
		{
			// Leaf slot: page index << 8 | number of pages (1). Internal and unused slots: 0.
			uint32 ResourcePageIndex_NumPages = 0;
			// 1 for a leaf slot.
			uint32 bIsLeaf = 0;
		} Misc2[HierarchyFanout];
	};

	struct FPageStreamingState
	{
		uint32 BulkOffset = 0;
		// With the fixup chunk.
		uint32 BulkSize = 0;
		// Of the GPU part.
		uint32 PageSize = 0;
		uint32 DependenciesStart = 0;
		uint32 DependenciesNum = 0;
		uint32 MaxHierarchyDepth = 0;
	};

	struct FResources
	{
		TArray<uint8> RootData;
		TArray<FPageStreamingState> PageStreamingStates;
		TArray<FPackedHierarchyNode> HierarchyNodes;
		TArray<uint32> HierarchyRootOffsets;
		TArray<uint32> PageDependencies;
		int32 NumRootPages = 0;
		int32 PositionPrecision = 0;
		int32 NormalPrecision = 0;
		uint32 NumInputTriangles = 0;
		uint32 NumInputVertices = 0;
		uint32 NumClusters = 0;
		FVector3f MeshBoundsCenter = FVector3f(0.f, 0.f, 0.f);
		FVector3f MeshBoundsExtent = FVector3f(0.f, 0.f, 0.f);
		float MeshBoundsRadius = 0.f;

		// Set by the renderer on the render thread when it registers the resources (see
		// UStaticMesh::InitResources), reset when it releases them; render thread only.
		uint32 RuntimeResourceID = InvalidRuntimeResourceID;

		bool IsRegistered() const
		{
			return RuntimeResourceID != InvalidRuntimeResourceID;
		}
	};
}
