#include "PCGPointData.h"

void UPCGPointData::InitializeMetadata(const UPCGPointData* Parent)
{
	Metadata = NewObject<UPCGMetadata>(this);
	Metadata->Parent = Parent ? Parent->ConstMetadata() : nullptr;
}
