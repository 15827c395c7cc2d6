#include "Elements/PCGVoxelStampSpawner.h"
#include "Elements/PCGManagedVoxelInstancedStampComponent.h"
#include "Elements/VoxelPCGObjectPropertyOverrides.h"
#include "PCGComponent.h"
#include "PCGLog.h"
#include "PCGNode.h"
#include "PCGPointData.h"
#include "Stamps/Graphs/VoxelHeightGraphStamp.h"
#include "Stamps/Heightmaps/VoxelHeightmapStamp.h"
#include "Stamps/VoxelInstancedStampComponent.h"
#include "Stamps/VoxelStamp.h"
#include "Stamps/Graphs/VoxelVolumeGraphStamp.h"
#include "Utilities/VoxelCustomVersionUtilities.h"
#include "Components/SceneComponent.h"
#include "GameFramework/Actor.h"
#include "Internationalization/Text.h"

namespace
{
	// Point data is its own point form; other spatial data has no points here.
	const UPCGPointData* ToPointData(const UPCGData* Data)
	{
		return Cast<UPCGPointData>(Data);
	}

	AActor* FindTargetActor(const FPCGContext& Context, const UPCGVoxelStampSpawnerSettings& Settings)
	{
		if (AActor* Actor = Settings.TargetActor.Get())
		{
			return Actor;
		}
		const UPCGComponent* Component = Context.GetComponent();
		return Component ? Component->GetOwner() : nullptr;
	}

	// Only these two structures themselves take graph parameters from points; a structure derived
	// from them may hold its parameters elsewhere.
	IVoxelParameterOverridesOwner* GetGraphParameterOwner(FVoxelStamp& Stamp)
	{
		const UScriptStruct* Struct = Stamp.GetStruct();
		if (Struct == FVoxelHeightGraphStamp::StaticStruct())
		{
			return static_cast<FVoxelHeightGraphStamp*>(&Stamp);
		}
		if (Struct == FVoxelVolumeGraphStamp::StaticStruct())
		{
			return static_cast<FVoxelVolumeGraphStamp*>(&Stamp);
		}
		return nullptr;
	}

	// The node's own settings, also when those in use are a copy made for parameter overrides:
	// what its stamp component is found again by.
	uint64 GetSettingsUID(const FPCGContext& Context, const UPCGSettings& Settings)
	{
		if (Context.Node && Context.Node->GetSettings())
		{
			return Context.Node->GetSettings()->UID;
		}
		return Settings.OriginalSettings ? Settings.OriginalSettings->UID : Settings.UID;
	}
}

UPCGVoxelStampSpawnerSettings::UPCGVoxelStampSpawnerSettings()
{
	NewTemplate = FVoxelStampRef(FVoxelHeightmapStamp());
}

void UPCGVoxelStampSpawnerSettings::PostInitProperties()
{
	Super::PostInitProperties();
	FixupTemplate();
}

void UPCGVoxelStampSpawnerSettings::PostLoad()
{
	Super::PostLoad();
	if (Template.IsValid() && Template.GetScriptStruct()->IsChildOf(FVoxelStamp::StaticStruct()))
	{
		NewTemplate = FVoxelStampRef(*static_cast<const FVoxelStamp*>(Template.GetStructMemory()));
	}
	Template = FVoxelInstancedStruct();
	FixupTemplate();
}

void UPCGVoxelStampSpawnerSettings::Serialize(FArchive& Ar)
{
	Super::Serialize(Ar);
	FVoxelUtilities::UsingVoxelCustomVersion(Ar);
}

void UPCGVoxelStampSpawnerSettings::FixupTemplate()
{
	if (FVoxelStamp* Stamp = NewTemplate.GetStamp())
	{
		Stamp->FixupProperties();
	}
}

TArray<FPCGPinProperties> UPCGVoxelStampSpawnerSettings::InputPinProperties() const
{
	return {FPCGPinProperties(PCGPinConstants::DefaultInputLabel, EPCGDataType::Point)};
}

TArray<FPCGPinProperties> UPCGVoxelStampSpawnerSettings::OutputPinProperties() const
{
	return {FPCGPinProperties(PCGPinConstants::DefaultOutputLabel, EPCGDataType::Point)};
}

FPCGElementPtr UPCGVoxelStampSpawnerSettings::CreateElement() const
{
	return MakeShared<FPCGVoxelStampSpawnerElement, ESPMode::ThreadSafe>();
}

bool FPCGVoxelStampSpawnerElement::CanExecuteOnlyOnMainThread(FPCGContext* Context) const
{
	return !Context || Context->CurrentPhase == EPCGExecutionPhase::PrepareData || Context->CurrentPhase == EPCGExecutionPhase::Execute;
}

