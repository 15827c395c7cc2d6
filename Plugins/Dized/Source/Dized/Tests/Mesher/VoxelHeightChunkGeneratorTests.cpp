// The chunk mesher: vertices and triangles of flat and curved surfaces, ownership between
// neighbouring chunks, the face-diagonal rule, blockiness, invisible surfaces, metadata, and a
// closed mesh written to OBJ text and read back.

#include "Mesher/MesherTestFixture.h"
#include "Mesher/VoxelHeightChunkGenerator.h"
#include "Metadata/VoxelMetadata.h"
#include "Render/VoxelMegaMaterial.h"
#include "Render/VoxelMegaMaterialGeneratedData.h"
#include "Render/VoxelMegaMaterialProxy.h"
#include "Materials/MaterialInstanceConstant.h"
#include "Surface/VoxelSurfaceTypeInterface.h"
#include "Utilities/VoxelArrayUtilities.h"

#include <sstream>
#include <string>

namespace
{
	struct FOptions
	{
		int32 LOD = 0;
		FVoxelMetadataRef Blockiness;
		const FVoxelSurfaceTypeTable* Table = nullptr;
		const FVoxelMegaMaterialProxy* MegaMaterial = nullptr;
		bool bComputeMetadata = false;
		bool bDistanceField = false;
	};

	class VoxelHeightChunkGeneratorTest : public FQueryTest
	{
	protected:
		static constexpr int32 VoxelSize = 100;
		static constexpr int32 ChunkSize = 32;

		TSharedPtr<FVoxelChunkMesh> Generate(UVoxelLayer* Layer, const FInt64Vector& ChunkKey, const FOptions& Options = FOptions())
		{
			(void)MakeQuery();
			FVoxelDependencyCollector Collector("Test");
			FVoxelHeightChunkGenerator Generator(*Layers, Options.Table ? *Options.Table : *Table, Collector, Key(Layer), Options.LOD, ChunkKey, VoxelSize, ChunkSize,
				Options.MegaMaterial ? *Options.MegaMaterial : *FVoxelMegaMaterialProxy::Default(), Options.Blockiness, Options.bDistanceField, 0.f, 1);
			Generator.bComputeMetadata = Options.bComputeMetadata;
			TSharedPtr<FVoxelCellGeneratorHeights> Cache;
			return Generator.Generate(Cache);
		}
		TSharedRef<FTestPlaneStampRuntime> AddPlane(const double Height)
		{
			const TSharedRef<FTestPlaneStampRuntime> Plane = Register(FTestPlaneStampRuntime::Make(this->Height, EVoxelHeightBlendMode::Max, Height, 0, -1e5, 1e5));
			Plane->Extent = 1e5;
			return Plane;
		}
		static void ExpectWellFormed(const FVoxelChunkMesh& Mesh)
		{
			const int32 Num = Mesh.Positions.Num();
			EXPECT_EQ(Mesh.Normals.Num(), Num);
			EXPECT_EQ(Mesh.SurfaceTypeBlends.Num(), Num);
			EXPECT_EQ(Mesh.Cells.Num(), Num);
			EXPECT_EQ(Mesh.Indices.Num() % 3, 0);
			for (const int32 Index : Mesh.Indices)
			{
				ASSERT_TRUE(Index >= 0 && Index < Num);
			}
			for (const FVoxelChunkCell& Cell : Mesh.Cells)
			{
				ASSERT_TRUE(Cell.X >= 0 && Cell.X <= Mesh.ChunkSize && Cell.Y >= 0 && Cell.Y <= Mesh.ChunkSize && Cell.Z >= 0 && Cell.Z <= Mesh.ChunkSize);
			}
		}
	};

	FVoxelOctahedron Octahedron(const FVector3f& Normal)
	{
		const TArray<float> X = {Normal.X};
		const TArray<float> Y = {Normal.Y};
		const TArray<float> Z = {Normal.Z};
		return FVoxelUtilities::MakeOctahedrons(X, Y, Z)[0];
	}

