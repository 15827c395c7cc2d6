/*
 * Keeps a process-wide list of material shader types, which each type joins in its constructor.
 * Shader maps walk the list and ask each type which permutations to compile.
 */
#include "MaterialShader.h"

#include <mutex>

namespace
{
	struct FMaterialShaderTypeRegistry
	{
		std::mutex Mutex;
		TArray<const FMaterialShaderType*> Types;
	};

	FMaterialShaderTypeRegistry& GetRegistry()
	{
		// Built on first use, so types that are static objects can register whatever the order in
		// which they are initialised.
		static FMaterialShaderTypeRegistry Registry;
		return Registry;
	}
}

FMaterialShaderType::FMaterialShaderType(const TCHAR* InName, const TCHAR* InSourceFilename, const TCHAR* InFunctionName, const EShaderFrequency InFrequency,
	const int32 InPermutationCount, const FShouldCompilePermutation InShouldCompilePermutation)
	: Name(InName)
	, SourceFilename(InSourceFilename)
	, FunctionName(InFunctionName)
	, Frequency(InFrequency)
	, PermutationCount(InPermutationCount)
	, ShouldCompilePermutationFunction(InShouldCompilePermutation)
{
	FMaterialShaderTypeRegistry& Registry = GetRegistry();
	std::lock_guard Lock(Registry.Mutex);
	// The list stores the bare address, so a type must stay in place for as long as the list is
	// used.
	Registry.Types.Add(this);
}

bool FMaterialShaderType::ShouldCompilePermutation(const FMaterialShaderPermutationParameters& Parameters) const
{
	// With four permutations, ids 0 to 3 pass and 4 is refused.
	if (Parameters.PermutationId < 0 || Parameters.PermutationId >= PermutationCount)
	{
		return false;
	}
	return !ShouldCompilePermutationFunction || ShouldCompilePermutationFunction(Parameters);
}

const TArray<const FMaterialShaderType*>& FMaterialShaderType::GetAll()
{
	return GetRegistry().Types;
}

const FMaterialShaderType* FMaterialShaderType::Find(const TCHAR* InName)
{
	FMaterialShaderTypeRegistry& Registry = GetRegistry();
	std::lock_guard Lock(Registry.Mutex);
	for (const FMaterialShaderType* Type : Registry.Types)
	{
		// The comparison is case-sensitive, and of two types with one name the first registered is
		// found.
		if (FCString::Strcmp(Type->Name, InName) == 0)
		{
			return Type;
		}
	}
	return nullptr;
}
