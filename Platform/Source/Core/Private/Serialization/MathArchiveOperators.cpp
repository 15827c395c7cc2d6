/*
 * Streams GUIDs and colours member by member; the order of each chain is the stored layout, and
 * FColor puts blue first.
 */
#include "Serialization/MathArchiveOperators.h"

#include "Math/Color.h"
#include "Misc/Guid.h"

FArchive& operator<<(FArchive& Ar, FGuid& Guid)
{
	return Ar << Guid.A << Guid.B << Guid.C << Guid.D;
}

FArchive& operator<<(FArchive& Ar, FColor& Color)
{
	return Ar << Color.B << Color.G << Color.R << Color.A;
}

FArchive& operator<<(FArchive& Ar, FLinearColor& Color)
{
	return Ar << Color.R << Color.G << Color.B << Color.A;
}
