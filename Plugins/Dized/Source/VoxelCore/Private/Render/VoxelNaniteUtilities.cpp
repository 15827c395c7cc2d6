/*
 * Turns an indexed triangle mesh into Nanite resources held wholly in root pages, then wraps them
 * in render data and a transient static mesh. FNaniteBuilder cuts the triangles, in input order,
 * into clusters, works out how many bits and bytes each cluster needs, groups clusters into pages,
 * and only then builds the hierarchy and writes bytes. Sizes are therefore fixed before any page
 * is written, and the encoders must emit exactly what ComputeEncodingInfo counted. A mesh that
 * fails validation or does not quantise yields a null pointer instead of partial data.
 */
#include "Render/VoxelNaniteUtilities.h"

#include "Engine/StaticMesh.h"
#include "Math/Float16.h"
#include "Rendering/NaniteResources.h"
#include "StaticMeshResources.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"
#include "Utilities/VoxelArrayUtilities.h"
#include "Startup/VoxelCoreGlobals.h"

#include <cmath>
#include <cstring>

namespace
{
	constexpr int32 MaxTexCoords = 4;
	// Vertices further back than this are added again instead of referenced.
	constexpr int32 ReuseWindow = 30;
	// Must equal the two 8-bit normal components EncodeAttributes writes, because this constant is
	// only used to size the attribute section.
	constexpr int32 NormalBits = 16;
	// Of the 23 mantissa bits of a float the lowest 9 are dropped; sign and exponent stay, so an
	// encoded value has 23 bits.
	constexpr int32 UVMantissaBits = 14;
	// Allows offsets up to 2097151 steps from PosStart on an axis, and fits the 5-bit width fields
	// PackCluster fills.
	constexpr int32 MaxPositionBits = 21;
	constexpr uint16 HalfInfinity = 0x7C00;
	constexpr uint16 HalfMinusOne = 0xBC00;

	// Bits needed to store any value from 0 to Value: 1 gives 1, 255 gives 8, 256 gives 9. Zero
	// gives 0, so a quantity that is constant over a cluster takes no space in the stream.
	int32 BitLength(const uint64 Value)
	{
		return Value == 0 ? 0 : 64 - int32(FMath::CountLeadingZeros64(Value));
	}
	// Rounds up by integer division, so Alignment need not be a power of two but must not be zero.
	// Align(263, 4) is 266 / 4 * 4 = 264.
	uint32 Align(const uint32 Value, const uint32 Alignment)
	{
		return (Value + Alignment - 1) / Alignment * Alignment;
	}
	uint16 ToHalf(const float Value)
	{
		return FFloat16(Value).Encoded;
	}

	// Bits least significant first into bytes, padded with zero bytes to a multiple of 4 when finished.
	class FBitWriter
	{
	public:
		explicit FBitWriter(const int32 ReserveBytes = 0)
		{
			Bytes.Reserve(ReserveBytes);
		}
		// Takes the low NumBits of Value, 0 to 32, and ignores higher bits. At most 7 bits are
		// left over from earlier calls, so 39 bits at most are pending and the 64-bit buffer
		// cannot overflow. Writing 5 in 3 bits and then 2 in 5 bits gives the byte 5 | 2 << 3 =
		// 21.
		void Write(const uint32 Value, const int32 NumBits)
		{
			if (NumBits == 0)
			{
				return;
			}
			const uint64 Mask = NumBits >= 32 ? 0xFFFFFFFFull : (1ull << NumBits) - 1;
			Pending |= (uint64(Value) & Mask) << NumPending;
			NumPending += NumBits;
			while (NumPending >= 8)
			{
				Bytes.Add(uint8(Pending & 0xFF));
				Pending >>= 8;
				NumPending -= 8;
			}
		}
		// Flushes the last partial byte and pads. Calling it twice adds nothing, but a Write after
		// it would begin behind the padding, so it belongs after the last value.
		const TArray<uint8>& Finish()
		{
			if (NumPending > 0)
			{
				Bytes.Add(uint8(Pending & 0xFF));
				Pending = 0;
				NumPending = 0;
			}
			while (Bytes.Num() % 4 != 0)
			{
				Bytes.Add(0);
			}
			return Bytes;
		}
		// Leaves out up to 7 bits that are still pending, so contents and size are complete only
		// after Finish.
		const TArray<uint8>& GetBytes() const
		{
			return Bytes;
		}

	private:
		TArray<uint8> Bytes;
		uint64 Pending = 0;
		int32 NumPending = 0;
	};

	// Floats as ordered integers with the mantissa cut to UVMantissaBits, so a range is a difference.
	uint32 EncodeUVFloat(const float Value)
	{
		uint32 Bits = 0;
		std::memcpy(&Bits, &Value, 4);
		// Raw bits of negative floats grow as the value falls, so they are inverted; positive ones
		// get the top bit and sort above them. After the shift 0.5 becomes 0x5F8000 and 1.0
		// becomes 0x5FC000, a difference of 0x4000 that needs 15 bits.
		Bits = (Bits & 0x80000000u) ? ~Bits : (Bits | 0x80000000u);
		return Bits >> (23 - UVMantissaBits);
	}

	// Bit widths, minimums and section sizes of one cluster. ComputeEncodingInfo fills it once;
	// the page layout, the encoders and PackCluster all read it, which is what keeps offsets,
	// headers and bit streams in agreement.
	struct FEncodingInfo
	{
		// Lower corner of the bounds in quantised steps; the position stream stores offsets from
		// it.
		FIntVector PosStart = FIntVector(0, 0, 0);
		int32 PosBits[3] = {};
		int32 BitsPerIndex = 0;
		int32 BitsPerAttribute = 0;
		// Stays false when the cluster has colors but they are all equal; ColorMin then carries
		// the color and the attribute stream holds none.
		bool bVariableColor = false;
		FColor ColorMin = FColor(255, 255, 255, 255);
		int32 ColorBits[4] = {};
		Nanite::FUVDecodeInfo UVInfos[MaxTexCoords];

		// Section sizes in bytes as written for this one cluster. The padding to 16 is not
		// included, since WritePage adds it once after the sections of a whole page.
		uint32 IndexSize = 0;
		uint32 PositionSize = 0;
		uint32 AttributeSize = 0;
		uint32 DecodeInfoSize = 0;
		uint32 ReuseSize = 0;
		uint32 StripBitmaskSize = 0;
		uint32 VertexIndexBlockSize = 0;
		// What the cluster adds to its page's GPU part.
		uint32 GPUSize = 0;
	};

