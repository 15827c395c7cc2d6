/*
 * Checks the voxel vertex factory from its registered types down to what it binds for a draw:
 * which permutations compile, how the parameter struct is laid out, which type a factory picks and
 * what initialisation puts in its uniform buffer. The tests that initialise a factory share one
 * order: construct it, fill its views, call InitResource, inspect, call ReleaseResource.
 * Barycentric support is process-wide state that the choice of type depends on, so tests that need
 * a given answer override it for a scope. Small helpers supply that override, a set of chunk
 * buffers and a capture of logged errors.
 */
#include "Render/VoxelVertexFactory.h"

#include "CommonRenderResources.h"
#include "DataDrivenShaderPlatformInfo.h"
#include "Misc/OutputDevice.h"
#include "Misc/OutputDeviceRedirector.h"
#include "RHICommandList.h"
#include "RHIGlobals.h"
#include "Render/VoxelChunkMaterialData.h"
#include "Render/VoxelMegaMaterialProxy.h"
#include "Render/VoxelMegaMaterialTexturePool.h"
#include "Utilities/VoxelCoreUtilities.h"
#include "Interfaces/IPluginManager.h"
#include "Misc/Paths.h"
#include "RenderingThread.h"
#include "ShaderCore.h"
#include "Tasks/VoxelTaskContext.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
	// The errors logged while it lives.
	class FErrorLog : public FOutputDevice
	{
	public:
		// The global log keeps a pointer to this object from here on, so the destructor has to
		// take it out again before the memory goes. Keep the object in a scope just around the
		// calls whose errors are to be counted.
		FErrorLog()
		{
			GLog->AddOutputDevice(this);
		}
		~FErrorLog() override
		{
			GLog->RemoveOutputDevice(this);
		}
		void Serialize(const TCHAR* Message, ELogVerbosity::Type Verbosity, const FName& Category) override
		{
			// An exact match, so warnings and fatal messages are not collected and a test can
			// assert an exact number of errors.
			if (Verbosity == ELogVerbosity::Error)
			{
				Errors.Add(Message);
			}
		}
		TArray<FString> Errors;
	};

	// Sets what SM6 platforms and the device report about barycentrics, and puts it back.
	class FScopedBarycentrics
	{
	public:
		// The old values are read in the initialiser list, which runs before the body overwrites
		// them. Scopes may nest, because destructors run in reverse order and each puts back what
		// it found. Of the platforms, just SP_VULKAN_SM6 is changed; the device flag is global.
		FScopedBarycentrics(const ERHIFeatureSupport Support, const bool bDevice)
			: PreviousSupport(FDataDrivenShaderPlatformInfo::GetSupportsBarycentricsSemantic(SP_VULKAN_SM6))
			, bPreviousDevice(GRHIGlobals.SupportsBarycentricsSemantic)
		{
			FDataDrivenShaderPlatformInfo::SetSupportsBarycentricsSemantic(SP_VULKAN_SM6, Support);
			GRHIGlobals.SupportsBarycentricsSemantic = bDevice;
		}
		~FScopedBarycentrics()
		{
			FDataDrivenShaderPlatformInfo::SetSupportsBarycentricsSemantic(SP_VULKAN_SM6, PreviousSupport);
			GRHIGlobals.SupportsBarycentricsSemantic = bPreviousDevice;
		}

	private:
		ERHIFeatureSupport PreviousSupport;
		bool bPreviousDevice;
	};

	// A chunk's three buffers and their views, as the render data makes them.
	struct FChunkViews
	{
		// Three elements per buffer, enough for one triangle: 48 bytes of vertices, 6 of normals
		// and 12 of indices. Nothing is written to them, since the tests compare pointers and
		// never read the contents.
		FBufferRHIRef Vertices = RHICreateBuffer(16 * 3, 16, BUF_Static | BUF_ShaderResource, TEXT("Vertices"));
		FBufferRHIRef Normals = RHICreateBuffer(2 * 3, 2, BUF_Static | BUF_ShaderResource, TEXT("Normals"));
		FBufferRHIRef Indices = RHICreateBuffer(4 * 3, 4, BUF_Static | BUF_ShaderResource, TEXT("Indices"));

		// Makes new views on every call, so two factories filled from the same chunk share buffers
		// but not views. Each format matches its buffer's stride: four 32-bit floats are 16 bytes,
		// two 8-bit channels are 2 and one 32-bit integer is 4. Call it before InitResource, which
		// copies the views into the uniform buffer.
		void Fill(FVoxelVertexFactory& VertexFactory) const
		{
			VertexFactory.VerticesSRV = RHICreateShaderResourceView(Vertices, PF_A32B32G32R32F);
			VertexFactory.NormalsSRV = RHICreateShaderResourceView(Normals, PF_R8G8);
			VertexFactory.IndicesSRV = RHICreateShaderResourceView(Indices, PF_R32_UINT);
		}
	};

	// Bit 1 of the packed material flags, value 2. On a surface material this bit alone is enough
	// for the factory to compile.
	constexpr uint64 VoxelMaterialFlag = uint64(1) << 1;
}

