#pragma once

#include "CoreMinimal.h"
#include "PCGData.h"
#include "PCGPoint.h"
#include "Metadata/PCGMetadata.h"
#include "PCGPointData.generated.h"

// A set of points with their attribute table.
//
//     UPCGPointData* Data = NewObject<UPCGPointData>();
//     Data->InitializeMetadata();
//     FPCGPoint& Point = Data->GetMutablePoints().AddDefaulted_GetRef();
//     Point.MetadataEntry = Data->MutableMetadata()->AddEntry();
UCLASS()
class PCG_API UPCGPointData : public UPCGSpatialData
{
	GENERATED_BODY()

public:
	const TArray<FPCGPoint>& GetPoints() const { return Points; }
	TArray<FPCGPoint>& GetMutablePoints() { return Points; }
	void SetPoints(TArray<FPCGPoint> InPoints) { Points = MoveTemp(InPoints); }

	EPCGDataType GetDataType() const override
	{
		return EPCGDataType::Point;
	}
	// The union of the points' bounds in world space; invalid without points.
	FBox GetBounds() const override;

	// Null until the data has a table.
	UPCGMetadata* MutableMetadata() { return Metadata; }
	const UPCGMetadata* ConstMetadata() const { return Metadata; }
	// Gives the data an empty table of its own, inheriting from Parent's when set.
	void InitializeMetadata(const UPCGPointData* Parent = nullptr);
	// Metadata inherited from Source's (its entries keep their values); points not copied.
	void InitializeFromData(const UPCGPointData* Source);
	// A copy of the points, with a table inheriting from this one's (or empty when not asked).
	UPCGPointData* DuplicateData(bool bInitializeMetadata = true) const;

private:
	TArray<FPCGPoint> Points;
	UPROPERTY()
	TObjectPtr<UPCGMetadata> Metadata;
};
