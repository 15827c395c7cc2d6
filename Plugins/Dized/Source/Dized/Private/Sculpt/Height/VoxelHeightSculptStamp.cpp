/*
 * Lets a sculpted height field take part in layer queries as a stamp. The stamp finds the stack
 * and layer it sculpts on, while its runtime takes hold of the actor's data, loader, dependency
 * and root hash in InitializeFrom; the bounds, dependency and apply methods work from those
 * fields. Bulk queries are passed through the base class to ApplySparse, which loads the chunks.
 * Three spaces are in play: world, stamp local, and the data's own cells, which differ from local
 * by ScaleXY.
 */
#include "Sculpt/Height/VoxelHeightSculptStamp.h"

#include "Sculpt/Height/VoxelSculptHeight.h"
#include "Sculpt/Height/VoxelSculptHeightRuntime.h"
#include "Sculpt/Height/VoxelHeightSculptChunkLoader.h"
#include "Sculpt/Height/VoxelSculptHeightData.h"
#include "Sculpt/VoxelSculptStampComparison.h"
#include "Dependencies/VoxelDependency.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Query/VoxelLayerQueries.h"
#include "Query/VoxelQuery.h"
#include "Serialization/VoxelBulkLoader.h"
#include "Layers/VoxelLayerStack.h"
#include "Messages/VoxelMessage.h"
#include "World/VoxelWorld.h"
#include "Engine/Engine.h"
#include "Engine/World.h"
#include "EngineUtils.h"

namespace
{
	// X and Y must also stay below 1e30 in magnitude, while Z only has to be finite.
	bool IsFiniteBox(const FVoxelBox& Box)
	{
		return FMath::IsFinite(Box.Min.X) && FMath::IsFinite(Box.Min.Y) && FMath::IsFinite(Box.Min.Z) &&
			FMath::IsFinite(Box.Max.X) && FMath::IsFinite(Box.Max.Y) && FMath::IsFinite(Box.Max.Z) &&
			FMath::Abs(Box.Min.X) < 1e30 && FMath::Abs(Box.Min.Y) < 1e30 && FMath::Abs(Box.Max.X) < 1e30 && FMath::Abs(Box.Max.Y) < 1e30;
	}
	bool IsZeroBox(const FVoxelBox& Box)
	{
		return Box.Min.IsZero() && Box.Max.IsZero();
	}
	bool StackHasLayer(const UVoxelLayerStack& Stack, const UVoxelHeightLayer* Layer)
	{
		return Stack.HeightLayers.Contains(Layer);
	}
	FString LayerList(const UVoxelLayerStack& Stack)
	{
		TArray<FString> Names;
		for (const UVoxelHeightLayer* Layer : Stack.HeightLayers)
		{
			Names.Add(Layer ? Layer->GetPathName() : TEXT("None"));
		}
		return FString::Join(Names, TEXT(", "));
	}
	// All four sides must come within 1000 units of the infinite box, so bounds that are open on
	// one side only do not count.
	bool ReachesInfinity(const FVoxelBox2D& Bounds)
	{
		const FVoxelBox2D Infinite = FVoxelBox2D::Infinite;
		return Bounds.Min.X <= Infinite.Min.X + 1000 && Bounds.Min.Y <= Infinite.Min.Y + 1000 &&
			Bounds.Max.X >= Infinite.Max.X - 1000 && Bounds.Max.Y >= Infinite.Max.Y - 1000;
	}
}


FVoxelHeightSculptStamp::FVoxelHeightSculptStamp()
{
	BlendMode = EVoxelHeightBlendMode::Override;
}

