/*
 * Takes an element from its inputs to a finished run. Initialize builds the context and writes
 * overrides from the input pins into a private copy of the settings, GetDependenciesCrc condenses
 * settings and inputs into one value, and Execute moves the context through its phases over
 * repeated calls. Execute is const, so its progress is kept in the context's CurrentPhase.
 */
#include "PCGElement.h"
#include "PCGNode.h"
#include "PCGParamData.h"
#include "Metadata/Accessors/PCGAttributeAccessor.h"
#include "UObject/Package.h"

namespace
{
	// The data and attribute overriding Param: the pin of its label (the attribute of that name,
	// else the latest), else an attribute of that name on "Overrides". Null when none holds it.
	const UPCGData* FindOverride(const FPCGDataCollection& Input, const FPCGSettingsOverridableParam& Param, FName& OutAttribute)
	{
		// The first entry with a table wins, even if that table has no attributes; OutAttribute is
		// then none.
		for (const FPCGTaggedData& Data : Input.GetInputsByPin(Param.Label))
		{
			const UPCGParamData* Params = Cast<UPCGParamData>(Data.Data.Get());
			const UPCGMetadata* Metadata = Params ? Params->ConstMetadata() : nullptr;
			if (Metadata)
			{
				OutAttribute = Metadata->HasAttribute(Param.Label) ? Param.Label : Metadata->GetLatestAttributeNameOrNone();
				return Params;
			}
		}
		for (const FPCGTaggedData& Data : Input.GetInputsByPin(PCGPinConstants::DefaultParamsLabel))
		{
			const UPCGParamData* Params = Cast<UPCGParamData>(Data.Data.Get());
			if (Params && Params->ConstMetadata() && Params->ConstMetadata()->HasAttribute(Param.Label))
			{
				OutAttribute = Param.Label;
				return Params;
			}
		}
		return nullptr;
	}
}

FPCGContext* IPCGElement::Initialize(const FPCGDataCollection& InputData, TWeakObjectPtr<UObject> ExecutionSource, const UPCGNode* Node)
{
	FPCGContext* Context = CreateContext();
	Context->InputData = InputData;
	Context->ExecutionSource = ExecutionSource;
	Context->Node = Node;

	// Data on override pins: the execution gets a copy of the settings to apply it to.
	const UPCGSettings* Settings = Node ? Node->GetSettings() : nullptr;
	// This first pass only asks whether an override exists; without one, no copy is made and the
	// node's own settings stay in use.
	bool bHasOverrides = false;
	for (const FPCGSettingsOverridableParam& Param : Settings ? Settings->OverridableParams() : TArray<FPCGSettingsOverridableParam>())
	{
		FName Attribute;
		bHasOverrides |= FindOverride(InputData, Param, Attribute) != nullptr;
	}
	if (bHasOverrides)
	{
		// The node's settings serve as the template, so parameters without an override keep the
		// node's values. The template is only read, despite the const_cast.
		UPCGSettings* Copy = NewObject<UPCGSettings>(GetTransientPackage(), Settings->GetClass(), NAME_None, RF_Transient, const_cast<UPCGSettings*>(Settings));
		Copy->OriginalSettings = Settings;
		// The context is no object: nothing else keeps the copy from being collected.
		Copy->AddToRoot();
		Context->SettingsWithOverride = Copy;
		// Tells the context's destructor to take the copy off the root set again.
		Context->bOwnsSettingsWithOverride = true;
	}

	// Runs with the copy in place but before overrides are written: GetInputSettings already
	// returns the copy here, still holding the node's values.
	PostInitializeContext(Context);

	if (bHasOverrides)
	{
		for (const FPCGSettingsOverridableParam& Param : Settings->OverridableParams())
		{
			FName Attribute;
			const UPCGData* Data = FindOverride(InputData, Param, Attribute);
			// A container supplied by the context takes precedence; the settings copy is the
			// fallback.
			void* Container = Context->GetOverrideContainer(Param);
			// A property the settings' class does not hold must never be written into the copy.
			if (!Container && Param.PropertyClass && Context->SettingsWithOverride->GetClass()->IsChildOf(Param.PropertyClass))
			{
				Container = Context->SettingsWithOverride.Get();
			}
			if (!Data || !Param.Property || !Container)
			{
				continue;
			}
			FPCGAttributePropertySelector Selector;
			Selector.SetAttributeName(Attribute);
			const TUniquePtr<const IPCGAttributeAccessor> From = PCGAttributeAccessorHelpers::CreateConstAccessor(Data, Selector);
			const TUniquePtr<const IPCGAttributeAccessorKeys> FromKeys = PCGAttributeAccessorHelpers::CreateConstKeys(Data, Selector);
			const TUniquePtr<IPCGAttributeAccessor> To = PCGAttributeAccessorHelpers::CreatePropertyAccessor(Param.Property);
			if (From && FromKeys && To)
			{
				const FPCGAttributeAccessorKeysSingleObjectPtr ToKeys(Container);
				// Only entry 0 is used, so a table of three rows overrides with its first. If the
				// value cannot be converted, the property keeps the node's value.
				PCGAttributeAccessorHelpers::CopyValue(*From, *FromKeys, 0, *To, ToKeys, EPCGAttributeAccessorFlags::AllowBroadcastAndConstructible);
			}
		}
	}
	return Context;
}

// Inputs count by UID, not by content: two data objects with equal content give different results.
void IPCGElement::GetDependenciesCrc(const FPCGDataCollection& InputData, const UPCGSettings* Settings, UObject* ExecutionSource, FPCGCrc& OutCrc) const
{
	FPCGCrc Crc(Settings ? Settings->GetSettingsCrc() : 0);
	if (Settings)
	{
		// Folds the 64-bit UID into 32 bits with the high half still counting: UID 5 gives 5, UID
		// 2^32 + 5 gives 5 + 23 = 28.
		Crc.Combine(uint32(Settings->UID) + 23 * uint32(Settings->UID >> 32));
	}
	for (const FPCGTaggedData& Data : InputData.TaggedData)
	{
		if (Data.Data)
		{
			Crc.Combine(uint32(Data.Data->UID) + 23 * uint32(Data.Data->UID >> 32));
		}
	}
	OutCrc = Crc;
}

// True means finished, false means call again. When both steps succeed at once, the first call
// prepares and returns false, and the second executes, runs PostExecuteInternal and returns true.
bool IPCGElement::Execute(FPCGContext* Context) const
{
	// A paused context keeps its phase and resumes there once the pause ends.
	if (!Context || Context->bIsPaused)
	{
		return false;
	}
	switch (Context->CurrentPhase)
	{
	case EPCGExecutionPhase::NotExecuted:
		Context->CurrentPhase = EPCGExecutionPhase::PrepareData;
		[[fallthrough]];
	case EPCGExecutionPhase::PrepareData:
		if (!PrepareDataInternal(Context))
		{
			return false;
		}
		// Returning here makes ExecuteInternal start in a later call, never in the one that
		// finished preparing.
		Context->CurrentPhase = EPCGExecutionPhase::Execute;
		return false;
	case EPCGExecutionPhase::Execute:
		// An unfinished step leaves the phase alone, so the next call enters ExecuteInternal
		// again.
		if (!ExecuteInternal(Context))
		{
			return false;
		}
		Context->CurrentPhase = EPCGExecutionPhase::PostExecute;
		[[fallthrough]];
	case EPCGExecutionPhase::PostExecute:
		PostExecuteInternal(Context);
		Context->CurrentPhase = EPCGExecutionPhase::Done;
		[[fallthrough]];
	// Reached when already Done: further calls return true without repeating work.
	default:
		return true;
	}
}
