/*
 * Builds a small heightmap in memory, passes its height and weight grids through cooked
 * serialization, stamps the result on a layer stack of its own and queries that stack at fixed
 * places at regular intervals. SpawnStamp fills GScene, and Tick does nothing until it has. The
 * objects made through NewRooted stay in the root set until Reset releases them and clears GScene.
 * Reset also resets the smart surface scene, which supplies the heightmap's default surface.
 */
#include "Scenes/KavriHeightmapStampScene.h"

#include "Scenes/KavriSceneClock.h"
#include "Scenes/KavriSmartSurfaceScene.h"
#include "Scenes/KavriStampSceneGraphs.h"
#include "Components/SceneComponent.h"
#include "Engine/World.h"
#include "Interfaces/ITargetPlatform.h"
#include "Layers/VoxelLayer.h"
#include "Layers/VoxelLayerStack.h"
#include "Layers/VoxelStackLayer.h"
#include "Metadata/VoxelMetadata.h"
#include "Query/VoxelQueryBlueprintLibrary.h"
#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"
#include "Serialization/ObjectAndNameAsStringProxyArchive.h"
#include "Stamps/Heightmaps/VoxelHeightmap.h"
#include "Stamps/Heightmaps/VoxelHeightmapStamp.h"
#include "Stamps/VoxelStampActor.h"
#include "Surface/VoxelSmartSurfaceType.h"
#include "Surface/VoxelSurfaceTypeInterface.h"
#include "UObject/Package.h"

DEFINE_LOG_CATEGORY_STATIC(LogKavriHeightmapStamp, Log, All);

namespace
{
	// Odd, so the grid has a middle column, 16, with 16 columns on each side.
	constexpr int32 GridSize = 33;
	// Game time, as frames at 30 fps.
	constexpr int32 QueryPeriod = 30;
	const TArray<FVector> Probes = {FVector(-400.0, 0.0, 0.0), FVector(-1200.0, 0.0, 0.0), FVector(800.0, 0.0, 0.0)};

	// The platform the run's content is cooked for.
	struct FKavriCookTarget : ITargetPlatform
	{
		FString PlatformName() const override
		{
			return TEXT("Linux");
		}
	};

	struct FHeightmapStampScene
	{
		// Made in code: they belong to no package the collector roots.
		TArray<UObject*> Rooted;
		// Plain pointers, valid because Rooted keeps the objects from being collected. Tick also
		// reads a null Stack as no stamp placed.
		UVoxelLayerStack* Stack = nullptr;
		UVoxelHeightLayer* Layer = nullptr;
		UVoxelFloatMetadata* Wetness = nullptr;
		TWeakObjectPtr<AVoxelStampActor> Actor;
	};

	FHeightmapStampScene GScene;


	// A layer of a heightmap as a cooked package stores it, loaded into Into: the grid block
	// (sizes, format, range) and its samples in the bulk data.
	bool LoadCooked(UObject& From, UObject& Into)
	{
		// Static because the archive keeps a pointer to it, not a copy.
		static const FKavriCookTarget Target;
		TArray<uint8> Bytes;
		{
			// The inner scope ends both write archives before Bytes is read. Writer and reader are
			// both persistent and wrapped in the same proxy, so that they agree on the byte
			// format.
			FMemoryWriter Memory(Bytes, true);
			// The proxy stores object references and names as strings, which a plain memory
			// archive cannot carry on its own.
			FObjectAndNameAsStringProxyArchive Writer(Memory, false);
			// Must come before Serialize: the cooking target is what tells the object to write its
			// cooked form.
			Writer.SetCookingTarget(&Target);
			From.Serialize(Writer);
		}
		FMemoryReader Memory(Bytes, true);
		FObjectAndNameAsStringProxyArchive Reader(Memory, true);
		Into.Serialize(Reader);
		// Read errors show up only on the archive, so this is the caller's one sign that the bytes
		// did not fit.
		return !Reader.IsError();
	}

