#include "Graph/VoxelParameterOverridesOwner.h"
#include "Graph/VoxelParameterOverridesView.h"
#include "Graph/VoxelGraph.h"
#include "PinValues/VoxelPinValueOps.h"
#include "PinTypes/VoxelSeed.h"

#include <cstdlib>

bool FVoxelParameterOverrides::operator==(const FVoxelParameterOverrides& Other) const
{
	if (GuidToValueOverride.Num() != Other.GuidToValueOverride.Num())
	{
		return false;
	}
	for (const auto& It : GuidToValueOverride)
	{
		const FVoxelParameterValueOverride* OtherOverride = Other.GuidToValueOverride.Find(It.Key);
		if (!OtherOverride ||
			OtherOverride->bEnable != It.Value.bEnable ||
			!(OtherOverride->Value == It.Value.Value))
		{
			return false;
		}
	}
	return true;
}

namespace
{
	FString ListParameters(const UVoxelGraph& Graph)
	{
		FString List;
		for (const FGuid& Guid : Graph.GetParameterGuids())
		{
			const FVoxelParameter* Parameter = Graph.FindParameter(Guid);
			if (!Parameter)
			{
				continue;
			}
			if (!List.IsEmpty())
			{
				List += TEXT(", ");
			}
			List += Parameter->Name.ToString() + TEXT(" (") + Parameter->Type.GetExposedType().ToString() + TEXT(")");
		}
		return List;
	}

	void SetError(FString* OutError, const FString& Error)
	{
		if (OutError)
		{
			*OutError = Error;
		}
	}

	FString NotFoundError(const UVoxelGraph& Graph, const FName Name)
	{
		return TEXT("Failed to find ") + Name.ToString() + TEXT(". Valid parameters: ") + ListParameters(Graph);
	}

	// What SetParameter accepts: a type that casts to the parameter's, or a value a conversion
	// rule turns into it. Text round trips are not a rule: they turn any name into a number.
	bool CanSetParameterValue(const FVoxelPinValue& Value, const FVoxelPinType& ExposedType)
	{
		if (Value.GetType().CanBeCastedTo(ExposedType))
		{
			return true;
		}
		if (!Value.IsValid() || Value.GetType().IsBuffer() || ExposedType.IsBuffer())
		{
			return false;
		}
		FVoxelPinValue Converted(ExposedType);
		FVoxelPinValueBase Source = Value;
		return Converted.TryConvertByRule(Source);
	}
}

bool IVoxelParameterOverridesOwner::HasParameter(const FName Name) const
{
	const TSharedPtr<FVoxelParameterOverridesView> View = FVoxelParameterOverridesView::Create(const_cast<IVoxelParameterOverridesOwner&>(*this));
	return View && View->FindParameter(Name);
}

FVoxelPinValue IVoxelParameterOverridesOwner::GetParameter(const FName Name, FString* OutError) const
{
	const TSharedPtr<FVoxelParameterOverridesView> View = FVoxelParameterOverridesView::Create(const_cast<IVoxelParameterOverridesOwner&>(*this));
	if (!View)
	{
		SetError(OutError, TEXT("Graph is null"));
		return {};
	}
	if (const FVoxelParameterOverridesView::FParameter* Parameter = View->FindParameter(Name))
	{
		return View->GetValue(*Parameter);
	}
	SetError(OutError, NotFoundError(*GetGraph(), Name));
	return {};
}

