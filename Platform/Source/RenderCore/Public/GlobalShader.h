#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "ComputeShaderDispatch.h"
#include "Math/IntVector.h"
#include "RenderGraphBuilder.h"
#include "ShaderPermutation.h"

// Global shaders: each type keeps its source file and entry point as identifiers and is bound
// to a C++ body, which a compute pass runs once per thread group.
//
// 	class FAddOneCS : public FGlobalShader
// 	{
// 		DECLARE_GLOBAL_SHADER(FAddOneCS);
// 	public:
// 		struct FParameters { float* Values; int32 Num; };
// 		static constexpr int32 ThreadGroupSizeX = 64;
// 		void ExecuteGroup(const FParameters& Parameters, const FIntVector& GroupId) const { ... }
// 	};
// 	IMPLEMENT_GLOBAL_SHADER(FAddOneCS, "/Plugin/Dized/AddOne.usf", "MainCS", SF_Compute);
//
// 	FComputeShaderUtils::AddPass(GraphBuilder, RDG_EVENT_NAME("AddOne"), TShaderMapRef<FAddOneCS>(GetGlobalShaderMap(GMaxRHIFeatureLevel)), Parameters, GroupCount);
//
// Types register at static initialisation; one shader object per type is shared by every pass
// (bodies must not change it). Groups of a pass run one after another, x fastest, then y, then z
// (or shuffled, see ComputeShaderDispatch.h).
// Vertex and pixel shaders have no body: raster passes record their draws (FRDGPass::Draws) with
// the bound shader types, permutation ids and copies of their parameters.
//
// A shader with permutations declares `using FPermutationDomain = TShaderPermutationDomain<...>`
// (ShaderPermutation.h) and may declare `static bool ShouldCompilePermutation(const
// FGlobalShaderPermutationParameters&)`; its type records which permutations are compiled, and a
// TShaderMapRef made with a permutation vector binds that permutation.
enum EShaderFrequency : uint8
{
	SF_Vertex,
	SF_Pixel,
	SF_Compute,
	SF_Geometry,
	SF_RayHitGroup,
};

namespace ERHIFeatureLevel
{
	enum Type : uint8
	{
		ES3_1,
		SM5,
		SM6,
	};
}
inline constexpr ERHIFeatureLevel::Type GMaxRHIFeatureLevel = ERHIFeatureLevel::SM5;

struct FGlobalShaderPermutationParameters
{
	int32 PermutationId = 0;
};

struct FShaderType
{
	const TCHAR* Name;
	const TCHAR* SourceFilename;
	const TCHAR* FunctionName;
	EShaderFrequency Frequency;
	int32 PermutationCount = 1;
	// The permutation ids the shader compiles, ascending.
	TArray<int32> CompiledPermutations;

	FShaderType(const TCHAR* InName, const TCHAR* InSourceFilename, const TCHAR* InFunctionName, EShaderFrequency InFrequency,
		int32 InPermutationCount = 1, bool (*ShouldCompilePermutation)(const FGlobalShaderPermutationParameters&) = nullptr);

	// Every registered type, in registration order.
	static const TArray<const FShaderType*>& GetAll();
	// The registered type of that name, or null.
	static const FShaderType* Find(const TCHAR* Name);
};

class FGlobalShader
{
public:
	virtual ~FGlobalShader() = default;
};

class FGlobalShaderMap
{
};
FGlobalShaderMap* GetGlobalShaderMap(ERHIFeatureLevel::Type FeatureLevel);

namespace UE::Shader::Private
{
	template<typename ShaderType>
	constexpr int32 GetPermutationCount()
	{
		if constexpr (requires { ShaderType::FPermutationDomain::PermutationCount; })
		{
			return ShaderType::FPermutationDomain::PermutationCount;
		}
		else
		{
			return 1;
		}
	}

	template<typename ShaderType>
	constexpr auto GetShouldCompilePermutation()
	{
		if constexpr (requires(const FGlobalShaderPermutationParameters& Parameters) { ShaderType::ShouldCompilePermutation(Parameters); })
		{
			return &ShaderType::ShouldCompilePermutation;
		}
		else
		{
			return static_cast<bool (*)(const FGlobalShaderPermutationParameters&)>(nullptr);
		}
	}

	// One stage object per permutation, made on first use.
	template<typename StageType, typename ShaderType>
	StageType* GetStage(const int32 PermutationId)
	{
		static TArray<StageType> Stages = []
		{
			TArray<StageType> Result;
			for (int32 Id = 0; Id < GetPermutationCount<ShaderType>(); ++Id)
			{
				Result.Add(StageType(ShaderType::GetStaticType(), Id));
			}
			return Result;
		}();
		return &Stages[PermutationId];
	}
}

