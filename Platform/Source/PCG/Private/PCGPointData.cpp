/*
 * Sets up a point data's attribute table, copies the data and measures its extent.
 */
#include "PCGPointData.h"

void UPCGPointData::InitializeMetadata(const UPCGPointData* Parent)
{
	Metadata = NewObject<UPCGMetadata>(this);
	Metadata->Initialize(Parent ? Parent->ConstMetadata() : nullptr);
}

// Takes over the table only; points are not copied.
void UPCGPointData::InitializeFromData(const UPCGPointData* Source)
{
	InitializeMetadata(Source);
}

UPCGPointData* UPCGPointData::DuplicateData(const bool bInitializeMetadata) const
{
	UPCGPointData* Copy = NewObject<UPCGPointData>();
	Copy->Points = Points;
	Copy->Bounds = Bounds;
	Copy->InitializeMetadata(bInitializeMetadata ? this : nullptr);
	return Copy;
}

// Each point's box becomes axis-aligned after its transform: a local box of -1 to 1, scaled by 2
// at x = 10, spans 8 to 12.
FBox UPCGPointData::GetBounds() const
{
	FBox Result(ForceInit);
	for (const FPCGPoint& Point : Points)
	{
		Result += Point.GetLocalBounds().TransformBy(Point.Transform);
	}
	return Result;
}
