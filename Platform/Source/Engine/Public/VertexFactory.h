#pragma once

#include "CoreMinimal.h"
#include "MaterialShaderType.h"
#include "Materials/MaterialInterface.h"
#include "RenderResource.h"
#include "RHIResources.h"

#include <memory>

// Vertex factories: how a mesh's vertices reach the material shaders. A type is registered once
// by name at static initialisation, with its shader file, flags, the filter that says for which
// materials and platforms it is compiled, and the per-stage parameter objects that bind a
// factory's data to a shader; an FVertexFactory is one render-thread object of such a type.
//
// 	static const FVertexFactoryType GMyType(TEXT("FMyVertexFactory"), TEXT("/Plugin/My/MyVertexFactory.ush"),
// 		EVertexFactoryFlags::UsedWithMaterials, &ShouldCompile, &CreateShaderParameters, nullptr);
//
// 	class FMyVertexFactory : public FVertexFactory
// 	{
// 		const FVertexFactoryType* GetType() const override { return &GMyType; }
// 	};
//
// Lookups may run from any thread once static initialisation is done. Nothing compiles shaders:
// the type answers its filter, and the parameter objects record what they bind.
enum class EVertexFactoryFlags : uint32
{
	None = 0,
	UsedWithMaterials = 1u << 1,
	SupportsStaticLighting = 1u << 2,
	SupportsDynamicLighting = 1u << 3,
	SupportsPrecisePrevWorldPos = 1u << 4,
	SupportsPositionOnly = 1u << 5,
	SupportsCachingMeshDrawCommands = 1u << 6,
	SupportsPrimitiveIdStream = 1u << 7,
	SupportsNaniteRendering = 1u << 8,
	SupportsRayTracing = 1u << 9,
	SupportsRayTracingDynamicGeometry = 1u << 10,
	SupportsRayTracingProceduralPrimitive = 1u << 11,
	SupportsLightmapBakingVertexFactory = 1u << 12,
	SupportsPSOPrecaching = 1u << 13,
	SupportsManualVertexFetch = 1u << 14,
	SupportsLumenMeshCards = 1u << 19,
};
constexpr EVertexFactoryFlags operator|(const EVertexFactoryFlags A, const EVertexFactoryFlags B)
{
	return EVertexFactoryFlags(uint32(A) | uint32(B));
}
constexpr EVertexFactoryFlags operator&(const EVertexFactoryFlags A, const EVertexFactoryFlags B)
{
	return EVertexFactoryFlags(uint32(A) & uint32(B));
}

// The input layouts a mesh is drawn with: all attributes, or only what depth-only passes read.
enum class EVertexInputStreamType : uint8
{
	Default,
	PositionOnly,
	PositionAndNormalOnly,
	Count,
};

// One attribute of a vertex declaration: where it is read from and how.
struct FVertexElement
{
	uint8 StreamIndex = 0;
	uint8 Offset = 0;
	EVertexElementType Type = VET_None;
	uint8 AttributeIndex = 0;
	uint16 Stride = 0;
	// Advanced once per instance rather than once per vertex.
	bool bUseInstanceIndex = false;

	bool operator==(const FVertexElement&) const = default;
};
using FVertexDeclarationElementList = TArray<FVertexElement>;

class FVertexFactoryType;

// One permutation a vertex factory is asked to compile for: platform, material, type.
struct FVertexFactoryShaderPermutationParameters
{
	EShaderPlatform Platform = SP_PCD3D_SM5;
	EMaterialDomain MaterialDomain = MD_Surface;
	FMaterialShaderParameters MaterialParameters;
	const FVertexFactoryType* VertexFactoryType = nullptr;
};

// What one shader declares of its inputs, as far as binding cares: the uniform buffers it reads,
// by the names its code binds them with.
struct FShaderUniformBufferLayout
{
	EShaderFrequency Frequency = SF_Vertex;
	TArray<FString> UniformBufferNames;

	bool DeclaresUniformBuffer(const TCHAR* Name) const
	{
		return UniformBufferNames.Contains(FString(Name));
	}
};

// The bindings one draw gives one shader, recorded in the order they were made.
struct FMeshDrawSingleShaderBindings
{
	struct FUniformBufferBinding
	{
		FString Name;
		const void* Contents = nullptr;
	};
	TArray<FUniformBufferBinding> UniformBuffers;

	void AddUniformBuffer(const TCHAR* Name, const void* Contents)
	{
		UniformBuffers.Add({FString(Name), Contents});
	}
};

class FVertexFactory;

