/*
 * Turns the points of a scatter graph into instanced static mesh components, chunk by chunk around
 * the invoker positions. InitializeFromGraph sets the layout; Compute then compares the chunks in
 * reach with those present and starts background tasks for new ones; ComputeChunk evaluates the
 * graph into instance groups; Render makes components from finished chunks and releases those of
 * replaced ones. The runtime's ComputeMutex guards the chunk lists, and a chunk has its own mutex
 * for its result. A chunk's dependency tracker tells a later Compute that it must be rebuilt.
 */
#include "Scatter/VoxelScatterMeshNodeRuntime.h"
#include "Scatter/VoxelScatterCacheManager.h"
#include "Scatter/VoxelScatterNode.h"
#include "Scatter/VoxelScatterSubsystem.h"
#include "Scatter/VoxelPointSet.h"
#include "Stamps/Graphs/VoxelStampGraphParameters.h"
#include "Startup/DizedNames.h"
#include "World/VoxelWorldConfig.h"
#include "World/VoxelWorldRuntime.h"
#include "Buffers/VoxelBufferSplitter.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "Components/InstancedStaticMeshComponent.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Dependencies/VoxelDependencyTracker.h"
#include "Engine/StaticMesh.h"
#include "Graph/VoxelGraphMessageTokens.h"
#include "HAL/IConsoleManager.h"
#include "Messages/VoxelMessage.h"
#include "PinTypes/VoxelGraphStaticMesh.h"
#include "Query/VoxelQuery.h"
#include "Render/VoxelDebugDrawer.h"
#include "Runtime/VoxelGraphContext.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Tasks/VoxelFuture.h"
#include "UObject/UnrealType.h"
#include "Utilities/VoxelCoreUtilities.h"
#include "Utilities/VoxelRenderUtilities.h"

std::atomic<bool> GVoxelScatterDebugInvalidations = false;
std::atomic<int32> GVoxelScatterMeshNumChunks = 3;

namespace
{
	FAutoConsoleVariableRef CVarScatterDebugInvalidations(TEXT("voxel.scatter.DebugInvalidations"), GVoxelScatterDebugInvalidations,
		TEXT("When enabled, draws a box around each scatter chunk whose dependency tracker is found to be invalidated and is being torn down for re-render."));

	FAutoConsoleVariableRef CVarScatterMeshNumChunks(TEXT("voxel.scatter.mesh.NumChunks"), GVoxelScatterMeshNumChunks,
		TEXT("Number of chunks to target in each direction"),
		FConsoleVariableDelegate::CreateLambda([](IConsoleVariable*)
		{
			FVoxelUtilities::BroadcastRefreshAll();
		}));

	template <typename T>
	const T* GetStructValue(const FVoxelRuntimePinValue& Value)
	{
		return static_cast<const T*>(Value.GetStructMemory(TBaseStructure<T>::Get()));
	}

	// The attribute when its buffer is exactly of BufferType; any other counts as absent.
	template <typename BufferType>
	TSharedPtr<const BufferType> FindExact(const FVoxelPointSet& Points, const FName Name)
	{
		const TSharedRef<const FVoxelBuffer>* Buffer = Points.Attributes.Find(Name);
		if (!Buffer || (*Buffer)->GetStruct() != BufferType::StaticStruct())
		{
			return nullptr;
		}
		return StaticCastSharedRef<const BufferType>(*Buffer);
	}

	// A constant is the same for every point, so it never separates two groups: only per-point
	// buffers are hashed (the buffers' own hash reaches element 0 of a constant only).
	void AppendHash(const FVoxelBuffer& Buffer, const TArrayView<uint64> Hashes)
	{
		if (!Buffer.IsConstant())
		{
			Buffer.AppendHash(Hashes);
		}
	}

	TSharedRef<FVoxelMessageToken> NodeToken(const FVoxelNode& Node)
	{
		return FVoxelMessageToken_NodeRef::Make(Node.GetNodeRef());
	}
}

TSharedPtr<FVoxelScatterNodeRuntime> FVoxelNode_ScatterMesh::MakeRuntime() const
{
	return MakeShared<FVoxelScatterMeshNodeRuntime>();
}

