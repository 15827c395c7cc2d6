/*
 * Builds small meshes, converts them to Nanite render data and checks the result down to single
 * bits. FTestMesh owns the input arrays and hands out views of them; FReadPage walks the bytes of
 * one page of root data and restores its cluster records, so the tests can follow offsets into the
 * GPU part. The tests cover where clusters and pages close, how the four-way hierarchy is
 * numbered, how indices and attributes are packed, which inputs are refused and how a static mesh
 * takes over the data. Views and pages point into memory they do not own, so the mesh or render
 * data must outlive them.
 */
#include "Render/VoxelNaniteUtilities.h"

#include "Engine/StaticMesh.h"
#include "Math/Float16.h"
#include "Rendering/NaniteResources.h"
#include "StaticMeshResources.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace
{
	// A mesh that owns its arrays.
	struct FTestMesh
	{
		TArray<uint32> Indices;
		TArray<FVector3f> Positions;
		TArray<FVoxelOctahedron> Normals;
		TArray<uint32> Colors;
		TArray<TArray<FVector2f>> TexCoords;
		// Tests that count three vertices for each separate triangle turn this off; the ones on
		// vertex reuse leave it on.
		bool bCompressVertices = true;

		// Triangles of their own vertices, each a small triangle at its own place.
		static FTestMesh Separate(const int32 NumTriangles, const bool bCompress)
		{
			FTestMesh Mesh;
			Mesh.bCompressVertices = bCompress;
			for (int32 Triangle = 0; Triangle < NumTriangles; ++Triangle)
			{
				// Triangle 2, for example, uses vertices 6, 7 and 8 with x between 2 and 3. No
				// index is used twice, so no vertex can be shared by index.
				const float X = float(Triangle);
				Mesh.AddVertex(FVector3f(X, 0, 0));
				Mesh.AddVertex(FVector3f(X + 1, 0, 0));
				Mesh.AddVertex(FVector3f(X, 1, 0));
				Mesh.Indices.Append({uint32(3 * Triangle), uint32(3 * Triangle + 1), uint32(3 * Triangle + 2)});
			}
			return Mesh;
		}
		// Triangles (i, i + 1, i + 2): each shares two vertices with the one before.
		static FTestMesh Strip(const int32 NumTriangles)
		{
			FTestMesh Mesh;
			for (int32 Vertex = 0; Vertex < NumTriangles + 2; ++Vertex)
			{
				// Vertices alternate between y = 0 and y = 1 and move one step in x every second
				// vertex: vertex 4 is at (2, 0), vertex 5 at (2, 1).
				Mesh.AddVertex(FVector3f(float(Vertex / 2), float(Vertex % 2), 0));
			}
			for (int32 Triangle = 0; Triangle < NumTriangles; ++Triangle)
			{
				Mesh.Indices.Append({uint32(Triangle), uint32(Triangle + 1), uint32(Triangle + 2)});
			}
			return Mesh;
		}
		// Adds a position and a normal together, because a mesh with differing counts is refused.
		// Colours and texture coordinates stay empty unless a test fills them.
		void AddVertex(const FVector3f& Position)
		{
			Positions.Add(Position);
			FVoxelOctahedron Normal;
			Normal.X = 128;
			Normal.Y = 255;
			Normals.Add(Normal);
		}
		// The result refers to this mesh's arrays without copying them. Changing an element in
		// place shows through the view, but adding elements or channels calls for a new view.
		// Calling this on a temporary mesh works only inside the same full expression, as in the
		// calls that pass the view straight on.
		FVoxelNaniteMesh View() const
		{
			FVoxelNaniteMesh Mesh;
			Mesh.Indices = Indices;
			Mesh.Positions = Positions;
			Mesh.Normals = Normals;
			Mesh.Colors = Colors;
			for (const TArray<FVector2f>& Channel : TexCoords)
			{
				Mesh.TexCoords.Add(Channel);
			}
			Mesh.bCompressVertices = bCompressVertices;
			// Two distinct values, one of them negative, so that the first test can recognise both
			// headers at the start of the vertex-index block.
			Mesh.BlockHeader0 = 0x12345678;
			Mesh.BlockHeader1 = -2;
			return Mesh;
		}
	};

	// Copies the bytes out instead of casting the pointer, since values in the packed data need
	// not lie at an address aligned for T.
	template<typename T>
	T Read(const uint8* Data)
	{
		T Value;
		std::memcpy(&Value, Data, sizeof(T));
		return Value;
	}

	// One page read back from the root data.
	struct FReadPage
	{
		Nanite::FFixupChunkHeader Fixup;
		TArray<Nanite::FHierarchyFixup> HierarchyFixups;
		Nanite::FPageDiskHeader DiskHeader;
		TArray<Nanite::FClusterDiskHeader> ClusterHeaders;
		TArray<Nanite::FPackedCluster> Clusters;
		// Points into the root data of the resources, so it is valid only while the render data
		// lives. The other members are copies.
		const uint8* GPU = nullptr;
		uint32 GPUSize = 0;

		// Walks the page in storage order: fixup header, hierarchy fixups, cluster fixups, disk
		// header, one disk header per cluster, then the GPU part. Each step depends on the counts
		// read before it, so the order cannot change.
		FReadPage(const Nanite::FResources& Resources, const int32 PageIndex)
		{
			const Nanite::FPageStreamingState& State = Resources.PageStreamingStates[PageIndex];
			const uint8* Data = Resources.RootData.GetData() + State.BulkOffset;
			Fixup = Read<Nanite::FFixupChunkHeader>(Data);
			Data += sizeof(Fixup);
			for (int32 Index = 0; Index < Fixup.NumHierarchyFixups; ++Index, Data += sizeof(Nanite::FHierarchyFixup))
			{
				HierarchyFixups.Add(Read<Nanite::FHierarchyFixup>(Data));
			}
			// The cluster fixups are stepped over unread; their size still counts towards finding
			// the disk header.
			Data += Fixup.NumClusterFixups * sizeof(Nanite::FClusterFixup);
			DiskHeader = Read<Nanite::FPageDiskHeader>(Data);
			Data += sizeof(DiskHeader);
			for (uint32 Index = 0; Index < DiskHeader.NumClusters; ++Index, Data += sizeof(Nanite::FClusterDiskHeader))
			{
				ClusterHeaders.Add(Read<Nanite::FClusterDiskHeader>(Data));
			}
			GPU = Data;
			GPUSize = State.PageSize;
			EXPECT_EQ(Read<Nanite::FPageGPUHeader>(GPU).NumClusters, DiskHeader.NumClusters);
			const uint32 NumClusters = DiskHeader.NumClusters;
			Clusters.SetNum(int32(NumClusters));
			// Cluster records are stored by column: the first 16 bytes of every cluster, then the
			// second 16 bytes of every cluster, and so on, after a 16-byte page header. With 3
			// clusters, column 1 of cluster 2 lies at 16 + 16 * (1 * 3 + 2) = 96.
			for (uint32 Column = 0; Column < 8; ++Column)
			{
				for (uint32 Index = 0; Index < NumClusters; ++Index)
				{
					std::memcpy(reinterpret_cast<uint8*>(&Clusters[Index]) + 16 * Column, GPU + 16 + 16 * (Column * NumClusters + Index), 16);
				}
			}
			// Data now stands at the start of the GPU part, so adding its size must land exactly
			// on the end of the page: no gap and no bytes left over.
			EXPECT_EQ(uint32(Data + GPUSize - (Resources.RootData.GetData() + State.BulkOffset)), State.BulkSize);
		}
	};

	TArray<int32> ClusterTriangleCounts(const Nanite::FResources& Resources)
	{
		TArray<int32> Counts;
		for (int32 Page = 0; Page < Resources.PageStreamingStates.Num(); ++Page)
		{
			// The loop's range refers to a member of the temporary page, which keeps the whole
			// page alive until the loop ends.
			for (const Nanite::FPackedCluster& Cluster : FReadPage(Resources, Page).Clusters)
			{
				Counts.Add(int32(Cluster.NumTris));
			}
		}
		return Counts;
	}
}