bool IVoxelParameterOverridesOwner::SetParameter(const FName Name, const FVoxelPinValue& Value, FString* OutError)
{
	const TSharedPtr<FVoxelParameterOverridesView> View = FVoxelParameterOverridesView::Create(*this);
	if (!View)
	{
		SetError(OutError, TEXT("Graph is null"));
		return false;
	}
	const FVoxelParameterOverridesView::FParameter* Parameter = View->FindParameter(Name);
	if (!Parameter)
	{
		SetError(OutError, NotFoundError(*GetGraph(), Name));
		return false;
	}

	// Checked before adapting: adapting always yields the parameter's type, a default when
	// nothing converts, and would store that silently.
	const FVoxelPinType ExposedType = Parameter->Type.GetExposedType();
	if (!CanSetParameterValue(Value, ExposedType))
	{
		SetError(OutError, TEXT("Invalid parameter type for ") + Name.ToString() +
			TEXT(". Parameter has type ") + ExposedType.ToString() +
			TEXT(", but value of type ") + Value.GetType().ToString() + TEXT(" was passed"));
		return false;
	}

	FVoxelParameterValueOverride Override;
	Override.bEnable = true;
	Override.Value = Value;
	Override.Value.Fixup(ExposedType);
	GetParameterOverrides().GuidToValueOverride.Add(Parameter->Guid, MoveTemp(Override));
	FixupParameterOverrides();
	return true;
}

