/*
 * Turns the settings of a voxel world actor into a plain snapshot and compares two such snapshots.
 * Build reads the actor, its world, console variables and platform support, then clamps sizes and
 * switches off features the platform can't run, so the stored values are the effective ones. The
 * comparison works on those effective values, which means that an edit with no effect after
 * clamping or gating leaves two snapshots equal. World ids come from a process-wide slot table
 * that is used on the game thread.
 */
#include "World/VoxelWorldConfig.h"

#include "AI/NavigationSystemBase.h"
#include "DataDrivenShaderPlatformInfo.h"
#include "Engine/World.h"
#include "HAL/IConsoleManager.h"
#include "Layers/VoxelLayerStack.h"
#include "Messages/VoxelMessage.h"
#include "Metadata/VoxelMetadata.h"
#include "Metadata/VoxelMetadataRegistry.h"
#include "Render/VoxelMegaMaterial.h"
#include "Render/VoxelMegaMaterialProxy.h"
#include "RenderUtils.h"
#include "Utilities/VoxelBodyInstanceUtilities.h"
#include "Utilities/VoxelTransformUtilities.h"
#include "VT/RuntimeVirtualTexture.h"
#include "World/VoxelWorld.h"

namespace
{
	// The low byte is zero, so OR-ing in a slot index from 0 to 255 leaves the tag bits whole:
	// index 3 gives 0x2F66ED03.
	constexpr uint32 WorldIdTag = 0x2F66ED00;

	// Looked up once: configurations are built every tick.
	int32 GetMegaMaterialDebugMode()
	{
		// The pointer is cached but the value is read on every call, so a change at run time shows
		// up in the next configuration.
		static const IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(TEXT("voxel.MegaMaterial.DebugMode"));
		return Variable ? Variable->GetInt() : 0;
	}

	// Looked up once per process; the variable may not exist at all.
	bool UsesLumenHardwareRayTracing(EShaderPlatform Platform)
	{
		static const IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(TEXT("r.Lumen.HardwareRayTracing"));
		// The variable alone is not enough: it may ask for hardware tracing on a platform or in a
		// session that has ray tracing off.
		return Variable && RHISupportsRayTracing(Platform) && IsRayTracingEnabled() && Variable->GetInt() != 0;
	}

	// Maps the enum to a chunk edge length. Size32 has no case of its own, so it and any
	// unexpected value give 32.
	int32 GetRenderChunkSize(EVoxelRenderChunkSize Size)
	{
		switch (Size)
		{
		case EVoxelRenderChunkSize::Size64:
			return 64;
		case EVoxelRenderChunkSize::Size128:
			return 128;
		case EVoxelRenderChunkSize::Size256:
			return 256;
		default:
			return 32;
		}
	}

	// Compares with a tolerance so that rounding noise in a recomputed transform doesn't count as
	// a move. The rotation test also accepts a quaternion and its negation, which are the same
	// rotation.
	bool TransformsEqual(const FTransform& A, const FTransform& B)
	{
		constexpr double Tolerance = 0.0001;
		return A.GetRotation().Equals(B.GetRotation(), Tolerance) &&
			A.GetTranslation().Equals(B.GetTranslation(), Tolerance) &&
			A.GetScale3D().Equals(B.GetScale3D(), Tolerance);
	}
}

