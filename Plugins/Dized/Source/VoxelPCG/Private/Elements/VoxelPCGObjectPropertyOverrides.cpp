/*
 * Copies attribute values from PCG data onto object properties or graph parameters. Each override
 * is initialized once against its source data, which creates the accessors and picks a template
 * instance for the value type; Apply then runs that instance for one input index at a time.
 * Property overrides convert to the type of the target property, while parameter overrides start
 * from the type of the attribute and let the owner accept or refuse the value. An override that
 * cannot be set up is left out of the list, so the others still work.
 */
#include "Elements/VoxelPCGObjectPropertyOverrides.h"
#include "PCGLog.h"
#include "Graph/VoxelParameterOverridesOwner.h"
#include "PinValues/VoxelPinValue.h"
#include "PCGContext.h"
#include "PCGParamData.h"
#include "PCGPointData.h"
#include "Metadata/PCGMetadata.h"
#include "UObject/Class.h"

#define LOCTEXT_NAMESPACE "PCGObjectPropertyOverride"

using EType = EPCGMetadataTypes;

namespace
{
	// Null for data that is neither points nor params, which makes FixSelector refuse attribute
	// selections on it.
	const UPCGMetadata* MetadataOf(const UPCGData* Data)
	{
		if (const UPCGPointData* Points = Cast<UPCGPointData>(Data))
		{
			return Points->ConstMetadata();
		}
		if (const UPCGParamData* Params = Cast<UPCGParamData>(Data))
		{
			return Params->ConstMetadata();
		}
		return nullptr;
	}

	// The selector fixed against the data, when its attribute exists there (properties always pass).
	bool FixSelector(const FPCGAttributePropertyInputSelector& Source, const UPCGData* SourceData, const FPCGContext* Context, FPCGAttributePropertyInputSelector& OutSelector)
	{
		// Fixed on a copy, so the description stays unchanged and can be used with other data.
		OutSelector = Source.CopyAndFixLast(SourceData);
		if (OutSelector.GetSelection() != EPCGAttributePropertySelection::Attribute)
		{
			return true;
		}
		const UPCGMetadata* Metadata = MetadataOf(SourceData);
		if (Metadata && Metadata->HasAttribute(OutSelector.GetAttributeName()))
		{
			return true;
		}
		PCGLog::LogErrorOnGraph(FText::Format(
			LOCTEXT("InvalidAttribute", "Tried to initialize ObjectOverride for input '{0}', but the attribute '{1}' does not exist."),
			OutSelector.GetDisplayText(),
			FText::FromName(OutSelector.GetAttributeName())), Context);
		return false;
	}

	// Calls Visit with a value of the C++ type of each of the fifteen supported types; false for others.
	template <typename Visitor>
	bool VisitSupportedType(const EType Type, Visitor&& Visit)
	{
		// The value passed to Visit only carries its type: callers use decltype on it to choose a
		// template instance. A type added here therefore has to compile in both ApplyImpl
		// templates.
		switch (Type)
		{
		case EType::Float: return Visit(float());
		case EType::Double: return Visit(double());
		case EType::Integer32: return Visit(int32());
		case EType::Integer64: return Visit(int64());
		case EType::Vector2: return Visit(FVector2D());
		case EType::Vector: return Visit(FVector());
		case EType::Vector4: return Visit(FVector4());
		case EType::Quaternion: return Visit(FQuat());
		case EType::Transform: return Visit(FTransform());
		case EType::String: return Visit(FString());
		case EType::Boolean: return Visit(bool());
		case EType::Rotator: return Visit(FRotator());
		case EType::Name: return Visit(FName());
		case EType::SoftObjectPath: return Visit(FSoftObjectPath());
		case EType::SoftClassPath: return Visit(FSoftClassPath());
		default: return false;
		}
	}
}

// Adds to Overrides without clearing them first. A description that fails is reported and skipped,
// and the loop goes on with the next one.
void FVoxelPCGObjectPropertyOverrides::Initialize(const TArray<FPCGObjectPropertyOverrideDescription>& Descriptions, const UStruct* TargetStruct, const UPCGData* SourceData, const FPCGContext* Context)
{
	if (!TargetStruct)
	{
		PCGLog::LogErrorOnGraph(LOCTEXT("InitializeOverrideFailedNoObject", "Failed to initialize property overrides. No template object was provided."), Context);
		return;
	}
	Overrides.Reserve(Overrides.Num() + Descriptions.Num());
	for (const FPCGObjectPropertyOverrideDescription& Description : Descriptions)
	{
		FPCGAttributePropertyInputSelector Selector;
		if (!FixSelector(Description.InputSource, SourceData, Context, Selector))
		{
			continue;
		}
		FVoxelPCGObjectPropertyOverride Override;
		Override.Initialize(Selector, Description.PropertyTarget, TargetStruct, SourceData, Context);
		if (Override.IsValid())
		{
			Overrides.Add(MoveTemp(Override));
			continue;
		}
		PCGLog::LogErrorOnGraph(FText::Format(
			LOCTEXT("InitializeOverrideFailed", "Failed to initialize override '{0}' for property {1} on object '{2}'."),
			Selector.GetDisplayText(),
			FText::FromString(Description.PropertyTarget),
			FText::FromString(TargetStruct->GetName())), Context);
	}
}

