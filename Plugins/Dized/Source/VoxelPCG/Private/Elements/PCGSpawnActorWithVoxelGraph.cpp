/*
 * Spawns actors at the transforms of input points, of one fixed class or of the class each point
 * names, and records them on the PCG component so that a later run can keep them. ExecuteInternal
 * checks the settings, takes the inputs one by one, groups points by class where needed and hands
 * the groups to SpawnActors, which either reuses recorded actors or spawns new ones. OutputPoints
 * gathers the points of one input over these calls, and ProcessedActors gathers actors over all
 * inputs for the last step, which may register their own PCG components.
 */
#include "Elements/PCGSpawnActorWithVoxelGraph.h"
#include "Elements/VoxelPCGObjectPropertyOverrides.h"
#include "Graph/VoxelParameterOverridesOwner.h"
#include "Grid/PCGPartitionActor.h"
#include "Helpers/PCGFunctionPrototypes.h"
#include "Metadata/PCGMetadata.h"
#include "PCGComponent.h"
#include "PCGConsoleVariables.h"
#include "PCGContext.h"
#include "PCGLog.h"
#include "PCGManagedResources.h"
#include "PCGNode.h"
#include "PCGPointData.h"
#include "PCGSubsystem.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "Internationalization/Text.h"
#include "UObject/Package.h"
#include "UObject/SoftObjectPath.h"
#include "UObject/UnrealType.h"

namespace
{
	const FName ActorReferenceAttribute = TEXT("ActorReference");

	// Point data is its own point form; other spatial data has no points here.
	const UPCGPointData* ToPointData(const UPCGData* Data)
	{
		return Cast<UPCGPointData>(Data);
	}

	UPCGComponent* GetSourceComponent(const FPCGContext& Context)
	{
		return Context.GetComponent();
	}

	// The RootActor setting wins over the owner of the PCG component. The result is null when both
	// are missing, and ExecuteInternal then passes over the input.
	AActor* GetTargetActor(const FPCGContext& Context, const UPCGSpawnActorWithVoxelGraphSettings& Settings)
	{
		if (AActor* Root = Settings.RootActor.Get())
		{
			return Root;
		}
		const UPCGComponent* Component = GetSourceComponent(Context);
		return Component ? Component->GetOwner() : nullptr;
	}

	// Accepts a template actor or a class default object; null and objects that are no actors
	// count as not replicated.
	bool Replicates(const UObject* Object)
	{
		const AActor* Actor = Cast<AActor>(Object);
		return Actor && Actor->bReplicates;
	}

	TArray<FName> ComputeActorTags(const FPCGContext& Context, const AActor* TargetActor, const UPCGSpawnActorWithVoxelGraphSettings& Settings)
	{
		TArray<FName> Tags;
		if (!GetSourceComponent(Context))
		{
			return Tags;
		}
		if (Settings.bInheritActorTags && TargetActor)
		{
			// A partition actor stands for the actor whose component the local one runs for.
			if (const APCGPartitionActor* Partition = Cast<APCGPartitionActor>(TargetActor))
			{
				const UPCGComponent* Original = Partition->GetOriginalComponent(GetSourceComponent(Context));
				if (const AActor* OriginalOwner = Original ? Original->GetOwner() : nullptr)
				{
					Tags = OriginalOwner->Tags;
				}
			}
			else
			{
				Tags = TargetActor->Tags;
			}
		}
		// AddUnique keeps an inherited tag from being listed twice: inherited Forest with Forest
		// and Tree in TagsToAddOnActors gives Forest, the default PCG tag, Tree.
		Tags.AddUnique(PCGHelpers::DefaultPCGActorTag);
		for (const FName Tag : Settings.TagsToAddOnActors)
		{
			Tags.AddUnique(Tag);
		}
		return Tags;
	}