// Overwrites the object in place, so one instance can be rebuilt again and again. A field set
// under a condition needs a value on the other branch too, or the result of the previous build
// would linger.
void FVoxelWorldConfig::Build(UWorld& InWorld, AVoxelWorld& Actor)
{
	World = &InWorld;
	WorldId = GetWorldIndex(Actor) | WorldIdTag;
	VoxelWorld = &Actor;
	// Play-in-editor worlds count as game worlds, so this is false for them.
	bIsEditorWorld = !InWorld.IsGameWorld();
	bUseCameraAsInvoker = Actor.bUseCameraAsInvoker;
	CameraInvokerPositionPrecision = Actor.CameraInvokerPositionPrecision;
	// The stand-in's worlds all render at the renderer's one feature level.
	FeatureLevel = int32(GMaxRHIFeatureLevel);
	const EShaderPlatform ShaderPlatform = GetFeatureLevelShaderPlatform(ERHIFeatureLevel::Type(FeatureLevel));

	const USceneComponent* Root = Actor.GetRootComponent();
	// An actor without a root component is treated as standing at the origin.
	LocalToWorld = Root ? Root->GetComponentTransform() : FTransform::Identity;
	LocalToWorld2D = FVoxelUtilities::MakeTransform2d(LocalToWorld);

	// A size of zero or less becomes 1, so later divisions by the voxel size stay valid.
	VoxelSize = FMath::Max(Actor.VoxelSize, 1);
	RenderChunkSize = GetRenderChunkSize(Actor.RenderChunkSize);
	LODQuality = Actor.LODQuality;
	QualityExponent = Actor.QualityExponent;
	if (Actor.MegaMaterial)
	{
		MegaMaterialProxy = Actor.MegaMaterial->GetProxy();
	}
	else
	{
		MegaMaterialProxy = FVoxelMegaMaterialProxy::Default();
	}
	LayerStack = FVoxelObjectPtr(Actor.LayerStack.Get());
	// Any nonzero debug mode turns Nanite off. Since this field is compared, changing the mode
	// also makes the configuration differ.
	bEnableNanite = Actor.bEnableNanite && DoesPlatformSupportNanite(ShaderPlatform) && GetMegaMaterialDebugMode() == 0;
	// The largest int32 stands for no limit.
	MaxLOD = Actor.bLimitMaxLOD ? Actor.MaxLOD : 2147483647;
	MaxBackgroundTasks = Actor.MaxBackgroundTasks;

	VisibilityCollision = Actor.VisibilityCollision;
	if (InWorld.WorldType == EWorldType::Editor || InWorld.WorldType == EWorldType::EditorPreview)
	{
		// The editor traces against the terrain on the world-static and the editor's own channel.
		constexpr ECollisionChannel EditorChannel = ECollisionChannel(13);
		VisibilityCollision.SetCollisionEnabled(ECollisionEnabled::QueryAndPhysics);
		// Works on a copy of the container, so the responses to the other channels stay as the
		// actor set them.
		FCollisionResponseContainer Responses = VisibilityCollision.GetResponseToChannels();
		Responses.SetResponse(ECC_WorldStatic, ECR_Block);
		Responses.SetResponse(EditorChannel, ECR_Block);
		VisibilityCollision.SetResponseToChannels(Responses);
		VisibilityCollision.SetObjectType(EditorChannel);
	}
	// Keeps the chunk size within 1 to 64: 0 becomes 1 and 100 becomes 64.
	CollisionChunkSize = FMath::Clamp(Actor.CollisionChunkSize, 1, 64);
	InvokerCollision = Actor.InvokerCollision;
	bDoubleSidedCollision = Actor.bDoubleSidedCollision;
	bGenerateOverlapEvents = Actor.bGenerateOverlapEvents;
	// Without the override the collision mesh uses the world's own voxel size. With VoxelSize 100
	// and CollisionVoxelSize 200 the result is 200 when the override is on, else 100.
	CollisionVoxelSize = FMath::Max(1, Actor.bOverrideCollisionVoxelSize ? Actor.CollisionVoxelSize : Actor.VoxelSize);

	bEnableNavigation = Actor.bEnableNavigation;
	NavigationChunkSize = FMath::Clamp(Actor.NavigationChunkSize, 1, 64);
	MaxAdditionalNavigationChunks = Actor.MaxAdditionalNavigationChunks;
	if (Actor.bGenerateNavigationInsideNavMeshBounds)
	{
		bGenerateNavigationInsideNavMeshBounds = true;
	}
	else
	{
		// Without a system nothing limits navigation to its invokers.
		const UNavigationSystemV1* NavigationSystem = FNavigationSystem::GetCurrent<UNavigationSystemV1>(&InWorld);
		bGenerateNavigationInsideNavMeshBounds = !NavigationSystem || !NavigationSystem->bGenerateNavigationOnlyAroundNavigationInvokers;
	}
	bOnlyGenerateNavigationInEditor = Actor.bOnlyGenerateNavigationInEditor;
	NavigationVoxelSize = FMath::Max(1, Actor.bOverrideNavigationVoxelSize ? Actor.NavigationVoxelSize : Actor.VoxelSize);
	UClass* NavigationClass = Actor.NavigationMeshComponent.Get();
	// A class that isn't a scene component is replaced by a null pointer here, because components
	// are created and attached as scene components.
	NavigationMeshComponent = NavigationClass && NavigationClass->IsChildOf(USceneComponent::StaticClass()) ? FVoxelObjectPtr(NavigationClass) : FVoxelObjectPtr();

	// With tessellation off the value is -1, below any valid level.
	NaniteMaxTessellationLOD = Actor.bEnableTessellation ? Actor.NaniteMaxTessellationLOD : -1;
	// A disabled fade is stored as the default range, so editing the actor's unused range doesn't
	// make the configuration differ.
	DisplacementFade = Actor.bEnableDisplacementFade ? Actor.DisplacementFade : FDisplacementFadeRange();
	NanitePositionPrecision = Actor.NanitePositionPrecision;
	bCompressNaniteVertices = Actor.bCompressNaniteVertices;
	bUseNaniteBuilder = Actor.bUseNaniteBuilder;
	// Must be settled before the ray tracing and distance field flags below, which depend on it.
	bEnableLumen = Actor.bEnableLumen && DoesPlatformSupportLumenGI(ShaderPlatform);
	if (Actor.bEnableRaytracing && RHISupportsRayTracing(ShaderPlatform) && IsRayTracingEnabled())
	{
		bEnableRaytracing = true;
	}
	else
	{
		// Hardware Lumen needs ray tracing geometry even if the actor didn't ask for it. With the
		// actor's flag off, Lumen on and the console variable at 1 on a capable platform, this is
		// true and Lumen adds no need for distance fields.
		bEnableRaytracing = bEnableLumen && UsesLumenHardwareRayTracing(ShaderPlatform);
	}
	// Software Lumen traces distance fields.
	bGenerateMeshDistanceFields = Actor.bGenerateMeshDistanceFields || (bEnableLumen && !UsesLumenHardwareRayTracing(ShaderPlatform));

	// The array still holds the entries of the previous build; without the reset it would grow
	// each time and compare as different.
	RuntimeVirtualTextures.Reset();
	for (const TObjectPtr<URuntimeVirtualTexture>& Texture : Actor.RuntimeVirtualTextures)
	{
		RuntimeVirtualTextures.Add(Texture.Get());
	}
	// An index of -1 means that no blockiness metadata is set.
	BlockinessMetadataIndex = Actor.BlockinessMetadata ? GVoxelMetadataRegistry->FindOrAddMetadata(FVoxelObjectPtr(Actor.BlockinessMetadata.Get())) : -1;
	RaytracingMaxLOD = Actor.RaytracingMaxLOD;
	MeshDistanceFieldMaxLOD = Actor.MeshDistanceFieldMaxLOD;
	MeshDistanceFieldBias = Actor.MeshDistanceFieldBias;
	MeshDistanceFieldBricksPerChunk = Actor.MeshDistanceFieldBricksPerChunk;
	ComponentSettings = Actor.ComponentSettings;
	bCacheTextureStreaming = Actor.bCacheTextureStreaming;
	bRenderScatterActors = Actor.bRenderScatterActors;
	bUseCameraAsScatterInvoker = Actor.bUseCameraAsScatterInvoker;
	CameraScatterInvokerPositionPrecision = Actor.CameraScatterInvokerPositionPrecision;

	const FVector Scale = LocalToWorld.GetScale3D();
	// A scale other than 1 is reported, but the configuration is kept as built.
	if (!Scale.Equals(FVector::OneVector, 0.0001))
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("{0}: VoxelWorld should have a uniform scale of 1"), &Actor);
	}
}