// The per-shader object of a vertex factory type: binds a factory's data to one shader.
class FVertexFactoryShaderParameters
{
public:
	virtual ~FVertexFactoryShaderParameters() = default;

	virtual void GetElementShaderBindings(const FShaderUniformBufferLayout& Shader, const FVertexFactory& VertexFactory, FMeshDrawSingleShaderBindings& ShaderBindings) const
	{
	}
};

class FVertexFactoryType
{
public:
	using FShouldCompilePermutation = bool (*)(const FVertexFactoryShaderPermutationParameters&);
	// Null for a frequency the type has no parameters for.
	using FCreateShaderParameters = std::unique_ptr<FVertexFactoryShaderParameters> (*)(EShaderFrequency);
	using FGetPSOPrecacheVertexFetchElements = void (*)(EVertexInputStreamType, FVertexDeclarationElementList&);

	FVertexFactoryType(const TCHAR* InName, const TCHAR* InShaderFilename, EVertexFactoryFlags InFlags, FShouldCompilePermutation InShouldCompilePermutation,
		FCreateShaderParameters InCreateShaderParameters, FGetPSOPrecacheVertexFetchElements InGetPSOPrecacheVertexFetchElements);

	const TCHAR* GetName() const
	{
		return Name;
	}
	const TCHAR* GetShaderFilename() const
	{
		return ShaderFilename;
	}
	EVertexFactoryFlags GetFlags() const
	{
		return Flags;
	}
	bool HasFlags(const EVertexFactoryFlags FlagsToCheck) const
	{
		return (Flags & FlagsToCheck) == FlagsToCheck;
	}

	// False without a filter of the type's own: a type must say what it compiles for.
	bool ShouldCompilePermutation(const FVertexFactoryShaderPermutationParameters& Parameters) const;
	// The type's parameter object for that stage, or null when the stage has none.
	std::unique_ptr<FVertexFactoryShaderParameters> CreateShaderParameters(EShaderFrequency Frequency) const;
	// The elements the engine precaches pipelines with; empty without a callback.
	void GetPSOPrecacheVertexFetchElements(EVertexInputStreamType StreamType, FVertexDeclarationElementList& Elements) const;

	// Every registered type, in registration order.
	static const TArray<const FVertexFactoryType*>& GetAll();
	// The registered type of that name, or null.
	static const FVertexFactoryType* Find(const TCHAR* Name);

private:
	const TCHAR* Name;
	const TCHAR* ShaderFilename;
	EVertexFactoryFlags Flags;
	FShouldCompilePermutation ShouldCompilePermutationFunction;
	FCreateShaderParameters CreateShaderParametersFunction;
	FGetPSOPrecacheVertexFetchElements GetPSOPrecacheVertexFetchElementsFunction;
};

// A vertex factory object: its type, and the input declarations of the three stream kinds, which
// the subclass makes in its InitRHI. Render thread only.
class FVertexFactory : public FRenderResource
{
public:
	explicit FVertexFactory(const ERHIFeatureLevel::Type InFeatureLevel)
		: FRenderResource(InFeatureLevel)
	{
	}

	virtual const FVertexFactoryType* GetType() const = 0;

	// Null until the declaration of that stream kind is made.
	FRHIVertexDeclaration* GetDeclaration(const EVertexInputStreamType StreamType = EVertexInputStreamType::Default) const
	{
		return Declarations[int32(StreamType)].GetReference();
	}
	const FVertexDeclarationElementList& GetDeclarationElements(const EVertexInputStreamType StreamType = EVertexInputStreamType::Default) const
	{
		return DeclarationElements[int32(StreamType)];
	}

	void ReleaseRHI() override;

	// The element of the engine's primitive-id stream: stream 0, one 32-bit index per instance.
	static FVertexElement GetPrimitiveIdStreamElement(uint8 AttributeIndex);

protected:
	// Adds the primitive-id element to Elements for that stream kind; AttributeIndex_Mobile is the
	// attribute on mobile feature levels. Returns whether it was added (always, here).
	bool AddPrimitiveIdStreamElement(EVertexInputStreamType StreamType, FVertexDeclarationElementList& Elements, uint8 AttributeIndex, uint8 AttributeIndex_Mobile) const;

	void InitDeclaration(const FVertexDeclarationElementList& Elements, EVertexInputStreamType StreamType = EVertexInputStreamType::Default);

private:
	TRefCountPtr<FRHIVertexDeclaration> Declarations[int32(EVertexInputStreamType::Count)];
	FVertexDeclarationElementList DeclarationElements[int32(EVertexInputStreamType::Count)];
};