TEST(VoxelVertexFactoryTypes, ThreeTypesShareTheShaderFileAndFlags)
{
	const TCHAR* Names[] = {
		TEXT("TVoxelVertexFactory_NoBarycentrics_BasePass"),
		TEXT("TVoxelVertexFactory_WithBarycentrics_BasePass"),
		TEXT("TVoxelVertexFactory_WithBarycentrics_BasePass_Debug"),
	};
	// The lookup goes by registered name, so renaming a type breaks this test even when the
	// accessor functions still work.
	for (const TCHAR* Name : Names)
	{
		SCOPED_TRACE(testing::Message() << TCHAR_TO_UTF8(Name));
		const FVertexFactoryType* Type = FVertexFactoryType::Find(Name);
		// An assertion rather than an expectation, because the lines after it dereference Type; a
		// failure here ends the test.
		ASSERT_NE(Type, nullptr);
		EXPECT_TRUE(FVoxelVertexFactory::IsVoxelType(*Type));
		EXPECT_EQ(FString(Type->GetShaderFilename()), TEXT("/Plugin/Dized/VoxelVertexFactory.ush"));
		// Compares the whole flag word, so a flag added to one of the types fails here even if the
		// table further down does not name it.
		EXPECT_EQ(uint32(Type->GetFlags()), 0x802EAu);
	}
	// The file is content of the plug-in, found through the mapped shader directory. The plug-in's
	// directory is relative to the project directory, which is the repository only when the tests
	// run from there (ctest runs them in the build tree, which has a "Plugins/Dized" of its own but
	// no shaders), so the file is looked for only where the mapped directory exists.
	const FString* Mapped = AllShaderSourceDirectoryMappings().Find(TEXT("/Plugin/Dized"));
	ASSERT_TRUE(Mapped);
	const TSharedPtr<IPlugin> Plugin = FVoxelUtilities::GetPlugin();
	ASSERT_TRUE(Plugin);
	// Compares path strings without touching the disk, so the mapping is checked even where the
	// directory does not exist.
	EXPECT_EQ(*Mapped, FPaths::Combine(Plugin->GetBaseDir(), TEXT("Shaders")));
	if (std::filesystem::is_directory(std::filesystem::path(TCHAR_TO_UTF8(**Mapped))))
	{
		EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(TCHAR_TO_UTF8(**Mapped)) / "VoxelVertexFactory.ush"));
	}

	const FVertexFactoryType& Type = FVoxelVertexFactory::GetNoBarycentricsType();
	// Names the flags one by one, so a failure tells which one changed. The entries set to false
	// matter as much as the others: they catch support being declared by accident.
	const struct
	{
		EVertexFactoryFlags Flag;
		bool bSet;
	} Flags[] = {
		{EVertexFactoryFlags::UsedWithMaterials, true},
		{EVertexFactoryFlags::SupportsDynamicLighting, true},
		{EVertexFactoryFlags::SupportsPositionOnly, true},
		{EVertexFactoryFlags::SupportsCachingMeshDrawCommands, true},
		{EVertexFactoryFlags::SupportsPrimitiveIdStream, true},
		{EVertexFactoryFlags::SupportsRayTracing, true},
		{EVertexFactoryFlags::SupportsLumenMeshCards, true},
		{EVertexFactoryFlags::SupportsStaticLighting, false},
		{EVertexFactoryFlags::SupportsPrecisePrevWorldPos, false},
		{EVertexFactoryFlags::SupportsRayTracingDynamicGeometry, false},
		{EVertexFactoryFlags::SupportsManualVertexFetch, false},
		{EVertexFactoryFlags::SupportsPSOPrecaching, false},
	};
	for (const auto& Flag : Flags)
	{
		EXPECT_EQ(Type.HasFlags(Flag.Flag), Flag.bSet) << std::hex << uint32(Flag.Flag);
	}
}