TEST(VoxelNanite, OneTriangleIsOneClusterInOnePageUnderOneNode)
{
	const FTestMesh Mesh = FTestMesh::Separate(1, true);
	const TUniquePtr<FStaticMeshRenderData> RenderData = FVoxelUtilities::CreateStaticMeshRenderData(Mesh.View());
	ASSERT_TRUE(RenderData && RenderData->NaniteResourcesPtr);
	const Nanite::FResources& Resources = *RenderData->NaniteResourcesPtr;
	EXPECT_EQ(Resources.NumClusters, 1u);
	EXPECT_EQ(Resources.NumRootPages, 1);
	EXPECT_EQ(Resources.NumInputTriangles, 1u);
	EXPECT_EQ(Resources.NumInputVertices, 3u);
	EXPECT_EQ(Resources.NormalPrecision, 8);
	EXPECT_EQ(Resources.HierarchyRootOffsets, TArray<uint32>{0});
	ASSERT_EQ(Resources.PageStreamingStates.Num(), 1);
	EXPECT_EQ(Resources.PageStreamingStates[0].BulkOffset, 0u);
	EXPECT_EQ(Resources.PageStreamingStates[0].BulkSize, uint32(Resources.RootData.Num()));
	EXPECT_EQ(Resources.PageStreamingStates[0].MaxHierarchyDepth, 32u);
	EXPECT_EQ(Resources.PageStreamingStates[0].DependenciesNum, 0u);

	ASSERT_EQ(Resources.HierarchyNodes.Num(), 1);
	const Nanite::FPackedHierarchyNode& Node = Resources.HierarchyNodes[0];
	EXPECT_EQ(Node.Misc2[0].bIsLeaf, 1u);
	// The page index sits above the low 8 bits and the page count within them, so page 0 with one
	// page gives 1.
	EXPECT_EQ(Node.Misc2[0].ResourcePageIndex_NumPages, 1u);
	EXPECT_EQ(Node.Misc1[0].ChildStartReference, 0u);
	// The cluster's sphere: centre of its box, the whole diagonal as radius.
	EXPECT_EQ(Node.LODBounds[0], FVector4f(0.5f, 0.5f, 0.f, FMath::Sqrt(2.f)));
	// Unused slots of a node still carry the bounds of the mesh, but their child reference is
	// invalid and they are not marked as leaves.
	for (int32 Slot = 1; Slot < 4; ++Slot)
	{
		EXPECT_EQ(Node.Misc1[Slot].ChildStartReference, Nanite::InvalidChildReference);
		EXPECT_EQ(Node.Misc2[Slot].bIsLeaf, 0u);
		EXPECT_EQ(Node.LODBounds[Slot], FVector4f(0.5f, 0.5f, 0.f, FMath::Sqrt(2.f)));
		EXPECT_EQ(Node.Misc0[Slot].MinLODError_MaxParentLODError, 0x7C00u | (0xBC00u << 16));
		EXPECT_EQ(Node.Misc1[Slot].BoxBoundsExtent, FVector3f(0.5f, 0.5f, 0.f));
	}

	const FReadPage Page(Resources, 0);
	ASSERT_EQ(Page.Clusters.Num(), 1);
	ASSERT_EQ(Page.HierarchyFixups.Num(), 1);
	// Node index times 4 plus the slot: node 0, slot 0 gives 0.
	EXPECT_EQ(Page.HierarchyFixups[0].HierarchyNodeAndChildIndex, 0u);
	const Nanite::FPackedCluster& Cluster = Page.Clusters[0];
	EXPECT_EQ(Cluster.NumVerts, 3u);
	EXPECT_EQ(Cluster.NumTris, 1u);
	EXPECT_EQ(Cluster.ColorMin, 0xFFFFFFFFu);
	EXPECT_EQ(Cluster.Flags, 3u);
	// The low half is the half-float for 0.1, which the last test of the file confirms. The high
	// half is the longest edge, the diagonal from (1, 0, 0) to (0, 1, 0) with length sqrt(2).
	EXPECT_EQ(Cluster.LODError_EdgeLength & 0xFFFF, 0x2E66u);
	EXPECT_EQ(Cluster.LODError_EdgeLength >> 16, uint32(FFloat16(FMath::Sqrt(2.f)).Encoded));
	// Two normal components of 8 bits each; without colours or texture coordinates nothing else is
	// added.
	EXPECT_EQ(Cluster.BitsPerAttribute, 16u);
	EXPECT_EQ(Cluster.MaterialRange, 1u << 13);
	// Precision 4: x from 0 to 16 needs 5 bits, z none.
	EXPECT_EQ(Cluster.BitsPerIndex_PosBits, 2u | (5u << 4) | (5u << 9));

	// Headers, W = 2 (bits of 3 vertices), then the input indices 0, 1, 2 in 2 bits each.
	const uint8* Block = Page.GPU + Cluster.VertexIndexBlockOffset;
	// Two 32-bit headers, 6 bits for W and three indices of 2 bits make 64 + 6 + 6 = 76 bits,
	// rounded up to three 32-bit words.
	EXPECT_EQ(Page.ClusterHeaders[0].VertexIndexBlockSize, 12u);
	EXPECT_EQ(Read<uint32>(Block), 0x12345678u);
	EXPECT_EQ(Read<int32>(Block + 4), -2);
	EXPECT_EQ(Block[8], 0x02);
	// Byte 8 holds W in its low 6 bits and index 0 above it, so this byte starts with index 1,
	// followed by index 2.
	EXPECT_EQ(Block[9], 0x01 | (0x02 << 2));
	EXPECT_EQ(Block[10], 0);
	EXPECT_EQ(Read<uint32>(Page.GPU + Cluster.StripBitmaskOffset), 1u);

	EXPECT_EQ(RenderData->Bounds.Origin, FVector(0.5, 0.5, 0));
	EXPECT_EQ(RenderData->Bounds.BoxExtent, FVector(0.5, 0.5, 0));
	ASSERT_EQ(RenderData->LODResources.Num(), 1);
	const FStaticMeshLODResources& LOD = *RenderData->LODResources[0];
	ASSERT_EQ(LOD.VertexBuffers.PositionVertexBuffer.GetNumVertices(), 1u);
	EXPECT_EQ(LOD.VertexBuffers.PositionVertexBuffer.Positions[0].X, std::numeric_limits<float>::max());
	EXPECT_EQ(LOD.VertexBuffers.StaticMeshVertexBuffer.NumTexCoords, 1u);
	EXPECT_EQ(LOD.VertexBuffers.ColorVertexBuffer.GetNumVertices(), 1u);
	ASSERT_EQ(LOD.Sections.Num(), 1);
	EXPECT_EQ(LOD.Sections[0].NumTriangles, 0u);
	EXPECT_FALSE(LOD.Sections[0].bEnableCollision);
	EXPECT_TRUE(LOD.Sections[0].bCastShadow && LOD.Sections[0].bVisibleInRayTracing && LOD.Sections[0].bAffectDistanceFieldLighting);
	ASSERT_EQ(RenderData->LODVertexFactories.Num(), 1);
	EXPECT_EQ(RenderData->LODVertexFactories[0].VertexFactory.DebugName, TEXT("FStaticMeshVertexFactories"));
	EXPECT_EQ(RenderData->LODVertexFactories[0].VertexFactoryOverrideColorVertexBuffer.DebugName, TEXT("FStaticMeshVertexFactories_Override"));
}

