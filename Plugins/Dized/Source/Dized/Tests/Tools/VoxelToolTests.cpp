// The tool base: averaging rays, preview actors, the world origin and the tool content.

#include "Engine/StaticMeshActor.h"
#include "Materials/Material.h"
#include "Materials/MaterialInstanceConstant.h"
#include "Misc/FileHelper.h"
#include "Misc/PackageName.h"
#include "TestContent.h"
#include "UObject/Package.h"
#include "Tools/VoxelVolumeTools.h"
#include "VoxelToolTestWorld.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{
	using VoxelToolTest = FVoxelToolTestWorld;
}

// For each asset, finds or makes the object, checks its class, path and parent, then saves it to a
// scratch file and compares those bytes with the file in the content directory. Saving therefore
// has to give the same bytes on every run.
TEST(VoxelToolContent, ToolAssetsAreWhatTheirWriterWritesAndLoadByName)
{
	// The shape tools' preview materials, and the brush previews' material instances with their
	// two parents (height tools and volume tools). Checked as loaded, since a tool test may hold
	// them already; with KAVRI_WRITE_CONTENT=1 a missing one is made in memory first, parents
	// before their instances.
	FPackageName::RegisterMountPoint(TEXT("/Dized/"), TEXT(DIZED_CONTENT_DIR));
	// Only the variable's presence counts: any value turns writing on, even 0.
	const bool bWrite = std::getenv("KAVRI_WRITE_CONTENT") != nullptr;
	// Parent stays null for the plain materials, and the loop then skips both setting and checking
	// it.
	struct FAsset
	{
		FTestContentAsset Asset;
		// The parent's object path, for the material instances.
		const TCHAR* Parent = nullptr;
	};
	// Written as package path, dot, object name, the form GetPathName returns, so the check below
	// can compare it directly.
	const TCHAR* const HeightParent = TEXT("/Dized/Tools/M_Height_ToolBrush.M_Height_ToolBrush");
	const TCHAR* const VolumeParent = TEXT("/Dized/Tools/M_ToolBrush.M_ToolBrush");
	const auto Material = [] { return UMaterial::StaticClass(); };
	const auto Instance = [] { return UMaterialInstanceConstant::StaticClass(); };
	// The order matters when writing: an instance looks its parent up by path, so the parent's row
	// has to come first.
	const FAsset Assets[] = {
		{{TEXT("Tools/M_ToolSphere"), TEXT("M_ToolSphere"), Material}},
		{{TEXT("Tools/M_ToolCube"), TEXT("M_ToolCube"), Material}},
		{{TEXT("Tools/M_ToolFlatten"), TEXT("M_ToolFlatten"), Material}},
		{{TEXT("Tools/M_Height_ToolBrush"), TEXT("M_Height_ToolBrush"), Material}},
		{{TEXT("Tools/M_ToolBrush"), TEXT("M_ToolBrush"), Material}},
		{{TEXT("Tools/MI_Height_ToolCircularBrush"), TEXT("MI_Height_ToolCircularBrush"), Instance}, HeightParent},
		{{TEXT("Tools/MI_Height_ToolAlphaBrush"), TEXT("MI_Height_ToolAlphaBrush"), Instance}, HeightParent},
		{{TEXT("Tools/MI_Height_ToolPatternBrush"), TEXT("MI_Height_ToolPatternBrush"), Instance}, HeightParent},
		{{TEXT("Tools/MI_ToolCircularBrush"), TEXT("MI_ToolCircularBrush"), Instance}, VolumeParent},
		{{TEXT("Tools/MI_ToolAlphaBrush"), TEXT("MI_ToolAlphaBrush"), Instance}, VolumeParent},
		{{TEXT("Tools/MI_ToolPatternBrush"), TEXT("MI_ToolPatternBrush"), Instance}, VolumeParent},
	};
	// The process id keeps test processes that run at the same time from overwriting each other's
	// scratch file.
	const std::filesystem::path Scratch = std::filesystem::temp_directory_path() / ("DizedToolContent_" + std::to_string(getpid()));
	std::filesystem::create_directories(Scratch);
	for (const FAsset& Entry : Assets)
	{
		const FTestContentAsset& Asset = Entry.Asset;
		// Tools/M_ToolCube becomes the package /Dized/Tools/M_ToolCube and the object
		// /Dized/Tools/M_ToolCube.M_ToolCube.
		const FString PackageName = FString(TEXT("/Dized/")) + Asset.Path;
		const FString ObjectPath = PackageName + TEXT(".") + Asset.ObjectName;
		UObject* Object = StaticLoadObject(Asset.Class(), nullptr, *ObjectPath);
		if (!Object && bWrite)
		{
			// RF_Standalone keeps the new object from being garbage collected while nothing refers
			// to it, which a parent needs until its instances are made. RF_Public lets those
			// instances refer to it from their own packages.
			Object = NewObject<UObject>(CreatePackage(*PackageName), Asset.Class(), FName(Asset.ObjectName), RF_Public | RF_Standalone);
			if (Entry.Parent)
			{
				CastChecked<UMaterialInstance>(Object)->Parent = LoadObject<UMaterialInterface>(nullptr, Entry.Parent);
			}
		}
		ASSERT_TRUE(Object) << TCHAR_TO_UTF8(*ObjectPath) << " is missing: KAVRI_WRITE_CONTENT=1 writes it";
		// Compares the exact class, so an object of a derived class fails although the load
		// accepts it.
		EXPECT_EQ(Object->GetClass(), Asset.Class());
		EXPECT_EQ(Object->GetPathName(), ObjectPath);
		if (Entry.Parent)
		{
			const UMaterialInterface* Parent = CastChecked<UMaterialInstance>(Object)->GetParent();
			ASSERT_TRUE(Parent) << TCHAR_TO_UTF8(*ObjectPath);
			EXPECT_EQ(Parent->GetPathName(), Entry.Parent);
		}

		// One file name serves every asset, each save replacing the last. Saving here first leaves
		// the content directory untouched unless writing was asked for.
		const FString File = FString(Scratch.string().c_str()) + TEXT("/Asset") + FPackageName::GetAssetPackageExtension();
		TArray<uint8> Written;
		ASSERT_TRUE(UPackage::SavePackage(Object->GetOutermost(), Object, *File));
		ASSERT_TRUE(FFileHelper::LoadFileToArray(Written, *File));
		// The path is appended without a separator, so DIZED_CONTENT_DIR has to end in a slash.
		const FString ContentFile = FString(TEXT(DIZED_CONTENT_DIR)) + Asset.Path + FPackageName::GetAssetPackageExtension();
		if (bWrite)
		{
			std::filesystem::create_directories(std::filesystem::path(TCHAR_TO_UTF8(*ContentFile)).parent_path());
			ASSERT_TRUE(FFileHelper::SaveArrayToFile(Written, *ContentFile));
		}
		// Read back from disk in both modes. After a write this checks that the bytes arrived;
		// otherwise it compares the stored asset with a fresh save.
		TArray<uint8> Committed;
		ASSERT_TRUE(FFileHelper::LoadFileToArray(Committed, *ContentFile));
		EXPECT_EQ(Committed, Written) << TCHAR_TO_UTF8(*ContentFile) << " is not what its writer writes now: KAVRI_WRITE_CONTENT=1 writes it again";
	}
	std::filesystem::remove_all(Scratch);
}