	// The actor class a point names: a soft class path, else a string read as an object path; a
	// path to a class of no actor counts as none.
	UClass* LoadClassOfPoint(const UPCGMetadata& Metadata, const FName Attribute, const PCGMetadataEntryKey Entry)
	{
		FSoftObjectPath Path;
		if (const FPCGMetadataAttribute<FSoftClassPath>* Classes = Metadata.GetConstTypedAttribute<FSoftClassPath>(Attribute))
		{
			Path = Classes->GetValueFromItemKey(Entry);
		}
		else if (const FPCGMetadataAttribute<FString>* Strings = Metadata.GetConstTypedAttribute<FString>(Attribute))
		{
			Path = FSoftObjectPath(Strings->GetValueFromItemKey(Entry));
		}
		else
		{
			return nullptr;
		}
		// Resolving first spares a load for a class already in memory; otherwise TryLoad blocks
		// until it is loaded. The path must name the class itself: a path to a Blueprint asset,
		// without the _C of its generated class, fails the cast and gives null.
		UClass* Class = Cast<UClass>(Path.ResolveObject());
		if (!Class)
		{
			Class = Cast<UClass>(Path.TryLoad());
		}
		return Class && Class->IsChildOf(AActor::StaticClass()) ? Class : nullptr;
	}

	// The functions of PostSpawnFunctionNames the class has that take nothing, or a point and its
	// metadata; the lookup reports every other name.
	TArray<UFunction*> FindPostSpawnFunctions(FPCGContext& Context, const UClass* Class, const TArray<FName>& Names)
	{
		return UPCGFunctionPrototypes::FindUserFunctions(Class, Names,
			{UPCGFunctionPrototypes::GetPrototypeWithNoParams(), UPCGFunctionPrototypes::GetPrototypeWithPointAndMetadata()}, &Context);
	}

	// Calls a post-spawn function on Actor: with a copy of Point and Metadata when it takes them.
	void CallPostSpawnFunction(AActor& Actor, UFunction& Function, const FPCGPoint& Point, const UPCGMetadata* Metadata)
	{
		if (Function.NumParms == 0)
		{
			Actor.ProcessEvent(&Function, nullptr);
			return;
		}
		// The lookup matched the point-and-metadata prototype: a point structure, then an object.
		uint8* Parms = static_cast<uint8*>(FMemory::Malloc(FMath::Max<SIZE_T>(Function.ParmsSize, 1), 16));
		FMemory::Memzero(Parms, FMath::Max<SIZE_T>(Function.ParmsSize, 1));
		for (TFieldIterator<FProperty> It(&Function); It; ++It)
		{
			// A Blueprint function lists its local variables among its properties too. They lie
			// past ParmsSize, so initialising them here would write outside the buffer.
			if (!It->HasAnyPropertyFlags(CPF_Parm))
			{
				continue;
			}
			It->InitializeValue_InContainer(Parms);
			if (const FStructProperty* StructProperty = CastField<FStructProperty>(*It))
			{
				StructProperty->CopyCompleteValue(StructProperty->ContainerPtrToValuePtr<void>(Parms), &Point);
			}
			else if (const FObjectPropertyBase* ObjectProperty = CastField<FObjectPropertyBase>(*It))
			{
				ObjectProperty->SetObjectPropertyValue_InContainer(Parms, const_cast<UPCGMetadata*>(Metadata));
			}
		}
		Actor.ProcessEvent(&Function, Parms);
		for (TFieldIterator<FProperty> It(&Function); It; ++It)
		{
			if (It->HasAnyPropertyFlags(CPF_Parm))
			{
				It->DestroyValue_InContainer(Parms);
			}
		}
		FMemory::Free(Parms);
	}

	bool HasPCGComponents(const UClass* Class)
	{
		const AActor* Default = Class ? Cast<AActor>(Class->GetDefaultObject()) : nullptr;
		return Default && Default->FindComponentByClass<UPCGComponent>();
	}
}