	// Up to MaxClusterTriangles triangles with their own vertex copies, numbered locally in the
	// order they were added. It is filled by BuildClusters and must not gain vertices once its
	// bounds or encoding info have been computed, because both are cached.
	struct FCluster
	{
		int32 NumTexCoords = 0;
		bool bHasColors = false;
		int32 NumVerts = 0;
		int32 NumTris = 0;
		FVector3f Positions[Nanite::MaxClusterVertices];
		FVoxelOctahedron Normals[Nanite::MaxClusterVertices];
		FColor Colors[Nanite::MaxClusterVertices];
		// NumVerts x NumTexCoords, vertex after vertex.
		TArray<FVector2f> TexCoords;
		// Local vertex numbers, three per triangle, in the rotated order BuildClusters chose. As
		// they are bytes, a cluster can address at most 256 vertices.
		uint8 Corners[Nanite::MaxClusterTriangles * 3] = {};
		// Input vertex index to its newest local copy. A vertex added again overwrites its entry,
		// so later triangles measure their distance to the latest copy.
		TMap<uint32, int32> VertexMap;
		// One row per 32 triangles. Word 0 marks the triangles that exist; words 1 and 2 hold the
		// high and low bit of how many corners each triangle reused.
		uint32 StripBitmasks[4][3] = {};
		int32 NumNewVerts[4] = {};
		int32 NumReusedVerts[4] = {};
		// Five bits per reused corner: how far back from the newest vertex it lies.
		FBitWriter Reuse{2048};
		// Two header words, a 6-bit index width, then the input index of each local vertex in that
		// width.
		FBitWriter VertexIndexBlock{2048};

		bool bHasBounds = false;
		FBox3f Bounds;
		bool bHasEncodingInfo = false;
		FEncodingInfo EncodingInfo;

		// Computed on first use and never refreshed, so call it only when the cluster is complete.
		// It reads Positions[0] and needs at least one vertex.
		const FBox3f& GetBounds()
		{
			if (!bHasBounds)
			{
				Bounds = FBox3f(Positions[0], Positions[0]);
				for (int32 Index = 1; Index < NumVerts; ++Index)
				{
					Bounds += Positions[Index];
				}
				bHasBounds = true;
			}
			return Bounds;
		}
		FVector4f GetSphere()
		{
			const FBox3f& Box = GetBounds();
			const FVector3f Center = Box.GetCenter();
			// The whole diagonal, not half of it.
			return FVector4f(Center.X, Center.Y, Center.Z, (Box.Max - Box.Min).Size());
		}
		float GetLongestEdge() const
		{
			float Longest = 0.f;
			for (int32 Triangle = 0; Triangle < NumTris; ++Triangle)
			{
				for (int32 Corner = 0; Corner < 3; ++Corner)
				{
					const FVector3f& A = Positions[Corners[3 * Triangle + Corner]];
					const FVector3f& B = Positions[Corners[3 * Triangle + (Corner + 1) % 3]];
					Longest = FMath::Max(Longest, (A - B).Size());
				}
			}
			return Longest;
		}
	};

	// A run of consecutive clusters. GPUSize is the upper estimate BuildPages packs by, not the
	// size WritePage finally produces.
	struct FPage
	{
		int32 FirstCluster = 0;
		int32 NumClusters = 0;
		uint32 GPUSize = 0;
	};

	// Carries one mesh through clustering, sizing, paging and writing. It keeps only a reference
	// to the input, so the mesh and the arrays it views must outlive the builder.
	class FNaniteBuilder
	{
	public:
		explicit FNaniteBuilder(const FVoxelNaniteMesh& InMesh)
			: Mesh(InMesh)
		{
		}

		// The order matters: paging needs the sizes from ComputeEncodingInfo, and those need
		// finished clusters. The first cluster that does not quantise stops the build before
		// anything is put into Resources.
		bool Build(Nanite::FResources& Resources)
		{
			BuildClusters();
			for (const TUniquePtr<FCluster>& Cluster : Clusters)
			{
				if (!ComputeEncodingInfo(*Cluster))
				{
					return false;
				}
			}
			BuildPages();
			return BuildNaniteResources(Resources);
		}

		TArray<TUniquePtr<FCluster>> Clusters;
		TArray<FPage> Pages;
		// Set by the caller before Build; the hierarchy takes its default bounds from here.
		FBox3f MeshBounds;

	private:
		const FVoxelNaniteMesh& Mesh;

		// The clusters are held by pointer, so the returned reference stays valid when the array
		// grows.
		FCluster& StartCluster()
		{
			FCluster& Cluster = *Clusters.Add_GetRef(MakeUnique<FCluster>());
			Cluster.NumTexCoords = Mesh.TexCoords.Num();
			Cluster.bHasColors = Mesh.Colors.Num() > 0;
			Cluster.TexCoords.Reserve(Nanite::MaxClusterVertices * Cluster.NumTexCoords);
			Cluster.VertexMap.Reserve(384);
			// Width that holds any input index: 1000 vertices need 10 bits. The | 1 keeps the
			// width at least 1 and the argument of the zero count nonzero.
			const int32 W = 32 - int32(FMath::CountLeadingZeros(uint32(Mesh.Positions.Num()) | 1));
			Cluster.VertexIndexBlock.Write(uint32(Mesh.BlockHeader0), 32);
			Cluster.VertexIndexBlock.Write(uint32(Mesh.BlockHeader1), 32);
			Cluster.VertexIndexBlock.Write(uint32(W), 6);
			VertexIndexBits = W;
			return Cluster;
		}

		// Copies one input vertex to the end of the cluster and makes it the next corner of the
		// current triangle. CornerInTriangle must have been reset for this triangle, and NumTris
		// must not yet count it, since both select the entry in Corners.
		void AddVertex(FCluster& Cluster, const uint32 Input, const int32 Group)
		{
			const int32 Local = Cluster.NumVerts++;
			Cluster.Positions[Local] = Mesh.Positions[Input];
			Cluster.Normals[Local] = Mesh.Normals[Input];
			if (Cluster.bHasColors)
			{
				// FColor bytes in memory order B, G, R, A.
				const uint32 Bits = Mesh.Colors[Input];
				Cluster.Colors[Local] = FColor(uint8(Bits >> 16), uint8(Bits >> 8), uint8(Bits), uint8(Bits >> 24));
			}
			for (const TConstArrayView<FVector2f>& Channel : Mesh.TexCoords)
			{
				Cluster.TexCoords.Add(Channel[Input]);
			}
			Cluster.Corners[3 * Cluster.NumTris + CornerInTriangle++] = uint8(Local);
			Cluster.VertexMap.Add(Input, Local);
			++Cluster.NumNewVerts[Group];
			Cluster.VertexIndexBlock.Write(Input, VertexIndexBits);
		}