	FVector3f Decode(const FVoxelOctahedron& Octahedron)
	{
		FVector3f Normal((Octahedron.X + 0.5f) / 255.99899f * 2 - 1, (Octahedron.Y + 0.5f) / 255.99899f * 2 - 1, 0);
		Normal.Z = 1 - FMath::Abs(Normal.X) - FMath::Abs(Normal.Y);
		if (Normal.Z < 0)
		{
			const float X = Normal.X;
			Normal.X = (1 - FMath::Abs(Normal.Y)) * (X >= 0 ? 1 : -1);
			Normal.Y = (1 - FMath::Abs(X)) * (Normal.Y >= 0 ? 1 : -1);
		}
		return Normal.GetSafeNormal();
	}

	TEST_F(VoxelHeightChunkGeneratorTest, AFlatHeightOnASampleMeshesTheTopOfTheCellsBelow)
	{
		AddPlane(0);
		const TSharedPtr<FVoxelChunkMesh> Mesh = Generate(Height, FInt64Vector(0, 0, -32));
		ASSERT_TRUE(Mesh);
		ExpectWellFormed(*Mesh);
		EXPECT_EQ(Mesh->Positions.Num(), 33 * 33);
		EXPECT_EQ(Mesh->Indices.Num(), 3 * 2048);
		const FVoxelOctahedron Up = Octahedron(FVector3f(0, 0, 1));
		for (int32 Index = 0; Index < Mesh->Positions.Num(); Index++)
		{
			EXPECT_EQ(Mesh->Positions[Index].Z, 32.f);
			EXPECT_EQ(Mesh->Cells[Index].Z, 31);
			EXPECT_EQ(Mesh->Normals[Index], Up);
		}
		// Vertices at the cell centres in X and Y, cells 0 ... 32.
		EXPECT_EQ(Mesh->Bounds, FVoxelBox(FVector(0.5, 0.5, 32), FVector(32.5, 32.5, 32)));
		EXPECT_EQ(Mesh->ChunkKey, FInt64Vector(0, 0, -32));

		// The same surface is in cell -1 of the chunk above: not its own.
		EXPECT_FALSE(Generate(Height, FInt64Vector(0, 0, 0)));
		// Nothing of the layer's shape in the chunk's bounds at all.
		EXPECT_FALSE(Generate(Height, FInt64Vector(0, 0, 3200)));
	}

	TEST_F(VoxelHeightChunkGeneratorTest, NeighboursShareTheirBorderVerticesAndOwnTheirTriangles)
	{
		AddPlane(1234);
		const TSharedPtr<FVoxelChunkMesh> Left = Generate(Height, FInt64Vector(0, 0, 0));
		const TSharedPtr<FVoxelChunkMesh> Right = Generate(Height, FInt64Vector(32, 0, 0));
		ASSERT_TRUE(Left && Right);
		TMap<int32, FVector3f> LeftBorder;
		for (int32 Index = 0; Index < Left->Positions.Num(); Index++)
		{
			if (Left->Cells[Index].X == ChunkSize)
			{
				LeftBorder.Add(Left->Cells[Index].Y, Left->Positions[Index]);
			}
		}
		int32 NumShared = 0;
		for (int32 Index = 0; Index < Right->Positions.Num(); Index++)
		{
			if (Right->Cells[Index].X == 0)
			{
				const FVector3f* Other = LeftBorder.Find(Right->Cells[Index].Y);
				ASSERT_TRUE(Other);
				EXPECT_EQ(Other->X - ChunkSize, Right->Positions[Index].X);
				EXPECT_EQ(Other->Z, Right->Positions[Index].Z);
				NumShared++;
			}
		}
		EXPECT_EQ(NumShared, 33);
		// 12.34 voxels up: the vertices sit at the crossing.
		EXPECT_NEAR(Left->Positions[0].Z, 12.34f, 1e-4f);
		// Each chunk emits the 32 x 32 quads of its own cells, none twice across the border.
		EXPECT_EQ(Left->Indices.Num(), 3 * 2048);
		EXPECT_EQ(Right->Indices.Num(), 3 * 2048);
	}

