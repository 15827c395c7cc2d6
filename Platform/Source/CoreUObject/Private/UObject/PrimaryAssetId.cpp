/*
 * Turns an asset id into "Type:Name" text and back, with export and import both going through
 * ToString and the string constructor.
 */
#include "UObject/PrimaryAssetId.h"

#include "PropertyTextUtils.h"
#include "UObject/UnrealType.h"

using namespace UE::CoreUObject::Private;

FPrimaryAssetId::FPrimaryAssetId(const FString& TypeAndName)
{
	// Splits at the first colon, so "Map:A:B" gives type Map and name A:B. Text with no colon
	// assigns neither name.
	const int32 Colon = TypeAndName.Find(TEXT(":"));
	if (Colon != INDEX_NONE)
	{
		PrimaryAssetType = FName(*TypeAndName.Left(Colon));
		PrimaryAssetName = FName(*TypeAndName.Mid(Colon + 1));
	}
}

FString FPrimaryAssetId::ToString() const
{
	return IsValid() ? PrimaryAssetType.ToString() + TEXT(":") + PrimaryAssetName.ToString() : FString();
}

bool FPrimaryAssetId::ExportTextItem(FString& ValueStr, const FPrimaryAssetId& DefaultValue, UObject* Parent, int32 PortFlags, UObject* ExportRootScope) const
{
	if (PortFlags & PPF_Delimited)
	{
		AppendQuotedString(ValueStr, ToString());
	}
	else
	{
		ValueStr += ToString();
	}
	return true;
}

bool FPrimaryAssetId::ImportTextItem(const TCHAR*& Buffer, int32 PortFlags, UObject* Parent, FOutputDevice* ErrorText)
{
	FString Text;
	const TCHAR* Start = SkipWhitespace(Buffer);
	const TCHAR* After = *Start == TEXT('"') ? ReadQuotedString(Start, Text) : FPropertyHelpers::ReadToken(Start, Text, true);
	// On failure the id and Buffer both keep their old state; Buffer moves only after a successful
	// read.
	if (!After)
	{
		return false;
	}
	*this = FPrimaryAssetId(Text);
	Buffer = After;
	return true;
}