void FVoxelScatterMeshNodeRuntime::InitializeFromGraph(FVoxelGraphQuery& Query, const float InChunkSize)
{
	const FVoxelNode_ScatterMesh& Node = Evaluator.GetNode<FVoxelNode_ScatterMesh>();

	// One count per layer in pin order, so a layer index in the layout is also an index into
	// LayerPins. A pin whose value is not an int32 counts as 1.
	TArray<int32> Counts;
	Counts.Reserve(Node.LayerPins.Num());
	for (const FVoxelScatterMeshLayerPins& Pins : Node.LayerPins)
	{
		const FVoxelRuntimePinValue Value = Pins.NumChunksPin.GetSynchronous(Query);
		Counts.Add(Value.GetType() == FVoxelPinType::Make<int32>() ? Value.Get<int32>() : 1);
	}
	const FString Error = Layout.Initialize(InChunkSize, Counts);
	// An error does not end the setup: a cut layout is still used, while a rejected chunk size
	// leaves it with no chunks and Compute then returns at once.
	if (!Error.IsEmpty())
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("{0}: {1}"), NodeToken(Node), Error);
	}
}

void FVoxelScatterMeshNodeRuntime::Compute(FVoxelScatterSubsystem& Subsystem, const TSharedRef<const TArray<FVector>>& Positions)
{
	const std::lock_guard Lock(ComputeMutex);

	if (Positions->IsEmpty() || Layout.NumChunks == 0)
	{
		return;
	}

	bool bAnyInvalidated = false;
	for (const auto& Element : Chunks)
	{
		FChunk& Chunk = *Element.Value;
		// The flag is read first with acquire, paired with the release store in ComputeChunk: a
		// background task may be writing DependencyTracker until the flag is set.
		Chunk.bInvalidated = Chunk.bHasDependencyTracker.load(std::memory_order_acquire) && Chunk.DependencyTracker->IsInvalidated();
		// MAX_int32 means not reached. The scan below lowers it to the lowest layer found.
		Chunk.ScanLayer = MAX_int32;
		bAnyInvalidated |= Chunk.bInvalidated;
	}

	// The usual case: every chunk in reach is there, valid and in its layer, and nothing else is.
	// Checked on the chunks themselves, a single lookup per chunk in reach: building the wanted
	// set first would cost an insertion and a second lookup per chunk.
	bool bUnchanged = !bAnyInvalidated && Layout.ForEachChunkInReach(*Positions, [&](const FIntVector& Key, const int32 Layer)
	{
		const TSharedPtr<FChunk>* Chunk = Chunks.Find(Key);
		if (!Chunk)
		{
			return false;
		}
		(*Chunk)->ScanLayer = FMath::Min((*Chunk)->ScanLayer, Layer);
		return true;
	});
	if (bUnchanged)
	{
		// A chunk out of reach still has MAX_int32, and one that changed layer has another number:
		// a chunk made for layer 1 and now reached in layers 2 and 0 scans as 0. Either one calls
		// for the full comparison below.
		for (const auto& Element : Chunks)
		{
			if (Element.Value->ScanLayer != Element.Value->LayerIndex)
			{
				bUnchanged = false;
				break;
			}
		}
	}

	if (!bUnchanged)
	{
		WantedChunks.Reset();
		Layout.FindWantedChunks(*Positions, WantedChunks);

		// The old map moves aside and loses an entry for each wanted chunk it already had, so what
		// remains in it after the loop is out of reach.
		Swap(Chunks, PreviousChunks);
		Chunks.Reset();
		Chunks.Reserve(WantedChunks.Num());

		const bool bDebugInvalidations = GVoxelScatterDebugInvalidations.load();
		for (const auto& Element : WantedChunks)
		{
			TSharedPtr<FChunk> OldChunk;
			PreviousChunks.RemoveAndCopyValue(Element.Key, OldChunk);
			// Reused only when still valid and in the same layer, as each layer has its own pins
			// for points, settings and collision.
			if (OldChunk && !OldChunk->bInvalidated && OldChunk->LayerIndex == Element.Value)
			{
				Chunks.Add_CheckNew(Element.Key, MoveTemp(OldChunk));
				continue;
			}
			if (OldChunk)
			{
				if (OldChunk->bInvalidated && bDebugInvalidations)
				{
					FVoxelDebugDrawer(Subsystem.GetConfig().World)
						.LifeTime(1.f)
						.Color(FLinearColor(1.f, 1.f, 0.f, 1.f))
						.DrawBox(Layout.GetChunkBounds(OldChunk->Key), FMatrix::Identity);
				}
				ChunksToDestroy.Add(MoveTemp(OldChunk));
			}
			const TSharedRef<FChunk> NewChunk = MakeShared<FChunk>(Element.Key, Element.Value);
			ChunksToRender.Add(NewChunk);
			Chunks.Add_CheckNew(Element.Key, NewChunk);
		}
		for (auto& Element : PreviousChunks)
		{
			ChunksToDestroy.Add(MoveTemp(Element.Value));
		}
		PreviousChunks.Reset();
	}

	if (ChunksToRender.IsEmpty())
	{
		return;
	}
	// Chunks left from an earlier computation that was never rendered are dispatched again;
	// ComputeChunk does nothing for those already computed.
	const TWeakPtr<FVoxelScatterNodeRuntime> WeakThis = AsShared();
	for (const TSharedPtr<FChunk>& Chunk : ChunksToRender)
	{
		const FVoxelPromise Promise;
		Dized::AsyncTask(EVoxelTaskThread::Background, [WeakThis, &Subsystem, Chunk, Promise]
		{
			// Pinning keeps the runtime alive while the chunk computes. If it is gone the work is
			// dropped, but the promise is set all the same so that it does not stay pending.
			if (const TSharedPtr<FVoxelScatterNodeRuntime> Pinned = WeakThis.Pin())
			{
				static_cast<const FVoxelScatterMeshNodeRuntime&>(*Pinned).ComputeChunk(Subsystem, *Chunk);
			}
			Promise.Set();
		});
	}
}