TEST(VoxelNanite, ClustersCloseAtMoreThan253VerticesOrAt128Triangles)
{
	// Uncompressed: 85 triangles bring 255 vertices, more than 253.
	const auto Separate = FVoxelUtilities::CreateStaticMeshRenderData(FTestMesh::Separate(129, false).View());
	ASSERT_TRUE(Separate);
	// The limit is tested after a triangle is added: 84 triangles give 252 vertices and the
	// cluster stays open, the 85th takes it to 255 and closes it. The remaining 129 - 85 = 44 go
	// to the second cluster.
	EXPECT_EQ(ClusterTriangleCounts(*Separate->NaniteResourcesPtr), (TArray<int32>{85, 44}));

	// Shared vertices: 128 triangles of 130 vertices fill exactly one cluster.
	const auto Strip = FVoxelUtilities::CreateStaticMeshRenderData(FTestMesh::Strip(128).View());
	ASSERT_TRUE(Strip);
	// With 130 vertices the vertex limit is far away, so here the triangle count alone closes the
	// cluster; the 129th triangle below has to open a new one.
	EXPECT_EQ(ClusterTriangleCounts(*Strip->NaniteResourcesPtr), (TArray<int32>{128}));
	const auto StripPlusOne = FVoxelUtilities::CreateStaticMeshRenderData(FTestMesh::Strip(129).View());
	EXPECT_EQ(ClusterTriangleCounts(*StripPlusOne->NaniteResourcesPtr), (TArray<int32>{128, 1}));

	const FReadPage Page(*Strip->NaniteResourcesPtr, 0);
	const Nanite::FPackedCluster& Cluster = Page.Clusters[0];
	EXPECT_EQ(Cluster.NumVerts, 130u);
	// Triangle 0 brings three vertices, every later one reuses two.
	const uint8* Strips = Page.GPU + Cluster.StripBitmaskOffset;
	for (int32 Group = 0; Group < 4; ++Group)
	{
		// The bitmask holds three 32-bit words for each group of 32 triangles, hence the step of
		// 12 bytes; 128 triangles fill four groups.
		EXPECT_EQ(Read<uint32>(Strips + 12 * Group), 0xFFFFFFFFu) << Group;
		// Bit 0 of the first group is the only clear one, as triangle 0 has no earlier vertices to
		// reuse.
		EXPECT_EQ(Read<uint32>(Strips + 12 * Group + 4), Group == 0 ? 0xFFFFFFFEu : 0xFFFFFFFFu) << Group;
		EXPECT_EQ(Read<uint32>(Strips + 12 * Group + 8), 0u) << Group;
	}
	// Triangle 1 (1, 2, 3) refers back to local vertices 1 and 2 with 3 vertices made: 1, then 0, in 5 bits each.
	const uint8* Reuse = Page.GPU + Cluster.ReuseOffset;
	EXPECT_EQ(Reuse[0], 0x01);
	// The 127 later triangles each store two references of 5 bits, 1270 bits in all. That is 159
	// bytes, rounded up to 160 to end on a whole 32-bit word.
	EXPECT_EQ(Page.ClusterHeaders[0].ReuseSize, uint32((127 * 2 * 5 + 7) / 8 + 3) / 4 * 4);
}