void IVoxelParameterOverridesOwner::FixupParameterOverrides()
{
	TMap<FGuid, FVoxelParameterValueOverride>& GuidToOverride = GetParameterOverrides().GuidToValueOverride;
	// The view reads the graph alone, not the overrides: it is made first, so that the walk that
	// re-keys the overrides also repairs their values.
	const TSharedPtr<FVoxelParameterOverridesView> View = FVoxelParameterOverridesView::Create(*this);
	if (!View)
	{
		for (auto& It : GuidToOverride)
		{
			It.Value.Value.Fixup();
		}
		return;
	}

	// The parameter of each override, in iteration order, for the loop below while the map is
	// unchanged: removing the current pair keeps the order of the others, re-keying does not.
	TArray<const FVoxelParameterOverridesView::FParameter*> OverrideParameters;
	OverrideParameters.Reserve(GuidToOverride.Num());

	// An override whose parameter was deleted and re-created under the same name follows it.
	{
		TArray<TPair<FGuid, FVoxelParameterValueOverride>> Rekeyed;
		for (auto It = GuidToOverride.CreateIterator(); It; ++It)
		{
			It.Value().Value.Fixup();
			const FVoxelParameterOverridesView::FParameter* Found = View->FindParameter(It.Key());
			OverrideParameters.Add(Found);
			if (Found)
			{
				continue;
			}
			const FVoxelParameterOverridesView::FParameter* Parameter = View->FindParameter(It.Value().CachedName);
			if (!Parameter || GuidToOverride.Contains(Parameter->Guid))
			{
				continue;
			}
			Rekeyed.Add({Parameter->Guid, MoveTemp(It.Value())});
			It.RemoveCurrent();
		}
		if (!Rekeyed.IsEmpty())
		{
			OverrideParameters.Reset();
		}
		for (TPair<FGuid, FVoxelParameterValueOverride>& Pair : Rekeyed)
		{
			GuidToOverride.Add(Pair.Key, MoveTemp(Pair.Value));
		}
	}
	const bool bUseOverrideParameters = OverrideParameters.Num() == GuidToOverride.Num();
	int32 OverrideIndex = -1;

	// Values lost to a type change stay in the asset, under GUIDs of their own.
	TArray<FVoxelParameterValueOverride> KeptAside;

	bool bHasLastType = false;
	FVoxelPinType LastType;
	FVoxelPinType LastExposedType;
	TOptional<FVoxelPinValue> LastDefault;
	FVoxelPinType LastDefaultType;

	// Only this owner's overrides change below, and only by removal: a hierarchy without
	// overrides now has none for any entry.
	const bool bMayInherit = View->HasInheritedOverrides();

	View->GetOwner()->bIgnoreOwnOverrides = true;
	for (auto It = GuidToOverride.CreateIterator(); It; ++It)
	{
		++OverrideIndex;
		const FGuid Guid = It.Key();
		FVoxelParameterValueOverride& Override = It.Value();
		if (!Override.Value.IsValid())
		{
			It.RemoveCurrent();
			continue;
		}

		const bool bForceEnable = ShouldForceEnableOverride(Guid);
		if (bForceEnable)
		{
			Override.bEnable = true;
		}
		Override.Value.Fixup();

		const FVoxelParameterOverridesView::FParameter* Parameter =
			bUseOverrideParameters ? OverrideParameters[OverrideIndex] : View->FindParameter(Guid);
		if (!Parameter)
		{
			continue;
		}

		Override.CachedName = Parameter->Name;
		if (!bHasLastType || LastType != Parameter->Type)
		{
			// Parameters mostly share a few types: each run of one type resolves it once.
			LastType = Parameter->Type;
			LastExposedType = Parameter->Type.GetExposedType();
			bHasLastType = true;
		}
		const FVoxelPinType& ExposedType = LastExposedType;
		// A type can always be used as itself: the usual case is answered without the call.
		const auto CanBeUsedAsExposedType = [&ExposedType](const FVoxelPinValue& Value)
		{
			return Value.GetType() == ExposedType || Value.GetType().CanBeUsedAs(ExposedType);
		};
		if (!CanBeUsedAsExposedType(Override.Value))
		{
			if (const TSharedPtr<const FVoxelPinValueOps> Ops = FVoxelPinValueOps::Find(Parameter->Type, EVoxelPinValueOpsUsage::UpgradeStoredValue))
			{
				Ops->UpgradeStoredValue(Override.Value);
			}
		}
		if (!CanBeUsedAsExposedType(Override.Value))
		{
			FVoxelPinValue Converted(ExposedType);
			FVoxelPinValueBase Source = Override.Value;
			if (!Converted.TryConvert(Source))
			{
				KeptAside.Add(Override);
				It.RemoveCurrent();
				continue;
			}

			// Lossy when the converted value does not convert back to the same text.
			FVoxelPinValue Back(Override.Value.GetType());
			FVoxelPinValueBase ConvertedCopy = Converted;
			Back.TryConvert(ConvertedCopy);
			if (!Back.ExportToString().Equals(Override.Value.ExportToString(), ESearchCase::IgnoreCase))
			{
				KeptAside.Add(Override);
			}
			Override.Value = MoveTemp(Converted);
		}
		Override.Value.Fixup(ExposedType);

		// An override that gives the value the owner would see anyway changes nothing.
		if (bForceEnable || !Override.bEnable)
		{
			const FVoxelParameterValueOverride* Inherited = bMayInherit ? View->FindInheritedOverride(Guid) : nullptr;
			if (!Inherited && (!LastDefault.IsSet() || LastDefaultType != ExposedType))
			{
				// Parameters mostly share a few types: their default is made once per run of one type.
				LastDefault.Emplace(ExposedType);
				LastDefaultType = ExposedType;
			}
			const FVoxelPinValue& Default = Inherited ? Inherited->Value : LastDefault.GetValue();
			if (Default.IsValid() && Default == Override.Value)
			{
				It.RemoveCurrent();
			}
		}
	}
	View->GetOwner()->bIgnoreOwnOverrides = false;

	for (FVoxelParameterValueOverride& Override : KeptAside)
	{
		GuidToOverride.Add(FGuid::NewGuid(), MoveTemp(Override));
	}

	// Each owner draws its own seed once, so that two users of a graph do not look alike.
	const FVoxelPinType SeedType = FVoxelPinType::Make<FVoxelSeed>();
	for (const FVoxelParameterOverridesView::FParameter& Parameter : View->GetParameters())
	{
		if (Parameter.Type != SeedType)
		{
			continue;
		}
		const FVoxelPinValue Value = View->GetValue(Parameter);
		if (!Value.IsUniformStruct(FVoxelExposedSeed::StaticStruct()) ||
			!Value.Get<FVoxelExposedSeed>().Seed.IsEmpty())
		{
			continue;
		}
		FVoxelExposedSeed Seed;
		FVoxelExposedSeed::Randomize(Seed, uint32(std::rand()));
		FVoxelParameterValueOverride Override;
		Override.bEnable = true;
		Override.Value = FVoxelPinValue::Make(Seed);
		GuidToOverride.Add(Parameter.Guid, MoveTemp(Override));
	}
}