// The starts form a square grid across the direction, and the disc then drops points at or beyond
// the radius. Bad input must give an empty array, not a few odd rays.
TEST(VoxelToolAverage, RayGridsCountOnlyPointsStrictlyInsideTheDisc)
{
	const FVector Down(0, 0, -1);
	// NumRays is a float, so the table can pass NaN as well as zero and negative counts.
	struct FCase
	{
		const TCHAR* What;
		FVector Direction;
		EVoxelToolAverageShape Shape;
		float NumRays;
		int32 Expected;
	};
	// With N = 2 the grid is 5 by 5, the 25 points the square keeps. The disc keeps the centre,
	// its 4 neighbours and the 4 diagonals, 9 in all; (2, 0) has 4 < 4 false and drops out. With N
	// = 6, 113 points satisfy i^2 + j^2 <= 36, and the 4 exactly on the rim leave 109.
	const FCase Cases[] = {
		{TEXT("10 rays: N = 2, i^2 + j^2 < 4"), Down, EVoxelToolAverageShape::Disc, 10.f, 9},
		{TEXT("100 rays: N = 6"), Down, EVoxelToolAverageShape::Disc, 100.f, 109},
		{TEXT("1 ray: the centre alone"), Down, EVoxelToolAverageShape::Disc, 1.f, 1},
		{TEXT("the square keeps its corners"), Down, EVoxelToolAverageShape::Square, 10.f, 25},
		{TEXT("no rays"), Down, EVoxelToolAverageShape::Disc, 0.f, 0},
		{TEXT("negative"), Down, EVoxelToolAverageShape::Disc, -5.f, 0},
		{TEXT("NaN"), Down, EVoxelToolAverageShape::Disc, NAN, 0},
		{TEXT("not a unit direction"), FVector(0, 0, -2), EVoxelToolAverageShape::Disc, 10.f, 0},
		{TEXT("zero direction"), FVector::ZeroVector, EVoxelToolAverageShape::Disc, 10.f, 0},
		{TEXT("sideways: the frame has no Z term"), FVector(1, 0, 0), EVoxelToolAverageShape::Disc, 10.f, 9},
	};
	// Away from the origin, so starts that forgot to add the centre would fail the checks below.
	const FVector Center(10, 20, 30);
	const float Radius = 100.f;
	for (const FCase& Case : Cases)
	{
		const TArray<FVector> Starts = UVoxelTool::GetAverageRayStarts(Center, Case.Direction, Case.Shape, Radius, Case.NumRays);
		EXPECT_EQ(Starts.Num(), Case.Expected) << TCHAR_TO_UTF8(Case.What);
		// The rows with a direction that is not a unit vector expect no starts, so this loop has
		// nothing to test for them.
		for (const FVector& Start : Starts)
		{
			// Across the direction, within the radius for the disc.
			EXPECT_NEAR(FVector::DotProduct(Start - Center, Case.Direction), 0., 1e-9) << TCHAR_TO_UTF8(Case.What);
			// The square is exempt because its corners lie outside the radius: for N = 2 they are
			// 100 * sqrt(2), about 141, from the centre.
			if (Case.Shape == EVoxelToolAverageShape::Disc)
			{
				EXPECT_LT(FVector::Dist(Start, Center), Radius) << TCHAR_TO_UTF8(Case.What);
			}
		}
	}
	// A radius from a corrupt setting casts nothing rather than rays through NaN.
	EXPECT_EQ(UVoxelTool::GetAverageRayStarts(Center, Down, EVoxelToolAverageShape::Square, NAN, 10.f).Num(), 0);
	// An absurd count stays a bounded grid.
	EXPECT_LE(UVoxelTool::GetAverageRayStarts(Center, Down, EVoxelToolAverageShape::Disc, 1e12f, 1e12f).Num(), 110000);
}