		// Walks the triangles in input order and fills one cluster at a time. With
		// bCompressVertices a corner may refer to a recent vertex of the same cluster; without it
		// every corner becomes a new vertex. Vertices are never shared between clusters.
		void BuildClusters()
		{
			FCluster* Cluster = nullptr;
			const int32 NumTriangles = Mesh.Indices.Num() / 3;
			for (int32 Triangle = 0; Triangle < NumTriangles; ++Triangle)
			{
				// A triangle can add three vertices, so a cluster with fewer than three free
				// places is closed even if it has room for more triangles.
				if (!Cluster || Cluster->NumTris == Nanite::MaxClusterTriangles || Cluster->NumVerts > Nanite::MaxClusterVertices - 3)
				{
					if (Cluster)
					{
						FinishCluster(*Cluster);
					}
					Cluster = &StartCluster();
				}
				const int32 Group = Cluster->NumTris / 32;
				const uint32 Bit = 1u << (Cluster->NumTris % 32);
				uint32 Inputs[3] = {Mesh.Indices[3 * Triangle], Mesh.Indices[3 * Triangle + 1], Mesh.Indices[3 * Triangle + 2]};
				int32 Locals[3] = {-1, -1, -1};
				int32 NumReused = 0;
				if (Mesh.bCompressVertices)
				{
					for (int32 Corner = 0; Corner < 3; ++Corner)
					{
						const int32* Found = Cluster->VertexMap.Find(Inputs[Corner]);
						// The window keeps the stored distance between 0 and 29, which fits the 5
						// bits written below. An older copy counts as not found.
						if (Found && *Found >= Cluster->NumVerts - ReuseWindow)
						{
							Locals[Corner] = *Found;
							++NumReused;
						}
					}
					// Reused corners first, new ones last, keeping the winding.
					int32 Rotation = 0;
					if (NumReused == 1)
					{
						// Starts the triangle at its reused corner. If only corner 2 is reused,
						// the order becomes 2, 0, 1.
						Rotation = Locals[0] >= 0 ? 0 : Locals[1] >= 0 ? 1 : 2;
					}
					else if (NumReused == 2)
					{
						const int32 NewCorner = Locals[0] < 0 ? 0 : Locals[1] < 0 ? 1 : 2;
						// Starts just after the new corner so that it comes last. If corner 1 is
						// new, the rotation is 2 and the order 2, 0, 1.
						Rotation = (NewCorner + 1) % 3;
					}
					const uint32 RotatedInputs[3] = {Inputs[Rotation], Inputs[(Rotation + 1) % 3], Inputs[(Rotation + 2) % 3]};
					const int32 RotatedLocals[3] = {Locals[Rotation], Locals[(Rotation + 1) % 3], Locals[(Rotation + 2) % 3]};
					const int32 BaseVertex = Cluster->NumVerts;
					CornerInTriangle = 0;
					for (int32 Corner = 0; Corner < 3; ++Corner)
					{
						if (RotatedLocals[Corner] >= 0)
						{
							// Distance 0 means the vertex added last before this triangle. With 10
							// vertices in the cluster, local vertex 7 is written as 10 - 1 - 7 =
							// 2.
							Cluster->Reuse.Write(uint32(BaseVertex - 1 - RotatedLocals[Corner]), 5);
							Cluster->Corners[3 * Cluster->NumTris + CornerInTriangle++] = uint8(RotatedLocals[Corner]);
							++Cluster->NumReusedVerts[Group];
						}
						else
						{
							AddVertex(*Cluster, RotatedInputs[Corner], Group);
						}
					}
				}
				else
				{
					CornerInTriangle = 0;
					for (int32 Corner = 0; Corner < 3; ++Corner)
					{
						AddVertex(*Cluster, Inputs[Corner], Group);
					}
				}
				Cluster->StripBitmasks[Group][0] |= Bit;
				// The reuse count split into two bits: 3 sets both words, 2 only word 1, 1 only
				// word 2, and 0 neither.
				if (NumReused / 2)
				{
					Cluster->StripBitmasks[Group][1] |= Bit;
				}
				if (NumReused % 2)
				{
					Cluster->StripBitmasks[Group][2] |= Bit;
				}
				++Cluster->NumTris;
			}
			// The loop closes a cluster only when it starts the next, so the last one is closed
			// here. Without triangles there is none.
			if (Cluster)
			{
				FinishCluster(*Cluster);
			}
		}

		// Must run before ComputeEncodingInfo, which takes the byte counts of both streams as
		// section sizes.
		static void FinishCluster(FCluster& Cluster)
		{
			Cluster.Reuse.Finish();
			Cluster.VertexIndexBlock.Finish();
		}