// A set StackOverride is decisive: if it lacks the layer, the search fails without trying the
// worlds. Otherwise the first voxel world whose stack contains the layer wins. Every failure
// reports an error and returns an empty optional.
TOptional<FVoxelWeakStackLayer> FVoxelHeightSculptStamp::FindStackLayer(const UObject* WorldContextObject) const
{
	if (!Layer)
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Cannot sculpt: Stamp has no layer assigned"));
		return {};
	}
	if (StackOverride)
	{
		if (StackHasLayer(*StackOverride, Layer))
		{
			return FVoxelWeakStackLayer::Make(StackOverride, Layer);
		}
		FVoxelMessage::Report(EVoxelMessageSeverity::Error,
			TEXT("Cannot sculpt: Failed to find a matching layer in StackOverride.\nStackOverride: {0}\nStackOverride layers: {1}\nStamp layer: {2}"),
			StackOverride.Get(), LayerList(*StackOverride), Layer.Get());
		return {};
	}
	// The context may be the world itself, which the cast catches; any other object is resolved
	// through the engine.
	UWorld* World = Cast<UWorld>(const_cast<UObject*>(WorldContextObject));
	if (!World && WorldContextObject && GEngine)
	{
		World = GEngine->GetWorldFromContextObject(WorldContextObject, EGetWorldErrorMode::ReturnNull);
	}
	if (World)
	{
		for (TActorIterator<AVoxelWorld> It(World); It; ++It)
		{
			if (It->LayerStack && StackHasLayer(*It->LayerStack, Layer))
			{
				return FVoxelWeakStackLayer::Make(It->LayerStack, Layer);
			}
		}
	}
	// This second pass gathers the names of all voxel worlds for the message, including those
	// without a LayerStack. With no world at all, the list is empty.
	TArray<FString> Worlds;
	if (World)
	{
		for (TActorIterator<AVoxelWorld> It(World); It; ++It)
		{
			Worlds.Add(It->GetPathName());
		}
	}
	FVoxelMessage::Report(EVoxelMessageSeverity::Error,
		TEXT("Cannot sculpt: Failed to find a Dized World with a compatible stack.\nYou need a Dized World with a LayerStack containing the following layer in your scene: {0}\nIf this sculpt stamp is not meant to be rendered with a Dized World, manually set StackOverride\nVoxel Worlds checked: {1}"),
		Layer.Get(), FString::Join(Worlds, TEXT(", ")));
	return {};
}

bool FVoxelHeightSculptStampRuntime::Initialize(FVoxelDependencyCollector& DependencyCollector)
{
	if (!Stamp)
	{
		return false;
	}
	// Stamp runtimes initialize one after the other on the game thread: the actor's runtime and
	// its current root are read as they stand.
	const AVoxelSculptHeight* Actor = Cast<AVoxelSculptHeight>(Stamp->SculptActor.Resolve());
	if (!Actor || !Actor->Runtime)
	{
		return false;
	}
	return InitializeFrom(FVoxelObjectPtr(Actor), Actor->Dependency, Actor->Runtime->GetBulkLoader(), Actor->Runtime->Data);
}

// The fields are filled before any check, so they are set even when this returns false. The result
// says whether the stamp can be used with the given root.
bool FVoxelHeightSculptStampRuntime::InitializeFrom(const FVoxelObjectPtr& InActor, const TSharedPtr<FVoxelDependency>& InDependency, const TSharedPtr<FVoxelBulkLoader>& InLoader, const FVoxelBulkPtr& Root)
{
	SculptActor = InActor;
	Dependency = InDependency;
	BulkLoader = InLoader;
	RootHash = Root.GetHash();
	const TSharedPtr<FVoxelBulkData> Value = Root.GetValue();
	// The struct type is compared before the static cast, because a bulk pointer can hold other
	// types. A missing or different value leaves Data null.
	Data = Value && Value->GetStruct() == FVoxelSculptHeightData::StaticStruct()
		? StaticCastSharedPtr<const FVoxelSculptHeightData>(TSharedPtr<const FVoxelBulkData>(Value))
		: nullptr;
	if (!Stamp)
	{
		return false;
	}
	// An infinite stamp is accepted even without data, which is why the other methods must still
	// test Data.
	if (Stamp->bIsInfinite)
	{
		return true;
	}
	if (!Data)
	{
		return false;
	}
	const FVoxelBox& Bounds = Data->Bounds;
	// A flat box passes: X and Y from 0 to 16 with Z at 0 on both ends is accepted. An inverted
	// box or one that is all zero is refused.
	return IsFiniteBox(Bounds) &&
		Bounds.Min.X <= Bounds.Max.X && Bounds.Min.Y <= Bounds.Max.Y && Bounds.Min.Z <= Bounds.Max.Z &&
		!IsZeroBox(Bounds);
}

