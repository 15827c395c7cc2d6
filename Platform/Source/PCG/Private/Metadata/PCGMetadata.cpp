#include "Metadata/PCGMetadata.h"

bool FPCGMetadataAttributeBase::IsValidName(const FString& Name)
{
	for (const TCHAR Char : Name)
	{
		if (!FChar::IsAlnum(Char) && Char != TEXT(' ') && Char != TEXT('-') && Char != TEXT('/') && Char != TEXT('_'))
		{
			return false;
		}
	}
	return true;
}

bool FPCGMetadataAttributeBase::SanitizeName(FString& InOutName)
{
	bool bChanged = false;
	for (TCHAR& Char : InOutName)
	{
		if (!FChar::IsAlnum(Char) && Char != TEXT(' ') && Char != TEXT('-') && Char != TEXT('/') && Char != TEXT('_'))
		{
			Char = TEXT('_');
			bChanged = true;
		}
	}
	return bChanged;
}

void UPCGMetadata::GetAttributes(TArray<FName>& OutNames, TArray<EPCGMetadataTypes>& OutTypes) const
{
	for (const FName Name : AttributeOrder)
	{
		if (!OutNames.Contains(Name))
		{
			OutNames.Add(Name);
			OutTypes.Add(Attributes[Name]->GetTypeId());
		}
	}
	if (Parent)
	{
		Parent->GetAttributes(OutNames, OutTypes);
	}
}