		// Derives the bit widths from the value ranges inside the cluster and the section sizes
		// from those widths. Returns false, after logging, if a position falls outside 32 bits at
		// the chosen precision.
		bool ComputeEncodingInfo(FCluster& Cluster) const
		{
			if (Cluster.bHasEncodingInfo)
			{
				return true;
			}
			FEncodingInfo& Info = Cluster.EncodingInfo;
			const FBox3f& Bounds = Cluster.GetBounds();
			const double Scale = std::ldexp(1.0, Mesh.PositionPrecision);
			int64 Range[3] = {};
			for (int32 Axis = 0; Axis < 3; ++Axis)
			{
				// Rounding outward makes sure the rounded vertices lie inside the range. At
				// precision 4, bounds of 1.3 to 2.0 scale to 20.8 and 32, giving a start of 20, a
				// range of 12 and 4 bits.
				const double Min = std::floor(double(Bounds.Min[Axis]) * Scale);
				const double Max = std::ceil(double(Bounds.Max[Axis]) * Scale);
				if (Min < double(MIN_int32) || Max > double(MAX_int32))
				{
					UE_LOG(LogVoxel, Error, TEXT("CreateStaticMeshRenderData: positions up to %f do not quantise into 32 bits at precision %d"),
						FMath::Max(FMath::Abs(Bounds.Min[Axis]), FMath::Abs(Bounds.Max[Axis])), Mesh.PositionPrecision);
					return false;
				}
				Info.PosStart[Axis] = int32(Min);
				Range[Axis] = int64(Max) - int64(Min);
				Info.PosBits[Axis] = BitLength(uint64(Range[Axis]));
			}
			if (Info.PosBits[0] > MaxPositionBits || Info.PosBits[1] > MaxPositionBits || Info.PosBits[2] > MaxPositionBits)
			{
				for (int32& Bits : Info.PosBits)
				{
					Bits = FMath::Min(Bits, MaxPositionBits);
				}
			}
			// The | 1 gives a cluster with a single vertex one bit per index instead of none.
			Info.BitsPerIndex = BitLength(uint64((Cluster.NumVerts - 1) | 1));

			Info.BitsPerAttribute = NormalBits;
			if (Cluster.bHasColors)
			{
				FColor Min;
				FColor Max;
				FVoxelUtilities::GetMinMax(TConstArrayView<FColor>(Cluster.Colors, Cluster.NumVerts), Min, Max);
				Info.ColorMin = Min;
				const uint8 Mins[4] = {Min.R, Min.G, Min.B, Min.A};
				const uint8 Maxs[4] = {Max.R, Max.G, Max.B, Max.A};
				for (int32 Channel = 0; Channel < 4; ++Channel)
				{
					// Zero for a channel that does not vary, up to 8 for one that spans 0 to 255.
					Info.ColorBits[Channel] = BitLength(uint64(Maxs[Channel] - Mins[Channel]));
				}
				Info.bVariableColor = Min != Max;
				if (Info.bVariableColor)
				{
					Info.BitsPerAttribute += Info.ColorBits[0] + Info.ColorBits[1] + Info.ColorBits[2] + Info.ColorBits[3];
				}
			}
			for (int32 Channel = 0; Channel < Cluster.NumTexCoords; ++Channel)
			{
				uint32 Min[2] = {MAX_uint32, MAX_uint32};
				uint32 Max[2] = {0, 0};
				for (int32 Vertex = 0; Vertex < Cluster.NumVerts; ++Vertex)
				{
					const FVector2f& UV = Cluster.TexCoords[Vertex * Cluster.NumTexCoords + Channel];
					for (int32 Axis = 0; Axis < 2; ++Axis)
					{
						const uint32 Encoded = EncodeUVFloat(Axis == 0 ? UV.X : UV.Y);
						Min[Axis] = FMath::Min(Min[Axis], Encoded);
						Max[Axis] = FMath::Max(Max[Axis], Encoded);
					}
				}
				Nanite::FUVDecodeInfo& UVInfo = Info.UVInfos[Channel];
				UVInfo.MinX = Min[0];
				UVInfo.MinY = Min[1];
				// Widths follow the spread of the encoded values, not of the floats. A channel
				// running from 0 to 1 spans 0x400000 to 0x5FC000 and takes 21 bits.
				UVInfo.BitsX = uint32(BitLength(Max[0] - Min[0]));
				UVInfo.BitsY = uint32(BitLength(Max[1] - Min[1]));
				Info.BitsPerAttribute += int32(UVInfo.BitsX + UVInfo.BitsY);
			}

			// Mirrors FBitWriter::Finish: whole bytes, then up to a multiple of 4. 100 triangles
			// at 7 bits per index are 2100 bits, so 263 bytes, stored as 264. If the two rules
			// differ, the offsets in the page no longer match its contents.
			const auto BytesOf = [](const uint64 NumBits)
			{
				return Align(uint32((NumBits + 7) / 8), 4);
			};
			Info.IndexSize = BytesOf(uint64(Cluster.NumTris) * 3 * Info.BitsPerIndex);
			Info.PositionSize = BytesOf(uint64(Cluster.NumVerts) * (Info.PosBits[0] + Info.PosBits[1] + Info.PosBits[2]));
			Info.AttributeSize = BytesOf(uint64(Cluster.NumVerts) * Info.BitsPerAttribute);
			Info.DecodeInfoSize = uint32(Cluster.NumTexCoords * sizeof(Nanite::FUVDecodeInfo));
			Info.ReuseSize = uint32(Cluster.Reuse.GetBytes().Num());
			// Three words per started group of 32 triangles: 33 triangles make 2 groups and 24
			// bytes.
			Info.StripBitmaskSize = uint32((Cluster.NumTris + 31) / 32 * 3 * sizeof(uint32));
			Info.VertexIndexBlockSize = uint32(Cluster.VertexIndexBlock.GetBytes().Num());
			// An estimate on the high side: sections are padded here per cluster, while WritePage
			// pads once per run of sections.
			Info.GPUSize = sizeof(Nanite::FPackedCluster) + Align(Info.VertexIndexBlockSize, 16) + Info.DecodeInfoSize + Align(Info.ReuseSize, 16)
				+ Align(Info.StripBitmaskSize, 16) + Align(Info.IndexSize, 16) + Align(Info.PositionSize, 16) + Align(Info.AttributeSize, 16);
			Cluster.bHasEncodingInfo = true;
			return true;
		}

		// Fills pages greedily in cluster order, opening a new one when the cluster count or the
		// size estimate would pass its limit. Clusters of a page therefore stay consecutive, and
		// FirstCluster plus an index is enough to find them.
		void BuildPages()
		{
			for (int32 Index = 0; Index < Clusters.Num(); ++Index)
			{
				// Room for the page header and the padding between sections.
				const uint32 Size = Clusters[Index]->EncodingInfo.GPUSize + 16;
				if (Pages.Num() > 0 && Pages.Last().NumClusters + 1 <= Nanite::MaxClustersPerPage && Pages.Last().GPUSize + Size <= uint32(Nanite::MaxPageGPUSize))
				{
					++Pages.Last().NumClusters;
					Pages.Last().GPUSize += Size;
					continue;
				}
				Pages.Add({Index, 1, Size});
			}
		}

