/*
 * Feeds voxel chunk meshes to the material shaders without vertex streams for their geometry:
 * positions, normals and indices are read from buffer views, and the primitive id is the only
 * stream element. Three factory types share one shader file and one set of callbacks, and
 * ChooseType picks among them by platform and debug mode. InitRHI packs the views, the pool
 * textures and the chunk index into one immutable uniform buffer, which GetElementShaderBindings
 * later binds by name. The views and the material data must therefore be set before InitRHI.
 */
#include "Render/VoxelVertexFactory.h"

#include "CommonRenderResources.h"
#include "DataDrivenShaderPlatformInfo.h"
#include "HAL/IConsoleManager.h"
#include "Render/VoxelChunkMaterialData.h"
#include "Render/VoxelMegaMaterialTexturePool.h"
#include "Utilities/VoxelShaderUtilities.h"

#include <bit>

namespace
{
	constexpr const TCHAR* ShaderFilename = TEXT("/Plugin/Dized/VoxelVertexFactory.ush");
	// One name for three uses: the metadata below, the test whether a shader declares the buffer,
	// and the binding itself. They only meet if the string is the same.
	constexpr const TCHAR* UniformBufferName = TEXT("VoxelVertexFactory");

	constexpr EVertexFactoryFlags VoxelVertexFactoryFlags =
		EVertexFactoryFlags::UsedWithMaterials |
		EVertexFactoryFlags::SupportsDynamicLighting |
		EVertexFactoryFlags::SupportsPositionOnly |
		EVertexFactoryFlags::SupportsCachingMeshDrawCommands |
		EVertexFactoryFlags::SupportsPrimitiveIdStream |
		EVertexFactoryFlags::SupportsRayTracing |
		EVertexFactoryFlags::SupportsLumenMeshCards;
	// Stops the build if the engine's flag values shift or a flag is added or removed above.
	static_assert(uint32(VoxelVertexFactoryFlags) == 0x802EA);

	// Pins the memory layout that the metadata describes to the shader. Each int before a pointer
	// is padded to 8 bytes; the last int ends at 68 and the size is rounded up to 80, a multiple
	// of 16.
	static_assert(sizeof(FVoxelVertexFactoryGlobalParameters) == 80);
	static_assert(offsetof(FVoxelVertexFactoryGlobalParameters, VoxelDebugMode) == 0);
	static_assert(offsetof(FVoxelVertexFactoryGlobalParameters, Vertices) == 8);
	static_assert(offsetof(FVoxelVertexFactoryGlobalParameters, Normals) == 16);
	static_assert(offsetof(FVoxelVertexFactoryGlobalParameters, Indices) == 24);
	static_assert(offsetof(FVoxelVertexFactoryGlobalParameters, ChunkIndicesIndex) == 32);
	static_assert(offsetof(FVoxelVertexFactoryGlobalParameters, ChunkIndices_Texture) == 40);
	static_assert(offsetof(FVoxelVertexFactoryGlobalParameters, ChunkIndices_TextureSizeLog2) == 48);
	static_assert(offsetof(FVoxelVertexFactoryGlobalParameters, Materials_Texture) == 56);
	static_assert(offsetof(FVoxelVertexFactoryGlobalParameters, Materials_TextureSizeLog2) == 64);

	// Common filter of the three types: surface materials only, and only where the plugin's own
	// material rule agrees.
	bool ShouldCompileAny(const FVertexFactoryShaderPermutationParameters& Parameters)
	{
		FMaterialShaderPermutationParameters MaterialParameters;
		MaterialParameters.Platform = Parameters.Platform;
		MaterialParameters.MaterialParameters = Parameters.MaterialParameters;
		return Parameters.MaterialDomain == MD_Surface && FVoxelUtilities::ShouldCompileForMaterial(MaterialParameters);
	}

	// Compiled even where barycentrics may exist, because ChooseType decides at run time and can
	// still fall back to this type.
	bool ShouldCompileNoBarycentrics(const FVertexFactoryShaderPermutationParameters& Parameters)
	{
		return ShouldCompileAny(Parameters);
	}

	// Asks whether the platform may support barycentrics, while ChooseType asks whether it does.
	// The wider question is the right one here, since shaders are compiled before the actual
	// device is known.
	bool ShouldCompileWithBarycentrics(const FVertexFactoryShaderPermutationParameters& Parameters)
	{
		return ShouldCompileAny(Parameters) && FVoxelUtilities::PlatformMaySupportBarycentrics(Parameters.Platform);
	}

	std::unique_ptr<FVertexFactoryShaderParameters> CreateShaderParameters(const EShaderFrequency Frequency)
	{
		// Only these stages get a binding object; for the others, null means the factory binds
		// nothing.
		if (Frequency == SF_Vertex || Frequency == SF_Pixel || Frequency == SF_RayHitGroup)
		{
			return std::make_unique<FVoxelVertexFactoryShaderParameters>();
		}
		return nullptr;
	}