TArray<FPCGPinProperties> UPCGSpawnActorWithVoxelGraphSettings::InputPinProperties() const
{
	return {FPCGPinProperties(PCGPinConstants::DefaultInputLabel, EPCGDataType::Point)};
}

TArray<FPCGPinProperties> UPCGSpawnActorWithVoxelGraphSettings::OutputPinProperties() const
{
	return {FPCGPinProperties(PCGPinConstants::DefaultOutputLabel, EPCGDataType::Point)};
}

FPCGElementPtr UPCGSpawnActorWithVoxelGraphSettings::CreateElement() const
{
	return MakeShared<FPCGSpawnActorWithVoxelGraphElement, ESPMode::ThreadSafe>();
}

// Every path returns true, errors included, so the element finishes in one call and is not run
// again for more work.
bool FPCGSpawnActorWithVoxelGraphElement::ExecuteInternal(FPCGContext* Context) const
{
	const UPCGSpawnActorWithVoxelGraphSettings* Settings = Context->GetInputSettings<UPCGSpawnActorWithVoxelGraphSettings>();
	if (!Settings)
	{
		return true;
	}
	UClass* FixedClass = Settings->TemplateActorClass.Get();
	if (!Settings->bSpawnByAttribute)
	{
		// An abstract class cannot be spawned. With a null class turned away here, the later call
		// to FixedClass->GetDefaultObject can rely on a class being there; spawning by attribute
		// never uses FixedClass, so it skips these checks.
		if (!FixedClass || !FixedClass->IsChildOf(AActor::StaticClass()) || FixedClass->HasAnyClassFlags(CLASS_Abstract))
		{
			PCGLog::LogErrorOnGraph(FText::FromString(TEXT("Invalid template actor class: nothing spawned")), Context);
			return true;
		}
		if (Settings->TemplateActor && !Settings->TemplateActor->IsA(FixedClass))
		{
			PCGLog::LogErrorOnGraph(FText::FromString(TEXT("Template actor is not of the template actor class: nothing spawned")), Context);
			return true;
		}
	}

	UPCGComponent* Component = GetSourceComponent(*Context);
	if (PCGConsoleVariables::CVarAllowActorReuse.GetValueOnGameThread() && !Context->DependenciesCrc.IsValid())
	{
		GetDependenciesCrc(Context->InputData, Settings, Component, Context->DependenciesCrc);
	}
	// Building output points is skipped when no node reads them; the entry then passes on the
	// input data unchanged.
	const bool bOutputWanted = Context->Node && Context->Node->IsOutputPinConnected(PCGPinConstants::DefaultOutputLabel);
	if (!Component)
	{
		return true;
	}
	const AActor* Owner = Component->GetOwner();
	// Without authority, as on a network client, replicated actors are left out below, since the
	// server spawns them and replication would bring a second copy.
	const bool bAuthority = Owner && Owner->GetLocalRole() == ROLE_Authority;

	TArray<AActor*> ProcessedActors;
	for (const FPCGTaggedData& Input : Context->InputData.TaggedData)
	{
		if (!Cast<const UPCGSpatialData>(Input.Data.Get()))
		{
			continue;
		}
		FSpawnTarget Target;
		Target.Component = Component;
		Target.Settings = Settings;
		Target.TargetActor = GetTargetActor(*Context, *Settings);
		if (!Target.TargetActor)
		{
			continue;
		}
		const UPCGPointData* Points = ToPointData(Input.Data.Get());
		// An input without points adds no output entry. That differs from spawning by attribute
		// when no point names a class, where nothing is spawned but the entry is still added.
		if (!Points || Points->GetPoints().Num() == 0)
		{
			continue;
		}
		UPCGPointData* OutputPoints = nullptr;
		if (bOutputWanted)
		{
			OutputPoints = NewObject<UPCGPointData>();
			OutputPoints->InitializeFromData(Points);
		}
		FPCGTaggedData OutputEntry = Input;

		if (Settings->bSpawnByAttribute)
		{
			// Points grouped by the class they name, classes in order of first appearance.
			TArray<UClass*> Classes;
			TMap<UClass*, UPCGPointData*> Partitions;
			const UPCGMetadata* Metadata = Points->ConstMetadata();
			if (Metadata && Metadata->HasAttribute(Settings->SpawnAttribute))
			{
				for (const FPCGPoint& Point : Points->GetPoints())
				{
					UClass* Class = LoadClassOfPoint(*Metadata, Settings->SpawnAttribute, Point.MetadataEntry);
					if (!Class)
					{
						continue;
					}
					UPCGPointData*& Partition = Partitions.FindOrAdd(Class);
					// For classes A, B, A the first point makes group A, the second group B, and
					// the third joins A, so Classes is A, B and the output runs A, A, B, no longer
					// in input order. Points that name no usable class are in no group and so miss
					// from the output.
					if (!Partition)
					{
						Partition = NewObject<UPCGPointData>();
						Partition->InitializeFromData(Points);
						Classes.Add(Class);
					}
					Partition->GetMutablePoints().Add(Point);
				}
			}
			for (UClass* Class : Classes)
			{
				if (!bAuthority && Replicates(Class->GetDefaultObject()))
				{
					continue;
				}
				// SpawnActors passes its entry to GetDependenciesCrc for the reuse key, so the
				// entry holds this group's points and not the whole input.
				FPCGTaggedData PartitionEntry = OutputEntry;
				PartitionEntry.Data = Partitions[Class];
				SpawnActors(*Context, Target, Class, nullptr, *Partitions[Class], PartitionEntry, OutputPoints, ProcessedActors);
			}
		}
		else if (bAuthority || !Replicates(Settings->TemplateActor ? static_cast<UObject*>(Settings->TemplateActor.Get()) : FixedClass->GetDefaultObject()))
		{
			SpawnActors(*Context, Target, FixedClass, Settings->TemplateActor, *Points, OutputEntry, OutputPoints, ProcessedActors);
		}

		if (OutputPoints)
		{
			// Set after spawning, because until then the entry must carry the source points that
			// SpawnActors passes to GetDependenciesCrc.
			OutputEntry.Data = OutputPoints;
		}
		Context->OutputData.TaggedData.Add(MoveTemp(OutputEntry));
	}

	UPCGSubsystem* Subsystem = Component->GetWorld() ? UPCGSubsystem::GetInstance(Component->GetWorld()) : nullptr;
	for (AActor* Actor : ProcessedActors)
	{
		TArray<UPCGComponent*> Components;
		Actor->GetComponents(Components);
		for (UPCGComponent* Spawned : Components)
		{
			if (Settings->bForceDisableActorParsing)
			{
				Spawned->bParseActorComponents = false;
			}
			if (!Subsystem)
			{
				continue;
			}
			// The game never runs in the editor: DoNotGenerateInEditor is Default here.
			const bool bRegister = Settings->GenerationTrigger == EPCGSpawnActorGenerationTrigger::ForceGenerate
				|| (Settings->GenerationTrigger != EPCGSpawnActorGenerationTrigger::DoNotGenerate && Spawned->GenerationTrigger == EPCGComponentGenerationTrigger::GenerateOnLoad);
			// ForceGenerate registers every PCG component found, DoNotGenerate none, and the other
			// triggers only those set to GenerateOnLoad.
			if (bRegister)
			{
				Subsystem->RegisterOrUpdatePCGComponent(Spawned);
			}
		}
	}
	return true;
}

