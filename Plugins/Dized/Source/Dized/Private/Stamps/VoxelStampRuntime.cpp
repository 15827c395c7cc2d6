#include "Stamps/VoxelStampRuntime.h"
#include "Stamps/VoxelStampRef.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Graph/VoxelParameterOverridesOwner.h"
#include "Query/VoxelLayerQueries.h"
#include "Stamps/VoxelStampApplication.h"
#include "Tasks/VoxelTaskContext.h"
#include "CoreGlobals.h"
#include "UObject/Package.h"
#include "UObject/UnrealType.h"
#include "UObject/UObjectGlobals.h"
#include "Utilities/VoxelHashUtilities.h"
#include "Utilities/VoxelObjectUtilities.h"

FVoxelStampRuntime::FVoxelStampRuntime(const FVoxelStamp& InStamp)
{
	InitializeFromStamp(InStamp.MakeSharedCopy<FVoxelStamp>(), {}, {}, FVector::ZeroVector);
	FinishInitialization();
}

UScriptStruct* FVoxelStampRuntime::FindRuntimeStruct(const UScriptStruct& StampStruct)
{
	for (const UStruct* Struct = &StampStruct; Struct; Struct = Struct->GetSuperStruct())
	{
		const FString Path = Struct->GetOutermost()->GetName() + TEXT(".") + Struct->GetName() + TEXT("Runtime");
		UScriptStruct* RuntimeStruct = FindObject<UScriptStruct>(*Path);
		if (RuntimeStruct && RuntimeStruct->IsChildOf(FVoxelStampRuntime::StaticStruct()))
		{
			return RuntimeStruct;
		}
		if (Struct == FVoxelStamp::StaticStruct())
		{
			break;
		}
	}
	return nullptr;
}

TSharedPtr<FVoxelStampRuntime> FVoxelStampRuntime::Create(const FVoxelStamp& InStamp, const FVoxelObjectPtr& InWorld, const FVoxelObjectPtr& InComponent, const FVector& WorldOffset, const TWeakPtr<FVoxelStampRefInner>& InWeakHolder)
{
	UScriptStruct* RuntimeStruct = FindRuntimeStruct(*InStamp.GetStruct());
	if (!RuntimeStruct)
	{
		return nullptr;
	}

	// Built as a shared pointer of the runtime type, so that AsShared works on it.
	const int32 Alignment = FMath::Max(RuntimeStruct->GetMinAlignment(), 1);
	void* Memory = FMemory::Malloc(SIZE_T(FMath::Max(RuntimeStruct->GetStructureSize(), 1)), uint32(Alignment));
	RuntimeStruct->InitializeStruct(Memory);
	const TSharedRef<FVoxelStampRuntime> Runtime(static_cast<FVoxelStampRuntime*>(Memory), [RuntimeStruct](FVoxelStampRuntime* Value)
	{
		RuntimeStruct->DestroyStruct(Value);
		FMemory::Free(Value);
	});

	Runtime->WeakHolder = InWeakHolder;
	Runtime->InitializeFromStamp(InStamp.MakeSharedCopy<FVoxelStamp>(), InWorld, InComponent, WorldOffset);

	FVoxelDependencyCollector Collector(FName(TEXT("StampRuntime")));
	if (!Runtime->Initialize(Collector) || !Runtime->PostInitialize(Collector))
	{
		Runtime->bFailed = true;
	}
	Runtime->FinishInitialization();
	return Runtime;
}

void FVoxelStampRuntime::InitializeFromStamp(const TSharedRef<const FVoxelStamp>& InStamp, const FVoxelObjectPtr& InWorld, const FVoxelObjectPtr& InComponent, const FVector& WorldOffset)
{
	Stamp = InStamp;
	World = InWorld;
	Component = InComponent;
	StampHash = HashStamp(*InStamp);

	LODRange.Min = FMath::Clamp(InStamp->LODRange.Min, 0, MaxLevel);
	LODRange.Max = FMath::Clamp(InStamp->LODRange.Max, 0, MaxLevel);
	if (const FVoxelVolumeStamp* VolumeStamp = InStamp->As<FVoxelVolumeStamp>())
	{
		if (VolumeStamp->BlendMode == EVoxelVolumeBlendMode::Intersect)
		{
			// An Intersect stamp cuts what lies outside it at every level.
			LODRange = {0, MaxLevel};
		}
	}

	Transform = InStamp->Transform;
	Transform.AddToTranslation(WorldOffset);

	if (const int32 Offset = GetDataOffset())
	{
		*reinterpret_cast<const void**>(reinterpret_cast<uint8*>(this) + Offset) = &*InStamp;
	}
}

