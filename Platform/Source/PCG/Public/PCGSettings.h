#pragma once

#include "CoreMinimal.h"
#include "PCGCommon.h"
#include "PCGData.h"
#include "PCGSettingsOverridableParam.h"
#include "PCGSettings.generated.h"

class IPCGElement;
using FPCGElementPtr = TSharedPtr<IPCGElement, ESPMode::ThreadSafe>;

// What a node does and with which parameters; its element does the work. A copy of settings made
// to apply parameter overrides keeps the settings it was copied from in OriginalSettings.
UCLASS(Abstract)
class PCG_API UPCGSettings : public UPCGData
{
	GENERATED_BODY()

public:
	UPROPERTY()
	int32 Seed = 42;

	// Set on an override copy only: the settings it was made from. Not owned.
	const UPCGSettings* OriginalSettings = nullptr;

	EPCGDataType GetDataType() const override
	{
		return EPCGDataType::Param;
	}

	virtual TArray<FPCGPinProperties> InputPinProperties() const;
	virtual TArray<FPCGPinProperties> OutputPinProperties() const;
	// A new element per call; null for settings that have none.
	virtual FPCGElementPtr CreateElement() const
	{
		return nullptr;
	}
	virtual bool UseSeed() const
	{
		return false;
	}
	// Asked when the graph is compiled: may a task whose outputs lead nowhere be dropped.
	virtual bool CanCullTaskIfUnwired() const
	{
		return true;
	}
	virtual FString GetAdditionalTitleInformation() const
	{
		return {};
	}

	// What an element's default dependency checksum reads of its settings.
	virtual uint32 GetSettingsCrc() const;

	// The parameters that pins may override, as gathered and resolved by
	// InitializeCachedOverridableParams.
	const TArray<FPCGSettingsOverridableParam>& OverridableParams() const
	{
		return CachedOverridableParams;
	}
	// Gathers the parameters again and resolves each; the node's override pins follow.
	void InitializeCachedOverridableParams();

protected:
	// The parameters these settings offer; none by default.
	virtual TArray<FPCGSettingsOverridableParam> GatherOverridableParams() const
	{
		return {};
	}
	// Resolves where a parameter's property lives. The default looks PropertiesNames[0] up in
	// the settings' own class.
	virtual void FixingOverridableParamPropertyClass(FPCGSettingsOverridableParam& Param) const;

private:
	TArray<FPCGSettingsOverridableParam> CachedOverridableParams;
};