	// The editor's import gives the grids; the run loads them the way a cooked game does.
	UVoxelHeightmap* MakeHeightmap(UVoxelSurfaceTypeInterface& Default, UVoxelSurfaceTypeInterface& Rock, UVoxelFloatMetadata& Wetness)
	{
		// Not rooted, since it is needed only until the LoadCooked calls below have copied its
		// grids.
		UVoxelHeightmap* Imported = NewObject<UVoxelHeightmap>(GetTransientPackage(), TEXT("KavriImportedHeightmap"));
		const TSharedRef<FVoxelHeightmapHeightData> Heights = MakeShared<FVoxelHeightmapHeightData>();
		Heights->SizeX = GridSize;
		Heights->SizeY = GridSize;
		Heights->bIsUInt16 = false;
		// The range is a single value because each sample below is 1.
		Heights->MinHeight = 1.f;
		Heights->MaxHeight = 1.f;
		// Samples is a byte array: 33 * 33 floats of 4 bytes make 4356 bytes. They start
		// uninitialized, so the loop has to write each one.
		Heights->Samples.SetNumUninitialized(int64(GridSize) * GridSize * sizeof(float));
		for (int64 Index = 0; Index < int64(GridSize) * GridSize; Index++)
		{
			reinterpret_cast<float*>(Heights->Samples.GetData())[Index] = 1.f;
		}
		Imported->Height->Data = Heights;

		UVoxelHeightmap_Weight* ImportedRock = NewObject<UVoxelHeightmap_Weight>(Imported);
		const TSharedRef<FVoxelHeightmapWeightData> Weights = MakeShared<FVoxelHeightmapWeightData>();
		Weights->SizeX = GridSize;
		Weights->SizeY = GridSize;
		// One byte per sample, 1089 in all, zeroed because the loop below writes only the columns
		// with rock.
		Weights->Samples.SetNumZeroed(int64(GridSize) * GridSize);
		for (int32 Y = 0; Y < GridSize; Y++)
		{
			// Starts at 33 / 2 + 1 = 17, so columns 17 to 32 get full weight while the middle
			// column and those before it stay 0.
			for (int32 X = GridSize / 2 + 1; X < GridSize; X++)
			{
				// Rows follow one another: column 17 of row 2 is at 2 * 33 + 17 = 83.
				Weights->Samples[int64(Y) * GridSize + X] = 255;
			}
		}
		ImportedRock->Data = Weights;

		// Only the heightmap itself is rooted; the weight map is made inside it and listed in its
		// Weights.
		UVoxelHeightmap* Heightmap = KavriStampScenes::NewRooted<UVoxelHeightmap>(GScene.Rooted, TEXT("KavriHeightmap"));
		Heightmap->ScaleXY = 100.f;
		Heightmap->DefaultSurfaceType = &Default;
		Heightmap->Height->ScaleZ = 200.f;
		UVoxelHeightmap_Weight* RockMap = NewObject<UVoxelHeightmap_Weight>(Heightmap, TEXT("Rock"));
		RockMap->SurfaceType = &Rock;
		RockMap->Type = EVoxelHeightmapWeightType::WeightBlended;
		RockMap->Metadata = &Wetness;
		Heightmap->Weights.Add(RockMap);
		// A failed height grid skips the weight grid. Either failure is only logged, and the
		// heightmap is still returned and stamped.
		if (!LoadCooked(*Imported->Height, *Heightmap->Height) || !LoadCooked(*ImportedRock, *RockMap))
		{
			UE_LOG(LogKavriHeightmapStamp, Error, TEXT("voxel heightmap stamp: the cooked grids did not load"));
		}
		return Heightmap;
	}

	FString DescribeResult(const FVector& Position, const FVoxelQueryResult& Result)
	{
		// Null when the result holds no value for this metadata, which then prints as "none".
		const FVoxelPinValue* Wetness = Result.MetadataToValue.Find(GScene.Wetness);
		// The formatted strings are temporaries that live until the outer Printf returns. Moving
		// one of these pointers into a local variable would leave it dangling.
		return FString::Printf(TEXT("(%s): Value %s, UnresolvedSurfaceType %s, SurfaceType %s, Wetness %s"),
			*Position.ToString(),
			FMath::IsNaN(Result.Value) ? TEXT("NaN") : *FString::Printf(TEXT("%.3f"), Result.Value),
			Result.UnresolvedSurfaceType ? *Result.UnresolvedSurfaceType->GetName() : TEXT("none"),
			Result.SurfaceType ? *Result.SurfaceType->GetName() : TEXT("none"),
			Wetness && Wetness->Is<float>() ? *FString::Printf(TEXT("%.3f"), Wetness->Get<float>()) : TEXT("none"));
	}
}

