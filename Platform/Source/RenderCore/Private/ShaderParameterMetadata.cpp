#include "ShaderParameterMetadata.h"
#include "Misc/CString.h"

#include <mutex>

namespace
{
	struct FRegistry
	{
		std::mutex Mutex;
		TArray<const FShaderParametersMetadata*> Layouts;
	};

	FRegistry& GetRegistry()
	{
		static FRegistry Registry;
		return Registry;
	}
}

FShaderParametersMetadata::FShaderParametersMetadata(const TCHAR* InStructTypeName, const TCHAR* InShaderVariableName, const uint32 InSize, TArray<FMember> InMembers)
	: StructTypeName(InStructTypeName)
	, ShaderVariableName(InShaderVariableName)
	, Size(InSize)
	, Members(MoveTemp(InMembers))
{
	FRegistry& Registry = GetRegistry();
	std::lock_guard Lock(Registry.Mutex);
	Registry.Layouts.Add(this);
}

const FShaderParametersMetadata* FShaderParametersMetadata::FindByShaderVariableName(const TCHAR* Name)
{
	FRegistry& Registry = GetRegistry();
	std::lock_guard Lock(Registry.Mutex);
	for (const FShaderParametersMetadata* Layout : Registry.Layouts)
	{
		if (FCString::Strcmp(Layout->ShaderVariableName, Name) == 0)
		{
			return Layout;
		}
	}
	return nullptr;
}