void FVoxelScatterMeshNodeRuntime::Render(FVoxelWorldRuntime& Runtime)
{
	const std::lock_guard Lock(ComputeMutex);

	// Chunks still computing (their state was never completed) wait for a later render.
	TArray<TSharedPtr<FChunk>> NotComputed;
	for (const TSharedPtr<FChunk>& Chunk : ChunksToRender)
	{
		// ComputeChunk holds this lock for its whole run, so bComputed read under it means
		// finished, and a run under way is waited for. The runtime's mutex is taken before the
		// chunk's; ComputeChunk must not take them the other way round, or the two could deadlock.
		const std::lock_guard ChunkLock(Chunk->ComputeMutex);
		if (!Chunk->bComputed)
		{
			NotComputed.Add(Chunk);
			continue;
		}
		RenderChunk(Runtime, *Chunk);
	}
	ChunksToRender.Reset();
	for (TSharedPtr<FChunk>& Chunk : NotComputed)
	{
		ChunksToRender.Add(MoveTemp(Chunk));
	}

	for (const TSharedPtr<FChunk>& Chunk : ChunksToDestroy)
	{
		ReleaseComponents(Runtime, *Chunk);
	}
	ChunksToDestroy.Reset();
}

void FVoxelScatterMeshNodeRuntime::Destroy(FVoxelWorldRuntime& Runtime)
{
	const std::lock_guard Lock(ComputeMutex);

	for (const auto& Element : Chunks)
	{
		ReleaseComponents(Runtime, *Element.Value);
	}
	Chunks.Empty();
	// Replaced chunks may still hold components when no render came after their replacement.
	for (const TSharedPtr<FChunk>& Chunk : ChunksToDestroy)
	{
		ReleaseComponents(Runtime, *Chunk);
	}
	ChunksToDestroy.Reset();
	ChunksToRender.Reset();
}

void FVoxelScatterMeshNodeRuntime::ReleaseComponents(FVoxelWorldRuntime& Runtime, FChunk& Chunk)
{
	for (const FVoxelObjectPtr& Pointer : Chunk.Components)
	{
		// A component that no longer resolves is skipped. Emptying Components afterwards makes a
		// second release of the same chunk do nothing.
		if (UInstancedStaticMeshComponent* Component = Cast<UInstancedStaticMeshComponent>(Pointer.Resolve()))
		{
			Component->SetStaticMesh(nullptr);
			Component->ClearInstances();
			Runtime.RemoveComponent(Component);
		}
	}
	Chunk.Components.Reset();
}

