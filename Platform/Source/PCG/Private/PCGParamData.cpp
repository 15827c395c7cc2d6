/*
 * Creates the attribute table on first mutable access and returns it afterwards.
 */
#include "PCGParamData.h"

UPCGMetadata* UPCGParamData::MutableMetadata()
{
	if (!Metadata)
	{
		Metadata = NewObject<UPCGMetadata>(this);
	}
	return Metadata;
}