// Location and Normal are both input and output: replaced by the mean when at least one ray hits,
// and left as the caller set them when none does.
TEST_F(VoxelToolTest, AverageHitsMeansTheHitsOnlyAndLeavesMissesAlone)
{
	// Ground under the positive-X part of the 9-ray disc only: its frame is turned 45 degrees,
	// so three rays land there, at X = 50/sqrt(2), 50/sqrt(2), 100/sqrt(2) and Y summing to 0.
	AActor* Ground = AddGround(FVector2D(10, -1000), FVector2D(1000, 1000), 5);
	// The rays start 95 above the ground at height 5. A length of 200 reaches it, while the length
	// of 50 in the table below ends at height 50.
	const FVector Center(0, 0, 100);
	const FVector Down(0, 0, -1);

	FVector Location(1, 2, 3);
	FVector Normal(0, 1, 0);
	// The three hits average to X = (50 + 50 + 100) / 3 / sqrt(2), about 47.1. Counting the six
	// misses as well would pull the mean away from that.
	UVoxelTool::AverageHits(World, Center, Down, EVoxelToolAverageShape::Disc, 100.f, 10.f, 200.f, Location, Normal);
	ExpectVectorNear(Location, FVector(200. / 3. / FMath::Sqrt(2.), 0, 5), 1e-6);
	ExpectVectorNear(Normal, FVector(0, 0, 1));

	struct FCase
	{
		const TCHAR* What;
		const UWorld* World;
		FVector Center;
		float NumRays;
		float Length;
	};
	// Each row changes one argument of the call that hit above, so the changed one alone explains
	// the miss.
	const FCase Misses[] = {
		{TEXT("no rays"), World, Center, 0.f, 200.f},
		{TEXT("no world"), nullptr, Center, 10.f, 200.f},
		{TEXT("too short to reach"), World, Center, 10.f, 50.f},
		{TEXT("no ground under the disc"), World, FVector(-5000, 0, 100), 10.f, 200.f},
	};
	for (const FCase& Case : Misses)
	{
		FVector Kept(1, 2, 3);
		FVector KeptNormal(0, 1, 0);
		UVoxelTool::AverageHits(Case.World, Case.Center, Down, EVoxelToolAverageShape::Disc, 100.f, Case.NumRays, Case.Length, Kept, KeptNormal);
		EXPECT_EQ(Kept, FVector(1, 2, 3)) << TCHAR_TO_UTF8(Case.What);
		EXPECT_EQ(KeptNormal, FVector(0, 1, 0)) << TCHAR_TO_UTF8(Case.What);
	}

	// An actor without collision is not hit, whatever its components say.
	Ground->SetActorEnableCollision(false);
	FVector Kept(1, 2, 3);
	FVector KeptNormal(0, 1, 0);
	// The same arguments as the first call, which did hit; only the actor's collision has changed.
	UVoxelTool::AverageHits(World, Center, Down, EVoxelToolAverageShape::Disc, 100.f, 10.f, 200.f, Kept, KeptNormal);
	EXPECT_EQ(Kept, FVector(1, 2, 3));
}