void FVoxelScatterMeshNodeRuntime::ComputeChunk(FVoxelScatterSubsystem& Subsystem, FChunk& Chunk) const
{
	// Makes repeated dispatch harmless: a second task for the chunk waits for the lock, then finds
	// bComputed set and leaves.
	const std::lock_guard Lock(Chunk.ComputeMutex);
	if (Chunk.bComputed)
	{
		return;
	}
	Chunk.bComputed = true;

	FVoxelDependencyCollector Collector(TEXT("FVoxelScatterMeshNodeRuntime Chunk"));
	ComputeChunkImpl(Subsystem, Chunk, Collector);
	// Made even if ComputeChunkImpl returned early: a chunk that came out empty must also be
	// rebuilt when something it read changes. The tracker has to be stored before the flag, since
	// Compute reads it as soon as it sees the flag.
	Chunk.DependencyTracker = Subsystem.CreateDependencyTracker(Collector);
	Chunk.bHasDependencyTracker.store(true, std::memory_order_release);
}

// Evaluates the layer's pins in a context of its own, drops points marked as neighbours, sorts the
// rest into groups that can share one component and stores these on the chunk. No component is
// created here, as this runs on a background thread; RenderChunk does that.
void FVoxelScatterMeshNodeRuntime::ComputeChunkImpl(FVoxelScatterSubsystem& Subsystem, FChunk& Chunk, FVoxelDependencyCollector& Collector) const
{
	const FVoxelNode_ScatterMesh& Node = Evaluator.GetNode<FVoxelNode_ScatterMesh>();
	if (!Node.LayerPins.IsValidIndex(Chunk.LayerIndex))
	{
		return;
	}
	const FVoxelScatterMeshLayerPins& Pins = Node.LayerPins[Chunk.LayerIndex];

	const TUniquePtr<FVoxelGraphContext> Context = Evaluator.MakeContext(Collector);
	FVoxelGraphQuery& Query = Context->MakeQuery();
	const FVoxelQuery LayerQuery(0, *Subsystem.GetLayers(), *Subsystem.GetSurfaceTypeTable(), Collector);
	// The parameters must be in place before the first GetSynchronous below, as graph functions
	// find the layers and the chunk bounds through them.
	Query.AddParameter<FVoxelGraphParameters::FQuery>().Query = &LayerQuery;
	FVoxelGraphParameters::FPointSetChunkBounds::Add(Query, Layout.GetChunkBounds(Chunk.Key), true);
	FVoxelGraphParameters::FScatterCacheManager& Cache = Query.AddParameter<FVoxelGraphParameters::FScatterCacheManager>();
	Cache.Manager = Subsystem.CacheManager;
	Cache.Owner = Key.Actor;
	Cache.InvalidationQueue = &Subsystem.GetInvalidationQueue();

	const FVoxelRuntimePinValue PointsValue = Pins.PointsPin.GetSynchronous(Query);
	const FVoxelPointSet* EvaluatedPoints = GetStructValue<FVoxelPointSet>(PointsValue);
	if (!EvaluatedPoints || EvaluatedPoints->Num == 0 || EvaluatedPoints->Attributes.IsEmpty())
	{
		return;
	}
	TSharedRef<const FVoxelPointSet> Points = EvaluatedPoints->AsShared();
	if (!FindExact<FVoxelGraphStaticMeshBuffer>(*Points, DizedNames::Point_Mesh) ||
		!FindExact<FVoxelDoubleVectorBuffer>(*Points, DizedNames::Point_Position))
	{
		return;
	}

	if (const TSharedPtr<const FVoxelBoolBuffer> IsNeighbor = FindExact<FVoxelBoolBuffer>(*Points, DizedNames::Point_IsNeighbor))
	{
		// A constant true means that the whole set belongs to neighbours, so nothing is left; a
		// constant false leaves the set as it is. Otherwise the split puts the false points in
		// part 0, the ones kept.
		if (IsNeighbor->IsConstant())
		{
			if ((*IsNeighbor)[0])
			{
				return;
			}
		}
		else
		{
			const FVoxelBufferSplitter Splitter(*IsNeighbor);
			const TArray<TSharedPtr<FVoxelPointSet>> Parts = Points->Split(Splitter);
			if (!Parts.IsValidIndex(0) || !Parts[0])
			{
				return;
			}
			Points = Parts[0].ToSharedRef();
		}
	}
	// Looked up again, because after a split the buffers of the first set no longer match the
	// point count.
	const TSharedPtr<const FVoxelGraphStaticMeshBuffer> Meshes = FindExact<FVoxelGraphStaticMeshBuffer>(*Points, DizedNames::Point_Mesh);
	const TSharedPtr<const FVoxelDoubleVectorBuffer> Positions = FindExact<FVoxelDoubleVectorBuffer>(*Points, DizedNames::Point_Position);
	if (!Meshes || !Positions)
	{
		return;
	}
	const TSharedPtr<const FVoxelQuaternionBuffer> Rotations = FindExact<FVoxelQuaternionBuffer>(*Points, DizedNames::Point_Rotation);
	const TSharedPtr<const FVoxelVectorBuffer> Scales = FindExact<FVoxelVectorBuffer>(*Points, DizedNames::Point_Scale);

	if (const FVoxelMeshComponentSettings* Settings = GetStructValue<FVoxelMeshComponentSettings>(Pins.RenderSettingsPin.GetSynchronous(Query)))
	{
		Chunk.RenderSettings = *Settings;
	}
	if (const FBodyInstance* BodyInstance = GetStructValue<FBodyInstance>(Pins.CollisionProfilePin.GetSynchronous(Query)))
	{
		Chunk.BodyInstance = *BodyInstance;
	}

	const int32 Num = Points->Num;
	// Points with equal hashes end up in one component. Attributes that vary per point and affect
	// the component are folded in; with one constant mesh and no varying override the hashes stay
	// 0 and one group results.
	TArray<uint64> Hashes;
	Hashes.SetNumZeroed(Num);
	AppendHash(*Meshes, Hashes);

	TSharedPtr<const FVoxelBuffer> Classes;
	if (!Node.ComponentTypeAttributeOverride.IsNone())
	{
		Classes = Points->FindAttribute(FVoxelPinType::MakeClass(UInstancedStaticMeshComponent::StaticClass()).GetBufferType(), Node.ComponentTypeAttributeOverride, &Node);
		if (Classes)
		{
			AppendHash(*Classes, Hashes);
		}
	}
	TSharedPtr<const FVoxelBuffer> Profiles;
	if (!Node.CollisionProfileAttributeOverride.IsNone())
	{
		Profiles = Points->FindAttribute(FVoxelPinType::Make<FName>().GetBufferType(), Node.CollisionProfileAttributeOverride, &Node);
		if (Profiles)
		{
			AppendHash(*Profiles, Hashes);
		}
	}

	TArray<TPair<FName, TSharedRef<const FVoxelBuffer>>> VaryingOverrides;
	for (const TPair<FName, FName>& Pair : Node.SpawnedComponentPropertyOverrides)
	{
		if (Pair.Value.IsNone())
		{
			continue;
		}
		const TSharedPtr<const FVoxelBuffer> Buffer = Points->FindAttribute(FVoxelPinType(), Pair.Value, &Node);
		if (!Buffer)
		{
			continue;
		}
		// A constant override is stored once on the chunk. A varying one is hashed, which lets a
		// group take the value of its first point.
		if (Buffer->IsConstant())
		{
			Chunk.ConstantPropertyOverrides.Add({Pair.Key, Buffer->GetGenericConstant()});
			continue;
		}
		AppendHash(*Buffer, Hashes);
		VaryingOverrides.Add({Pair.Key, Buffer.ToSharedRef()});
	}

	TArray<TSharedPtr<const FVoxelFloatBuffer>> CustomData;
	for (const FName Attribute : Node.PerInstanceDataAttributes)
	{
		const TSharedPtr<const FVoxelBuffer> Buffer = Attribute.IsNone() ? nullptr : Points->FindAttribute(FVoxelPinType::Make<float>().GetBufferType(), Attribute, &Node);
		if (!Buffer)
		{
			FVoxelMessage::Report(EVoxelMessageSeverity::Warning, TEXT("{0}: Failed to find Per Instance Custom Data Attribute {1}"), NodeToken(Node), Attribute.ToString());
			// The null entry keeps the column: with the second of three attributes missing, the
			// third still lands at index 2 and the second reads 0.
			CustomData.Add(nullptr);
			continue;
		}
		CustomData.Add(Buffer->GetStruct() == FVoxelFloatBuffer::StaticStruct() ? StaticCastSharedPtr<const FVoxelFloatBuffer>(Buffer) : nullptr);
	}
	Chunk.NumCustomDataFloats = CustomData.Num();

	const FVector Center = Layout.GetChunkCenter(Chunk.Key);
	// Index is the point that first showed this hash. Its mesh, class, profile and overrides stand
	// for the whole group, since those that vary were hashed.
	const auto FindOrAddGroup = [&](const uint64 Hash, const int32 Index) -> FInstanceGroup*
	{
		TSharedPtr<FInstanceGroup>& Group = Chunk.InstanceGroups.FindOrAdd(Hash);
		if (Group)
		{
			return Group.Get();
		}

		Group = MakeShared<FInstanceGroup>();
		Group->StaticMesh = (*Meshes)[Index].StaticMesh;
		if (Classes)
		{
			UClass* Class = Classes->GetGeneric(Index).GetClass();
			// A class of the wrong type becomes null here; RenderChunk warns about the group and
			// skips it.
			Group->ComponentClass = Class && Class->IsChildOf(UInstancedStaticMeshComponent::StaticClass()) ? Class : nullptr;
		}
		else
		{
			Group->ComponentClass = UInstancedStaticMeshComponent::StaticClass();
		}
		Group->CollisionProfileName = Profiles ? Profiles->GetGeneric(Index).Get<FName>() : FName();
		for (const TPair<FName, TSharedRef<const FVoxelBuffer>>& Override : VaryingOverrides)
		{
			Group->PropertyOverrides.Add({Override.Key, Override.Value->GetGeneric(Index)});
		}
		Group->Transforms.Reserve(Num);
		Group->CustomData.Reserve(int64(Num) * CustomData.Num());
		Chunk.ComponentClasses.Add(Group->ComponentClass);
		return Group.Get();
	};

	// Points of one group mostly come in runs: the last group found saves a lookup per point.
	uint64 LastHash = 0;
	// Stays valid while the map grows, since the map holds shared pointers and the groups
	// themselves do not move. The null test in the loop is needed because 0 is also a possible
	// hash.
	FInstanceGroup* LastGroup = nullptr;
	for (int32 Index = 0; Index < Num; Index++)
	{
		const FVector4f Rotation = Rotations
			? FVector4f(Rotations->X[Index], Rotations->Y[Index], Rotations->Z[Index], Rotations->W[Index])
			: FVector4f(0.f, 0.f, 0.f, 1.f);
		const FVector3f Scale = Scales ? FVector3f(Scales->X[Index], Scales->Y[Index], Scales->Z[Index]) : FVector3f(1.f, 1.f, 1.f);
		// Relative to the chunk centre, where RenderChunk places the component: a point at X
		// 1000250 with a centre at 1000000 is stored as 250, so values stay small far from the
		// world origin.
		const FVector Translation = FVector(Positions->X[Index], Positions->Y[Index], Positions->Z[Index]) - Center;
		if (!FMath::IsFinite(Translation.X) || !FMath::IsFinite(Translation.Y) || !FMath::IsFinite(Translation.Z) ||
			!FMath::IsFinite(Rotation.X) || !FMath::IsFinite(Rotation.Y) || !FMath::IsFinite(Rotation.Z) || !FMath::IsFinite(Rotation.W) ||
			!FMath::IsFinite(Scale.X) || !FMath::IsFinite(Scale.Y) || !FMath::IsFinite(Scale.Z))
		{
			// Skipped before the group lookup, so a point with non-finite values neither creates a
			// group nor puts transforms and custom data out of step.
			continue;
		}

		FInstanceGroup* Group = LastGroup && LastHash == Hashes[Index] ? LastGroup : FindOrAddGroup(Hashes[Index], Index);
		LastHash = Hashes[Index];
		LastGroup = Group;

		Group->Transforms.Add(FTransform(
			FQuat(double(Rotation.X), double(Rotation.Y), double(Rotation.Z), double(Rotation.W)),
			Translation,
			FVector(Scale)));
		// One value per attribute follows each transform, so an instance's values start at its
		// index times the attribute count: with 2 attributes, instance 3 starts at 6.
		for (const TSharedPtr<const FVoxelFloatBuffer>& Buffer : CustomData)
		{
			Group->CustomData.Add(Buffer ? (*Buffer)[Index] : 0.f);
		}
	}
}

