/*
 * Feeds hand-built mesh data to ValidateVoxelizedMeshData and checks both its verdict and its
 * error text. FMeshData starts out sound, and View() lends its vectors to the validator without
 * copying them. One test accepts that data and some variations of it; the other damages a fresh
 * copy per table row and looks for the expected words in the message.
 */
#include "VoxelizedMeshes/VoxelVoxelizedMeshDataValidation.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
	struct FMeshData
	{
		// The product, 4 * 5 * 6 = 120, has to match the length of Distances and Indices. The
		// smallest axis has 4 samples, just enough for tricubic sampling.
		VoxelKernels::int3 Size{4, 5, 6};
		int32 VoxelSize = 10;
		std::vector<float> Distances = std::vector<float>(4 * 5 * 6, 1.0f);
		std::vector<int32> Indices = std::vector<int32>(4 * 5 * 6, 2);
		int32 NumEntries = 3;
		// Each channel holds NumEntries values, so the valid indices are 0 to 2 and the fill value
		// 2 in Indices is the highest allowed.
		std::vector<int32> Channels = {3, 3};

		// The view points into the vectors, so take a new one after any change to their size; the
		// tests call View() again for each check.
		FVoxelVoxelizedMeshDataView View() const
		{
			FVoxelVoxelizedMeshDataView V;
			V.Size = Size;
			V.VoxelSize = VoxelSize;
			V.Distances = MakeConstArrayView(Distances.data(), int32(Distances.size()));
			V.MetadataIndices = MakeConstArrayView(Indices.data(), int32(Indices.size()));
			V.NumMetadataEntries = NumEntries;
			V.ChannelValueCounts = MakeConstArrayView(Channels.data(), int32(Channels.size()));
			return V;
		}
	};
}

TEST(VoxelVoxelizedMeshDataValidation, AcceptsSoundData)
{
	FMeshData Data;
	FString Error;
	EXPECT_TRUE(ValidateVoxelizedMeshData(Data.View(), true, Error)) << TCHAR_TO_UTF8(*Error);
	// Without metadata at all.
	Data.Indices.clear();
	// The channels have to go together with the indices, since channels without indices are
	// refused. NumEntries stays 3, which is accepted here.
	Data.Channels.clear();
	EXPECT_TRUE(ValidateVoxelizedMeshData(Data.View(), true, Error)) << TCHAR_TO_UTF8(*Error);
	// Three samples on an axis are enough for trilinear sampling only.
	FMeshData Thin;
	Thin.Size = {3, 5, 8};
	Thin.Distances.assign(3 * 5 * 8, 0.0f);
	Thin.Indices.assign(3 * 5 * 8, 0);
	EXPECT_TRUE(ValidateVoxelizedMeshData(Thin.View(), false, Error)) << TCHAR_TO_UTF8(*Error);
	EXPECT_FALSE(ValidateVoxelizedMeshData(Thin.View(), true, Error));
}

// Each bad case, with the words its message must carry.
TEST(VoxelVoxelizedMeshDataValidation, RefusesEachFault)
{
	struct FCase
	{
		const char* Name;
		void (*Break)(FMeshData&);
		bool bForTricubic;
		const TCHAR* Expected;
	};
	// The size cases leave the arrays at 120 elements, so the size message must appear although
	// the counts no longer match either: {2, 5, 6} would need 60. The 2048 cube has 2^33 samples,
	// more than an int32 can hold.
	const FCase Cases[] = {
		{"size below 3", [](FMeshData& D) { D.Size = {2, 5, 6}; }, false, TEXT("below 3 samples")},
		{"negative size", [](FMeshData& D) { D.Size = {4, -5, 6}; }, false, TEXT("below 3 samples")},
		{"size 3 for tricubic", [](FMeshData& D) { D.Size = {4, 5, 3}; }, true, TEXT("below 4 samples")},
		{"size above 2050 for tricubic", [](FMeshData& D) { D.Size = {2051, 4, 4}; }, true, TEXT("above 2050")},
		{"too many samples", [](FMeshData& D) { D.Size = {2048, 2048, 2048}; }, false, TEXT("the limit is")},
		{"zero voxel size", [](FMeshData& D) { D.VoxelSize = 0; }, false, TEXT("voxel size 0")},
		{"short distances", [](FMeshData& D) { D.Distances.pop_back(); }, false, TEXT("119 distances for 120 samples")},
		{"long distances", [](FMeshData& D) { D.Distances.push_back(0.0f); }, false, TEXT("121 distances")},
		{"short metadata indices", [](FMeshData& D) { D.Indices.resize(7); }, false, TEXT("7 metadata indices for 120 samples")},
		{"channels without indices", [](FMeshData& D) { D.Indices.clear(); }, false, TEXT("2 metadata channels but no metadata indices")},
		{"no metadata entries", [](FMeshData& D) { D.NumEntries = 0; }, false, TEXT("entry count 0")},
		{"short channel", [](FMeshData& D) { D.Channels[1] = 2; }, false, TEXT("channel 1 has 2 values for 3")},
		{"index past the values", [](FMeshData& D) { D.Indices[77] = 3; }, false, TEXT("index 3 of sample 77")},
		{"negative index", [](FMeshData& D) { D.Indices[119] = -1; }, false, TEXT("index -1 of sample 119")},
	};
	for (const FCase& Case : Cases)
	{
		FMeshData Data;
		Case.Break(Data);
		FString Error;
		EXPECT_FALSE(ValidateVoxelizedMeshData(Data.View(), Case.bForTricubic, Error)) << Case.Name;
		EXPECT_TRUE(Error.Contains(Case.Expected)) << Case.Name << ": " << TCHAR_TO_UTF8(*Error);
	}
}