	// Must describe the same declaration as InitRHI builds, or pipeline states precached from it
	// would not match the real draws. The stream type makes no difference, as the primitive id is
	// the sole element.
	void GetPSOPrecacheVertexFetchElements(EVertexInputStreamType StreamType, FVertexDeclarationElementList& Elements)
	{
		Elements.Add(FVertexFactory::GetPrimitiveIdStreamElement(0));
	}

	const FVertexFactoryType GNoBarycentricsType(TEXT("TVoxelVertexFactory_NoBarycentrics_BasePass"), ShaderFilename, VoxelVertexFactoryFlags,
		&ShouldCompileNoBarycentrics, &CreateShaderParameters, &GetPSOPrecacheVertexFetchElements);
	const FVertexFactoryType GWithBarycentricsType(TEXT("TVoxelVertexFactory_WithBarycentrics_BasePass"), ShaderFilename, VoxelVertexFactoryFlags,
		&ShouldCompileWithBarycentrics, &CreateShaderParameters, &GetPSOPrecacheVertexFetchElements);
	// Same file, flags and callbacks as the type above; on this side only the name and the
	// object's address tell them apart.
	const FVertexFactoryType GWithBarycentricsDebugType(TEXT("TVoxelVertexFactory_WithBarycentrics_BasePass_Debug"), ShaderFilename, VoxelVertexFactoryFlags,
		&ShouldCompileWithBarycentrics, &CreateShaderParameters, &GetPSOPrecacheVertexFetchElements);

	// Offsets come from offsetof, so they follow the struct, but a new member needs its own entry
	// here and an assert above.
	const FShaderParametersMetadata GGlobalParametersMetadata(TEXT("FVoxelVertexFactoryGlobalParameters"), UniformBufferName, sizeof(FVoxelVertexFactoryGlobalParameters),
		{
			{TEXT("VoxelDebugMode"), TEXT("int"), UBMT_INT32, offsetof(FVoxelVertexFactoryGlobalParameters, VoxelDebugMode)},
			{TEXT("Vertices"), TEXT("Buffer<float4>"), UBMT_SRV, offsetof(FVoxelVertexFactoryGlobalParameters, Vertices)},
			{TEXT("Normals"), TEXT("Buffer<float2>"), UBMT_SRV, offsetof(FVoxelVertexFactoryGlobalParameters, Normals)},
			{TEXT("Indices"), TEXT("Buffer<uint>"), UBMT_SRV, offsetof(FVoxelVertexFactoryGlobalParameters, Indices)},
			{TEXT("ChunkIndicesIndex"), TEXT("int"), UBMT_INT32, offsetof(FVoxelVertexFactoryGlobalParameters, ChunkIndicesIndex)},
			{TEXT("ChunkIndices_Texture"), TEXT("Texture2D"), UBMT_TEXTURE, offsetof(FVoxelVertexFactoryGlobalParameters, ChunkIndices_Texture)},
			{TEXT("ChunkIndices_TextureSizeLog2"), TEXT("int"), UBMT_INT32, offsetof(FVoxelVertexFactoryGlobalParameters, ChunkIndices_TextureSizeLog2)},
			{TEXT("Materials_Texture"), TEXT("Texture2D<uint4>"), UBMT_TEXTURE, offsetof(FVoxelVertexFactoryGlobalParameters, Materials_Texture)},
			{TEXT("Materials_TextureSizeLog2"), TEXT("int"), UBMT_INT32, offsetof(FVoxelVertexFactoryGlobalParameters, Materials_TextureSizeLog2)},
		});

	// Pools are square with power-of-two sides; the | 1 keeps an empty texture's answer at 0.
	int32 GetSizeLog2(const FRHITexture& Texture)
	{
		// A side of 2048 becomes 2049, which is 12 bits wide, so the result is 11. Only the X size
		// is read.
		return std::bit_width(uint32(Texture.GetSizeX()) | 1u) - 1;
	}
}

const FShaderParametersMetadata& FVoxelVertexFactoryGlobalParameters::GetStructMetadata()
{
	return GGlobalParametersMetadata;
}

// The debug mode is kept only if the debug type was chosen. On a platform without barycentrics,
// mode 3 is stored as 0, so the shader never sees a mode its type cannot show.
FVoxelVertexFactory::FVoxelVertexFactory(const ERHIFeatureLevel::Type InFeatureLevel, const int32 InDebugMode)
	: FVertexFactory(InFeatureLevel)
	, DebugMode(&ChooseType(InFeatureLevel, InDebugMode) == &GWithBarycentricsDebugType ? InDebugMode : 0)
	, Type(&ChooseType(InFeatureLevel, InDebugMode))
{
}

int32 FVoxelVertexFactory::GetDebugModeSetting()
{
	// Looked up once, on the first call, and the pointer is kept: the variable must be registered
	// by then, or 0 is returned from then on. The value itself is read on each call.
	static const IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(TEXT("voxel.MegaMaterial.DebugMode"));
	return Variable ? Variable->GetInt() : 0;
}