// Does nothing until OutputKeys is set. Results are ignored, so one failing override does not stop
// the rest and gives no message here.
void FVoxelPCGObjectPropertyOverrides::Apply(const int32 InputIndex)
{
	if (!OutputKeys)
	{
		return;
	}
	for (const FVoxelPCGObjectPropertyOverride& Override : Overrides)
	{
		(void)Override.Apply(InputIndex, *OutputKeys);
	}
}

// The input is checked first, then the target, then whether the types convert; each failure is
// reported and returns before ApplyFunction is set.
void FVoxelPCGObjectPropertyOverride::Initialize(const FPCGAttributePropertySelector& InputSelector, const FString& PropertyTarget, const UStruct* TargetStruct, const UPCGData* SourceData, const FPCGContext* Context)
{
	InputKeys = PCGAttributeAccessorHelpers::CreateConstKeys(SourceData, InputSelector);
	InputAccessor = PCGAttributeAccessorHelpers::CreateConstAccessor(SourceData, InputSelector);
	if (!InputAccessor)
	{
		PCGLog::LogErrorOnGraph(FText::Format(
			LOCTEXT("OverrideInputInvalid", "ObjectOverride for input '{0}' is invalid or unsupported. Check the attribute or property selection."),
			InputSelector.GetDisplayText()), Context);
		return;
	}

	FPCGAttributePropertySelector Target;
	// A target such as A.B names a property inside a struct, so its parts become the chain A, B; a
	// plain name goes to the simple accessor.
	if (Target.Update(PropertyTarget) && Target.GetExtraNames().Num() > 0)
	{
		TArray<FName> Names = {Target.GetName()};
		for (const FString& Name : Target.GetExtraNames())
		{
			Names.Add(FName(*Name));
		}
		OutputAccessor = PCGAttributeAccessorHelpers::CreatePropertyChainAccessor(TargetStruct, Names);
	}
	else
	{
		OutputAccessor = PCGAttributeAccessorHelpers::CreatePropertyAccessor(TargetStruct, FName(*PropertyTarget));
	}
	if (!OutputAccessor)
	{
		PCGLog::LogErrorOnGraph(FText::Format(
			LOCTEXT("OverrideOutputInvalid", "ObjectOverride for object property '{0}' is invalid or unsupported. Check the attribute or property selection."),
			FText::FromString(PropertyTarget)), Context);
		return;
	}

	const EType InType = InputAccessor->GetUnderlyingType();
	const EType OutType = OutputAccessor->GetUnderlyingType();
	// The range test comes first so that values outside the real types never reach the conversion
	// checks.
	const bool bCompatible = InType < EType::Count && OutType < EType::Count
		&& (PCG::Private::IsBroadcastable(InType, OutType) || PCG::Private::IsConstructible(InType, OutType));
	if (!bCompatible)
	{
		PCGLog::LogErrorOnGraph(FText::Format(
			LOCTEXT("TypesIncompatible", "ObjectOverride cannot set input '{0}' to output '{1}'. Cannot convert type '{2}' to type '{3}'. Will be skipped."),
			InputSelector.GetDisplayText(),
			FText::FromString(PropertyTarget),
			FText::FromString(PCG::Private::GetMetadataTypeName(InType)),
			FText::FromString(PCG::Private::GetMetadataTypeName(OutType))), Context);
		// Both accessors exist at this point, so they are dropped to keep an override with
		// incompatible types from being applied.
		InputAccessor.Reset();
		OutputAccessor.Reset();
		return;
	}

	// The property's type is chosen rather than the attribute's: an int32 attribute of 3 for a
	// double property runs ApplyImpl with double, reads 3.0 and writes it without a further
	// conversion.
	VisitSupportedType(OutType, [&](auto Dummy)
	{
		ApplyFunction = &FVoxelPCGObjectPropertyOverride::ApplyImpl<decltype(Dummy)>;
		return true;
	});
}

bool FVoxelPCGObjectPropertyOverride::Apply(const int32 InputIndex, const IPCGAttributeAccessorKeys& OutputKeys) const
{
	// IsValid is tested before the member pointer is called, since Initialize can return without
	// having set it.
	return IsValid() && (this->*ApplyFunction)(InputIndex, OutputKeys);
}

