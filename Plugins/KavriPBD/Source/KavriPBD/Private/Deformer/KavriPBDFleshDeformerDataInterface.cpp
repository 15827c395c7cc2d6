/*
 * Offers the flesh offset and weight to mesh deformer graphs as shader functions. The pins, the
 * declared functions and the shader template are tied together by function names held as plain
 * text, so a rename has to be made in all of them.
 */
#include "Deformer/KavriPBDFleshDeformerDataInterface.h"

#include "Deformer/KavriPBDFleshDeformerDataProvider.h"
#include "ShaderSourceFile.h"
#include "UObject/UObjectGlobals.h"

FString UKavriPBDFleshDeformerDataInterface::GetDisplayName() const
{
	return TEXT("Kavri PBD Flesh");
}

TArray<FMeshDeformerPinDefinition> UKavriPBDFleshDeformerDataInterface::GetPinDefinitions() const
{
	// Each pin names the function that reads it; the per-vertex pins also name the one that gives
	// their element count. NumVertices has no domain, being a single value.
	return {
		{FName(TEXT("NumVertices")), TEXT("ReadNumVertices"), NAME_None, FString()},
		{FName(TEXT("FleshDelta")), TEXT("ReadFleshDelta"), MeshDeformerDomains::Vertex, TEXT("ReadNumVertices")},
		{FName(TEXT("FleshWeight")), TEXT("ReadFleshWeight"), MeshDeformerDomains::Vertex, TEXT("ReadNumVertices")},
	};
}

TCHAR const* UKavriPBDFleshDeformerDataInterface::GetClassName() const
{
	return TEXT("KavriPBDFlesh");
}

void UKavriPBDFleshDeformerDataInterface::GetSupportedInputs(TArray<FShaderFunctionDefinition>& OutFunctions) const
{
	OutFunctions.Add(FShaderFunctionDefinition().SetName(TEXT("ReadNumVertices")).AddReturnType(EShaderFundamentalType::Uint));
	OutFunctions.Add(FShaderFunctionDefinition().SetName(TEXT("ReadFleshDelta")).AddReturnType(EShaderFundamentalType::Float, 3).AddParam(EShaderFundamentalType::Uint));
	OutFunctions.Add(FShaderFunctionDefinition().SetName(TEXT("ReadFleshWeight")).AddReturnType(EShaderFundamentalType::Float).AddParam(EShaderFundamentalType::Uint));
}

void UKavriPBDFleshDeformerDataInterface::GetShaderParameters(TCHAR const* UID, FShaderParametersMetadataBuilder& InOutBuilder) const
{
	InOutBuilder.AddNestedStruct<FKavriPBDFleshDeformerParameters>(UID);
}

TCHAR const* UKavriPBDFleshDeformerDataInterface::GetShaderVirtualPath() const
{
	return TemplateFilePath;
}

void UKavriPBDFleshDeformerDataInterface::GetShaderHash(FString& InOutKey) const
{
	// Appended to the key, so editing the template changes it. Path and platform match those
	// GetHLSL loads with.
	InOutKey += GetShaderFileHash(TemplateFilePath, SP_PCD3D_SM5).ToString();
}

void UKavriPBDFleshDeformerDataInterface::GetHLSL(FString& OutHLSL, FString const& InDataInterfaceName) const
{
	FString Template;
	// If the template cannot be loaded, OutHLSL is left as it was.
	if (LoadShaderSourceFile(TemplateFilePath, SP_PCD3D_SM5, &Template))
	{
		OutHLSL += FormatShaderTemplate(Template, {{TEXT("DataInterfaceName"), InDataInterfaceName}});
	}
}

UComputeDataProvider* UKavriPBDFleshDeformerDataInterface::CreateDataProvider() const
{
	// Created without an outer, so it lands in the transient package and the caller must keep a
	// reference to save it from garbage collection.
	return NewObject<UKavriPBDFleshDeformerDataProvider>();
}