	TEST_F(VoxelHeightChunkGeneratorTest, TwoCornersOnAFaceDiagonalPutTheVertexOnThatFace)
	{
		AddPlane(0);
		(void)MakeQuery();
		FVoxelHeightChunkGenerator Generator(*Layers, *Table, FVoxelDependencyCollector::Null, Key(Height), 0, FInt64Vector(0), VoxelSize, ChunkSize,
			*FVoxelMegaMaterialProxy::Default(), FVoxelMetadataRef(), false, 0.f, 1);
		const struct
		{
			float Values[8];
			FVector3f Expected;
		} Cases[] = {
			// Corners 0 and 3 (the z = 0 face diagonal) inside: z = 0 instead of 1/6.
			{{-1, 1, 1, -1, 1, 1, 1, 1}, FVector3f(0.5f, 0.5f, 0.f)},
			// Corners 1 and 7 (the x = 1 face) outside among six inside: x = 1.
			{{-1, 1, -1, -1, -1, -1, -1, 1}, FVector3f(1.f, 0.5f, 0.5f)},
			// Corners 0 and 7 are a body diagonal: the plain average stays.
			{{-1, 1, 1, 1, 1, 1, 1, -1}, FVector3f(0.5f, 0.5f, 0.5f)},
			// One corner inside: the average of its three crossings.
			{{-1, 1, 1, 1, 1, 1, 1, 1}, FVector3f(1.f / 6, 1.f / 6, 1.f / 6)},
		};
		for (int32 Index = 0; Index < int32(UE_ARRAY_COUNT(Cases)); Index++)
		{
			Generator.AddCell(FIntVector(5, 6, 7 + Index), Cases[Index].Values);
			ASSERT_EQ(Generator.Vertices.Num(), Index + 1);
			const FVector3f Offset = Generator.Vertices[Index] - FVector3f(4, 5, 6 + Index);
			EXPECT_NEAR(Offset.X, Cases[Index].Expected.X, 1e-6f) << Index;
			EXPECT_NEAR(Offset.Y, Cases[Index].Expected.Y, 1e-6f) << Index;
			EXPECT_NEAR(Offset.Z, Cases[Index].Expected.Z, 1e-6f) << Index;
		}
		// Edges that start at the minimum corner: X, Y and Z of the first cell.
		EXPECT_EQ(Generator.Edges[0].Axis, 0);
		EXPECT_EQ(Generator.Edges[0].bStartInside, 1);
		// Cell (4, 5, 6): X bit 2, Y bits 0 and 2, Z bits 1 and 2, interleaved from X.
		EXPECT_EQ(Generator.Edges[0].MortonCode, (1u << 6) | (1u << 1) | (1u << 7) | (1u << 5) | (1u << 8));
	}

	TEST_F(VoxelHeightChunkGeneratorTest, BlockinessOneMovesEveryVertexToItsCellCentre)
	{
		AddPlane(1234);
		// The plane writes metadata 7 wherever it applies: clamped to 1.
		FOptions Options;
		Options.Blockiness = FVoxelMetadataRef(New<UVoxelFloatMetadata>());
		const TSharedPtr<FVoxelChunkMesh> Mesh = Generate(Height, FInt64Vector(0, 0, 0), Options);
		ASSERT_TRUE(Mesh);
		ExpectWellFormed(*Mesh);
		for (int32 Index = 0; Index < Mesh->Positions.Num(); Index++)
		{
			const FVoxelChunkCell& Cell = Mesh->Cells[Index];
			EXPECT_EQ(Mesh->Positions[Index], FVector3f(Cell.X + 0.5f, Cell.Y + 0.5f, Cell.Z + 0.5f));
		}
		EXPECT_EQ(Mesh->Indices.Num(), 3 * 2048);
	}