// Creates one component per group and applies render settings, collision body, collision profile
// and property overrides in that order, so a later step can overwrite an earlier one. Afterwards
// the group data is freed and the chunk keeps the component pointers, which ReleaseComponents
// needs.
void FVoxelScatterMeshNodeRuntime::RenderChunk(FVoxelWorldRuntime& Runtime, FChunk& Chunk) const
{
	const FVoxelNode_ScatterMesh& Node = Evaluator.GetNode<FVoxelNode_ScatterMesh>();

	Chunk.Components.Reserve(Chunk.InstanceGroups.Num());
	const FTransform ChunkTransform(FQuat::Identity, Layout.GetChunkCenter(Chunk.Key), FVector::OneVector);

	// Properties are looked up by name once per class rather than per group. A name the class
	// lacks is left out, and its override is then ignored without a message.
	TVoxelHashMap<UClass*, TVoxelHashMap<FName, FProperty*>> PropertyMaps;
	for (UClass* Class : Chunk.ComponentClasses)
	{
		if (!Class)
		{
			continue;
		}
		TVoxelHashMap<FName, FProperty*> PropertyMap;
		for (const TPair<FName, FName>& Pair : Node.SpawnedComponentPropertyOverrides)
		{
			if (FProperty* Property = Class->FindPropertyByName(Pair.Key))
			{
				PropertyMap.Add(Pair.Key, Property);
			}
		}
		PropertyMaps.Add(Class, MoveTemp(PropertyMap));
	}

	for (const auto& Element : Chunk.InstanceGroups)
	{
		const FInstanceGroup& Group = *Element.Value;
		if (!Group.ComponentClass)
		{
			FVoxelMessage::Report(EVoxelMessageSeverity::Warning, TEXT("{0}: Passed component is not valid"), NodeToken(Node));
			continue;
		}
		if (!Group.ComponentClass->IsChildOf(UInstancedStaticMeshComponent::StaticClass()))
		{
			FVoxelMessage::Report(EVoxelMessageSeverity::Warning, TEXT("{0}: Component {1} is not an InstancedStaticMeshComponent type"), NodeToken(Node), Group.ComponentClass->GetName());
			continue;
		}
		UInstancedStaticMeshComponent* Component = Cast<UInstancedStaticMeshComponent>(Runtime.CreateComponent(Group.ComponentClass));
		if (!Component)
		{
			continue;
		}

		Chunk.RenderSettings.ApplyToComponent(*Component);
		// The body belongs to the component it is copied into.
		const TWeakObjectPtr<UPrimitiveComponent> BodyOwner = Component->BodyInstance.OwnerComponent;
		Component->BodyInstance = Chunk.BodyInstance;
		Component->BodyInstance.OwnerComponent = BodyOwner;
		Component->BodyInstance.WeldParent = nullptr;
		if (!Group.CollisionProfileName.IsNone())
		{
			Component->SetCollisionProfileName(Group.CollisionProfileName, true);
		}
		if (const TVoxelHashMap<FName, FProperty*>* PropertyMap = PropertyMaps.Find(Group.ComponentClass))
		{
			ApplyPropertyOverrides(Group.PropertyOverrides, *Component, *PropertyMap);
			ApplyPropertyOverrides(Chunk.ConstantPropertyOverrides, *Component, *PropertyMap);
		}
		Component->bHasPerInstanceHitProxies = true;
		Component->SetStaticMesh(Cast<UStaticMesh>(Group.StaticMesh.Resolve()));
		Component->SetWorldTransform(ChunkTransform);
		FVoxelUtilities::ResetPreviousLocalToWorld(*Component);
		// The second false says the transforms are local to the component, so the chunk centre set
		// above is added to them.
		Component->AddInstances(Group.Transforms, false, false, true);
		Component->NumCustomDataFloats = Chunk.NumCustomDataFloats;
		// Replaces the whole array, which has NumCustomDataFloats values for each instance: 3
		// instances with 2 attributes make 6.
		Component->PerInstanceSMCustomData = Group.CustomData;
		Chunk.Components.Add(FVoxelObjectPtr(Component));
	}
	Chunk.InstanceGroups.Empty();
}

void FVoxelScatterMeshNodeRuntime::ApplyPropertyOverrides(const TConstArrayView<FVoxelScatterPropertyOverride> Overrides, UInstancedStaticMeshComponent& Component, const TVoxelHashMap<FName, FProperty*>& PropertyMap)
{
	for (const FVoxelScatterPropertyOverride& Override : Overrides)
	{
		// PropertyMap must come from the component's own class: a property of an unrelated class
		// would address the wrong memory.
		if (FProperty* const* Property = PropertyMap.Find(Override.PropertyName))
		{
			// Writes nothing unless the value's type fits the property's.
			Override.Value.ExportToProperty(**Property, (*Property)->ContainerPtrToValuePtr<void>(&Component));
		}
	}
}
