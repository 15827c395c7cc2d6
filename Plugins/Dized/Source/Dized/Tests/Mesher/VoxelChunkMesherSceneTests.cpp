// The chunk mesher's whole output over scenes of real shape stamps, pinned to a digest of every
// byte the record holds and to the number of fine samples the cell generator took: spheres inside
// and across chunk borders, blended and carved shapes with smoothness, a slab thinner than a cell,
// a sloped height plane under a volume stamp, a coarser level of detail. The mesher's inner loops
// are tuned for speed; any change in what they produce (a vertex moved by one bit, triangles in
// another order, other blocks sampled) shows here.

#include "Mesher/MesherTestFixture.h"
#include "Mesher/VoxelHeightChunkGenerator.h"
#include "Render/VoxelMegaMaterialProxy.h"
#include "Stamps/Shapes/VoxelShapeStamp.h"

namespace
{
	struct FDigest
	{
		uint64 Value = 0xcbf29ce484222325ull;

		void Add(const void* Data, const int64 Num)
		{
			const uint8* Bytes = static_cast<const uint8*>(Data);
			for (int64 Index = 0; Index < Num; Index++)
			{
				Value = (Value ^ Bytes[Index]) * 0x100000001b3ull;
			}
		}
		template <typename Type>
		void AddArray(const TArray<Type>& Array)
		{
			const int32 Num = Array.Num();
			Add(&Num, sizeof(Num));
			Add(Array.GetData(), int64(Num) * int64(sizeof(Type)));
		}
	};

	uint64 Digest(const FVoxelChunkMesh& Mesh)
	{
		FDigest Digest;
		Digest.AddArray(Mesh.Indices);
		Digest.AddArray(Mesh.Positions);
		Digest.AddArray(Mesh.Normals);
		Digest.AddArray(Mesh.Cells);
		Digest.AddArray(Mesh.SurfaceTypes);
		for (const FVoxelSurfaceTypeBlend& Blend : Mesh.SurfaceTypeBlends)
		{
			const int32 Num = Blend.GetLayers().Num();
			Digest.Add(&Num, sizeof(Num));
			for (const FVoxelSurfaceTypeBlendLayer& Layer : Blend.GetLayers())
			{
				const uint32 Word = Layer.GetWord();
				Digest.Add(&Word, sizeof(Word));
			}
		}
		for (const FVoxelChunkMeshTransition& Transition : Mesh.Transitions)
		{
			Digest.AddArray(Transition.Indices);
			Digest.AddArray(Transition.Positions);
		}
		const double Bounds[6] = {Mesh.Bounds.Min.X, Mesh.Bounds.Min.Y, Mesh.Bounds.Min.Z, Mesh.Bounds.Max.X, Mesh.Bounds.Max.Y, Mesh.Bounds.Max.Z};
		Digest.Add(Bounds, sizeof(Bounds));
		return Digest.Value;
	}

	enum class EScene
	{
		SphereInside,
		SphereAcrossBorder,
		CarvedWithSmoothness,
		ThinSlab,
		SphereOnSlopedPlane,
	};

	struct FCase
	{
		const char* Name;
		EScene Scene;
		int32 LOD;
		FInt64Vector ChunkKey;
		// Samples of the fine boxes: what the coarse probe and its rings marked.
		int64 NumDensePoints;
		int32 NumTriangles;
		uint64 Digest;
	};

	class VoxelChunkMesherSceneTest : public FQueryTest
	{
	protected:
		void AddShape(const EVoxelVolumeBlendMode BlendMode, const FVector& Centre, const float Smoothness, const TFunction<void(FVoxelInstancedStruct&)>& MakeShape)
		{
			FVoxelShapeStamp Stamp;
			Stamp.Layer = Volume;
			Stamp.BlendMode = BlendMode;
			Stamp.Smoothness = Smoothness;
			Stamp.LODRange = {0, 20};
			Stamp.Transform.SetTranslation(Centre);
			MakeShape(Stamp.Shape);
			const TSharedPtr<FVoxelStampRuntime> Runtime = FVoxelStampRuntime::Create(Stamp, {}, {}, FVector::ZeroVector);
			ASSERT_TRUE(Runtime && !Runtime->bFailed);
			Manager().Register(Runtime.ToSharedRef());
		}
		void AddSphere(const EVoxelVolumeBlendMode BlendMode, const FVector& Centre, const double Radius, const float Smoothness = 0.f)
		{
			AddShape(BlendMode, Centre, Smoothness, [&](FVoxelInstancedStruct& Shape)
			{
				Shape.InitializeAs<FVoxelSphereShape>().Radius = Radius;
			});
		}