void FPCGSpawnActorWithVoxelGraphElement::SpawnActors(FPCGContext& Context, const FSpawnTarget& Target, UClass* Class, AActor* Template, const UPCGPointData& Points, const FPCGTaggedData& OutputEntry, UPCGPointData* OutputPoints, TArray<AActor*>& ProcessedActors) const
{
	const TArray<FPCGPoint>& SourcePoints = Points.GetPoints();
	if (SourcePoints.Num() == 0 || !Target.Component)
	{
		return;
	}
	UWorld* World = Target.TargetActor->GetWorld();
	if (!World)
	{
		return;
	}

	int32 FirstIndex = 0;
	FPCGMetadataAttribute<FSoftObjectPath>* References = nullptr;
	if (OutputPoints)
	{
		// Earlier groups of the same input may already have filled OutputPoints. After a group of
		// two, FirstIndex is 2, so index 0 of this group refers to output point 2.
		FirstIndex = OutputPoints->GetMutablePoints().Num();
		OutputPoints->GetMutablePoints().Append(SourcePoints);
		if (!OutputPoints->MutableMetadata())
		{
			OutputPoints->InitializeMetadata();
		}
		// Found again and not replaced when a later group reaches this line, so references set for
		// earlier groups stay.
		References = OutputPoints->MutableMetadata()->FindOrCreateAttribute<FSoftObjectPath>(ActorReferenceAttribute, FSoftObjectPath(), false, true, true);
	}
	const auto SetReference = [&](const int32 Index, const AActor* Actor)
	{
		if (!References)
		{
			return;
		}
		FPCGPoint& Point = OutputPoints->GetMutablePoints()[FirstIndex + Index];
		if (Point.MetadataEntry == PCGInvalidEntryKey)
		{
			Point.MetadataEntry = OutputPoints->MutableMetadata()->AddEntry();
		}
		References->SetValue(Point.MetadataEntry, FSoftObjectPath(Actor));
	};

	// Overrides write into the template, so with any the template is a transient copy of its own.
	const bool bHasPropertyOverrides = Target.Settings->SpawnedActorPropertyOverrideDescriptions.Num() > 0;
	UObject* TemplateObject = Template;
	if (bHasPropertyOverrides)
	{
		// With a Template the copy starts from its values, otherwise from the defaults of Class.
		// Writing to the original would leave the values of one point in a shared object for all
		// later users of it.
		TemplateObject = Template
			? NewObject<AActor>(GetTransientPackage(), Template->GetClass(), NAME_None, RF_Transient, Template)
			: NewObject<AActor>(GetTransientPackage(), Class, NAME_None, RF_ArchetypeObject | RF_Transient);
	}
	else if (!TemplateObject)
	{
		TemplateObject = Class->GetDefaultObject();
	}
	FVoxelPCGObjectPropertyOverrides PropertyOverrides;
	PropertyOverrides.OutputKeys = MakeUnique<FPCGAttributeAccessorKeysSingleObjectPtr>(TemplateObject);
	PropertyOverrides.Initialize(Target.Settings->SpawnedActorPropertyOverrideDescriptions, TemplateObject->GetClass(), &Points, &Context);
	TArray<FVoxelPCGGraphParameterOverride> GraphParameterOverrides;
	InitializeGraphParameterOverrides(GraphParameterOverrides, Target.Settings->SpawnedGraphParameterOverrideDescriptions, &Points, &Context);

	FActorSpawnParameters SpawnParameters;
	// The class default object is what a spawn starts from anyway.
	SpawnParameters.Template = TemplateObject == Class->GetDefaultObject() ? nullptr : TemplateObject;
	SpawnParameters.ObjectFlags |= RF_Transient;

	FPCGCrc Crc;
	TArray<UPCGManagedActors*> Reused;
	if (PCGConsoleVariables::CVarAllowActorReuse.GetValueOnGameThread())
	{
		FPCGDataCollection Collection;
		Collection.TaggedData.Add(OutputEntry);
		GetDependenciesCrc(Collection, Target.Settings, Target.Component, Crc);
		if (Crc.IsValid())
		{
			Target.Component->ForEachManagedResource([&](UPCGManagedResource* Resource)
			{
				UPCGManagedActors* Actors = Cast<UPCGManagedActors>(Resource);
				// Both keys must be valid. Resources made while reuse was switched off carry an
				// unset Crc and so are never matched.
				if (Actors && Actors->Crc.IsValid() && Actors->Crc == Crc)
				{
					Reused.Add(Actors);
				}
			});
		}
	}
	const bool bHasPCGComponents = HasPCGComponents(Class);

	// Reused actors keep the tags, attachment and overrides of their first spawn; the function
	// returns before any of those steps, and no post-spawn function is called again.
	if (Reused.Num() > 0)
	{
		for (UPCGManagedActors* Resource : Reused)
		{
			// A match without the unused mark was already claimed or added during this generation,
			// so two spawns of the graph have the same key.
			if (!Resource->bIsMarkedUnused)
			{
				PCGLog::LogWarningOnGraph(FText::FromString(TEXT("Identical actor spawn occurred. It may be beneficial to re-check graph logic for identical spawn conditions (same actor at same location, etc) or repeated nodes.")));
			}
			Resource->MarkAsReused();
			// The kept actors stand for the points as they did when spawned, in point order.
			const TArray<TSoftObjectPtr<AActor>>& Actors = Resource->GeneratedActorsArray;
			for (int32 Index = 0; Index < Actors.Num(); Index++)
			{
				AActor* Actor = Actors[Index].Get();
				// Actors destroyed since they were spawned are passed over here, not replaced by
				// new ones.
				if (!Actor || Actor->IsActorBeingDestroyed())
				{
					continue;
				}
				if (Index < SourcePoints.Num() && Resource == Reused[0])
				{
					SetReference(Index, Actor);
				}
				if (bHasPCGComponents)
				{
					ProcessedActors.Add(Actor);
				}
			}
		}
		return;
	}

	const TArray<FName> Tags = ComputeActorTags(Context, Target.TargetActor, *Target.Settings);
	UPCGManagedActors* Resource = NewObject<UPCGManagedActors>(Target.Component);
	Resource->Crc = Crc;
	const TArray<UFunction*> PostSpawnFunctions = FindPostSpawnFunctions(Context, Class, Target.Settings->PostSpawnFunctionNames);
	for (int32 Index = 0; Index < SourcePoints.Num(); Index++)
	{
		const FTransform& Transform = SourcePoints[Index].Transform;
		// Every spawn of the group copies from one template object, so the values of this point
		// must be written to it just before SpawnActor runs.
		PropertyOverrides.Apply(Index);
		AActor* Actor = PCGActorHelpers::SpawnActor(World, nullptr, Class, Transform, SpawnParameters);
		if (!Actor)
		{
			continue;
		}
		for (const FName Tag : Tags)
		{
			Actor->Tags.AddUnique(Tag);
		}
		// Tags and attachment come before the post-spawn functions, so that these see the actor in
		// its place in the hierarchy.
		PCGActorHelpers::AttachToParent(Actor, Target.TargetActor, Target.Settings->AttachOptions, &Context);
		for (UFunction* Function : PostSpawnFunctions)
		{
			CallPostSpawnFunction(*Actor, *Function, SourcePoints[Index], Points.ConstMetadata());
		}
		if (IVoxelParameterOverridesOwner* Owner = Cast<IVoxelParameterOverridesObjectOwner>(Actor))
		{
			// Runs after the post-spawn functions, so a graph parameter set by both ends with the
			// override for this point.
			ApplyGraphParameterOverrides(GraphParameterOverrides, Index, *Owner, &Context);
		}
		Resource->GeneratedActorsArray.Add(Actor);
		if (bHasPCGComponents)
		{
			ProcessedActors.Add(Actor);
		}
		SetReference(Index, Actor);
	}
	// From here on the component holds the record, and a later run finds these actors through
	// ForEachManagedResource. The resource is added even when no spawn succeeded.
	Target.Component->AddToManagedResources(Resource);
}
