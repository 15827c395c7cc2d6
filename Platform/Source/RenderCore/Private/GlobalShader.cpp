/*
 * Keeps the registry of shader types: each FShaderType works out its compiled permutations on
 * construction and adds itself, and GetAll and Find read the list.
 */
#include "GlobalShader.h"

#include "Containers/UnrealString.h"

namespace
{
	TArray<const FShaderType*>& GetShaderTypes()
	{
		// A local static exists by the first registration, whatever order static constructors run
		// in.
		static TArray<const FShaderType*> Types;
		return Types;
	}
}

FShaderType::FShaderType(const TCHAR* InName, const TCHAR* InSourceFilename, const TCHAR* InFunctionName, const EShaderFrequency InFrequency,
	const int32 InPermutationCount, bool (*ShouldCompilePermutation)(const FGlobalShaderPermutationParameters&))
	: Name(InName)
	, SourceFilename(InSourceFilename)
	, FunctionName(InFunctionName)
	, Frequency(InFrequency)
	, PermutationCount(InPermutationCount)
{
	for (int32 Id = 0; Id < PermutationCount; ++Id)
	{
		if (!ShouldCompilePermutation || ShouldCompilePermutation(FGlobalShaderPermutationParameters{Id}))
		{
			CompiledPermutations.Add(Id);
		}
	}
	// The list holds a bare pointer and nothing removes it, so a type must outlive every lookup.
	GetShaderTypes().Add(this);
}

const TArray<const FShaderType*>& FShaderType::GetAll()
{
	return GetShaderTypes();
}

const FShaderType* FShaderType::Find(const TCHAR* InName)
{
	for (const FShaderType* Type : GetShaderTypes())
	{
		// With duplicate names the first registered wins.
		if (FCString::Strcmp(Type->Name, InName) == 0)
		{
			return Type;
		}
	}
	return nullptr;
}

FGlobalShaderMap* GetGlobalShaderMap(ERHIFeatureLevel::Type)
{
	static FGlobalShaderMap Map;
	return &Map;
}