TEST(VoxelVertexFactoryTypes, CompiledForVoxelSurfaceMaterialsAndBarycentricPlatforms)
{
	// RuntimeDependent with a device that says no is the telling combination: a compile decision
	// that asked the device would drop the barycentric types from the SM6 rows. The override does
	// not reach SP_VULKAN_SM5, so that row rests on what the platform itself reports.
	const FScopedBarycentrics Barycentrics(ERHIFeatureSupport::RuntimeDependent, false);
	// A permutation needs a surface material and one of the two flag bits; the barycentric types
	// also need a platform that may have barycentrics. So SM6 with a surface and flags 0 compiles
	// nothing, and a decal with the voxel flag set compiles nothing either, while SM5 with a voxel
	// surface compiles the plain type alone.
	const struct
	{
		EShaderPlatform Platform;
		EMaterialDomain Domain;
		uint64 PackedFlags;
		bool bNoBarycentrics;
		bool bWithBarycentrics;
	} Cases[] = {
		{SP_VULKAN_SM5, MD_Surface, VoxelMaterialFlag, true, false},
		// The device does not report barycentrics, but another device of the platform may.
		{SP_VULKAN_SM6, MD_Surface, VoxelMaterialFlag, true, true},
		{SP_VULKAN_SM6, MD_Surface, uint64(1) << 49, true, true},
		{SP_VULKAN_SM6, MD_Surface, 0, false, false},
		{SP_VULKAN_SM6, MD_DeferredDecal, VoxelMaterialFlag, false, false},
		{SP_VULKAN_SM6, MD_PostProcess, VoxelMaterialFlag, false, false},
	};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(testing::Message() << "platform " << int32(Case.Platform) << ", domain " << int32(Case.Domain) << ", flags " << std::hex << Case.PackedFlags);
		FVertexFactoryShaderPermutationParameters Parameters;
		Parameters.Platform = Case.Platform;
		Parameters.MaterialDomain = Case.Domain;
		Parameters.MaterialParameters.PackedFlags = Case.PackedFlags;
		EXPECT_EQ(FVoxelVertexFactory::GetNoBarycentricsType().ShouldCompilePermutation(Parameters), Case.bNoBarycentrics);
		EXPECT_EQ(FVoxelVertexFactory::GetWithBarycentricsType().ShouldCompilePermutation(Parameters), Case.bWithBarycentrics);
		// The debug type shares the expectation of the other barycentric type: whether debug
		// drawing is on plays no part in what gets compiled.
		EXPECT_EQ(FVoxelVertexFactory::GetWithBarycentricsDebugType().ShouldCompilePermutation(Parameters), Case.bWithBarycentrics);
	}
}

TEST(VoxelVertexFactoryTypes, ParametersForVertexPixelAndRayHitGroupShadersOnly)
{
	for (const FVertexFactoryType* Type : {&FVoxelVertexFactory::GetNoBarycentricsType(), &FVoxelVertexFactory::GetWithBarycentricsType(), &FVoxelVertexFactory::GetWithBarycentricsDebugType()})
	{
		SCOPED_TRACE(testing::Message() << TCHAR_TO_UTF8(Type->GetName()));
		EXPECT_NE(Type->CreateShaderParameters(SF_Vertex), nullptr);
		EXPECT_NE(Type->CreateShaderParameters(SF_Pixel), nullptr);
		EXPECT_NE(Type->CreateShaderParameters(SF_RayHitGroup), nullptr);
		// Stages without parameters give null, so a caller has to test the result before using it.
		// The binding tests below dereference it directly because they ask just for vertex, pixel
		// and ray hit group.
		EXPECT_EQ(Type->CreateShaderParameters(SF_Compute), nullptr);
		EXPECT_EQ(Type->CreateShaderParameters(SF_Geometry), nullptr);

		// Pipelines are precached with the primitive-id stream alone.
		FVertexDeclarationElementList Elements;
		// The precached layout has to agree with the declaration used for drawing, or the
		// precached pipeline would not be the one a draw needs.
		// InitFillsTheUniformBufferAndDeclarations checks the drawing side.
		Type->GetPSOPrecacheVertexFetchElements(EVertexInputStreamType::Default, Elements);
		ASSERT_EQ(Elements.Num(), 1);
		EXPECT_EQ(Elements[0].StreamIndex, 0);
		EXPECT_EQ(Elements[0].Offset, 0);
		EXPECT_EQ(Elements[0].Type, VET_UInt);
		EXPECT_EQ(Elements[0].AttributeIndex, 0);
		EXPECT_EQ(Elements[0].Stride, 0);
		EXPECT_TRUE(Elements[0].bUseInstanceIndex);
	}
}

