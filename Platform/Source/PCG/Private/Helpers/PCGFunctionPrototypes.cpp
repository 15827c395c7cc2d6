/*
 * Finds functions on a class by name and accepts those whose parameter list matches one of the
 * given prototypes. The prototypes are themselves reflected functions, so a signature is compared
 * property by property instead of being described by hand. Names that fail are logged on the graph
 * and left out.
 */
#include "Helpers/PCGFunctionPrototypes.h"
#include "PCGLog.h"
#include "Internationalization/Text.h"
#include "UObject/UnrealType.h"

namespace
{
	// The return value carries CPF_Parm too and is listed with the parameters; a function's local
	// variables do not and are skipped.
	TArray<const FProperty*> GetParameters(const UFunction& Function)
	{
		TArray<const FProperty*> Parameters;
		for (TFieldIterator<FProperty> It(&Function); It; ++It)
		{
			if (It->HasAnyPropertyFlags(CPF_Parm))
			{
				Parameters.Add(*It);
			}
		}
		return Parameters;
	}

	// Structures and object classes must be identical: a parameter of a derived class does not
	// match one of its base. Other kinds match on the property class alone.
	bool SameType(const FProperty& A, const FProperty& B)
	{
		if (A.GetClass() != B.GetClass())
		{
			return false;
		}
		if (const FStructProperty* Struct = CastField<FStructProperty>(&A))
		{
			return Struct->Struct == CastField<FStructProperty>(&B)->Struct;
		}
		if (const FObjectPropertyBase* Object = CastField<FObjectPropertyBase>(&A))
		{
			return Object->PropertyClass == CastField<FObjectPropertyBase>(&B)->PropertyClass;
		}
		return true;
	}
}

UFunction* UPCGFunctionPrototypes::GetPrototypeWithNoParams()
{
	return StaticClass()->FindFunctionByName(TEXT("PrototypeWithNoParams"));
}

UFunction* UPCGFunctionPrototypes::GetPrototypeWithPointAndMetadata()
{
	return StaticClass()->FindFunctionByName(TEXT("PrototypeWithPointAndMetadata"));
}

bool UPCGFunctionPrototypes::IsCompatible(const UFunction& Function, const UFunction& Prototype)
{
	const TArray<const FProperty*> Parameters = GetParameters(Function);
	const TArray<const FProperty*> Expected = GetParameters(Prototype);
	if (Parameters.Num() != Expected.Num())
	{
		return false;
	}
	// Only passing style is compared, so differences in other flags, such as const, do not reject
	// a function.
	constexpr EPropertyFlags Compared = CPF_OutParm | CPF_ReturnParm | CPF_ReferenceParm;
	for (int32 Index = 0; Index < Parameters.Num(); Index++)
	{
		if (!SameType(*Parameters[Index], *Expected[Index]) ||
			(Parameters[Index]->PropertyFlags & Compared) != (Expected[Index]->PropertyFlags & Compared))
		{
			return false;
		}
	}
	return true;
}

// The result can be shorter than Names, so its indices do not line up with them; a name given
// twice is returned twice.
TArray<UFunction*> UPCGFunctionPrototypes::FindUserFunctions(const UClass* Class, const TArray<FName>& Names, const TArray<const UFunction*>& Prototypes, FPCGContext* Context)
{
	TArray<UFunction*> Functions;
	if (!Class)
	{
		return Functions;
	}
	for (const FName Name : Names)
	{
		UFunction* Function = Class->FindFunctionByName(Name);
		if (!Function)
		{
			PCGLog::LogErrorOnGraph(FText::FromString(FString::Printf(TEXT("Function '%s' was not found in class '%s'"), *Name.ToString(), *Class->GetName())), Context);
			continue;
		}
		// Null prototypes are passed over, and an empty list accepts no function.
		const bool bCompatible = Prototypes.ContainsByPredicate([&](const UFunction* Prototype) { return Prototype && IsCompatible(*Function, *Prototype); });
		if (!bCompatible)
		{
			PCGLog::LogErrorOnGraph(FText::FromString(FString::Printf(TEXT("Function '%s' in class '%s' does not have the signature of any accepted prototype"), *Name.ToString(), *Class->GetName())), Context);
			continue;
		}
		Functions.Add(Function);
	}
	return Functions;
}