void FVoxelStampRuntime::FinishInitialization()
{
	Layers.Reset();
	if (const FVoxelHeightStamp* HeightStamp = Stamp->As<FVoxelHeightStamp>())
	{
		Layers.Add(FVoxelObjectPtr(HeightStamp->Layer.Get()));
		for (const UVoxelHeightLayer* Layer : HeightStamp->AdditionalLayers)
		{
			Layers.Add(FVoxelObjectPtr(Layer));
		}
	}
	else if (const FVoxelVolumeStamp* VolumeStamp = Stamp->As<FVoxelVolumeStamp>())
	{
		Layers.Add(FVoxelObjectPtr(VolumeStamp->Layer.Get()));
		for (const UVoxelVolumeLayer* Layer : VolumeStamp->AdditionalLayers)
		{
			Layers.Add(FVoxelObjectPtr(Layer));
		}
	}

	// Evaluation reads the compiled graph, never the overrides it was made from.
	const UScriptStruct* Struct = Stamp->GetStruct();
	void* StampMemory = const_cast<FVoxelStamp*>(&*Stamp);
	for (TFieldIterator<FProperty> It(Struct); It; ++It)
	{
		const FStructProperty* StructProperty = CastField<FStructProperty>(*It);
		if (StructProperty && StructProperty->Struct == FVoxelParameterOverrides::StaticStruct())
		{
			*StructProperty->ContainerPtrToValuePtr<FVoxelParameterOverrides>(StampMemory) = FVoxelParameterOverrides();
		}
	}
}

uint64 FVoxelStampRuntime::HashStamp(const FVoxelStamp& InStamp)
{
	const UScriptStruct* Struct = InStamp.GetStruct();
	TArray<uint64, TInlineAllocator<32>> Hashes;
	Hashes.Add(FVoxelUtilities::HashString(Struct->GetName()));
	// Own properties first, then each base's.
	for (TFieldIterator<FProperty> It(Struct); It; ++It)
	{
		Hashes.Add(FVoxelUtilities::HashProperty(**It, It->ContainerPtrToValuePtr<void>(&InStamp)));
	}
	return FVoxelUtilities::MurmurHashBytes(Hashes.GetData(), Hashes.Num() * int32(sizeof(uint64)));
}

void FVoxelStampRuntime::RequestUpdate() const
{
	const TSharedRef<const FVoxelStampRuntime> This = AsShared();
	const auto Update = [This]
	{
		const TSharedPtr<FVoxelStampRefInner> Holder = This->WeakHolder.Pin();
		if (!Holder || !Holder->Stamp)
		{
			return;
		}
		FVoxelStampRef Ref;
		Ref.Holder = Holder.ToSharedRef();
		FVoxelStampRef::Update(Ref);
	};
	if (IsInGameThread())
	{
		Update();
		return;
	}
	Dized::AsyncTask(EVoxelTaskThread::GameThread, Update);
}

FVoxelStamp& FVoxelStampRuntime::GetMutableStamp()
{
	bStampModified = true;
	return const_cast<FVoxelStamp&>(*Stamp);
}

TArray<FVoxelObjectPtr> FVoxelStampRuntime::GetLayers() const
{
	TArray<FVoxelObjectPtr> Result;
	for (const FVoxelObjectPtr& Layer : Layers)
	{
		if (Layer.IsValid())
		{
			Result.AddUnique(Layer);
		}
	}
	return Result;
}

bool FVoxelHeightStampRuntime::IsOverride() const
{
	return GetHeightStamp().BlendMode == EVoxelHeightBlendMode::Override;
}

bool FVoxelVolumeStampRuntime::IsOverride() const
{
	return GetVolumeStamp().BlendMode == EVoxelVolumeBlendMode::Override;
}
void FVoxelHeightStampRuntime::ApplyBulk(const FVoxelHeightBulkQuery& Query, const FVoxelHeightTransform& Payload) const
{
	VoxelStampApplication::ApplyBulkThroughSparse<FVoxelHeightSparseQuery>(Query, [&](const FVoxelHeightSparseQuery& SparseQuery)
	{
		ApplySparse(SparseQuery, Payload);
	});
}

void FVoxelVolumeStampRuntime::ApplyBulk(const FVoxelVolumeBulkQuery& Query, const FVoxelVolumeTransform& Payload) const
{
	VoxelStampApplication::ApplyBulkThroughSparse<FVoxelVolumeSparseQuery>(Query, [&](const FVoxelVolumeSparseQuery& SparseQuery)
	{
		ApplySparse(SparseQuery, Payload);
	});
}