TEST(VoxelVertexFactoryGlobalParameters, LayoutIsTheShadersMemberForMember)
{
	const FShaderParametersMetadata* Layout = FShaderParametersMetadata::FindByShaderVariableName(TEXT("VoxelVertexFactory"));
	// Compares addresses: the name must lead to this struct's own metadata, not to another struct
	// registered under the same shader variable name.
	ASSERT_EQ(Layout, &FVoxelVertexFactoryGlobalParameters::GetStructMetadata());
	EXPECT_EQ(Layout->GetSize(), 80u);
	EXPECT_EQ(sizeof(FVoxelVertexFactoryGlobalParameters), 80u);
	// Offsets follow from 8-byte resource pointers and 4-byte integers. VoxelDebugMode ends at 4,
	// so Vertices is padded to 8; ChunkIndicesIndex ends at 36, so the next texture starts at 40.
	// The last integer ends at 68, and the size rounds up to 80, the next multiple of 16.
	// Reordering members shifts these numbers and must be matched in the shader.
	const struct
	{
		const TCHAR* Name;
		const TCHAR* ShaderType;
		uint32 Offset;
	} Members[] = {
		{TEXT("VoxelDebugMode"), TEXT("int"), 0},
		{TEXT("Vertices"), TEXT("Buffer<float4>"), 8},
		{TEXT("Normals"), TEXT("Buffer<float2>"), 16},
		{TEXT("Indices"), TEXT("Buffer<uint>"), 24},
		{TEXT("ChunkIndicesIndex"), TEXT("int"), 32},
		{TEXT("ChunkIndices_Texture"), TEXT("Texture2D"), 40},
		{TEXT("ChunkIndices_TextureSizeLog2"), TEXT("int"), 48},
		{TEXT("Materials_Texture"), TEXT("Texture2D<uint4>"), 56},
		{TEXT("Materials_TextureSizeLog2"), TEXT("int"), 64},
	};
	// Equal counts keep the loop's index valid in both arrays and make an added or removed member
	// fail, even one that fits into padding and leaves the size at 80.
	ASSERT_EQ(Layout->GetMembers().Num(), int32(std::size(Members)));
	for (int32 Index = 0; Index < int32(std::size(Members)); ++Index)
	{
		const FShaderParametersMetadata::FMember& Member = Layout->GetMembers()[Index];
		EXPECT_EQ(FString(Member.Name), Members[Index].Name);
		EXPECT_EQ(FString(Member.ShaderType), Members[Index].ShaderType);
		EXPECT_EQ(Member.Offset, Members[Index].Offset);
	}
}