		void MakeScene(const EScene Scene)
		{
			switch (Scene)
			{
			case EScene::SphereInside:
				AddSphere(EVoxelVolumeBlendMode::Additive, FVector(1600, 1600, 1600), 1200);
				break;
			case EScene::SphereAcrossBorder:
				// Off every block boundary, reaching into the neighbours on -X and +Z.
				AddSphere(EVoxelVolumeBlendMode::Additive, FVector(130, 1710, 2950), 1100);
				break;
			case EScene::CarvedWithSmoothness:
				AddSphere(EVoxelVolumeBlendMode::Additive, FVector(1400, 1500, 1600), 1000, 200.f);
				AddSphere(EVoxelVolumeBlendMode::Additive, FVector(2300, 1700, 1500), 700, 300.f);
				AddSphere(EVoxelVolumeBlendMode::Subtractive, FVector(1900, 1900, 2100), 600, 150.f);
				break;
			case EScene::ThinSlab:
				// 40 units thick: most of it falls between two sample planes.
				AddShape(EVoxelVolumeBlendMode::Additive, FVector(1650, 1620, 1630), 0.f, [](FVoxelInstancedStruct& Shape)
				{
					Shape.InitializeAs<FVoxelCubeShape>().Size = FVector(2500, 1800, 40);
				});
				AddSphere(EVoxelVolumeBlendMode::Additive, FVector(1000, 1000, 1000), 250);
				break;
			case EScene::SphereOnSlopedPlane:
				Register(FTestPlaneStampRuntime::Make(Height, EVoxelHeightBlendMode::Max, 1500, 0.25, -1e5, 1e5))->Extent = 1e5;
				AddSphere(EVoxelVolumeBlendMode::Additive, FVector(1600, 1600, 1800), 900, 100.f);
				break;
			}
		}
	};

	TEST_F(VoxelChunkMesherSceneTest, ScenesMeshToTheirPinnedRecords)
	{
		static const FCase Cases[] = {
			{"sphere inside", EScene::SphereInside, 0, FInt64Vector(0, 0, 0), 44416, 5244, 0x3671c57bff81af7bull},
			{"sphere across border, own chunk", EScene::SphereAcrossBorder, 0, FInt64Vector(0, 0, 0), 15808, 1510, 0x3efe463160df88ccull},
			{"sphere across border, -X chunk", EScene::SphereAcrossBorder, 0, FInt64Vector(-32, 0, 0), 15360, 1328, 0x39986a561d4c0309ull},
			{"sphere across border, +Z chunk", EScene::SphereAcrossBorder, 0, FInt64Vector(0, 0, 32), 10880, 922, 0xe28bea28d8a1b258ull},
			{"carved with smoothness", EScene::CarvedWithSmoothness, 0, FInt64Vector(0, 0, 0), 41984, 5319, 0x7d2d9097e3322251ull},
			{"carved, coarser", EScene::CarvedWithSmoothness, 1, FInt64Vector(0, 0, 0), 9208, 1296, 0x74da1329978b9492ull},
			{"thin slab", EScene::ThinSlab, 0, FInt64Vector(0, 0, 0), 8224, 252, 0x46f48384c2dfd4c7ull},
			{"sphere on sloped plane", EScene::SphereOnSlopedPlane, 0, FInt64Vector(0, 0, 0), 42560, 5124, 0x9bf7345e3570ee8full},
		};
		for (const FCase& Case : Cases)
		{
			TearDown();
			SetUp();
			MakeScene(Case.Scene);
			(void)MakeQuery(Case.LOD);
			FVoxelDependencyCollector Collector("Test");
			FVoxelHeightChunkGenerator Generator(*Layers, *Table, Collector, Key(Volume), Case.LOD, Case.ChunkKey, 100, 32, *FVoxelMegaMaterialProxy::Default(), FVoxelMetadataRef(), false, 0.f, 1);
			TSharedPtr<FVoxelCellGeneratorHeights> Cache;
			const TSharedPtr<FVoxelChunkMesh> Mesh = Generator.Generate(Cache);
			ASSERT_TRUE(Mesh) << Case.Name;
			EXPECT_EQ(Generator.CellGenerator->NumDensePoints, Case.NumDensePoints) << Case.Name;
			EXPECT_EQ(Mesh->Indices.Num() / 3, Case.NumTriangles) << Case.Name;
			EXPECT_EQ(Digest(*Mesh), Case.Digest) << Case.Name;
		}
	}
}