	TEST_F(VoxelHeightChunkGeneratorTest, AVertexOfAnInvisibleDominantTypeGoesButItsTypeIsListed)
	{
		// The plane writes surface type 2 everywhere, the sphere type 4 over its box.
		AddPlane(1600);
		Register(FTestSphereStampRuntime::Make(Volume, FVector(1600, 1600, 1600), 500));
		const TSharedPtr<FVoxelChunkMesh> Visible = Generate(Volume, FInt64Vector(0, 0, 0));
		ASSERT_TRUE(Visible);
		ExpectWellFormed(*Visible);
		ASSERT_EQ(Visible->SurfaceTypes.Num(), 2);
		EXPECT_EQ(Visible->SurfaceTypes[0].GetRawValue(), 2);
		EXPECT_EQ(Visible->SurfaceTypes[1].GetRawValue(), 4);

		FVoxelSurfaceTypeTable Invisible = *Table;
		Invisible.InvisibleSurfaceTypes = {FVoxelSurfaceType::FromRawValue(4)};
		FOptions Options;
		Options.Table = &Invisible;
		const TSharedPtr<FVoxelChunkMesh> Mesh = Generate(Volume, FInt64Vector(0, 0, 0), Options);
		ASSERT_TRUE(Mesh);
		ExpectWellFormed(*Mesh);
		EXPECT_EQ(Mesh->SurfaceTypes, Visible->SurfaceTypes);
		EXPECT_LT(Mesh->Positions.Num(), Visible->Positions.Num());
		EXPECT_LT(Mesh->Indices.Num(), Visible->Indices.Num());
		for (const FVoxelSurfaceTypeBlend& Blend : Mesh->SurfaceTypeBlends)
		{
			EXPECT_EQ(Blend.GetTopLayer().Type.GetRawValue(), 2);
		}

		// Everything invisible: no mesh.
		Invisible.InvisibleSurfaceTypes = {FVoxelSurfaceType::FromRawValue(2), FVoxelSurfaceType::FromRawValue(4)};
		EXPECT_FALSE(Generate(Volume, FInt64Vector(0, 0, 0), Options));
	}

	// The plane, writing one surface type of its own instead of type 2.
	class FTypedPlaneStampRuntime : public FTestPlaneStampRuntime
	{
	public:
		FVoxelSurfaceType Type;

		using FTestPlaneStampRuntime::FTestPlaneStampRuntime;
		void ApplySparse(const FVoxelHeightSparseQuery& Query, const FVoxelHeightTransform& Transform) const override
		{
			FTestPlaneStampRuntime::ApplySparse(Query, Transform);
			if (!Query.bQuerySurfaceTypes || Query.SurfaceTypes.Num() == 0)
			{
				return;
			}
			for (int32 Index = 0; Index < Query.Num; Index++)
			{
				Query.SurfaceTypes[Query.GetOutputIndex(Index)] = FVoxelSurfaceTypeBlend::FromType(Type);
			}
		}
	};

	TEST_F(VoxelHeightChunkGeneratorTest, MetadataIsOnlyForTheChannelsOfTheRenderIndices)
	{
		UVoxelSurfaceTypeAsset* Grass = New<UVoxelSurfaceTypeAsset>();
		UVoxelSurfaceTypeAsset* Rock = New<UVoxelSurfaceTypeAsset>();
		UVoxelFloatMetadata* Wetness = New<UVoxelFloatMetadata>();
		UVoxelFloatMetadata* Age = New<UVoxelFloatMetadata>();

		// Grass draws with index 2, which reads Wetness; Rock's index 3 reads Age, but no vertex is rock.
		UVoxelMegaMaterialGeneratedData* Data = New<UVoxelMegaMaterialGeneratedData>();
		const auto AddIndex = [&](const uint8 Index, UVoxelSurfaceTypeAsset* SurfaceType, UVoxelMetadata* Metadata)
		{
			FVoxelMegaMaterialSurfaceInfo Info;
			Info.SurfaceType = SurfaceType;
			Info.UsedMetadatas = {Metadata};
			Data->IndexToSurfaceInfo.Add(FVoxelMaterialRenderIndex(Index), Info);
			FVoxelMegaMaterialMaterialGeneratedMaterial Generated;
			Generated.Instance = New<UMaterialInstanceConstant>();
			Data->IndexToGeneratedMaterial.Add(FVoxelMaterialRenderIndex(Index), Generated);
		};
		AddIndex(2, Grass, Wetness);
		AddIndex(3, Rock, Age);
		Data->MetadataIndexToMetadata = {Wetness, Age};
		UVoxelMegaMaterial* Material = New<UVoxelMegaMaterial>();
		Material->SetGeneratedData(Data);
		const TSharedRef<const FVoxelMegaMaterialProxy> Proxy = Material->GetProxy();
		ASSERT_EQ(Proxy->GetRenderIndex(FVoxelSurfaceType(Grass)), 2);

		FVoxelHeightStamp Stamp;
		Stamp.Layer = Height;
		Stamp.LODRange = {0, 20};
		const TSharedRef<FTypedPlaneStampRuntime> Plane = MakeShared<FTypedPlaneStampRuntime>(Stamp);
		Plane->Offset = 1234;
		Plane->Slope = 0;
		Plane->MinX = -1e5;
		Plane->MaxX = 1e5;
		Plane->Extent = 1e5;
		Plane->Type = FVoxelSurfaceType(Grass);
		Register(Plane);

		FOptions Options;
		Options.MegaMaterial = &*Proxy;
		// Collision meshes compute none.
		const TSharedPtr<FVoxelChunkMesh> Collision = Generate(Height, FInt64Vector(0, 0, 0), Options);
		ASSERT_TRUE(Collision);
		EXPECT_EQ(Collision->Metadata.Num(), 0);

		Options.bComputeMetadata = true;
		const TSharedPtr<FVoxelChunkMesh> Mesh = Generate(Height, FInt64Vector(0, 0, 0), Options);
		ASSERT_TRUE(Mesh);
		ASSERT_EQ(Mesh->SurfaceTypes.Num(), 1);
		EXPECT_EQ(Mesh->SurfaceTypes[0], FVoxelSurfaceType(Grass));
		ASSERT_EQ(Mesh->Metadata.Num(), 1);
		const TSharedRef<const FVoxelBuffer>* Values = Mesh->Metadata.Find(FVoxelMetadataRef(Wetness));
		ASSERT_TRUE(Values);
		ASSERT_EQ((*Values)->Num(), Mesh->Positions.Num());
		// The plane writes 7 into every channel it is asked for.
		const FVoxelFloatBuffer& Floats = static_cast<const FVoxelFloatBuffer&>(**Values);
		for (int32 Index = 0; Index < Floats.Num(); Index++)
		{
			EXPECT_EQ(Floats[Index], 7.f);
		}

		// The default material knows no surface type: no channel.
		Options.MegaMaterial = nullptr;
		EXPECT_EQ(Generate(Height, FInt64Vector(0, 0, 0), Options)->Metadata.Num(), 0);
	}