		// Builds a complete tree with HierarchyFanout children per node, assigns clusters to the
		// slots of its last level in page order, and writes the pages. A mesh with vertices but no
		// triangles ends up with one root node whose slots are invalid, and no pages.
		bool BuildNaniteResources(Nanite::FResources& Resources)
		{
			const int32 NumClusters = Clusters.Num();
			const int32 Levels = FVoxelUtilities::GetNaniteHierarchyLevels(NumClusters);
			int64 NumNodes = 0;
			int64 NodesInLevel = 1;
			// For 20 clusters there are 3 levels: 1 + 4 + 16 = 21 nodes and 64 slots for clusters.
			for (int32 Level = 0; Level < Levels; ++Level)
			{
				NumNodes += NodesInLevel;
				NodesInLevel *= Nanite::HierarchyFanout;
			}
			const int64 NumLeafSlots = NodesInLevel;
			if (NumLeafSlots < NumClusters || NumNodes > MAX_int32)
			{
				return false;
			}

			const FVector3f MeshCenter = MeshBounds.GetCenter();
			const FVector3f MeshExtent = MeshBounds.GetExtent();
			const float MeshDiagonal = (MeshBounds.Max - MeshBounds.Min).Size();
			Resources.HierarchyNodes.SetNum(int32(NumNodes));
			int32 LevelStart = 0;
			int32 LevelCount = 1;
			for (int32 Level = 0; Level < Levels; ++Level)
			{
				const bool bLastLevel = Level == Levels - 1;
				for (int32 NodeInLevel = 0; NodeInLevel < LevelCount; ++NodeInLevel)
				{
					Nanite::FPackedHierarchyNode& Node = Resources.HierarchyNodes[LevelStart + NodeInLevel];
					// Each slot first gets the bounds of the whole mesh, so inner nodes are never
					// too small for what lies below them. Slots of the last level start out
					// invalid and stay so if no cluster takes them.
					for (int32 Slot = 0; Slot < Nanite::HierarchyFanout; ++Slot)
					{
						Node.LODBounds[Slot] = FVector4f(MeshCenter.X, MeshCenter.Y, MeshCenter.Z, MeshDiagonal);
						Node.Misc0[Slot].BoxBoundsCenter = MeshCenter;
						Node.Misc0[Slot].MinLODError_MaxParentLODError = uint32(HalfInfinity) | (uint32(HalfMinusOne) << 16);
						Node.Misc1[Slot].BoxBoundsExtent = MeshExtent;
						// Nodes are stored level by level, so children follow directly after their
						// own level. Slot 2 of the second node on level 1 refers to node 1 + 4 + 1
						// * 4 + 2 = 11.
						Node.Misc1[Slot].ChildStartReference = bLastLevel
							? Nanite::InvalidChildReference
							: uint32(LevelStart + LevelCount + NodeInLevel * Nanite::HierarchyFanout + Slot);
					}
				}
				// LevelStart must still point at the last level after the loop, because the
				// cluster slots below are counted from there.
				if (!bLastLevel)
				{
					LevelStart += LevelCount;
					LevelCount *= Nanite::HierarchyFanout;
				}
			}

			// Remembers where each cluster went in the tree, so that the fixups of its page can
			// name the same node and slot.
			TArray<FHierarchyRef> ClusterSlots;
			ClusterSlots.SetNum(NumClusters);
			int32 LeafSlot = 0;
			for (int32 PageIndex = 0; PageIndex < Pages.Num(); ++PageIndex)
			{
				const FPage& Page = Pages[PageIndex];
				for (int32 InPage = 0; InPage < Page.NumClusters; ++InPage, ++LeafSlot)
				{
					FCluster& Cluster = *Clusters[Page.FirstCluster + InPage];
					// Slot 9 of the last level is slot 1 of its third node.
					const int32 NodeIndex = LevelStart + LeafSlot / Nanite::HierarchyFanout;
					const int32 Slot = LeafSlot % Nanite::HierarchyFanout;
					Nanite::FPackedHierarchyNode& Node = Resources.HierarchyNodes[NodeIndex];
					Node.LODBounds[Slot] = Cluster.GetSphere();
					// In a leaf slot this is the index of the cluster within its page; in inner
					// slots it is a node index.
					Node.Misc1[Slot].ChildStartReference = uint32(InPage);
					Node.Misc2[Slot].ResourcePageIndex_NumPages = (uint32(PageIndex) << 8) | 1;
					Node.Misc2[Slot].bIsLeaf = 1;
					ClusterSlots[Page.FirstCluster + InPage] = {NodeIndex, Slot};
				}
			}
			Resources.HierarchyRootOffsets.Add(0);

			// One buffer per page, so writing a page never moves the ones before it; joined once at the end.
			TArray<TArray<uint8>> PageBytes;
			PageBytes.SetNum(Pages.Num());
			uint32 Offset = 0;
			for (int32 PageIndex = 0; PageIndex < Pages.Num(); ++PageIndex)
			{
				TArray<uint8>& Bytes = PageBytes[PageIndex];
				WriteFixupChunk(Bytes, PageIndex, ClusterSlots);
				const uint32 GPUSize = WritePage(Bytes, Pages[PageIndex]);
				Nanite::FPageStreamingState& State = Resources.PageStreamingStates.AddDefaulted_GetRef();
				// Offsets count from the start of RootData, and BulkSize covers fixups, disk
				// headers and GPU part. PageSize is the GPU part alone.
				State.BulkOffset = Offset;
				State.BulkSize = uint32(Bytes.Num());
				State.PageSize = GPUSize;
				State.MaxHierarchyDepth = Nanite::MaxHierarchyDepth;
				Offset += uint32(Bytes.Num());
			}
			Resources.RootData.Reserve(int32(Offset));
			for (const TArray<uint8>& Bytes : PageBytes)
			{
				Resources.RootData.Append(Bytes);
			}
			return true;
		}

		struct FHierarchyRef
		{
			int32 NodeIndex = 0;
			int32 Slot = 0;
		};

		// Appends the raw bytes of a value as they lie in memory, so T must be a plain struct or
		// number without pointers.
		template<typename T>
		static void Append(TArray<uint8>& Bytes, const T& Value)
		{
			const int32 Start = Bytes.Num();
			Bytes.AddUninitialized(sizeof(T));
			std::memcpy(&Bytes[Start], &Value, sizeof(T));
		}
		static void AppendBytes(TArray<uint8>& Bytes, const TArray<uint8>& More)
		{
			Bytes.Append(More);
		}
		// Measures from Start, not from the start of the array, because fixups and disk headers of
		// varying length come before the GPU part.
		static void PadTo(TArray<uint8>& Bytes, const int32 Start, const uint32 Alignment)
		{
			while ((Bytes.Num() - Start) % Alignment != 0)
			{
				Bytes.Add(0);
			}
		}

		// Puts the fixup block at the head of a page: the header, one hierarchy fixup per cluster,
		// then one cluster fixup per cluster. The counts in the header must match the two loops.
		void WriteFixupChunk(TArray<uint8>& Bytes, const int32 PageIndex, const TArray<FHierarchyRef>& ClusterSlots) const
		{
			const FPage& Page = Pages[PageIndex];
			Nanite::FFixupChunkHeader Header;
			Header.NumClusters = uint16(Page.NumClusters);
			Header.NumHierarchyFixups = uint16(Page.NumClusters);
			Header.NumClusterFixups = uint16(Page.NumClusters);
			Append(Bytes, Header);
			for (int32 InPage = 0; InPage < Page.NumClusters; ++InPage)
			{
				const FHierarchyRef& Ref = ClusterSlots[Page.FirstCluster + InPage];
				Nanite::FHierarchyFixup Fixup;
				Fixup.PageIndex = uint32(PageIndex);
				// The low two bits hold the child slot, so node 3 with slot 2 becomes 14.
				Fixup.HierarchyNodeAndChildIndex = (uint32(Ref.NodeIndex) << 2) | uint32(Ref.Slot);
				Fixup.ClusterIndexInPage = uint32(InPage);
				Append(Bytes, Fixup);
			}
			for (int32 InPage = 0; InPage < Page.NumClusters; ++InPage)
			{
				Append(Bytes, Nanite::FClusterFixup{uint32(PageIndex), uint32(InPage)});
			}
		}