TEST(VoxelNanite, ReusedCornersComeFirstAndOnlyTheLast30VerticesAreReferenced)
{
	// Ten separate triangles make 30 vertices; then vertex 0 is reused (30 back is inside the window).
	FTestMesh Mesh = FTestMesh::Separate(10, true);
	Mesh.Indices.Append({0, 28, 29});
	auto RenderData = FVoxelUtilities::CreateStaticMeshRenderData(Mesh.View());
	// The extra triangle adds no vertex: all three of its corners are found among the 30 already
	// there.
	EXPECT_EQ(FReadPage(*RenderData->NaniteResourcesPtr, 0).Clusters[0].NumVerts, 30u);

	// One vertex more and vertex 0 is 31 back: it is added again.
	Mesh = FTestMesh::Separate(10, true);
	Mesh.AddVertex(FVector3f(0, 0, 1));
	Mesh.Indices.Append({30, 28, 29});
	Mesh.Indices.Append({0, 29, 30});
	RenderData = FVoxelUtilities::CreateStaticMeshRenderData(Mesh.View());
	const FReadPage Page(*RenderData->NaniteResourcesPtr, 0);
	const Nanite::FPackedCluster& Cluster = Page.Clusters[0];
	// 31 input vertices plus the second copy of vertex 0, which becomes local vertex 31.
	EXPECT_EQ(Cluster.NumVerts, 32u);
	// Both late triangles have one new corner, which goes last: (28, 29, 30) and (29, 30, 0).
	const uint8* Indices = Page.GPU + Cluster.IndexOffset;
	// Reads one packed corner index. Corner 31 starts at bit 155, which is byte 19, shift 3. An
	// index may cross a byte boundary, so several bytes are loaded before shifting.
	const auto Corner = [&](const int32 Index)
	{
		// 5 bits per index for 32 vertices.
		const uint64 Bits = Read<uint64>(Indices + Index * 5 / 8);
		return int32((Bits >> (Index * 5 % 8)) & 31);
	};
	// The corners are rotated, not swapped, so the winding stays as it was: (30, 28, 29) becomes
	// (28, 29, 30). The second triangle (0, 29, 30) becomes (29, 30, 0), with 0 stored as local
	// vertex 31.
	EXPECT_EQ((TArray<int32>{Corner(30), Corner(31), Corner(32)}), (TArray<int32>{28, 29, 30}));
	EXPECT_EQ((TArray<int32>{Corner(33), Corner(34), Corner(35)}), (TArray<int32>{29, 30, 31}));
	// The added vertex's input index closes the vertex-index block: W = 5 bits for 31 input vertices.
	const uint8* Block = Page.GPU + Cluster.VertexIndexBlockOffset;
	EXPECT_EQ(Block[8] & 63, 5);
	// The entries start after 64 header bits and the 6 bits of W, at bit 70. Entry 31 is the last
	// of 32 and starts at bit 70 + 155 = 225; the block ends at bit 230 and takes eight words, 32
	// bytes.
	const uint32 LastBit = 70 + 31 * 5;
	EXPECT_EQ((Read<uint32>(Block + LastBit / 8) >> (LastBit % 8)) & 31, 0u);
	EXPECT_EQ((Read<uint32>(Block + (LastBit - 5) / 8) >> ((LastBit - 5) % 8)) & 31, 30u);
	EXPECT_EQ(Page.ClusterHeaders[0].VertexIndexBlockSize, (LastBit + 5 + 31) / 32 * 4);
}