// Compares a tool that has a world with one that has none. Both must accept the same calls, but
// only the first spawns and lists actors.
TEST_F(VoxelToolTest, PreviewsAreTransientMovableAndListedOnlyWithAWorld)
{
	UVoxelSphereVolumeTool* Tool = NewTool<UVoxelSphereVolumeTool>();
	EXPECT_EQ(Tool->GetWorld(), World);
	Tool->CreatePreview();
	AStaticMeshActor* Preview = Tool->GetPreviewActor();
	ASSERT_NE(Preview, nullptr);
	EXPECT_TRUE(Preview->HasAnyFlags(RF_Transient));
	EXPECT_EQ(Preview->GetStaticMeshComponent()->Mobility, EComponentMobility::Movable);
	// With collision on, the preview could be hit by traces meant for the ground under it.
	EXPECT_FALSE(Preview->GetActorEnableCollision());
	ASSERT_EQ(Tool->SpawnedActors.Num(), 1);
	// The list holds object pointers that have to be resolved before they can be compared with the
	// actor.
	EXPECT_EQ(Tool->SpawnedActors[0].Resolve(), Preview);
	EXPECT_EQ(GetMeshPath(Preview), TEXT("/Engine/BasicShapes/Sphere.Sphere"));

	// Other classes spawn too and are listed, though no preview uses them.
	AActor* Plain = Tool->SpawnPreviewActor(AActor::StaticClass());
	ASSERT_NE(Plain, nullptr);
	EXPECT_EQ(Tool->SpawnedActors.Num(), 2);

	// Without a world: no preview, no list, but modifiers all the same.
	UVoxelSphereVolumeTool* Detached = NewTool<UVoxelSphereVolumeTool>(false);
	EXPECT_EQ(Detached->GetWorld(), nullptr);
	EXPECT_EQ(Detached->SpawnPreviewActor(AStaticMeshActor::StaticClass()), nullptr);
	// Both calls have to cope with the missing world, and the update with the missing actor too.
	Detached->CreatePreview();
	Detached->UpdatePreview();
	EXPECT_EQ(Detached->GetPreviewActor(), nullptr);
	EXPECT_TRUE(Detached->SpawnedActors.IsEmpty());
	EXPECT_EQ(Detached->GetWorldOriginOffset(), FVector::ZeroVector);
	EXPECT_TRUE(Detached->MakeModifier(1.f).IsValid());

	// The origin offset is the world's integer origin, as doubles.
	World->OriginLocation = FIntVector(100, -200, 300);
	// The tool was given its world before the origin changed, so the offset is read from the world
	// at the call and not stored earlier.
	EXPECT_EQ(Tool->GetWorldOriginOffset(), FVector(100, -200, 300));
}