bool FPCGVoxelStampSpawnerElement::PrepareDataInternal(FPCGContext* InContext) const
{
	FPCGVoxelStampSpawnerContext& Context = *static_cast<FPCGVoxelStampSpawnerContext*>(InContext);
	const UPCGVoxelStampSpawnerSettings* Settings = Context.GetInputSettings<UPCGVoxelStampSpawnerSettings>();
	UPCGComponent* Component = Context.GetComponent();
	if (!Settings || !Component)
	{
		return true;
	}
	const bool bOutputConnected = Context.Node && Context.Node->IsOutputPinConnected(PCGPinConstants::DefaultOutputLabel);

	if (!Context.bPrepareDone)
	{
		if (!Context.DependenciesCrc.IsValid())
		{
			GetDependenciesCrc(Context.InputData, Settings, Component, Context.DependenciesCrc);
		}
		if (Context.DependenciesCrc.IsValid())
		{
			const uint64 SettingsUID = GetSettingsUID(Context, *Settings);
			TArray<UPCGManagedVoxelInstancedStampComponent*> Reused;
			Component->ForEachManagedResource([&](UPCGManagedResource* Resource)
			{
				UPCGManagedVoxelInstancedStampComponent* Managed = Cast<UPCGManagedVoxelInstancedStampComponent>(Resource);
				if (Managed && Managed->GetSettingsUID() == SettingsUID && Managed->Crc.IsValid() && Managed->Crc == Context.DependenciesCrc)
				{
					Reused.Add(Managed);
				}
			});
			for (UPCGManagedVoxelInstancedStampComponent* Managed : Reused)
			{
				Managed->MarkAsReused();
			}
			Context.bReusedResources = Reused.Num() > 0;
		}
		Context.bPrepareDone = true;
	}

	if (!bOutputConnected)
	{
		return true;
	}
	const AActor* TargetActor = FindTargetActor(Context, *Settings);
	for (const FPCGTaggedData& Input : Context.InputData.TaggedData)
	{
		if (!Cast<const UPCGSpatialData>(Input.Data.Get()))
		{
			continue;
		}
		const UPCGPointData* Points = ToPointData(Input.Data.Get());
		if (!Points || !TargetActor)
		{
			continue;
		}
		FPCGTaggedData& Output = Context.OutputData.TaggedData.Add_GetRef(Input);
		Output.Data = Points;
	}
	return true;
}

bool FPCGVoxelStampSpawnerElement::ExecuteInternal(FPCGContext* InContext) const
{
	FPCGVoxelStampSpawnerContext& Context = *static_cast<FPCGVoxelStampSpawnerContext*>(InContext);
	const UPCGVoxelStampSpawnerSettings* Settings = Context.GetInputSettings<UPCGVoxelStampSpawnerSettings>();
	if (!Settings || Context.bReusedResources)
	{
		return true;
	}
	UPCGComponent* Component = Context.GetComponent();
	AActor* TargetActor = FindTargetActor(Context, *Settings);
	if (!Settings->NewTemplate.IsValid() || !Component || !TargetActor)
	{
		return true;
	}

	UPCGManagedVoxelInstancedStampComponent* Resource = UPCGManagedVoxelInstancedStampComponent::FindOrCreate(*TargetActor, *Component, GetSettingsUID(Context, *Settings));
	Resource->Crc = Context.DependenciesCrc;
	UVoxelInstancedStampComponent* StampComponent = Resource->GetComponent();
	if (!StampComponent)
	{
		return true;
	}
	if (const USceneComponent* Root = TargetActor->GetRootComponent())
	{
		StampComponent->Mobility = Root->Mobility;
	}

	for (const FPCGTaggedData& Input : Context.InputData.TaggedData)
	{
		if (!Cast<const UPCGSpatialData>(Input.Data.Get()))
		{
			continue;
		}
		const UPCGPointData* Points = ToPointData(Input.Data.Get());
		if (!Points)
		{
			continue;
		}
		const TArray<FPCGPoint>& SourcePoints = Points->GetPoints();
		const FVoxelStampRef Working = FVoxelStampRef::MakeCopy(Settings->NewTemplate);
		FVoxelStamp* Stamp = Working.GetStamp();
		FVoxelPCGObjectPropertyOverrides PropertyOverrides;
		PropertyOverrides.OutputKeys = MakeUnique<FPCGAttributeAccessorKeysSingleObjectPtr>(Stamp);
		PropertyOverrides.Initialize(Settings->SpawnedStampPropertyOverrideDescriptions, Stamp->GetStruct(), Points, &Context);
		TArray<FVoxelPCGGraphParameterOverride> GraphParameterOverrides;
		InitializeGraphParameterOverrides(GraphParameterOverrides, Settings->SpawnedGraphParameterOverrideDescriptions, Points, &Context);
		IVoxelParameterOverridesOwner* GraphParameterOwner = GetGraphParameterOwner(*Stamp);

		TArray<FVoxelStampRef> Stamps;
		Stamps.SetNum(SourcePoints.Num());
		for (int32 Index = 0; Index < SourcePoints.Num(); Index++)
		{
			PropertyOverrides.Apply(Index);
			if (GraphParameterOwner)
			{
				ApplyGraphParameterOverrides(GraphParameterOverrides, Index, *GraphParameterOwner, &Context);
			}
			// The point's transform exactly, scale included: the template's own is replaced.
			Stamp->Transform = SourcePoints[Index].Transform;
			Stamps[Index] = FVoxelStampRef::MakeCopy(Working);
		}
		StampComponent->AddStamps(MoveTemp(Stamps));
	}

	UClass* Class = TargetActor->GetClass();
	for (const FName Name : Settings->PostProcessFunctionNames)
	{
		UFunction* Function = Class->FindFunctionByName(Name);
		if (!Function || Function->NumParms != 0)
		{
			PCGLog::LogErrorOnGraph(FText::FromString(FString::Printf(TEXT("Function '%s' was not found in class '%s' or does not take no parameters"), *Name.ToString(), *Class->GetName())), &Context);
			continue;
		}
		TargetActor->ProcessEvent(Function, nullptr);
	}
	return true;
}