	TEST_F(VoxelHeightChunkGeneratorTest, BorderVerticesTakeTheCoarserNeighboursPositions)
	{
		// A plane 12.34 voxels up: every coarse crossing differs a little from the fine one.
		AddPlane(1234);
		const TSharedPtr<FVoxelChunkMesh> Mesh = Generate(Height, FInt64Vector(0, 0, 0));
		ASSERT_TRUE(Mesh);
		for (const FVoxelChunkMeshTransition& Transition : Mesh->Transitions)
		{
			ASSERT_EQ(Transition.Indices.Num(), Mesh->Positions.Num());
		}
		// The neighbour at -X one level coarser: only vertices of cells X = 0 move.
		FVoxelChunkNeighborLODs NeighborLODs;
		NeighborLODs.LODs[12] = 1;
		const TArray<FVector3f> Drawn = Mesh->GetTransitionedVertices(NeighborLODs);
		ASSERT_EQ(Drawn.Num(), Mesh->Positions.Num());
		int32 NumMoved = 0;
		for (int32 Index = 0; Index < Drawn.Num(); Index++)
		{
			if (Drawn[Index] != Mesh->Positions[Index])
			{
				EXPECT_EQ(Mesh->Cells[Index].X, 0);
				NumMoved++;
			}
		}
		EXPECT_GT(NumMoved, 0);
		EXPECT_EQ(Mesh->GetTransitionedVertices(FVoxelChunkNeighborLODs()), Mesh->Positions);
	}

	// Positions and triangles as Wavefront OBJ text, and back.
	std::string WriteObj(const FVoxelChunkMesh& Mesh)
	{
		std::ostringstream Stream;
		Stream.precision(9);
		for (const FVector3f& Position : Mesh.Positions)
		{
			Stream << "v " << Position.X << ' ' << Position.Y << ' ' << Position.Z << '\n';
		}
		for (int32 Index = 0; Index < Mesh.Indices.Num(); Index += 3)
		{
			Stream << "f " << Mesh.Indices[Index] + 1 << ' ' << Mesh.Indices[Index + 1] + 1 << ' ' << Mesh.Indices[Index + 2] + 1 << '\n';
		}
		return Stream.str();
	}
	void ReadObj(const std::string& Text, TArray<FVector3f>& OutPositions, TArray<int32>& OutIndices)
	{
		std::istringstream Stream(Text);
		std::string Tag;
		while (Stream >> Tag)
		{
			if (Tag == "v")
			{
				FVector3f& Position = OutPositions.Emplace_GetRef();
				Stream >> Position.X >> Position.Y >> Position.Z;
			}
			else if (Tag == "f")
			{
				for (int32 Corner = 0; Corner < 3; Corner++)
				{
					int32 Index = 0;
					Stream >> Index;
					OutIndices.Add(Index - 1);
				}
			}
		}
	}