template <typename T>
bool FVoxelPCGObjectPropertyOverride::ApplyImpl(const int32 InputIndex, const IPCGAttributeAccessorKeys& OutputKeys) const
{
	if (!IsValid())
	{
		return false;
	}
	const EPCGAttributeAccessorFlags Flags = EPCGAttributeAccessorFlags::AllowBroadcastAndConstructible;
	T Value{};
	// All conversion happens in this read, which is why the write below can demand the strict
	// type.
	if (!InputAccessor->CanGet(PCG::Private::TMetadataTypeId<T>::Value, Flags) || !InputAccessor->Get<T>(Value, InputIndex, *InputKeys, Flags))
	{
		return false;
	}
	if (OutputAccessor->IsReadOnly() || OutputKeys.GetNum() == 0)
	{
		return false;
	}
	// InputIndex selects the source entry, while the write goes to index 0, the first target
	// behind OutputKeys.
	return OutputAccessor->Set<T>(Value, 0, OutputKeys, EPCGAttributeAccessorFlags::StrictType);
}

void FVoxelPCGGraphParameterOverride::Initialize(const FPCGAttributePropertySelector& InputSelector, const FString& PropertyTarget, const UPCGData* SourceData, const FPCGContext* Context)
{
	InputKeys = PCGAttributeAccessorHelpers::CreateConstKeys(SourceData, InputSelector);
	InputAccessor = PCGAttributeAccessorHelpers::CreateConstAccessor(SourceData, InputSelector);
	if (!InputAccessor)
	{
		PCGLog::LogErrorOnGraph(FText::Format(
			LOCTEXT("OverrideInputInvalid", "ObjectOverride for input '{0}' is invalid or unsupported. Check the attribute or property selection."),
			InputSelector.GetDisplayText()), Context);
		return;
	}
	// Only the name is kept here; whether the parameter takes the value is found out by
	// SetParameter at each Apply. With no target type known yet, the instance below is chosen by
	// the attribute's type.
	ParameterName = FName(*PropertyTarget);
	VisitSupportedType(InputAccessor->GetUnderlyingType(), [&](auto Dummy)
	{
		ApplyFunction = &FVoxelPCGGraphParameterOverride::ApplyImpl<decltype(Dummy)>;
		return true;
	});
}

bool FVoxelPCGGraphParameterOverride::Apply(const int32 InputIndex, IVoxelParameterOverridesOwner& Owner, const FPCGContext* Context) const
{
	return IsValid() && (this->*ApplyFunction)(InputIndex, Owner, Context);
}

// A failed read returns false without a message, but a refusal by the owner is logged, once for
// every index it happens at.
template <typename T>
bool FVoxelPCGGraphParameterOverride::ApplyImpl(const int32 InputIndex, IVoxelParameterOverridesOwner& Owner, const FPCGContext* Context) const
{
	if (!IsValid())
	{
		return false;
	}
	T Value{};
	if (!InputAccessor->Get<T>(Value, InputIndex, *InputKeys, EPCGAttributeAccessorFlags::AllowBroadcastAndConstructible))
	{
		return false;
	}
	FVoxelPinValue PinValue;
	if constexpr (std::is_same_v<T, FString>)
	{
		// Graphs have no string type: a string attribute sets a name parameter.
		PinValue = FVoxelPinValue::Make<FName>(FName(*Value));
	}
	else
	{
		PinValue = FVoxelPinValue::Make<T>(Value);
	}
	FString Error;
	if (Owner.SetParameter(ParameterName, PinValue, &Error))
	{
		return true;
	}
	PCGLog::LogErrorOnGraph(FText::FromString(Error), Context);
	return false;
}

// Appends to OutOverrides and keeps the order of the descriptions, so when two set the same
// parameter the later one is applied last.
void InitializeGraphParameterOverrides(TArray<FVoxelPCGGraphParameterOverride>& OutOverrides, const TArray<FPCGObjectPropertyOverrideDescription>& Descriptions, const UPCGData* SourceData, const FPCGContext* Context)
{
	OutOverrides.Reserve(OutOverrides.Num() + Descriptions.Num());
	for (const FPCGObjectPropertyOverrideDescription& Description : Descriptions)
	{
		FPCGAttributePropertyInputSelector Selector;
		if (!FixSelector(Description.InputSource, SourceData, Context, Selector))
		{
			continue;
		}
		FVoxelPCGGraphParameterOverride Override;
		Override.Initialize(Selector, Description.PropertyTarget, SourceData, Context);
		// Attribute types graphs have no parameter of are dropped without a report.
		if (Override.IsValid())
		{
			OutOverrides.Add(MoveTemp(Override));
		}
	}
}

// A failure does not end the loop; the remaining parameters are still set.
void ApplyGraphParameterOverrides(const TArray<FVoxelPCGGraphParameterOverride>& Overrides, const int32 InputIndex, IVoxelParameterOverridesOwner& Owner, const FPCGContext* Context)
{
	for (const FVoxelPCGGraphParameterOverride& Override : Overrides)
	{
		(void)Override.Apply(InputIndex, Owner, Context);
	}
}

#undef LOCTEXT_NAMESPACE
