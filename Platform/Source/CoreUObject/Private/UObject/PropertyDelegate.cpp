#include "UObject/UnrealType.h"

IMPLEMENT_FIELD(FDelegatePropertyBase)
IMPLEMENT_FIELD(FDelegateProperty)
IMPLEMENT_FIELD(FMulticastDelegateProperty)

FDelegatePropertyBase::FDelegatePropertyBase(FFieldVariant InOwner, FName InName, EObjectFlags InObjectFlags, UFunction* InSignatureFunction, const FScriptDelegateOps* InOps)
	: FProperty(InOwner, InName, InObjectFlags)
	, SignatureFunction(InSignatureFunction)
	, Ops(InOps)
{
	ElementSize = InOps ? InOps->Size : 0;
}

int32 FDelegatePropertyBase::GetMinAlignment() const
{
	return Ops ? Ops->Alignment : 1;
}

FString FDelegatePropertyBase::GetCPPType(FString* ExtendedTypeText, uint32 CPPExportFlags) const
{
	// The delegate type is named after its signature: FOnEvent for "OnEvent__DelegateSignature".
	if (!SignatureFunction)
	{
		return TEXT("None");
	}
	FString Name = SignatureFunction->GetName();
	Name.RemoveFromEnd(TEXT("__DelegateSignature"));
	return TEXT("F") + Name;
}

FString FDelegatePropertyBase::GetTypeDescriptor() const
{
	return FString::Printf(TEXT("%s(%s)"), GetKindName(), SignatureFunction ? *SignatureFunction->GetPathName() : TEXT("None"));
}

bool FDelegatePropertyBase::Identical(const void* A, const void* B, uint32 PortFlags) const
{
	// Native bindings cannot be compared: only two unbound values are the same.
	return !Ops->IsBound(A) && (!B || !Ops->IsBound(B));
}

void FDelegatePropertyBase::ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags, UObject* ExportRootScope) const
{
	ValueStr += TEXT("()");
}

const TCHAR* FDelegatePropertyBase::ImportText_Internal(const TCHAR* Buffer, void* Data, int32 PortFlags, UObject* OwnerObject, FOutputDevice* ErrorText) const
{
	// What export writes, "()", leaves the value as it is; anything else is not a delegate here.
	if (Buffer[0] == TEXT('(') && Buffer[1] == TEXT(')'))
	{
		return Buffer + 2;
	}
	return nullptr;
}

void FDelegatePropertyBase::SerializeItem(FArchive& Ar, void* Value, const void* Defaults) const
{
	// Native bindings are not saved: nothing is written, nothing read.
}

void FDelegatePropertyBase::InitializeValueInternal(void* Dest, int32 Count) const
{
	for (int32 Index = 0; Index < Count; ++Index)
	{
		Ops->Construct(static_cast<uint8*>(Dest) + Index * ElementSize);
	}
}

void FDelegatePropertyBase::DestroyValueInternal(void* Dest, int32 Count) const
{
	for (int32 Index = 0; Index < Count; ++Index)
	{
		Ops->Destruct(static_cast<uint8*>(Dest) + Index * ElementSize);
	}
}

void FDelegatePropertyBase::CopyValuesInternal(void* Dest, const void* Src, int32 Count) const
{
	for (int32 Index = 0; Index < Count; ++Index)
	{
		Ops->CopyAssign(static_cast<uint8*>(Dest) + Index * ElementSize, static_cast<const uint8*>(Src) + Index * ElementSize);
	}
}
