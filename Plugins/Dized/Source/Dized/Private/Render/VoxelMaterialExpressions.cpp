/*
 * Sets up the voxel material graph nodes: their menu category, their named output pins, their
 * serialization and the texture they reference. The constructors share AddVoxelCategory and
 * SetOutputs, and the texture overrides all return the one engine placeholder from
 * GetDefaultTexture. Each Serialize override runs the base class first and then passes the archive
 * to the voxel custom version helper.
 */
#include "Render/VoxelMaterialExpressions.h"

#include "Engine/Texture2D.h"
#include "Utilities/VoxelCustomVersionUtilities.h"

namespace
{
	void AddVoxelCategory(UMaterialExpression& Expression)
	{
		Expression.MenuCategories.Add(INVTEXT("Rediz Ezider"));
	}

	// The base constructor already adds an unnamed output, so the list is emptied first; otherwise
	// the first name here would land at index 1. The order of Names fixes the output indices.
	void SetOutputs(UMaterialExpression& Expression, std::initializer_list<FName> Names)
	{
		Expression.Outputs.Reset();
		for (const FName Name : Names)
		{
			Expression.Outputs.Add(FExpressionOutput(Name));
		}
	}

	// The sampled texture is bound at run time; the graph only names a placeholder, which must
	// exist wherever the material is cooked.
	UObject* GetDefaultTexture()
	{
		static constexpr const TCHAR* Path = TEXT("/Engine/EngineResources/DefaultTexture.DefaultTexture");
		// Looks for the texture in memory first and loads it only when that fails. The result is
		// null if the load fails too.
		if (UTexture2D* Texture = FindObject<UTexture2D>(nullptr, Path))
		{
			return Texture;
		}
		return LoadObject<UTexture2D>(nullptr, Path);
	}
}

UMaterialExpressionGetVoxelFlatNormal::UMaterialExpressionGetVoxelFlatNormal()
{
	AddVoxelCategory(*this);
	SetOutputs(*this, {TEXT("Value")});
}

void UMaterialExpressionGetVoxelFlatNormal::Serialize(FArchive& Ar)
{
	Super::Serialize(Ar);
	FVoxelUtilities::UsingVoxelCustomVersion(Ar);
}

UMaterialExpressionGetVoxelMaterialInfo::UMaterialExpressionGetVoxelMaterialInfo()
{
	AddVoxelCategory(*this);
	Outputs.Reset();
	// Two loops rather than one, so that the layers take outputs 0 to 7 and the weights 8 to 15:
	// the weight of layer 3 is output 11, its index plus 8.
	for (int32 Index = 0; Index < 8; ++Index)
	{
		Outputs.Add(FExpressionOutput(FName(FString::Printf(TEXT("Layer %d"), Index))));
	}
	for (int32 Index = 0; Index < 8; ++Index)
	{
		Outputs.Add(FExpressionOutput(FName(FString::Printf(TEXT("Weight %d"), Index))));
	}
	bShowOutputNameOnPin = true;
}

void UMaterialExpressionGetVoxelMaterialInfo::Serialize(FArchive& Ar)
{
	Super::Serialize(Ar);
	FVoxelUtilities::UsingVoxelCustomVersion(Ar);
}

UMaterialExpressionGetVoxelMetadata::UMaterialExpressionGetVoxelMetadata()
{
	AddVoxelCategory(*this);
	SetOutputs(*this, {TEXT("Value")});
}

void UMaterialExpressionGetVoxelMetadata::Serialize(FArchive& Ar)
{
	Super::Serialize(Ar);
	FVoxelUtilities::UsingVoxelCustomVersion(Ar);
}

UObject* UMaterialExpressionGetVoxelMetadata::GetReferencedTexture() const
{
	return GetDefaultTexture();
}

UMaterialExpressionGetVoxelRandom::UMaterialExpressionGetVoxelRandom()
{
	AddVoxelCategory(*this);
	SetOutputs(*this, {TEXT("Value")});
}

void UMaterialExpressionGetVoxelRandom::Serialize(FArchive& Ar)
{
	Super::Serialize(Ar);
	FVoxelUtilities::UsingVoxelCustomVersion(Ar);
}

void UMaterialExpressionNaniteDisplacementSwitch::Serialize(FArchive& Ar)
{
	Super::Serialize(Ar);
	FVoxelUtilities::UsingVoxelCustomVersion(Ar);
}

UMaterialExpressionVoxelLayer::UMaterialExpressionVoxelLayer()
{
	AddVoxelCategory(*this);
	SetOutputs(*this, {TEXT("Layer Index")});
}

void UMaterialExpressionVoxelLayer::Serialize(FArchive& Ar)
{
	Super::Serialize(Ar);
	FVoxelUtilities::UsingVoxelCustomVersion(Ar);
}

UMaterialExpressionVoxelMegaMaterialInternalSwitch::UMaterialExpressionVoxelMegaMaterialInternalSwitch()
{
	// Graph connections refer to an output by its index, so inserting or reordering names would
	// move existing links to other attributes; Attributes is 0 and ColorScaleBehindWater 13.
	// Unlike the other constructors here, this one adds no menu category.
	SetOutputs(*this, {
		TEXT("Attributes"),
		TEXT("BaseColor"),
		TEXT("Specular"),
		TEXT("Roughness"),
		TEXT("Normal"),
		TEXT("WorldHeight"),
		TEXT("Opacity"),
		TEXT("Mask"),
		TEXT("Displacement"),
		TEXT("Mask4"),
		TEXT("ScatteringCoefficients"),
		TEXT("AbsorptionCoefficients"),
		TEXT("PhaseG"),
		TEXT("ColorScaleBehindWater"),
	});
}

UObject* UMaterialExpressionVoxelMegaMaterialInternalSwitch::GetReferencedTexture() const
{
	return GetDefaultTexture();
}

void UMaterialExpressionVoxelMegaMaterialSwitch::Serialize(FArchive& Ar)
{
	Super::Serialize(Ar);
	FVoxelUtilities::UsingVoxelCustomVersion(Ar);
}

UObject* UMaterialExpressionVoxelNaniteMaterialHook::GetReferencedTexture() const
{
	// Same placeholder as the other texture overrides, so a material using several of these nodes
	// still references a single texture for them.
	return GetDefaultTexture();
}
