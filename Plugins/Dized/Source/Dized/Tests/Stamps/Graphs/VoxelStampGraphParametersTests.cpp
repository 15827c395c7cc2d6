// The stamp and query graph parameters: their registry names and the stamp defaults.

#include "Stamps/Graphs/VoxelStampGraphParameters.h"

// The generated name keeps the namespace in front of the type. Renaming one of these structs, or
// moving it to another namespace, changes its key and fails here.
TEST(VoxelStampGraphParametersTest, TypeNamesAreTheRegistryKeys)
{
	using namespace FVoxelGraphParameters;
	const TPair<FString, const TCHAR*> Names[] = {
		{GetGeneratedTypeName<FHeightStamp>(), TEXT("FVoxelGraphParameters::FHeightStamp")},
		{GetGeneratedTypeName<FVolumeStamp>(), TEXT("FVoxelGraphParameters::FVolumeStamp")},
		{GetGeneratedTypeName<FStampSeed>(), TEXT("FVoxelGraphParameters::FStampSeed")},
		{GetGeneratedTypeName<FQuery>(), TEXT("FVoxelGraphParameters::FQuery")},
		{GetGeneratedTypeName<FHeightQuery>(), TEXT("FVoxelGraphParameters::FHeightQuery")},
		{GetGeneratedTypeName<FVolumeQuery>(), TEXT("FVoxelGraphParameters::FVolumeQuery")},
		{GetGeneratedTypeName<FHeightQueryPrevious>(), TEXT("FVoxelGraphParameters::FHeightQueryPrevious")},
		{GetGeneratedTypeName<FVolumeQueryPrevious>(), TEXT("FVoxelGraphParameters::FVolumeQueryPrevious")},
		{GetGeneratedTypeName<FHeightStampPreviewData>(), TEXT("FVoxelGraphParameters::FHeightStampPreviewData")},
		{GetGeneratedTypeName<FVolumeStampPreviewData>(), TEXT("FVoxelGraphParameters::FVolumeStampPreviewData")},
		{GetGeneratedTypeName<FSmartSurfaceTypePreview>(), TEXT("FVoxelGraphParameters::FSmartSurfaceTypePreview")},
		{GetGeneratedTypeName<FSmartSurfaceUniform>(), TEXT("FVoxelGraphParameters::FSmartSurfaceUniform")},
	};
	for (const TPair<FString, const TCHAR*>& Name : Names)
	{
		// Compares the name generated from the type with the literal spelled out beside it.
		EXPECT_EQ(Name.Key, Name.Value);
	}

	// Twelve distinct uniform slots.
	TSet<int32> Indices = {
		GetVoxelGraphParameterIndex<FHeightStamp>(), GetVoxelGraphParameterIndex<FVolumeStamp>(), GetVoxelGraphParameterIndex<FStampSeed>(),
		GetVoxelGraphParameterIndex<FQuery>(), GetVoxelGraphParameterIndex<FHeightQuery>(), GetVoxelGraphParameterIndex<FVolumeQuery>(),
		GetVoxelGraphParameterIndex<FHeightQueryPrevious>(), GetVoxelGraphParameterIndex<FVolumeQueryPrevious>(),
		GetVoxelGraphParameterIndex<FHeightStampPreviewData>(), GetVoxelGraphParameterIndex<FVolumeStampPreviewData>(),
		GetVoxelGraphParameterIndex<FSmartSurfaceTypePreview>(), GetVoxelGraphParameterIndex<FSmartSurfaceUniform>()};
	// A set drops duplicates, so two types that shared an index would bring the count down to 11.
	// A type added to the list above raises the expected number with it.
	EXPECT_EQ(Indices.Num(), 12);

	// A freshly added stamp value blends like a default stamp until the stamp's are written.
	EXPECT_EQ(FHeightStamp().BlendMode, EVoxelHeightBlendMode::Max);
	// 100 is what a parameter holds once it has been added. When the parameter is absent, the
	// library getters answer 0 instead, so the two defaults must not be confused.
	EXPECT_EQ(FHeightStamp().Smoothness, 100.f);
	// Volume stamps start from Additive, where height stamps start from Max; the smoothness is the
	// same for both.
	EXPECT_EQ(FVolumeStamp().BlendMode, EVoxelVolumeBlendMode::Additive);
	EXPECT_EQ(FVolumeStamp().Smoothness, 100.f);
}