TEST(VoxelNanite, HierarchyLevelsAreCountedInIntegers)
{
	// Each pair is a cluster count and its levels: the smallest level count, at least 1, whose
	// power of four holds all clusters. 1 << 20 is exactly 4 to the power of 10, so one cluster
	// more needs an eleventh level.
	const TPair<int32, int32> Cases[] = {{0, 1}, {1, 1}, {4, 1}, {5, 2}, {16, 2}, {17, 3}, {64, 3}, {65, 4}, {1 << 20, 10}, {(1 << 20) + 1, 11}};
	for (const TPair<int32, int32>& Case : Cases)
	{
		EXPECT_EQ(FVoxelUtilities::GetNaniteHierarchyLevels(Case.Key), Case.Value) << Case.Key;
	}

	// 17 clusters: 16 leaf slots are too few, so 1 + 4 + 16 nodes.
	const auto RenderData = FVoxelUtilities::CreateStaticMeshRenderData(FTestMesh::Separate(16 * 85 + 1, false).View());
	// 16 clusters of 85 triangles and one more triangle make the 17 clusters.
	ASSERT_TRUE(RenderData);
	const Nanite::FResources& Resources = *RenderData->NaniteResourcesPtr;
	EXPECT_EQ(Resources.NumClusters, 17u);
	ASSERT_EQ(Resources.HierarchyNodes.Num(), 21);
	// Nodes are numbered level by level, so the children of node n start at 4 * n + 1. Slot 3 of
	// node 0 leads to node 4, slot 0 of node 1 to node 5, and slot 3 of node 4 to 17 + 3 = 20.
	EXPECT_EQ(Resources.HierarchyNodes[0].Misc1[3].ChildStartReference, 4u);
	EXPECT_EQ(Resources.HierarchyNodes[1].Misc1[0].ChildStartReference, 5u);
	EXPECT_EQ(Resources.HierarchyNodes[4].Misc1[3].ChildStartReference, 20u);
	EXPECT_EQ(Resources.HierarchyNodes[0].Misc2[0].bIsLeaf, 0u);
	// The 17th cluster is the first slot of the fifth leaf node.
	EXPECT_EQ(Resources.HierarchyNodes[9].Misc2[0].bIsLeaf, 1u);
	// The tree is built in full even where clusters run out: the rest of node 9 and the last node
	// exist but refer to nothing.
	EXPECT_EQ(Resources.HierarchyNodes[9].Misc2[1].bIsLeaf, 0u);
	EXPECT_EQ(Resources.HierarchyNodes[20].Misc1[0].ChildStartReference, Nanite::InvalidChildReference);
}