FVoxelBox FVoxelHeightSculptStampRuntime::GetLocalBounds() const
{
	if (!Stamp)
	{
		return {};
	}
	// ScaleXY acts on X and Y only, and a negative scale swaps the ends, so each pair is sorted
	// again. With X from 10 to 30 and a scale of -2, the products are -20 and -60, giving -60 to
	// -20.
	const FVoxelBox Bounds = Data ? Data->Bounds : FVoxelBox();
	const double ScaleXY = Stamp->ScaleXY;
	const FVoxelBox Local(
		FVector(FMath::Min(Bounds.Min.X * ScaleXY, Bounds.Max.X * ScaleXY), FMath::Min(Bounds.Min.Y * ScaleXY, Bounds.Max.Y * ScaleXY), FMath::Min(Bounds.Min.Z, Bounds.Max.Z)),
		FVector(FMath::Max(Bounds.Min.X * ScaleXY, Bounds.Max.X * ScaleXY), FMath::Max(Bounds.Min.Y * ScaleXY, Bounds.Max.Y * ScaleXY), FMath::Max(Bounds.Min.Z, Bounds.Max.Z)));
	if (Stamp->bIsInfinite && (!IsFiniteBox(Local) || IsZeroBox(Local)))
	{
		// An infinite stamp may have no usable box of its own, so a unit box stands in to keep the
		// result finite and not empty.
		return FVoxelBox(FVector(0, 0, 0), FVector(1, 1, 1));
	}
	return Local;
}

bool FVoxelHeightSculptStampRuntime::IsInfinite() const
{
	return Stamp && Stamp->bIsInfinite;
}

bool FVoxelHeightSculptStampRuntime::IsSameData(const FVoxelStampRuntime& Other, TArray<FVoxelBox>& OutLocalBounds) const
{
	return FVoxelSculptStampComparison::IsSameData(*this, Other, OutLocalBounds, [](const FVoxelHeightSculptStamp& SculptStamp)
	{
		return SculptStamp.ScaleXY;
	});
}

bool FVoxelHeightSculptStampRuntime::HasQueryDependencies() const
{
	return Stamp && Stamp->bStoreRelativeHeights;
}

// Undoes the steps from cells to world in reverse: the payload leads back to local space, then the
// division by ScaleXY leads to cells. Local X from -60 to -20 with a scale of -2 gives 30 and 10,
// sorted to 10 to 30.
FVoxelBox2D FVoxelHeightSculptStampRuntime::GetCellBounds(const FVoxelBox2D& WorldBounds, const FVoxelHeightTransform& Payload) const
{
	const FVoxelBox2D Local = Payload.InverseTransformBounds(WorldBounds);
	const double ScaleXY = Stamp ? Stamp->ScaleXY : 1.;
	const FVector2D A = Local.Min / ScaleXY;
	const FVector2D B = Local.Max / ScaleXY;
	return FVoxelBox2D(FVector2D(FMath::Min(A.X, B.X), FMath::Min(A.Y, B.Y)), FVector2D(FMath::Max(A.X, B.X), FMath::Max(A.Y, B.Y)));
}

void FVoxelHeightSculptStampRuntime::AddDependencies(FVoxelDependencyCollector& Collector, const FVoxelBox& Bounds) const
{
	if (!Dependency || !Stamp)
	{
		return;
	}
	const FVoxelBox2D Bounds2D(FVector2D(Bounds.Min.X, Bounds.Min.Y), FVector2D(Bounds.Max.X, Bounds.Max.Y));
	// Bounds this large are registered as the whole plane and skip the transform and the division.
	if (ReachesInfinity(Bounds2D))
	{
		Collector.AddDependency(*Dependency, FVoxelBox2D::Infinite);
		return;
	}
	// No query supplies a payload here, so one is built from the stamp's transform. The dependency
	// is thus registered in cell space, as in ApplySparse; the two must agree, or edits would be
	// matched against the wrong area.
	const FVoxelHeightTransform Payload = FVoxelHeightTransform::Make(GetTransform(), FTransform::Identity, GetLocalBounds(), Stamp->HeightPaddingMultiplier);
	Collector.AddDependency(*Dependency, GetCellBounds(Bounds2D, Payload));
}