TEST(VoxelVertexFactory, TypeFollowsBarycentricsThenDebugMode)
{
	// Barycentrics need feature level SM6 and a platform that either guarantees them, whatever the
	// device says, or leaves it to a device that has them. A device that reports them cannot
	// outvote an unsupported platform. Once they are available, debug mode 0 gives the normal type
	// and a non-zero mode the debug type, with the mode kept: guaranteed support at SM6 with mode
	// 3 gives the debug type and 3.
	const struct
	{
		ERHIFeatureSupport Support;
		bool bDevice;
		ERHIFeatureLevel::Type FeatureLevel;
		int32 DebugMode;
		const FVertexFactoryType* ExpectedType;
		int32 ExpectedDebugMode;
	} Cases[] = {
		{ERHIFeatureSupport::RuntimeGuaranteed, false, ERHIFeatureLevel::SM6, 0, &FVoxelVertexFactory::GetWithBarycentricsType(), 0},
		{ERHIFeatureSupport::RuntimeGuaranteed, false, ERHIFeatureLevel::SM6, 3, &FVoxelVertexFactory::GetWithBarycentricsDebugType(), 3},
		{ERHIFeatureSupport::RuntimeDependent, true, ERHIFeatureLevel::SM6, 2, &FVoxelVertexFactory::GetWithBarycentricsDebugType(), 2},
		// Without barycentrics the debug outputs cannot be drawn: the plain type, and no debug mode.
		{ERHIFeatureSupport::RuntimeDependent, false, ERHIFeatureLevel::SM6, 2, &FVoxelVertexFactory::GetNoBarycentricsType(), 0},
		{ERHIFeatureSupport::Unsupported, true, ERHIFeatureLevel::SM6, 1, &FVoxelVertexFactory::GetNoBarycentricsType(), 0},
		{ERHIFeatureSupport::RuntimeGuaranteed, true, ERHIFeatureLevel::SM5, 1, &FVoxelVertexFactory::GetNoBarycentricsType(), 0},
		{ERHIFeatureSupport::RuntimeGuaranteed, true, ERHIFeatureLevel::ES3_1, 0, &FVoxelVertexFactory::GetNoBarycentricsType(), 0},
	};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(testing::Message() << "support " << int32(Case.Support) << ", device " << Case.bDevice << ", level " << int32(Case.FeatureLevel) << ", debug " << Case.DebugMode);
		// Has to come before the factory, whose type and debug mode depend on these values. It
		// lives for one iteration, so the next case starts from the original settings.
		const FScopedBarycentrics Barycentrics(Case.Support, Case.bDevice);
		// No InitResource follows: type and debug mode are already settled after construction.
		const FVoxelVertexFactory VertexFactory(Case.FeatureLevel, Case.DebugMode);
		EXPECT_EQ(VertexFactory.GetType(), Case.ExpectedType);
		EXPECT_EQ(VertexFactory.DebugMode, Case.ExpectedDebugMode);
	}
}

TEST(VoxelVertexFactory, InitFillsTheUniformBufferAndDeclarations)
{
	// Guaranteed support lets debug mode 4 survive construction; without barycentrics it would
	// become 0 and the VoxelDebugMode check below would fail.
	const FScopedBarycentrics Barycentrics(ERHIFeatureSupport::RuntimeGuaranteed, false);
	const FChunkViews Views;
	FVoxelVertexFactory VertexFactory(ERHIFeatureLevel::SM6, 4);
	Views.Fill(VertexFactory);
	VertexFactory.InitResource(FRHICommandListExecutor::GetImmediateCommandList());

	// The position-only streams hold the same single element as the default one. Positions and
	// normals are read from the buffer views, so no vertex attributes are declared for them.
	for (const EVertexInputStreamType StreamType : {EVertexInputStreamType::Default, EVertexInputStreamType::PositionOnly, EVertexInputStreamType::PositionAndNormalOnly})
	{
		SCOPED_TRACE(testing::Message() << "stream kind " << int32(StreamType));
		ASSERT_NE(VertexFactory.GetDeclaration(StreamType), nullptr);
		const FVertexDeclarationElementList& Elements = VertexFactory.GetDeclarationElements(StreamType);
		ASSERT_EQ(Elements.Num(), 1);
		EXPECT_EQ(Elements[0], FVertexFactory::GetPrimitiveIdStreamElement(0));
	}

	ASSERT_TRUE(VertexFactory.UniformBuffer.IsValid());
	// The buffer is filled once at initialisation and then serves draws in later frames, so a
	// single-frame lifetime would be too short.
	EXPECT_EQ(VertexFactory.UniformBuffer.GetUsage(), UniformBuffer_MultiFrame);
	const FVoxelVertexFactoryGlobalParameters& Parameters = *VertexFactory.UniformBuffer.GetContents();
	EXPECT_EQ(Parameters.VoxelDebugMode, 4);
	EXPECT_EQ(Parameters.Vertices, VertexFactory.VerticesSRV.GetReference());
	EXPECT_EQ(Parameters.Normals, VertexFactory.NormalsSRV.GetReference());
	EXPECT_EQ(Parameters.Indices, VertexFactory.IndicesSRV.GetReference());
	// Follows the view back to its buffer, which shows that the parameters lead to this chunk's
	// data.
	EXPECT_EQ(Parameters.Vertices->GetBuffer(), Views.Vertices.GetReference());

	// A chunk without material data yet still binds valid textures: the black dummy, side 1.
	EXPECT_EQ(Parameters.ChunkIndices_Texture, GBlackTexture->TextureRHI.GetReference());
	EXPECT_EQ(Parameters.Materials_Texture, GBlackTexture->TextureRHI.GetReference());
	EXPECT_EQ(Parameters.ChunkIndices_TextureSizeLog2, 0);
	EXPECT_EQ(Parameters.Materials_TextureSizeLog2, 0);
	EXPECT_EQ(Parameters.ChunkIndicesIndex, 0);

	// Initialising again does nothing; a release and a new initialisation replace the buffer.
	const FVoxelVertexFactoryGlobalParameters* First = VertexFactory.UniformBuffer.GetContents();
	VertexFactory.InitResource(FRHICommandListExecutor::GetImmediateCommandList());
	// An unchanged address shows that the second call did not rebuild the buffer.
	EXPECT_EQ(VertexFactory.UniformBuffer.GetContents(), First);
	VertexFactory.ReleaseResource();
	EXPECT_FALSE(VertexFactory.UniformBuffer.IsValid());
	EXPECT_EQ(VertexFactory.GetDeclaration(), nullptr);
	VertexFactory.InitResource(FRHICommandListExecutor::GetImmediateCommandList());
	// Checks validity alone. A new buffer may be placed at the old address, so comparing with
	// First would prove nothing, and First may no longer point at anything.
	EXPECT_TRUE(VertexFactory.UniformBuffer.IsValid());
	VertexFactory.ReleaseResource();
}