TEST(VoxelNanite, PagesFillGreedilyWithinTheirLimits)
{
	// 40 clusters: more than one page of GPU data, still a 3-level hierarchy.
	const auto RenderData = FVoxelUtilities::CreateStaticMeshRenderData(FTestMesh::Separate(40 * 85, false).View());
	ASSERT_TRUE(RenderData);
	const Nanite::FResources& Resources = *RenderData->NaniteResourcesPtr;
	EXPECT_EQ(Resources.NumClusters, 40u);
	EXPECT_EQ(Resources.NumRootPages, Resources.PageStreamingStates.Num());

	// Pages fill greedily and stay within their limits; every cluster is in one, in order.
	int32 NumClusters = 0;
	uint32 Offset = 0;
	for (int32 PageIndex = 0; PageIndex < Resources.PageStreamingStates.Num(); ++PageIndex)
	{
		const Nanite::FPageStreamingState& State = Resources.PageStreamingStates[PageIndex];
		// Pages lie back to back in the root data, so each offset is the sum of the sizes before
		// it.
		EXPECT_EQ(State.BulkOffset, Offset);
		Offset += State.BulkSize;
		EXPECT_LE(State.PageSize, uint32(Nanite::MaxPageGPUSize));
		const FReadPage Page(Resources, PageIndex);
		EXPECT_LE(Page.Clusters.Num(), Nanite::MaxClustersPerPage);
		for (int32 InPage = 0; InPage < Page.HierarchyFixups.Num(); ++InPage)
		{
			const uint32 NodeAndSlot = Page.HierarchyFixups[InPage].HierarchyNodeAndChildIndex;
			const Nanite::FPackedHierarchyNode& Leaf = Resources.HierarchyNodes[NodeAndSlot >> 2];
			// NumClusters is the running cluster number over all pages. A 3-level tree has 1 + 4 =
			// 5 inner nodes, so leaves start at node 5. Cluster 6 belongs to node 5 + 1 = 6, slot
			// 2, stored as 6 * 4 + 2 = 26.
			EXPECT_EQ(NodeAndSlot, uint32((5 + NumClusters / 4) << 2 | NumClusters % 4));
			EXPECT_EQ(Leaf.Misc2[NodeAndSlot & 3].ResourcePageIndex_NumPages, uint32(PageIndex) << 8 | 1);
			// The reference counts from the start of the page, not over the whole mesh, so it
			// begins at 0 again on each page.
			EXPECT_EQ(Leaf.Misc1[NodeAndSlot & 3].ChildStartReference, uint32(InPage));
			++NumClusters;
		}
	}
	EXPECT_EQ(NumClusters, 40);
	EXPECT_EQ(Offset, uint32(Resources.RootData.Num()));
	EXPECT_GT(Resources.PageStreamingStates.Num(), 1);
}

