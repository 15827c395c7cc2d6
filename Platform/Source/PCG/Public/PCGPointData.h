#pragma once

#include "CoreMinimal.h"
#include "Metadata/PCGMetadata.h"
#include "PCGPointData.generated.h"

// One point of a procedural point set; its attributes live in the data's metadata, at its entry.
struct FPCGPoint
{
	FTransform Transform;
	float Density = 1.f;
	PCGMetadataEntryKey MetadataEntry = PCGInvalidEntryKey;
};

// A set of points with their attribute table.
//
//     UPCGPointData* Data = NewObject<UPCGPointData>();
//     Data->InitializeMetadata();
//     FPCGPoint& Point = Data->GetMutablePoints().AddDefaulted_GetRef();
//     Point.MetadataEntry = Data->MutableMetadata()->AddEntry();
UCLASS()
class UPCGPointData : public UObject
{
	GENERATED_BODY()

public:
	const TArray<FPCGPoint>& GetPoints() const { return Points; }
	TArray<FPCGPoint>& GetMutablePoints() { return Points; }

	// Null until the data has a table.
	UPCGMetadata* MutableMetadata() { return Metadata; }
	const UPCGMetadata* ConstMetadata() const { return Metadata; }
	// Gives the data an empty table of its own, inheriting from Parent's when set.
	void InitializeMetadata(const UPCGPointData* Parent = nullptr);

private:
	TArray<FPCGPoint> Points;
	UPROPERTY()
	TObjectPtr<UPCGMetadata> Metadata;
};