		// The disk part and then the GPU part of a page; returns the GPU part's size.
		uint32 WritePage(TArray<uint8>& Bytes, const FPage& Page) const
		{
			const int32 NumClusters = Page.NumClusters;
			TArray<Nanite::FClusterDiskHeader> DiskHeaders;
			DiskHeaders.SetNum(NumClusters);
			TArray<Nanite::FPackedCluster> Packed;
			Packed.SetNum(NumClusters);

			// Lay the GPU part out first: header, packed clusters, then one run per section kind.
			uint32 Cursor = sizeof(Nanite::FPageGPUHeader) + NumClusters * sizeof(Nanite::FPackedCluster);
			// Gives the sections of one kind consecutive offsets, cluster after cluster, and
			// aligns only behind the last. Offsets count from the start of the GPU part.
			const auto LayOut = [&](uint32 Nanite::FClusterDiskHeader::*OffsetField, uint32 Nanite::FClusterDiskHeader::*SizeField, uint32 FEncodingInfo::*InfoSize)
			{
				for (int32 Index = 0; Index < NumClusters; ++Index)
				{
					const FEncodingInfo& Info = Clusters[Page.FirstCluster + Index]->EncodingInfo;
					DiskHeaders[Index].*OffsetField = Cursor;
					DiskHeaders[Index].*SizeField = Info.*InfoSize;
					Cursor += Info.*InfoSize;
				}
				Cursor = Align(Cursor, 16);
			};
			using FDisk = Nanite::FClusterDiskHeader;
			// These calls must stay in the same order as the WriteRun calls below. The final check
			// compares total sizes only, so two swapped kinds could pass it and still leave the
			// offsets pointing at the wrong data.
			LayOut(&FDisk::VertexIndexBlockOffset, &FDisk::VertexIndexBlockSize, &FEncodingInfo::VertexIndexBlockSize);
			LayOut(&FDisk::DecodeInfoOffset, &FDisk::DecodeInfoSize, &FEncodingInfo::DecodeInfoSize);
			LayOut(&FDisk::ReuseOffset, &FDisk::ReuseSize, &FEncodingInfo::ReuseSize);
			LayOut(&FDisk::StripBitmaskOffset, &FDisk::StripBitmaskSize, &FEncodingInfo::StripBitmaskSize);
			LayOut(&FDisk::IndexOffset, &FDisk::IndexSize, &FEncodingInfo::IndexSize);
			LayOut(&FDisk::PositionOffset, &FDisk::PositionSize, &FEncodingInfo::PositionSize);
			LayOut(&FDisk::AttributeOffset, &FDisk::AttributeSize, &FEncodingInfo::AttributeSize);
			const uint32 GPUSize = Cursor;
			// Holds because BuildPages added up padded sizes; it guards the page limit against a
			// change made to only one of the two calculations.
			check(GPUSize <= Page.GPUSize);

			for (int32 Index = 0; Index < NumClusters; ++Index)
			{
				Packed[Index] = PackCluster(*Clusters[Page.FirstCluster + Index], DiskHeaders[Index]);
			}

			Nanite::FPageDiskHeader PageHeader;
			PageHeader.NumClusters = uint32(NumClusters);
			PageHeader.GPUSize = GPUSize;
			PageHeader.NumTexCoords = uint32(Mesh.TexCoords.Num());
			Append(Bytes, PageHeader);
			for (const Nanite::FClusterDiskHeader& DiskHeader : DiskHeaders)
			{
				Append(Bytes, DiskHeader);
			}

			const int32 GPUStart = Bytes.Num();
			Nanite::FPageGPUHeader GPUHeader;
			GPUHeader.NumClusters = uint32(NumClusters);
			Append(Bytes, GPUHeader);
			// Structure of arrays: column 0 of every cluster, then column 1, and so on.
			for (int32 Column = 0; Column < 8; ++Column)
			{
				for (const Nanite::FPackedCluster& Cluster : Packed)
				{
					// Eight columns of 16 bytes copy 128 bytes per cluster, which has to equal the
					// sizeof(FPackedCluster) reserved in the layout.
					const int32 Start = Bytes.Num();
					Bytes.AddUninitialized(16);
					std::memcpy(&Bytes[Start], reinterpret_cast<const uint8*>(&Cluster) + 16 * Column, 16);
				}
			}
			// Writes one section kind for all clusters of the page and then pads, the counterpart
			// of LayOut.
			const auto WriteRun = [&](const auto& WriteOne)
			{
				for (int32 Index = 0; Index < NumClusters; ++Index)
				{
					WriteOne(*Clusters[Page.FirstCluster + Index]);
				}
				PadTo(Bytes, GPUStart, 16);
			};
			WriteRun([&](const FCluster& Cluster) { AppendBytes(Bytes, Cluster.VertexIndexBlock.GetBytes()); });
			WriteRun([&](const FCluster& Cluster)
			{
				for (int32 Channel = 0; Channel < Cluster.NumTexCoords; ++Channel)
				{
					Append(Bytes, Cluster.EncodingInfo.UVInfos[Channel]);
				}
			});
			WriteRun([&](const FCluster& Cluster) { AppendBytes(Bytes, Cluster.Reuse.GetBytes()); });
			WriteRun([&](const FCluster& Cluster)
			{
				for (int32 Group = 0; Group < (Cluster.NumTris + 31) / 32; ++Group)
				{
					for (int32 Word = 0; Word < 3; ++Word)
					{
						Append(Bytes, Cluster.StripBitmasks[Group][Word]);
					}
				}
			});
			WriteRun([&](const FCluster& Cluster)
			{
				FBitWriter Writer;
				for (int32 Corner = 0; Corner < Cluster.NumTris * 3; ++Corner)
				{
					// BitsPerIndex was derived from NumVerts, so no local number is cut.
					Writer.Write(Cluster.Corners[Corner], Cluster.EncodingInfo.BitsPerIndex);
				}
				AppendBytes(Bytes, Writer.Finish());
			});
			WriteRun([&](const FCluster& Cluster) { AppendBytes(Bytes, EncodePositions(Cluster)); });
			WriteRun([&](const FCluster& Cluster) { AppendBytes(Bytes, EncodeAttributes(Cluster)); });
			check(uint32(Bytes.Num() - GPUStart) == GPUSize);
			return GPUSize;
		}

		// Writes x, y and z of each vertex as offsets from PosStart, with no padding between
		// vertices. Scale must be the one ComputeEncodingInfo used, or the offsets leave the
		// computed range.
		TArray<uint8> EncodePositions(const FCluster& Cluster) const
		{
			const FEncodingInfo& Info = Cluster.EncodingInfo;
			const double Scale = std::ldexp(1.0, Mesh.PositionPrecision);
			FBitWriter Writer;
			for (int32 Vertex = 0; Vertex < Cluster.NumVerts; ++Vertex)
			{
				for (int32 Axis = 0; Axis < 3; ++Axis)
				{
					// At precision 4 a coordinate of 1.3 rounds to 21; with a start of 20, the
					// value 1 is stored.
					const int64 Quantised = int64(std::llround(double(Cluster.Positions[Vertex][Axis]) * Scale)) - Info.PosStart[Axis];
					// Saturated where the bit count had to be cut.
					const int64 Largest = (int64(1) << Info.PosBits[Axis]) - 1;
					Writer.Write(uint32(FMath::Clamp<int64>(Quantised, 0, Largest)), Info.PosBits[Axis]);
				}
			}
			return Writer.Finish();
		}

