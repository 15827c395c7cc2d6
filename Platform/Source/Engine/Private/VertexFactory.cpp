/*
 * Registers vertex factory types in a shared list and builds the per-stream vertex declarations of
 * a factory. Each type adds itself on construction and can then be found by name or through the
 * whole list. Its behaviour comes from function pointers, which may be null. A factory keeps its
 * declarations and their elements in parallel arrays indexed by stream type.
 */
#include "VertexFactory.h"
#include "Misc/CString.h"

#include <mutex>

namespace
{
	struct FRegistry
	{
		std::mutex Mutex;
		TArray<const FVertexFactoryType*> Types;
	};

	FRegistry& GetRegistry()
	{
		// A function-local static exists by the time the first type registers, whatever order
		// static objects are constructed in.
		static FRegistry Registry;
		return Registry;
	}
}

FVertexFactoryType::FVertexFactoryType(const TCHAR* InName, const TCHAR* InShaderFilename, const EVertexFactoryFlags InFlags, const FShouldCompilePermutation InShouldCompilePermutation,
	const FCreateShaderParameters InCreateShaderParameters, const FGetPSOPrecacheVertexFetchElements InGetPSOPrecacheVertexFetchElements)
	: Name(InName)
	, ShaderFilename(InShaderFilename)
	, Flags(InFlags)
	, ShouldCompilePermutationFunction(InShouldCompilePermutation)
	, CreateShaderParametersFunction(InCreateShaderParameters)
	, GetPSOPrecacheVertexFetchElementsFunction(InGetPSOPrecacheVertexFetchElements)
{
	FRegistry& Registry = GetRegistry();
	std::lock_guard Lock(Registry.Mutex);
	// Stores the bare address, so the type must stay alive and in place while the list is in use.
	Registry.Types.Add(this);
}

bool FVertexFactoryType::ShouldCompilePermutation(const FVertexFactoryShaderPermutationParameters& Parameters) const
{
	// Without a callback no permutation is compiled.
	return ShouldCompilePermutationFunction && ShouldCompilePermutationFunction(Parameters);
}

std::unique_ptr<FVertexFactoryShaderParameters> FVertexFactoryType::CreateShaderParameters(const EShaderFrequency Frequency) const
{
	return CreateShaderParametersFunction ? CreateShaderParametersFunction(Frequency) : nullptr;
}

void FVertexFactoryType::GetPSOPrecacheVertexFetchElements(const EVertexInputStreamType StreamType, FVertexDeclarationElementList& Elements) const
{
	// Without a callback, Elements is left as the caller passed it.
	if (GetPSOPrecacheVertexFetchElementsFunction)
	{
		GetPSOPrecacheVertexFetchElementsFunction(StreamType, Elements);
	}
}

const TArray<const FVertexFactoryType*>& FVertexFactoryType::GetAll()
{
	// Registration ends with static initialisation; readers after that see a fixed list.
	return GetRegistry().Types;
}

const FVertexFactoryType* FVertexFactoryType::Find(const TCHAR* InName)
{
	FRegistry& Registry = GetRegistry();
	std::lock_guard Lock(Registry.Mutex);
	for (const FVertexFactoryType* Type : Registry.Types)
	{
		// The match is case-sensitive; of two types with the same name, the first registered wins.
		if (FCString::Strcmp(Type->Name, InName) == 0)
		{
			return Type;
		}
	}
	return nullptr;
}

void FVertexFactory::ReleaseRHI()
{
	// Clears both arrays together so no stream keeps elements without a declaration.
	for (int32 Index = 0; Index < int32(EVertexInputStreamType::Count); ++Index)
	{
		Declarations[Index] = nullptr;
		DeclarationElements[Index].Reset();
	}
}

FVertexElement FVertexFactory::GetPrimitiveIdStreamElement(const uint8 AttributeIndex)
{
	FVertexElement Element;
	Element.StreamIndex = 0;
	Element.Offset = 0;
	Element.Type = VET_UInt;
	Element.AttributeIndex = AttributeIndex;
	Element.Stride = 0;
	Element.bUseInstanceIndex = true;
	return Element;
}

bool FVertexFactory::AddPrimitiveIdStreamElement(const EVertexInputStreamType StreamType, FVertexDeclarationElementList& Elements, const uint8 AttributeIndex, const uint8 AttributeIndex_Mobile) const
{
	const bool bMobile = GetFeatureLevel() == ERHIFeatureLevel::ES3_1;
	// With indices 13 and 1, for example, an ES3_1 factory gets attribute 1 and any other gets 13.
	Elements.Add(GetPrimitiveIdStreamElement(bMobile ? AttributeIndex_Mobile : AttributeIndex));
	return true;
}

void FVertexFactory::InitDeclaration(const FVertexDeclarationElementList& Elements, const EVertexInputStreamType StreamType)
{
	// StreamType must be below Count, as it indexes both arrays directly; repeating a stream
	// replaces its earlier entries.
	const int32 Index = int32(StreamType);
	DeclarationElements[Index] = Elements;
	Declarations[Index] = new FRHIVertexDeclaration(Elements.Num());
}