TEST(VoxelNanite, ColoursAndTextureCoordinatesWidenTheAttributes)
{
	FTestMesh Mesh = FTestMesh::Separate(2, true);
	// FColor bytes B, G, R, A: red 10 and 20, the rest constant.
	Mesh.Colors.SetNum(6);
	// Only the last vertex gets red 20. Green 3, blue 5 and alpha 255 are equal everywhere and
	// should cost no bits.
	for (int32 Index = 0; Index < 6; ++Index)
	{
		Mesh.Colors[Index] = 0xFF000000u | (uint32(Index == 5 ? 20 : 10) << 16) | 0x0305;
	}
	Mesh.TexCoords.Add({FVector2f(0, 0), FVector2f(1, 0), FVector2f(0, 1), FVector2f(0, 0), FVector2f(0, 0), FVector2f(0, 0)});
	const auto RenderData = FVoxelUtilities::CreateStaticMeshRenderData(Mesh.View());
	ASSERT_TRUE(RenderData);
	const FReadPage Page(*RenderData->NaniteResourcesPtr, 0);
	const Nanite::FPackedCluster& Cluster = Page.Clusters[0];
	// The cluster stores the minimum with red in the lowest byte, whereas the input has blue
	// there, so red and blue change places.
	EXPECT_EQ(Cluster.ColorMin, 10u | (3u << 8) | (5u << 16) | (255u << 24));
	// Red varies by 10 (4 bits); variable-colour mode.
	EXPECT_EQ(Cluster.ColorMode_ColorBits, 4u | (1u << 16));
	EXPECT_EQ(Cluster.NumTexCoords, 1u);
	const Nanite::FUVDecodeInfo UV = Read<Nanite::FUVDecodeInfo>(Page.GPU + Cluster.DecodeInfoOffset);
	EXPECT_GT(UV.BitsX, 0u);
	// The parts simply add up: 16 bits of normal, 4 of red and whatever widths the decode info
	// gives for the texture coordinates.
	EXPECT_EQ(Cluster.BitsPerAttribute, 16u + 4u + UV.BitsX + UV.BitsY);

	// With the same colour on all vertices no colour bits remain and the minimum alone holds the
	// colour.
	Mesh.Colors.Init(0xFF102030u, 6);
	const auto Constant = FVoxelUtilities::CreateStaticMeshRenderData(Mesh.View());
	// Copied by value, because the page it is read from is gone after this statement.
	const Nanite::FPackedCluster ConstantCluster = FReadPage(*Constant->NaniteResourcesPtr, 0).Clusters[0];
	EXPECT_EQ(ConstantCluster.ColorMode_ColorBits, 0u);
	EXPECT_EQ(ConstantCluster.ColorMin, 0x10u | (0x20u << 8) | (0x30u << 16) | (0xFFu << 24));
}