		// Writes normal, color and texture coordinates vertex by vertex. The widths used for one
		// vertex must add up to BitsPerAttribute, which sized the section, so a new attribute has
		// to be added in both places.
		static TArray<uint8> EncodeAttributes(const FCluster& Cluster)
		{
			const FEncodingInfo& Info = Cluster.EncodingInfo;
			FBitWriter Writer;
			for (int32 Vertex = 0; Vertex < Cluster.NumVerts; ++Vertex)
			{
				Writer.Write(Cluster.Normals[Vertex].X, 8);
				Writer.Write(Cluster.Normals[Vertex].Y, 8);
				if (Info.bVariableColor)
				{
					const FColor& Color = Cluster.Colors[Vertex];
					Writer.Write(uint32(Color.R - Info.ColorMin.R), Info.ColorBits[0]);
					Writer.Write(uint32(Color.G - Info.ColorMin.G), Info.ColorBits[1]);
					Writer.Write(uint32(Color.B - Info.ColorMin.B), Info.ColorBits[2]);
					Writer.Write(uint32(Color.A - Info.ColorMin.A), Info.ColorBits[3]);
				}
				for (int32 Channel = 0; Channel < Cluster.NumTexCoords; ++Channel)
				{
					const FVector2f& UV = Cluster.TexCoords[Vertex * Cluster.NumTexCoords + Channel];
					const Nanite::FUVDecodeInfo& UVInfo = Info.UVInfos[Channel];
					// The minimum comes from the same encoding over the same vertices, so the
					// unsigned difference cannot wrap.
					Writer.Write(EncodeUVFloat(UV.X) - UVInfo.MinX, int32(UVInfo.BitsX));
					Writer.Write(EncodeUVFloat(UV.Y) - UVInfo.MinY, int32(UVInfo.BitsY));
				}
			}
			return Writer.Finish();
		}

		// Gathers the fixed-size record of a cluster from its encoding info and the offsets
		// already laid out. The cluster is not const because GetSphere and GetBounds may fill
		// their cache.
		Nanite::FPackedCluster PackCluster(FCluster& Cluster, const Nanite::FClusterDiskHeader& DiskHeader) const
		{
			const FEncodingInfo& Info = Cluster.EncodingInfo;
			Nanite::FPackedCluster Packed;
			Packed.NumVerts = uint32(Cluster.NumVerts);
			Packed.NumTris = uint32(Cluster.NumTris);
			// Index width in bits 0 to 3, then 5 bits for each axis from bits 4, 9 and 14. Wider
			// fields would run into each other.
			Packed.BitsPerIndex_PosBits = uint32(Info.BitsPerIndex) | (uint32(Info.PosBits[0]) << 4) | (uint32(Info.PosBits[1]) << 9) | (uint32(Info.PosBits[2]) << 14);
			Packed.BitsPerAttribute = uint32(Info.BitsPerAttribute);
			Packed.PosStart = Info.PosStart;
			Packed.PositionPrecision = Mesh.PositionPrecision;
			Packed.LODBounds = Cluster.GetSphere();
			const FBox3f& Box = Cluster.GetBounds();
			Packed.BoxBoundsCenter = Box.GetCenter();
			Packed.BoxBoundsExtent = Box.GetExtent();
			Packed.LODError_EdgeLength = uint32(ToHalf(0.1f)) | (uint32(ToHalf(Cluster.GetLongestEdge())) << 16);
			Packed.Flags = Nanite::ClusterFlagStreamingLeaf | Nanite::ClusterFlagRootLeaf;
			if (Cluster.bHasColors)
			{
				Packed.ColorMin = uint32(Info.ColorMin.R) | (uint32(Info.ColorMin.G) << 8) | (uint32(Info.ColorMin.B) << 16) | (uint32(Info.ColorMin.A) << 24);
				if (Info.bVariableColor)
				{
					// Four bits per channel width, with bit 16 marking that colors vary by vertex.
					// Otherwise the field keeps its default and ColorMin holds for the whole
					// cluster.
					Packed.ColorMode_ColorBits = uint32(Info.ColorBits[0]) | (uint32(Info.ColorBits[1]) << 4) | (uint32(Info.ColorBits[2]) << 8) | (uint32(Info.ColorBits[3]) << 12) | (1u << 16);
				}
			}
			else
			{
				// White with full alpha for a mesh without colors.
				Packed.ColorMin = 0xFFFFFFFF;
			}
			Packed.NumTexCoords = uint32(Cluster.NumTexCoords);
			// Material 0 over every triangle.
			Packed.MaterialRange = (uint32(Cluster.NumTris) << 13);
			Packed.IndexOffset = DiskHeader.IndexOffset;
			Packed.PositionOffset = DiskHeader.PositionOffset;
			Packed.AttributeOffset = DiskHeader.AttributeOffset;
			Packed.DecodeInfoOffset = DiskHeader.DecodeInfoOffset;
			Packed.VertexIndexBlockOffset = DiskHeader.VertexIndexBlockOffset;
			Packed.ReuseOffset = DiskHeader.ReuseOffset;
			Packed.StripBitmaskOffset = DiskHeader.StripBitmaskOffset;
			return Packed;
		}

		// Width of an input index in the vertex index blocks, set by StartCluster and used by
		// AddVertex. It depends only on the vertex count, so it is the same for all clusters.
		int32 VertexIndexBits = 0;
		// Next free corner of the triangle being built, shared by BuildClusters and AddVertex and
		// reset before each triangle.
		int32 CornerInTriangle = 0;
	};