TEST(VoxelVertexFactory, MissingViewsAreReportedAndNothingIsBound)
{
	FVoxelVertexFactory VertexFactory(ERHIFeatureLevel::SM5, 0);
	const FChunkViews Views;
	Views.Fill(VertexFactory);
	// Cleared after Fill, so exactly one view is missing and exactly one error is expected.
	VertexFactory.NormalsSRV = nullptr;
	{
		// The inner scope limits the capture to InitResource; errors logged later in the test are
		// not counted.
		FErrorLog Log;
		VertexFactory.InitResource(FRHICommandListExecutor::GetImmediateCommandList());
		ASSERT_EQ(Log.Errors.Num(), 1);
		EXPECT_TRUE(Log.Errors[0].Contains(TEXT("Normals"))) << TCHAR_TO_UTF8(*Log.Errors[0]);
	}
	EXPECT_FALSE(VertexFactory.UniformBuffer.IsValid());

	// The shader does declare the buffer, so the empty result below can only come from the factory
	// having no valid uniform buffer, not from a name that fails to match.
	FShaderUniformBufferLayout Shader;
	Shader.UniformBufferNames.Add(TEXT("VoxelVertexFactory"));
	FMeshDrawSingleShaderBindings Bindings;
	VertexFactory.GetType()->CreateShaderParameters(SF_Vertex)->GetElementShaderBindings(Shader, VertexFactory, Bindings);
	EXPECT_EQ(Bindings.UniformBuffers.Num(), 0);
	// Still needed after the failed setup: InitResource was called, and a render resource must be
	// released before it is destroyed.
	VertexFactory.ReleaseResource();
}

TEST(VoxelVertexFactory, BindsItsUniformBufferWhereTheShaderReadsIt)
{
	FVoxelVertexFactory VertexFactory(ERHIFeatureLevel::SM5, 0);
	const FChunkViews Views;
	Views.Fill(VertexFactory);
	VertexFactory.InitResource(FRHICommandListExecutor::GetImmediateCommandList());
	ASSERT_TRUE(VertexFactory.UniformBuffer.IsValid());

	// What decides is whether the shader declares the buffer by name, not its frequency: a vertex
	// shader appears both with and without it. The first row declares two buffers but expects one
	// binding, as View is not the factory's to bind.
	const struct
	{
		EShaderFrequency Frequency;
		TArray<FString> Declared;
		bool bBound;
	} Cases[] = {
		{SF_Vertex, {TEXT("View"), TEXT("VoxelVertexFactory")}, true},
		{SF_Pixel, {TEXT("VoxelVertexFactory")}, true},
		{SF_RayHitGroup, {TEXT("VoxelVertexFactory")}, true},
		{SF_Vertex, {TEXT("View")}, false},
		{SF_Pixel, {}, false},
	};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(testing::Message() << "frequency " << int32(Case.Frequency) << ", " << Case.Declared.Num() << " buffers");
		FShaderUniformBufferLayout Shader;
		Shader.Frequency = Case.Frequency;
		Shader.UniformBufferNames = Case.Declared;
		FMeshDrawSingleShaderBindings Bindings;
		VertexFactory.GetType()->CreateShaderParameters(Case.Frequency)->GetElementShaderBindings(Shader, VertexFactory, Bindings);
		// Must stop the test on a mismatch, because the next block reads element 0.
		ASSERT_EQ(Bindings.UniformBuffers.Num(), Case.bBound ? 1 : 0);
		if (Case.bBound)
		{
			EXPECT_EQ(Bindings.UniformBuffers[0].Name, TEXT("VoxelVertexFactory"));
			// The same contents address means the shader gets the factory's own buffer and not a
			// copy.
			EXPECT_EQ(Bindings.UniformBuffers[0].Contents, VertexFactory.UniformBuffer.GetContents());
		}
	}
	VertexFactory.ReleaseResource();
}