const FVertexFactoryType& FVoxelVertexFactory::ChooseType(const ERHIFeatureLevel::Type FeatureLevel, const int32 InDebugMode)
{
	if (!FVoxelUtilities::PlatformSupportsBarycentrics(GetFeatureLevelShaderPlatform(FeatureLevel)))
	{
		// The debug outputs need barycentrics: without them the debug mode is not passed on.
		return GNoBarycentricsType;
	}
	// Any nonzero mode selects the debug type, negative ones included.
	return InDebugMode != 0 ? GWithBarycentricsDebugType : GWithBarycentricsType;
}

const FVertexFactoryType& FVoxelVertexFactory::GetNoBarycentricsType()
{
	return GNoBarycentricsType;
}

const FVertexFactoryType& FVoxelVertexFactory::GetWithBarycentricsType()
{
	return GWithBarycentricsType;
}

const FVertexFactoryType& FVoxelVertexFactory::GetWithBarycentricsDebugType()
{
	return GWithBarycentricsDebugType;
}

// Compares addresses: the three types are single objects in this file, so identity is enough.
// GetElementShaderBindings relies on it before its downcast.
bool FVoxelVertexFactory::IsVoxelType(const FVertexFactoryType& InType)
{
	return &InType == &GNoBarycentricsType || &InType == &GWithBarycentricsType || &InType == &GWithBarycentricsDebugType;
}

// Builds one declaration per stream type, then the uniform buffer. The buffer is a snapshot: a
// changed view, chunk index, debug mode or pool texture shows only after the factory is
// initialized again.
void FVoxelVertexFactory::InitRHI(FRHICommandListBase& RHICmdList)
{
	for (const EVertexInputStreamType StreamType : {EVertexInputStreamType::Default, EVertexInputStreamType::PositionOnly, EVertexInputStreamType::PositionAndNormalOnly})
	{
		FVertexDeclarationElementList Elements;
		AddPrimitiveIdStreamElement(StreamType, Elements, 0, 0);
		InitDeclaration(Elements, StreamType);
	}

	// A pool that has not uploaded anything yet has no texture: the black dummy keeps the binding
	// valid until the chunk is drawn again after the pool's first upload.
	const auto GetPoolTexture = [](const FVoxelMegaMaterialTexturePool* Pool)
	{
		FRHITexture* Texture = Pool ? Pool->GetTextureRHI() : nullptr;
		return Texture ? FTextureRHIRef(Texture) : GBlackTexture->TextureRHI;
	};
	// Held in members because the parameters take raw pointers: the textures stay alive with this
	// factory even if a pool switches to another one.
	ChunkIndicesTexture = GetPoolTexture(MaterialData ? &*MaterialData->Pools->ChunkIndicesPool : nullptr);
	MaterialsTexture = GetPoolTexture(MaterialData ? &*MaterialData->Pools->MaterialsPool : nullptr);

	FVoxelVertexFactoryGlobalParameters Parameters;
	Parameters.VoxelDebugMode = DebugMode;
	Parameters.Vertices = VerticesSRV.GetReference();
	Parameters.Normals = NormalsSRV.GetReference();
	Parameters.Indices = IndicesSRV.GetReference();
	Parameters.ChunkIndicesIndex = MaterialData ? MaterialData->ChunkIndex : 0;
	Parameters.ChunkIndices_Texture = ChunkIndicesTexture.GetReference();
	// The dereference is valid because GetPoolTexture falls back to the black texture instead of
	// returning null.
	Parameters.ChunkIndices_TextureSizeLog2 = GetSizeLog2(*ChunkIndicesTexture);
	Parameters.Materials_Texture = MaterialsTexture.GetReference();
	Parameters.Materials_TextureSizeLog2 = GetSizeLog2(*MaterialsTexture);

	// Multi-frame lifetime, as cached mesh draw commands keep using the buffer across frames.
	// Resource validation is on, so the three views have to be valid here.
	UniformBuffer = TUniformBufferRef<FVoxelVertexFactoryGlobalParameters>::CreateUniformBufferImmediate(Parameters, UniformBuffer_MultiFrame, EUniformBufferValidation::ValidateResources);
}

void FVoxelVertexFactory::ReleaseRHI()
{
	// The buffer goes first, before the textures it points to.
	UniformBuffer = {};
	ChunkIndicesTexture = nullptr;
	MaterialsTexture = nullptr;
	FVertexFactory::ReleaseRHI();
}

// Binds the uniform buffer where it applies. A shader may not declare it and the factory may be of
// a foreign type, so both are tested before the cast.
void FVoxelVertexFactoryShaderParameters::GetElementShaderBindings(const FShaderUniformBufferLayout& Shader, const FVertexFactory& VertexFactory, FMeshDrawSingleShaderBindings& ShaderBindings) const
{
	if (!Shader.DeclaresUniformBuffer(UniformBufferName) || !FVoxelVertexFactory::IsVoxelType(*VertexFactory.GetType()))
	{
		return;
	}
	const FVoxelVertexFactory& VoxelVertexFactory = static_cast<const FVoxelVertexFactory&>(VertexFactory);
	// Not valid before InitRHI or after ReleaseRHI; nothing is bound then.
	if (VoxelVertexFactory.UniformBuffer.IsValid())
	{
		ShaderBindings.AddUniformBuffer(UniformBufferName, VoxelVertexFactory.UniformBuffer.GetContents());
	}
}