template<typename ShaderType>
class TShaderMapRef
{
public:
	explicit TShaderMapRef(const FGlobalShaderMap*)
	{
	}
	template<typename PermutationDomainType>
		requires requires(const PermutationDomainType& Vector) { Vector.ToDimensionValueId(); }
	TShaderMapRef(const FGlobalShaderMap*, const PermutationDomainType& PermutationVector)
		: PermutationId(PermutationVector.ToDimensionValueId())
	{
	}
	int32 GetPermutationId() const
	{
		return PermutationId;
	}
	const ShaderType* operator->() const
	{
		return &Get();
	}
	const ShaderType& operator*() const
	{
		return Get();
	}
	static const ShaderType& Get()
	{
		static const ShaderType Shader;
		return Shader;
	}
	// The stage a draw binds; it names the shader's type (source file, entry point) and permutation.
	FRHIVertexShader* GetVertexShader() const
	{
		return UE::Shader::Private::GetStage<FRHIVertexShader, ShaderType>(PermutationId);
	}
	FRHIPixelShader* GetPixelShader() const
	{
		return UE::Shader::Private::GetStage<FRHIPixelShader, ShaderType>(PermutationId);
	}

private:
	int32 PermutationId = 0;
};

// Binds a copy of Parameters to the shader's stage for the draws that follow.
template<typename ShaderRefType, typename ShaderRHIType, typename ParameterStructType>
void SetShaderParameters(FRHICommandListBase& RHICmdList, const ShaderRefType& Shader, ShaderRHIType* ShaderRHI, const ParameterStructType& Parameters)
{
	RHICmdList.SetShaderParameters(ShaderRHI, std::make_shared<const ParameterStructType>(Parameters));
}

#define DECLARE_GLOBAL_SHADER(ShaderClass) \
public: \
	static const FShaderType& GetStaticType(); \
private:

#define IMPLEMENT_GLOBAL_SHADER(ShaderClass, SourceFilename, FunctionName, Frequency) \
	const FShaderType& ShaderClass::GetStaticType() \
	{ \
		static const FShaderType Type(TEXT(#ShaderClass), TEXT(SourceFilename), TEXT(FunctionName), Frequency, \
			UE::Shader::Private::GetPermutationCount<ShaderClass>(), UE::Shader::Private::GetShouldCompilePermutation<ShaderClass>()); \
		return Type; \
	} \
	[[maybe_unused]] static const FShaderType& ShaderClass##_Registration = ShaderClass::GetStaticType();

namespace FComputeShaderUtils
{
	// Groups of GroupSize that cover ThreadCount threads (0 for a count of 0 or less).
	inline int32 GetGroupCount(const int32 ThreadCount, const int32 GroupSize)
	{
		return ThreadCount <= 0 ? 0 : (ThreadCount + GroupSize - 1) / GroupSize;
	}
	inline FIntVector GetGroupCount(const FIntVector& ThreadCount, const FIntVector& GroupSize)
	{
		return FIntVector(GetGroupCount(ThreadCount.X, GroupSize.X), GetGroupCount(ThreadCount.Y, GroupSize.Y), GetGroupCount(ThreadCount.Z, GroupSize.Z));
	}

	// A compute pass that runs the shader's ExecuteGroup for every group of GroupCount; none for a count with a component below 1.
	template<typename ShaderType>
	FRDGPass* AddPass(FRDGBuilder& GraphBuilder, FRDGEventName PassName, const TShaderMapRef<ShaderType>& Shader, const typename ShaderType::FParameters* Parameters, const FIntVector& GroupCount)
	{
		if (GroupCount.X < 1 || GroupCount.Y < 1 || GroupCount.Z < 1 || !Parameters)
		{
			return nullptr;
		}
		const ShaderType* ShaderPtr = Shader.operator->();
		FRDGPass& Pass = GraphBuilder.AddPass(MoveTemp(PassName), Parameters, ERDGPassFlags::Compute, [ShaderPtr, Parameters, GroupCount]
		{
			ForEachGroup(GroupCount, [&](const FIntVector& GroupId) { ShaderPtr->ExecuteGroup(*Parameters, GroupId); }, GroupsRunInParallel<ShaderType>());
		});
		Pass.GroupCount = GroupCount;
		return &Pass;
	}
}