TEST(VoxelNanite, MalformedMeshesGiveNoRenderData)
{
	EXPECT_FALSE(FVoxelUtilities::CreateStaticMeshRenderData(FVoxelNaniteMesh()));

	// Applies one change to a mesh that is otherwise valid and returns true when no render data
	// comes back. The callback gets the mesh and its view: it may edit elements in place, shorten
	// a view, or rebuild the view after changing the texture channels.
	const auto Broken = [](const TFunction<void(FTestMesh&, FVoxelNaniteMesh&)>& Break)
	{
		FTestMesh Mesh = FTestMesh::Separate(2, true);
		FVoxelNaniteMesh View = Mesh.View();
		Break(Mesh, View);
		return !FVoxelUtilities::CreateStaticMeshRenderData(View);
	};
	const TArray<uint32> TooFewNormals;
	// Five indices do not make whole triangles.
	EXPECT_TRUE(Broken([](FTestMesh& Mesh, FVoxelNaniteMesh& View) { View.Indices = TConstArrayView<uint32>(Mesh.Indices.GetData(), 5); }));
	// Six vertices allow indices 0 to 5, so 6 is the first one out of range.
	EXPECT_TRUE(Broken([](FTestMesh& Mesh, FVoxelNaniteMesh& View) { Mesh.Indices[4] = 6; }));
	EXPECT_TRUE(Broken([](FTestMesh& Mesh, FVoxelNaniteMesh& View) { View.Normals = TConstArrayView<FVoxelOctahedron>(Mesh.Normals.GetData(), 5); }));
	// The index array merely lends memory of the right element type; what counts is three colours
	// for six vertices.
	EXPECT_TRUE(Broken([](FTestMesh& Mesh, FVoxelNaniteMesh& View) { View.Colors = TConstArrayView<uint32>(Mesh.Indices.GetData(), 3); }));
	EXPECT_TRUE(Broken([](FTestMesh& Mesh, FVoxelNaniteMesh& View) { Mesh.Positions[2].Y = std::numeric_limits<float>::quiet_NaN(); }));
	EXPECT_TRUE(Broken([](FTestMesh& Mesh, FVoxelNaniteMesh& View) { Mesh.Positions[2].Y = std::numeric_limits<float>::infinity(); }));
	EXPECT_TRUE(Broken([](FTestMesh& Mesh, FVoxelNaniteMesh& View) { View.PositionPrecision = 21; }));
	// 1e10 at 2^20 steps does not fit 32 bits.
	EXPECT_TRUE(Broken([](FTestMesh& Mesh, FVoxelNaniteMesh& View) { Mesh.Positions[0].X = 1e10f; View.PositionPrecision = 20; }));
	// Every channel has the right six entries, so the number of channels, five, is the only thing
	// wrong.
	EXPECT_TRUE(Broken([](FTestMesh& Mesh, FVoxelNaniteMesh& View)
	{
		Mesh.TexCoords.Init(TArray<FVector2f>(), 5);
		for (TArray<FVector2f>& Channel : Mesh.TexCoords)
		{
			Channel.SetNumZeroed(6);
		}
		View = Mesh.View();
	}));
	// One channel is allowed, but it has a single entry for six vertices.
	EXPECT_TRUE(Broken([](FTestMesh& Mesh, FVoxelNaniteMesh& View)
	{
		Mesh.TexCoords.Add(TArray<FVector2f>{FVector2f(0, 0)});
		View = Mesh.View();
	}));
	// The counter-check: the same mesh without a change is accepted, so each refusal above comes
	// from its own change.
	EXPECT_FALSE(Broken([](FTestMesh&, FVoxelNaniteMesh&) {}));
}

TEST(VoxelNanite, StaticMeshesAreTransientAndOwnTheirRenderData)
{
	// Null render data gives a null mesh instead of an empty one.
	EXPECT_EQ(FVoxelUtilities::CreateStaticMesh(nullptr), nullptr);
	TUniquePtr<FStaticMeshRenderData> RenderData = FVoxelUtilities::CreateStaticMeshRenderData(FTestMesh::Strip(4).View());
	// Kept before ownership moves away, to show below that the mesh holds this very object and not
	// a copy.
	FStaticMeshRenderData* const Raw = RenderData.Get();
	UStaticMesh* Mesh = FVoxelUtilities::CreateStaticMesh(MoveTemp(RenderData));
	ASSERT_TRUE(Mesh);
	EXPECT_EQ(Mesh->GetOuter(), GetTransientPackage());
	EXPECT_TRUE(Mesh->HasAnyFlags(RF_Transient));
	// One material slot for the single section of the LOD.
	EXPECT_EQ(Mesh->GetStaticMaterials().Num(), 1);
	EXPECT_EQ(Mesh->GetRenderData(), Raw);
	EXPECT_TRUE(Mesh->HasValidNaniteData());
	// The mesh comes back with its render resources already initialised; the caller has no further
	// step to take for that.
	EXPECT_TRUE(Raw->bIsInitialized);
	EXPECT_TRUE(Raw->LODVertexFactories[0].VertexFactory.bInitialized);
	// Ties the constant 0x2E66 that the first test expects as LOD error to the value 0.1.
	EXPECT_EQ(FFloat16(0.1f).Encoded, 0x2E66);
}
