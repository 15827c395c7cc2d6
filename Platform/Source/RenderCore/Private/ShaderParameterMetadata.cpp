/*
 * Keeps a process-wide list of shader parameter layouts and checks that a parameter struct has its
 * resources bound. A layout adds itself in its constructor as a bare pointer, so it must outlive
 * later lookups by name.
 */
#include "ShaderParameterMetadata.h"
#include "Misc/CString.h"
#include "Logging/LogMacros.h"

#include <cstring>

#include <mutex>

DEFINE_LOG_CATEGORY_STATIC(LogShaderParameters, Log, All);

namespace
{
	struct FRegistry
	{
		std::mutex Mutex;
		TArray<const FShaderParametersMetadata*> Layouts;
	};

	FRegistry& GetRegistry()
	{
		// Made on first use, so layouts constructed during static initialisation find it ready.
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
	// With two layouts of one variable name, the first registered wins.
	for (const FShaderParametersMetadata* Layout : Registry.Layouts)
	{
		if (FCString::Strcmp(Layout->ShaderVariableName, Name) == 0)
		{
			return Layout;
		}
	}
	return nullptr;
}

bool FShaderParametersMetadata::ValidateResources(const void* Contents) const
{
	for (const FMember& Member : Members)
	{
		if (Member.BaseType != UBMT_SRV && Member.BaseType != UBMT_UAV && Member.BaseType != UBMT_TEXTURE)
		{
			continue;
		}
		const void* Resource = nullptr;
		// Member.Offset is a byte offset into Contents, where a resource member is stored as a
		// pointer; copying it out needs no knowledge of its type. The check ends at the first
		// null.
		std::memcpy(&Resource, static_cast<const uint8*>(Contents) + Member.Offset, sizeof(Resource));
		if (!Resource)
		{
			UE_LOG(LogShaderParameters, Error, TEXT("%s: %s (%s) is not bound"), StructTypeName, Member.Name, Member.ShaderType);
			return false;
		}
	}
	return true;
}