void FKavriHeightmapStampScene::SpawnStamp(UWorld& World)
{
	// Saved assets carry the GUIDs that voxel saves name them by; these stand for such assets.
	UVoxelSurfaceTypeAsset* Grass = KavriStampScenes::NewRooted<UVoxelSurfaceTypeAsset>(GScene.Rooted, TEXT("Grass"));
	// Fixed values keep the GUIDs the same from run to run; the last number keeps the three assets
	// apart.
	Grass->Guid = FGuid(0x4B617672, 0x48656967, 0x68746D61, 1);
	UVoxelSurfaceTypeAsset* Rock = KavriStampScenes::NewRooted<UVoxelSurfaceTypeAsset>(GScene.Rooted, TEXT("Rock"));
	Rock->Guid = FGuid(0x4B617672, 0x48656967, 0x68746D61, 2);
	GScene.Wetness = KavriStampScenes::NewRooted<UVoxelFloatMetadata>(GScene.Rooted, TEXT("Wetness"));
	GScene.Wetness->Guid = FGuid(0x4B617672, 0x48656967, 0x68746D61, 3);
	GScene.Layer = KavriStampScenes::NewRooted<UVoxelHeightLayer>(GScene.Rooted, TEXT("KavriHeightmapLayer"));
	UVoxelVolumeLayer* Volume = KavriStampScenes::NewRooted<UVoxelVolumeLayer>(GScene.Rooted, TEXT("KavriHeightmapVolumeLayer"));
	GScene.Stack = KavriStampScenes::NewRooted<UVoxelLayerStack>(GScene.Rooted, TEXT("KavriHeightmapStack"));
	GScene.Stack->HeightLayers = {GScene.Layer};
	GScene.Stack->VolumeLayers = {Volume};
	// Broadcast only once both layer lists are filled, so that listeners find a complete stack.
	UVoxelLayerStack::OnLayerStackLoaded.Broadcast();

	// The stripes resolve to Rock and Grass; without them the heightmap is plain Grass.
	UVoxelSmartSurfaceType* Striped = FKavriSmartSurfaceScene::MakeStriped(*Rock, *Grass);
	// The cast gives both branches one pointer type, as the two surface classes differ.
	UVoxelSurfaceTypeInterface* Default = Striped ? static_cast<UVoxelSurfaceTypeInterface*>(Striped) : Grass;

	FVoxelHeightmapStamp Stamp;
	Stamp.Heightmap = MakeHeightmap(*Default, *Rock, *GScene.Wetness);
	// The same layer that Tick queries; with another one the probes would miss the stamp.
	Stamp.Layer = GScene.Layer;
	Stamp.BlendMode = EVoxelHeightBlendMode::Override;
	AVoxelStampActor* Actor = World.SpawnActor<AVoxelStampActor>();
	Actor->SetStamp(Stamp);
	GScene.Actor = Actor;

	// Null if the height grid did not load, in which case the size is printed as 0 x 0.
	const TSharedPtr<const FVoxelHeightmapHeightData> Grid = Stamp.Heightmap->Height->Data;
	UE_LOG(LogKavriHeightmapStamp, Display, TEXT("voxel heightmap stamp: a %d x %d heightmap with %d weight map(s) loaded from its cooked grids, stamped at the origin"),
		Grid ? Grid->SizeX : 0, Grid ? Grid->SizeY : 0, MakeHeightmapRef(*Stamp.Heightmap).Weights.Num());
}

void FKavriHeightmapStampScene::Tick(UWorld& World, const int32 Frame)
{
	// Stack is null before SpawnStamp and again after Reset.
	if (!GScene.Stack || !FKavriSceneClock::IsEvery(QueryPeriod))
	{
		return;
	}
	bool bSuccess = false;
	TArray<FVoxelQueryResult> Results;
	UVoxelQueryBlueprintLibrary_BlueprintOnly::MultiQueryVoxelLayer(bSuccess, Results, &World, FVoxelStackLayer(GScene.Stack, GScene.Layer), Probes, {GScene.Wetness});
	FString Text = FString::Printf(TEXT("MultiQueryVoxelLayer at frame %d: bSuccess %s"), Frame, bSuccess ? TEXT("true") : TEXT("false"));
	// Results pair with Probes by index. The double bound covers a query that returns fewer
	// results than there are probes.
	for (int32 Index = 0; Index < Results.Num() && Index < Probes.Num(); Index++)
	{
		Text += TEXT("; ") + DescribeResult(Probes[Index], Results[Index]);
	}
	UE_LOG(LogKavriHeightmapStamp, Display, TEXT("voxel heightmap stamp: %s"), *Text);
}

FString FKavriHeightmapStampScene::DescribeStamp(const USceneComponent* StampComponent)
{
	const AActor* Owner = StampComponent ? StampComponent->GetOwner() : nullptr;
	// Without the null test, an ownerless component would match the empty Actor after a Reset.
	return Owner && Owner == GScene.Actor.Get() ? TEXT("the heightmap stamp") : FString();
}

void FKavriHeightmapStampScene::Reset()
{
	// Has to come before GScene is cleared: with the list gone, nothing here could release the
	// objects and they would stay rooted. The stamp actor is only forgotten, not destroyed.
	for (UObject* Object : GScene.Rooted)
	{
		Object->RemoveFromRoot();
	}
	GScene = FHeightmapStampScene();
	FKavriSmartSurfaceScene::Reset();
}