bool FVoxelWorldConfig::operator==(const FVoxelWorldConfig& Other) const
{
	// Decides whether the terrain has to be computed again, so a new setting that affects the
	// result must be added here or edits to it go unnoticed. World, WorldId, VoxelWorld and
	// bIsEditorWorld are left out, as is LocalToWorld2D, which follows from LocalToWorld.
	if (bUseCameraAsInvoker != Other.bUseCameraAsInvoker ||
		CameraInvokerPositionPrecision != Other.CameraInvokerPositionPrecision ||
		FeatureLevel != Other.FeatureLevel ||
		!TransformsEqual(LocalToWorld, Other.LocalToWorld) ||
		VoxelSize != Other.VoxelSize ||
		RenderChunkSize != Other.RenderChunkSize ||
		!(LODQuality == Other.LODQuality) ||
		QualityExponent != Other.QualityExponent ||
		MegaMaterialProxy != Other.MegaMaterialProxy ||
		!(LayerStack == Other.LayerStack) ||
		bEnableNanite != Other.bEnableNanite ||
		MaxLOD != Other.MaxLOD ||
		MaxBackgroundTasks != Other.MaxBackgroundTasks ||
		!FVoxelUtilities::BodyInstanceCollisionEqual(VisibilityCollision, Other.VisibilityCollision) ||
		CollisionChunkSize != Other.CollisionChunkSize ||
		!FVoxelUtilities::BodyInstanceCollisionEqual(InvokerCollision, Other.InvokerCollision) ||
		bDoubleSidedCollision != Other.bDoubleSidedCollision ||
		bGenerateOverlapEvents != Other.bGenerateOverlapEvents ||
		CollisionVoxelSize != Other.CollisionVoxelSize ||
		bEnableNavigation != Other.bEnableNavigation ||
		NavigationChunkSize != Other.NavigationChunkSize ||
		MaxAdditionalNavigationChunks != Other.MaxAdditionalNavigationChunks ||
		bGenerateNavigationInsideNavMeshBounds != Other.bGenerateNavigationInsideNavMeshBounds ||
		bOnlyGenerateNavigationInEditor != Other.bOnlyGenerateNavigationInEditor ||
		NavigationVoxelSize != Other.NavigationVoxelSize ||
		!(NavigationMeshComponent == Other.NavigationMeshComponent) ||
		NaniteMaxTessellationLOD != Other.NaniteMaxTessellationLOD ||
		!FMath::IsNearlyEqual(DisplacementFade.StartSizePixels, Other.DisplacementFade.StartSizePixels, 1e-8f) ||
		!FMath::IsNearlyEqual(DisplacementFade.EndSizePixels, Other.DisplacementFade.EndSizePixels, 1e-8f) ||
		NanitePositionPrecision != Other.NanitePositionPrecision ||
		bCompressNaniteVertices != Other.bCompressNaniteVertices ||
		bUseNaniteBuilder != Other.bUseNaniteBuilder ||
		bEnableLumen != Other.bEnableLumen ||
		bEnableRaytracing != Other.bEnableRaytracing ||
		bGenerateMeshDistanceFields != Other.bGenerateMeshDistanceFields ||
		RuntimeVirtualTextures != Other.RuntimeVirtualTextures ||
		BlockinessMetadataIndex != Other.BlockinessMetadataIndex ||
		RaytracingMaxLOD != Other.RaytracingMaxLOD ||
		MeshDistanceFieldMaxLOD != Other.MeshDistanceFieldMaxLOD ||
		MeshDistanceFieldBias != Other.MeshDistanceFieldBias ||
		MeshDistanceFieldBricksPerChunk != Other.MeshDistanceFieldBricksPerChunk ||
		!(ComponentSettings == Other.ComponentSettings) ||
		bCacheTextureStreaming != Other.bCacheTextureStreaming ||
		bRenderScatterActors != Other.bRenderScatterActors ||
		bUseCameraAsScatterInvoker != Other.bUseCameraAsScatterInvoker ||
		CameraScatterInvokerPositionPrecision != Other.CameraScatterInvokerPositionPrecision)
	{
		return false;
	}
	return true;
}

