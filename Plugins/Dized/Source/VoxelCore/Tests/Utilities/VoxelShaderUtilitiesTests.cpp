/*
 * Checks two shader decisions against small tables: whether a material's shaders compile for its
 * packed flags, and whether a platform supports, or may support, barycentrics. The second test
 * drives its answers through process-wide state, the platform's info and the RHI globals, so it
 * saves both values first and puts them back after the loop.
 */
#include "Utilities/VoxelShaderUtilities.h"
#include "DataDrivenShaderPlatformInfo.h"
#include "MaterialShaderType.h"
#include "RHIGlobals.h"

#include <gtest/gtest.h>

TEST(VoxelShaderUtilities, MaterialShadersCompileForEitherVoxelUsageFlag)
{
	const struct
	{
		// The rows cast 1 to uint64 because shifting a plain int by 49 is undefined.
		uint64 PackedFlags;
		bool bExpected;
	} Cases[] = {
		{0, false},
		{uint64(1) << 1, true},
		{uint64(1) << 49, true},
		{(uint64(1) << 1) | (uint64(1) << 49), true},
		// The neighbouring bits, and every other bit at once, are other usages.
		{uint64(1) << 0, false},
		{uint64(1) << 2, false},
		{uint64(1) << 48, false},
		{uint64(1) << 50, false},
		{~((uint64(1) << 1) | (uint64(1) << 49)), false},
	};
	for (const auto& Case : Cases)
	{
		FMaterialShaderPermutationParameters Parameters;
		Parameters.MaterialParameters.PackedFlags = Case.PackedFlags;
		// On failure the flags print in hexadecimal, so bit 49 alone reads 2000000000000.
		EXPECT_EQ(FVoxelUtilities::ShouldCompileForMaterial(Parameters), Case.bExpected) << std::hex << Case.PackedFlags;
	}
}

TEST(VoxelShaderUtilities, BarycentricsFollowThePlatformsCapabilityAndTheRunningDevice)
{
	const EShaderPlatform Platform = SP_VULKAN_SM6;
	const ERHIFeatureSupport PreviousSupport = FDataDrivenShaderPlatformInfo::GetSupportsBarycentricsSemantic(Platform);
	const bool bPreviousDevice = GRHIGlobals.SupportsBarycentricsSemantic;
	const struct
	{
		ERHIFeatureSupport Support;
		bool bDevice;
		bool bSupports;
		bool bMaySupport;
	} Cases[] = {
		{ERHIFeatureSupport::Unsupported, false, false, false},
		// A device's report does not make a platform that never reads them read them.
		{ERHIFeatureSupport::Unsupported, true, false, false},
		{ERHIFeatureSupport::RuntimeDependent, false, false, true},
		{ERHIFeatureSupport::RuntimeDependent, true, true, true},
		{ERHIFeatureSupport::RuntimeGuaranteed, false, true, true},
		{ERHIFeatureSupport::RuntimeGuaranteed, true, true, true},
	};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(testing::Message() << "support " << int32(Case.Support) << ", device " << Case.bDevice);
		// Both inputs are set on every pass, so no row depends on the one before it.
		// RuntimeDependent without the device gives false below, then true, the one row where the
		// two answers differ.
		FDataDrivenShaderPlatformInfo::SetSupportsBarycentricsSemantic(Platform, Case.Support);
		GRHIGlobals.SupportsBarycentricsSemantic = Case.bDevice;
		EXPECT_EQ(FVoxelUtilities::PlatformSupportsBarycentrics(Platform), Case.bSupports);
		EXPECT_EQ(FVoxelUtilities::PlatformMaySupportBarycentrics(Platform), Case.bMaySupport);
	}
	// The checks above are EXPECT, which carry on after a failure; an ASSERT would return early
	// and leave the last row's values to later tests.
	FDataDrivenShaderPlatformInfo::SetSupportsBarycentricsSemantic(Platform, PreviousSupport);
	GRHIGlobals.SupportsBarycentricsSemantic = bPreviousDevice;
}