// The base brush holds the settings and the arguments add the hit normal and the stroke direction,
// in that order. Two different axes make an exchange visible.
TEST(VoxelToolMakeBrush, ToolBrushesCopyTheBaseWithThePointerVectors)
{
	FVoxelToolBrushBase Base;
	Base.BrushType = EVoxelBrushType::Pattern;
	Base.PatternBrushData.RepeatSize = 123.f;
	const FVoxelToolBrush Brush = UVoxelTool::MakeToolBrush(Base, FVector(0, 1, 0), FVector(0, 0, 1));
	EXPECT_EQ(Brush.BrushType, EVoxelBrushType::Pattern);
	EXPECT_EQ(Brush.PatternBrushData.RepeatSize, 123.f);
	EXPECT_EQ(Brush.HitNormal, FVector(0, 1, 0));
	EXPECT_EQ(Brush.StrokeDirection, FVector(0, 0, 1));
}

// The plane is given by its unit normal and its distance along it, here the height Z = 10. A start
// on the plane counts as meeting it at distance zero.
TEST(VoxelToolUtilities, RaysMeetPlanesAheadOnly)
{
	const FVector Up(0, 0, 1);
	struct FCase
	{
		const TCHAR* What;
		FVector Origin;
		FVector Direction;
		bool bMeets;
		FVector Expected;
	};
	// In the slanted row the ray falls 100, from 110 to 10, and moves as far in X, which gives
	// (100, 0, 10).
	const FCase Cases[] = {
		{TEXT("straight down"), FVector(5, 6, 100), FVector(0, 0, -1), true, FVector(5, 6, 10)},
		{TEXT("slanted"), FVector(0, 0, 110), FVector(1, 0, -1).GetSafeNormal(), true, FVector(100, 0, 10)},
		{TEXT("parallel"), FVector(0, 0, 100), FVector(1, 0, 0), false, FVector(-1)},
		{TEXT("nearly parallel"), FVector(0, 0, 100), FVector(1, 0, 1e-12).GetSafeNormal(), false, FVector(-1)},
		{TEXT("pointing away"), FVector(0, 0, 100), FVector(0, 0, 1), false, FVector(-1)},
		{TEXT("NaN direction"), FVector(0, 0, 100), FVector(NAN, 0, -1), false, FVector(-1)},
		{TEXT("on the plane"), FVector(3, 0, 10), FVector(0, 0, -1), true, FVector(3, 0, 10)},
	};
	for (const FCase& Case : Cases)
	{
		// Also the expected point of the rows that miss: the function must leave its output alone
		// when it returns false.
		FVector Point(-1);
		EXPECT_EQ(FVoxelToolUtilities::IntersectRayPlane(Case.Origin, Case.Direction, Up, 10., Point), Case.bMeets) << TCHAR_TO_UTF8(Case.What);
		ExpectVectorNear(Point, Case.Expected, 1e-9);
	}
}