// Gives an actor a small index that stays the same for as long as the actor lives. Slots hold weak
// pointers, so the table keeps no actor alive.
uint32 FVoxelWorldConfig::GetWorldIndex(const AVoxelWorld& VoxelWorld)
{
	// The static table has no lock; this check is what keeps access to it on one thread.
	check(IsInGameThread());
	static TArray<TWeakObjectPtr<AVoxelWorld>> Slots;
	AVoxelWorld* Actor = const_cast<AVoxelWorld*>(&VoxelWorld);
	// The whole table is searched for the actor before a free slot is taken. With a dead entry in
	// slot 0 and this actor in slot 1, a single combined pass would move it to 0 and change its
	// id.
	for (int32 Index = 0; Index < Slots.Num(); ++Index)
	{
		if (Slots[Index].Get() == &VoxelWorld)
		{
			return uint32(Index);
		}
	}
	for (int32 Index = 0; Index < Slots.Num(); ++Index)
	{
		if (!Slots[Index].IsValid())
		{
			// The former owner is gone, so its index can be handed out again.
			Slots[Index] = Actor;
			return uint32(Index);
		}
	}
	// The cap keeps the index within the tag's free low byte.
	if (Slots.Num() < 256)
	{
		Slots.Add(Actor);
		return uint32(Slots.Num() - 1);
	}
	return 0;
}
