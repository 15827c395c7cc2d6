#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"

// The layout of a global uniform buffer as shaders see it: the name it is bound by in shader code,
// its size and its members in order, each with its shader type. Registered at static
// initialisation, looked up by that name; the stand-in binds nothing.
//
// 	static const FShaderParametersMetadata GMyParameters(TEXT("FMyParameters"), TEXT("MyParameters"), sizeof(FMyParameters),
// 		{{TEXT("Values"), TEXT("Buffer<float4>"), UBMT_SRV, offsetof(FMyParameters, Values)}});
enum EUniformBufferBaseType : uint8
{
	UBMT_INVALID,
	UBMT_INT32,
	UBMT_UINT32,
	UBMT_FLOAT32,
	UBMT_SRV,
	UBMT_UAV,
	UBMT_TEXTURE,
};

class FShaderParametersMetadata
{
public:
	struct FMember
	{
		const TCHAR* Name;
		const TCHAR* ShaderType;
		EUniformBufferBaseType BaseType;
		uint32 Offset;
	};

	FShaderParametersMetadata(const TCHAR* InStructTypeName, const TCHAR* InShaderVariableName, uint32 InSize, TArray<FMember> InMembers);

	const TCHAR* GetStructTypeName() const { return StructTypeName; }
	const TCHAR* GetShaderVariableName() const { return ShaderVariableName; }
	uint32 GetSize() const { return Size; }
	const TArray<FMember>& GetMembers() const { return Members; }

	// The registered layout bound by that name, or null.
	static const FShaderParametersMetadata* FindByShaderVariableName(const TCHAR* Name);

	// Whether every view and texture member of Contents (a struct of this layout) is bound; logs
	// an error naming the first one that is null. Uniform buffers made with validation call it.
	bool ValidateResources(const void* Contents) const;

private:
	const TCHAR* StructTypeName;
	const TCHAR* ShaderVariableName;
	uint32 Size;
	TArray<FMember> Members;
};