TEST(VoxelVertexFactory, BindsThePoolTexturesAndADummyForAPoolWithoutOne)
{
	const bool bWasRendering = IsRenderingEnabled();
	SetRenderingEnabled(true);
	const TSharedRef<FVoxelMegaMaterialTexturePools> Pools = MakeShared<FVoxelMegaMaterialTexturePools>(*FVoxelMegaMaterialProxy::GetDefault());
	{
		// Only the chunk-index pool uploads: the materials pool has no texture yet.
		const TSharedRef<TArray<int32>> Table = MakeShared<TArray<int32>>(TArray<int32>{0});
		TArray<TSharedRef<FVoxelMegaMaterialTexturePoolAllocation>> Allocations;
		// Three allocations, so that the last one starts at an offset above 0. An index of 0 is
		// also what a chunk without material data gets and could not show that the offset was
		// passed on.
		for (int32 Index = 0; Index < 3; ++Index)
		{
			Allocations.Add(Pools->ChunkIndicesPool->Allocate(Table, reinterpret_cast<const uint8*>(Table->GetData()), 4));
		}
		// The order matters: Tick starts the upload, the render flush waits for the queued render
		// commands, and the game-thread flush follows for work handed back. The texture is not
		// expected before all three have run.
		Pools->ChunkIndicesPool->Tick();
		FlushRenderingCommands();
		FVoxelTaskContext::FlushGameThreadTasks();
		ASSERT_NE(Pools->ChunkIndicesPool->GetTextureRHI(), nullptr);
		// Confirms the mixed state this test is about: one pool with a texture and one without.
		ASSERT_EQ(Pools->MaterialsPool->GetTextureRHI(), nullptr);

		const int32 ChunkIndex = int32(Allocations.Last()->Offset);
		ASSERT_GT(ChunkIndex, 0);
		FVoxelVertexFactory VertexFactory(ERHIFeatureLevel::SM5, 0);
		const FChunkViews Views;
		Views.Fill(VertexFactory);
		// Set before InitResource, which reads the index and the pool textures from it when it
		// fills the uniform buffer.
		VertexFactory.MaterialData = MakeShared<FVoxelChunkMaterialData>(Pools, ChunkIndex, TArray<TSharedRef<FVoxelMegaMaterialTexturePoolAllocation>>{Allocations.Last()});
		VertexFactory.InitResource(FRHICommandListExecutor::GetImmediateCommandList());
		ASSERT_TRUE(VertexFactory.UniformBuffer.IsValid());

		const FVoxelVertexFactoryGlobalParameters& Parameters = *VertexFactory.UniformBuffer.GetContents();
		FRHITexture* ChunkIndices = Pools->ChunkIndicesPool->GetTextureRHI();
		EXPECT_EQ(Parameters.ChunkIndicesIndex, ChunkIndex);
		EXPECT_EQ(Parameters.ChunkIndices_Texture, ChunkIndices);
		// The factory also keeps the texture in a member of its own, besides the pointer in the
		// parameters.
		EXPECT_EQ(VertexFactory.ChunkIndicesTexture.GetReference(), ChunkIndices);
		// The shader gets the side as a power of two, so a side of 256 would be stored as 8. The
		// check fails for a side that is not a power of two.
		EXPECT_EQ(1 << Parameters.ChunkIndices_TextureSizeLog2, ChunkIndices->GetSizeX());
		// The dummy is chosen for each texture separately: the missing materials texture does not
		// affect the chunk-index one.
		EXPECT_EQ(Parameters.Materials_Texture, GBlackTexture->TextureRHI.GetReference());
		EXPECT_EQ(Parameters.Materials_TextureSizeLog2, 0);
		VertexFactory.ReleaseResource();
	}
	// The factory and the allocations went with the block above; commands still queued finish
	// here, before the rendering setting is changed.
	FlushRenderingCommands();
	SetRenderingEnabled(bWasRendering);
}
