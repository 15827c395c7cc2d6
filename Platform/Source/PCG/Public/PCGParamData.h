#pragma once

#include "CoreMinimal.h"
#include "PCGData.h"
#include "Metadata/PCGMetadata.h"
#include "PCGParamData.generated.h"

// Attribute values without points: entry i of its table is row i. Override pins of a node carry
// these, as do attribute sets that configure spawned objects.
//
//     UPCGParamData* Params = NewObject<UPCGParamData>();
//     const PCGMetadataEntryKey Row = Params->MutableMetadata()->AddEntry();
//     Params->MutableMetadata()->FindOrCreateAttribute<float>("Height", 0.f, true, true, true)->SetValue(Row, 2.f);
UCLASS()
class PCG_API UPCGParamData : public UPCGData
{
	GENERATED_BODY()

public:
	EPCGDataType GetDataType() const override
	{
		return EPCGDataType::Param;
	}

	// Made on first use.
	UPCGMetadata* MutableMetadata();
	const UPCGMetadata* ConstMetadata() const { return Metadata; }

private:
	UPROPERTY()
	TObjectPtr<UPCGMetadata> Metadata;
};