	// Every directed edge once and its reverse once: closed and consistently wound; and a sphere:
	// V - E + F = 2.
	void ExpectClosedSphere(const TArray<int32>& Indices, const int32 NumVertices)
	{
		TMap<TPair<int32, int32>, int32> DirectedEdges;
		for (int32 Index = 0; Index < Indices.Num(); Index += 3)
		{
			for (int32 Corner = 0; Corner < 3; Corner++)
			{
				DirectedEdges.FindOrAdd({Indices[Index + Corner], Indices[Index + (Corner + 1) % 3]})++;
			}
		}
		for (const auto& Pair : DirectedEdges)
		{
			EXPECT_EQ(Pair.Value, 1);
			EXPECT_EQ(DirectedEdges.FindRef({Pair.Key.Value, Pair.Key.Key}), 1);
		}
		EXPECT_EQ(NumVertices - DirectedEdges.Num() / 2 + Indices.Num() / 3, 2);
	}

	TEST_F(VoxelHeightChunkGeneratorTest, ASphereInsideOneChunkIsAClosedOutwardMeshThroughObj)
	{
		// Radius 10 voxels around the chunk's centre, LOD 0; the volume layer has nothing else.
		Register(FTestSphereStampRuntime::Make(Volume, FVector(1600, 1600, 1600), 1000));
		FOptions Options;
		Options.bDistanceField = true;
		const TSharedPtr<FVoxelChunkMesh> Mesh = Generate(Volume, FInt64Vector(0, 0, 0), Options);
		ASSERT_TRUE(Mesh);
		ExpectWellFormed(*Mesh);

		TArray<FVector3f> Positions;
		TArray<int32> Indices;
		ReadObj(WriteObj(*Mesh), Positions, Indices);
		ASSERT_EQ(Positions, Mesh->Positions);
		ASSERT_EQ(Indices, Mesh->Indices);

		ExpectClosedSphere(Indices, Positions.Num());

		// Normals point away from the centre, vertices lie near the radius.
		const FVector3f Centre(16, 16, 16);
		for (int32 Index = 0; Index < Positions.Num(); Index++)
		{
			const FVector3f Offset = Positions[Index] - Centre;
			EXPECT_NEAR(Offset.Size(), 10.f, 0.5f);
			EXPECT_GT(FVector3f::DotProduct(Decode(Mesh->Normals[Index]), Offset.GetSafeNormal()), 0.9f) << Index;
		}
		ASSERT_TRUE(Mesh->DistanceField);
	}

	TEST_F(VoxelHeightChunkGeneratorTest, ASphereOverMoreCellsThanTheDenseTableIsClosedToo)
	{
		// Radius 54 voxels in a 128-cell chunk: the vertices' cells span about 110^3 cells, more
		// than the quads' dense look-up table holds, so they find their vertices in the hash map.
		Register(FTestSphereStampRuntime::Make(Volume, FVector(6400, 6400, 6400), 5400));
		(void)MakeQuery();
		FVoxelDependencyCollector Collector("Test");
		FVoxelHeightChunkGenerator Generator(*Layers, *Table, Collector, Key(Volume), 0, FInt64Vector(0), VoxelSize, 128,
			*FVoxelMegaMaterialProxy::Default(), FVoxelMetadataRef(), false, 0.f, 1);
		TSharedPtr<FVoxelCellGeneratorHeights> Cache;
		const TSharedPtr<FVoxelChunkMesh> Mesh = Generator.Generate(Cache);
		ASSERT_TRUE(Mesh);
		EXPECT_EQ(Generator.CellToVertex.Num(), Generator.Vertices.Num());
		ExpectClosedSphere(Mesh->Indices, Mesh->Positions.Num());
	}
}
