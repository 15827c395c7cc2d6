#include "Elements/VoxelPCGApplyOnVoxelGraph.h"
#include "PCGLog.h"
#include "Elements/VoxelPCGObjectPropertyOverrides.h"
#include "Graph/VoxelParameterOverridesOwner.h"
#include "Utilities/VoxelCustomVersionUtilities.h"

namespace
{
	// Not the engine's constant: this runs before other modules' statics are made.
	const FName InLabel = "In";
	const FName OverridesLabel = "Property Overrides";
	const FName DependencyLabel = "Execution Dependency";

	void PassThrough(FPCGContext& Context)
	{
		Context.OutputData.TaggedData = Context.InputData.GetInputsByPin(InLabel);
		for (FPCGTaggedData& Data : Context.OutputData.TaggedData)
		{
			Data.Pin = PCGPinConstants::DefaultOutputLabel;
		}
	}
}

void UPCGApplyOnVoxelGraphSettings::Serialize(FArchive& Ar)
{
	Super::Serialize(Ar);
	FVoxelUtilities::UsingVoxelCustomVersion(Ar);
}

TArray<FPCGPinProperties> UPCGApplyOnVoxelGraphSettings::InputPinProperties() const
{
	return {
		FPCGPinProperties(InLabel, EPCGDataType::Any),
		FPCGPinProperties(OverridesLabel, EPCGDataType::Any),
		FPCGPinProperties(DependencyLabel, EPCGDataType::Any),
	};
}

TArray<FPCGPinProperties> UPCGApplyOnVoxelGraphSettings::OutputPinProperties() const
{
	return {FPCGPinProperties(PCGPinConstants::DefaultOutputLabel, EPCGDataType::Any)};
}

FPCGElementPtr UPCGApplyOnVoxelGraphSettings::CreateElement() const
{
	return MakeShared<FPCGApplyOnVoxelGraphElement, ESPMode::ThreadSafe>();
}

bool FPCGApplyOnVoxelGraphElement::PrepareDataInternal(FPCGContext* InContext) const
{
	check(IsInGameThread());
	FPCGLoadObjectsContext& Context = static_cast<FPCGLoadObjectsContext&>(*InContext);
	const UPCGApplyOnVoxelGraphSettings* Settings = Context.GetInputSettings<UPCGApplyOnVoxelGraphSettings>();
	if (!Settings)
	{
		return true;
	}
	return Context.InitializeAndRequestLoad(InLabel, Settings->ObjectReferenceAttribute, {}, false, false, Settings->bSynchronousLoad);
}

bool FPCGApplyOnVoxelGraphElement::ExecuteInternal(FPCGContext* InContext) const
{
	check(IsInGameThread());
	FPCGLoadObjectsContext& Context = static_cast<FPCGLoadObjectsContext&>(*InContext);
	const UPCGApplyOnVoxelGraphSettings* Settings = Context.GetInputSettings<UPCGApplyOnVoxelGraphSettings>();
	if (!Settings)
	{
		return true;
	}

	// Without override data nothing is set, but what came in still goes on.
	const TArray<FPCGTaggedData> Overrides = Context.InputData.GetInputsByPin(OverridesLabel);
	if (Overrides.Num() == 0 || Context.PathsToObjectsAndDataIndex.Num() == 0)
	{
		PassThrough(Context);
		return true;
	}

	const TArray<FPCGLoadObjectsContext::FReference>& References = Context.PathsToObjectsAndDataIndex;
	for (int32 Start = 0; Start < References.Num();)
	{
		const int32 InputIndex = References[Start].InputIndex;
		int32 End = Start;
		TArray<TPair<UObject*, int32>> Objects;
		while (End < References.Num() && References[End].InputIndex == InputIndex)
		{
			Objects.Add({References[End].Path.ResolveObject(), References[End].EntryIndex});
			End++;
		}

		int32 OverrideIndex = 0;
		if (Overrides.Num() > 1)
		{
			if (InputIndex >= 0 && InputIndex < Overrides.Num())
			{
				OverrideIndex = InputIndex;
			}
			else
			{
				PCGLog::LogWarningOnGraph(FText::FromString(FString::Printf(
					TEXT("The data provided on pin '%s' does not have a consistent size with the input index '%d'. Will use the first one."),
					*OverridesLabel.ToString(),
					InputIndex)), &Context);
			}
		}
		const UPCGData* OverrideData = Overrides[OverrideIndex].Data.Get();
		if (!OverrideData)
		{
			PCGLog::LogErrorOnGraph(FText::FromString(TEXT("Invalid input data for Object Property Overrides pin.")), &Context);
			Context.OutputData.TaggedData.Reset();
			return true;
		}

		TArray<FVoxelPCGGraphParameterOverride> ParameterOverrides;
		InitializeGraphParameterOverrides(ParameterOverrides, Settings->PropertyOverrideDescriptions, OverrideData, &Context);
		for (const TPair<UObject*, int32>& Object : Objects)
		{
			IVoxelParameterOverridesObjectOwner* Owner = Object.Key ? Cast<IVoxelParameterOverridesObjectOwner>(Object.Key) : nullptr;
			if (Owner && ParameterOverrides.Num() > 0)
			{
				ApplyGraphParameterOverrides(ParameterOverrides, Object.Value, *Owner, &Context);
			}
		}
		Start = End;
	}

	PassThrough(Context);
	return true;
}