	// Checks what the builder later relies on without testing: array lengths, index range,
	// precision and finite positions. The first problem found is logged and ends the check. An
	// absent color array is allowed.
	bool ValidateMesh(const FVoxelNaniteMesh& Mesh)
	{
		const int32 NumVertices = Mesh.Positions.Num();
		const auto Fail = [](const FString& Message)
		{
			UE_LOG(LogVoxel, Error, TEXT("CreateStaticMeshRenderData: %s"), *Message);
			return false;
		};
		if (Mesh.Indices.Num() % 3 != 0)
		{
			return Fail(FString::Printf(TEXT("%d indices are not whole triangles"), Mesh.Indices.Num()));
		}
		if (Mesh.Normals.Num() != NumVertices || (Mesh.Colors.Num() != 0 && Mesh.Colors.Num() != NumVertices))
		{
			return Fail(FString::Printf(TEXT("%d vertices, but %d normals and %d colors"), NumVertices, Mesh.Normals.Num(), Mesh.Colors.Num()));
		}
		if (Mesh.TexCoords.Num() > MaxTexCoords)
		{
			return Fail(FString::Printf(TEXT("%d texture coordinate channels, at most %d"), Mesh.TexCoords.Num(), MaxTexCoords));
		}
		for (const TConstArrayView<FVector2f>& Channel : Mesh.TexCoords)
		{
			if (Channel.Num() != NumVertices)
			{
				return Fail(FString::Printf(TEXT("%d vertices, but a texture coordinate channel of %d"), NumVertices, Channel.Num()));
			}
		}
		if (Mesh.PositionPrecision < -20 || Mesh.PositionPrecision > 20)
		{
			return Fail(FString::Printf(TEXT("position precision %d outside -20 to 20"), Mesh.PositionPrecision));
		}
		// AddVertex uses these values directly to index positions, normals, colors and texture
		// coordinates.
		for (const uint32 Index : Mesh.Indices)
		{
			if (Index >= uint32(NumVertices))
			{
				return Fail(FString::Printf(TEXT("index %u of %d vertices"), Index, NumVertices));
			}
		}
		// A NaN would slip through the 32-bit range test in ComputeEncodingInfo, since both
		// comparisons are false for it, and then be converted to an integer.
		for (const FVector3f& Position : Mesh.Positions)
		{
			if (!FMath::IsFinite(Position.X) || !FMath::IsFinite(Position.Y) || !FMath::IsFinite(Position.Z))
			{
				return Fail(TEXT("a position is not finite"));
			}
		}
		return true;
	}
}

int32 FVoxelUtilities::GetNaniteHierarchyLevels(const int32 NumClusters)
{
	// In integers: a floating logarithm misjudges exact powers of 4.
	int32 Levels = 1;
	int64 LeafSlots = Nanite::HierarchyFanout;
	// Up to 4 clusters need 1 level, 5 to 16 need 2, and 17 need 3. Zero clusters still give 1, so
	// there is always a root node.
	while (LeafSlots < NumClusters)
	{
		LeafSlots *= Nanite::HierarchyFanout;
		++Levels;
	}
	return Levels;
}

// Returns null for a mesh without vertices, without logging, and for one that fails validation or
// the build. It only reads the input; the result owns its own copy of the data.
TUniquePtr<FStaticMeshRenderData> FVoxelUtilities::CreateStaticMeshRenderData(const FVoxelNaniteMesh& Mesh)
{
	if (Mesh.Positions.Num() == 0 || !ValidateMesh(Mesh))
	{
		return nullptr;
	}

	FNaniteBuilder Builder(Mesh);
	// Starts from a real vertex so the box never includes the origin by accident, and must be
	// complete before Build reads it.
	Builder.MeshBounds = FBox3f(Mesh.Positions[0], Mesh.Positions[0]);
	for (const FVector3f& Position : Mesh.Positions)
	{
		Builder.MeshBounds += Position;
	}

	TUniquePtr<Nanite::FResources> Resources = MakeUnique<Nanite::FResources>();
	if (!Builder.Build(*Resources))
	{
		return nullptr;
	}
	const FBox3f& Bounds = Builder.MeshBounds;
	// Every page is a root page, matching RootData, which holds the bytes of all of them.
	Resources->NumRootPages = Builder.Pages.Num();
	Resources->PositionPrecision = Mesh.PositionPrecision;
	Resources->NormalPrecision = 8;
	Resources->NumInputTriangles = uint32(Mesh.Indices.Num() / 3);
	Resources->NumInputVertices = uint32(Mesh.Positions.Num());
	Resources->NumClusters = uint32(Builder.Clusters.Num());
	Resources->MeshBoundsCenter = Bounds.GetCenter();
	Resources->MeshBoundsExtent = Bounds.GetExtent();
	// Half the diagonal of the box, unlike the spheres stored in the hierarchy and clusters, which
	// use the whole diagonal.
	Resources->MeshBoundsRadius = Bounds.GetExtent().Size();

	TUniquePtr<FStaticMeshRenderData> RenderData = MakeUnique<FStaticMeshRenderData>();
	const FVector Min(Bounds.Min.X, Bounds.Min.Y, Bounds.Min.Z);
	const FVector Max(Bounds.Max.X, Bounds.Max.Y, Bounds.Max.Z);
	const FVector Extent = (Max - Min) / 2;
	RenderData->Bounds = FBoxSphereBounds((Min + Max) / 2, Extent, Extent.Size());
	RenderData->NaniteResourcesPtr = MoveTemp(Resources);

	// The mesh draws through Nanite only: one placeholder vertex out of reach and an empty section.
	FStaticMeshLODResources& LOD = *RenderData->LODResources.Add_GetRef(MakeUnique<FStaticMeshLODResources>());
	const float Far = 3.4028234663852886e38f;
	LOD.VertexBuffers.PositionVertexBuffer.Init({FVector3f(Far, Far, Far)});
	LOD.VertexBuffers.StaticMeshVertexBuffer.Init(1, 1);
	LOD.VertexBuffers.ColorVertexBuffer.Init(1);
	// With no triangles the section draws nothing itself; it ties the LOD to material slot 0 and
	// carries the shadow and ray tracing flags.
	FStaticMeshSection& Section = LOD.Sections.AddDefaulted_GetRef();
	Section.MaterialIndex = 0;
	Section.NumTriangles = 0;
	Section.bEnableCollision = false;
	Section.bCastShadow = true;
	Section.bVisibleInRayTracing = true;
	Section.bAffectDistanceFieldLighting = true;
	RenderData->LODVertexFactories.Add(FStaticMeshVertexFactories(GMaxRHIFeatureLevel));
	return RenderData;
}

// Takes ownership of the render data and must run on the game thread, as it creates a UObject.
// Null render data gives a null mesh, so the result of a failed CreateStaticMeshRenderData can be
// passed straight in.
UStaticMesh* FVoxelUtilities::CreateStaticMesh(TUniquePtr<FStaticMeshRenderData> RenderData)
{
	check(IsInGameThread());
	if (!RenderData)
	{
		return nullptr;
	}
	// The object is transient and nothing here keeps it alive, so the caller has to hold a
	// reference or garbage collection may remove it.
	UStaticMesh* StaticMesh = NewObject<UStaticMesh>(GetTransientPackage(), NAME_None, RF_Transient);
	// Provides the slot that MaterialIndex 0 of the section refers to.
	StaticMesh->GetStaticMaterials().Add(FStaticMaterial());
	// The render data has to be in place before InitResources, which creates the rendering
	// resources from it.
	StaticMesh->SetRenderData(MoveTemp(RenderData));
	StaticMesh->InitResources();
	return StaticMesh;
}