void FVoxelHeightSculptStampRuntime::ApplyBulk(const FVoxelHeightBulkQuery& Query, const FVoxelHeightTransform& Payload) const
{
	// An override first lets the stamps below write their heights, then applies the sculpt after
	// them. The copy has PreviousStamps cleared, so the stamps below do not receive the same
	// callback again.
	if (IsOverride() && Query.PreviousStamps && Query.PreviousStamps->HeightBulk)
	{
		FVoxelHeightBulkQuery Below = Query;
		Below.PreviousStamps = nullptr;
		Query.PreviousStamps->HeightBulk(Below);
	}
	// Through the sparse form, which must not ask for what lies below a second time.
	FVoxelHeightBulkQuery Sculpt = Query;
	Sculpt.PreviousStamps = nullptr;
	FVoxelHeightStampRuntime::ApplyBulk(Sculpt, Payload);
}

void FVoxelHeightSculptStampRuntime::ApplySparse(const FVoxelHeightSparseQuery& Query, const FVoxelHeightTransform& Payload) const
{
	// Serves sparse queries that arrive directly; those coming from ApplyBulk have PreviousStamps
	// cleared and skip it. It must stay ahead of the early return, so that an infinite override
	// without data still lets the heights below be written.
	if (IsOverride() && Query.PreviousStamps && Query.PreviousStamps->HeightSparse)
	{
		FVoxelHeightSparseQuery Below = Query;
		Below.PreviousStamps = nullptr;
		Query.PreviousStamps->HeightSparse(Below);
	}
	if (!Stamp || !Data || !Query.Query || Query.Num <= 0)
	{
		return;
	}
	// Registered before loading, so the query depends on this area of the sculpt whatever the
	// loader finds there.
	if (Dependency)
	{
		Query.Query->DependencyCollector.AddDependency(*Dependency, GetCellBounds(Query.Bounds, Payload));
	}
	FVoxelHeightSculptChunkLoader::Load(
		*Data,
		BulkLoader,
		Query,
		Payload,
		Stamp->Behavior,
		Stamp->BlendMode,
		Stamp->ScaleXY,
		Stamp->bApplyOnVoid,
		Stamp->GetLevel(Query.Query->LOD),
		RootHash);
}

// The struct test makes the static cast valid and also admits derived runtimes. Data is required
// as well, so an infinite stamp without data is not matched even if its actor is the same.
bool FVoxelHeightSculptStampRuntime::IsRuntimeOfActor(const FVoxelObjectPtr& Actor, const FVoxelStampRuntime& Runtime)
{
	if (!Runtime.GetStruct()->IsChildOf(StaticStruct()))
	{
		return false;
	}
	const FVoxelHeightSculptStampRuntime& SculptRuntime = static_cast<const FVoxelHeightSculptStampRuntime&>(Runtime);
	return SculptRuntime.Data.IsValid() && SculptRuntime.SculptActor == Actor;
}

// A new reference starts with a default sculpt stamp rather than empty: the temporary reference
// wraps the stamp, and its Holder is taken over here. GetSculptStamp therefore has a stamp of its
// own type to find.
FVoxelHeightSculptStampRef::FVoxelHeightSculptStampRef()
{
	Holder = FVoxelStampRef(FVoxelHeightSculptStamp()).Holder;
}

FVoxelHeightSculptInstancedStampRef::FVoxelHeightSculptInstancedStampRef()
{
	Holder = FVoxelStampRef(FVoxelHeightSculptStamp()).Holder;
}

FVoxelHeightSculptStamp* FVoxelHeightSculptStampRef::GetSculptStamp() const
{
	return GetStamp<FVoxelHeightSculptStamp>();
}
