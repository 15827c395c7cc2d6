/*
 * Checks which collision settings make two bodies compare as different and which of them a copy
 * transfers. CollisionChanges lists single edits with the expected copy result; the test applies
 * each to a default body, compares it with an untouched one in both argument orders, copies, and
 * compares again. Enabled state and channel responses carry over, while object type, slope
 * override, material override and profile name do not.
 */
#include "Utilities/VoxelBodyInstanceUtilities.h"
#include "PhysicalMaterials/PhysicalMaterial.h"
#include "PhysicsEngine/BodyInstance.h"
#include "UObject/UObjectGlobals.h"

#include <functional>
#include <vector>
#include <gtest/gtest.h>

namespace
{
	struct FCollisionChange
	{
		const char* What;
		std::function<void(FBodyInstance&)> Change;
		// Whether copying the collision settings carries the change over.
		bool bCopied;
	};

	std::vector<FCollisionChange> CollisionChanges()
	{
		// The lambda below captures this pointer by value because it runs after the function has
		// returned.
		UPhysicalMaterial* const Material = NewObject<UPhysicalMaterial>();
		return {
			{"collision enabled", [](FBodyInstance& Body) { Body.SetCollisionEnabled(ECollisionEnabled::QueryOnly); }, true},
			{"one channel's response", [](FBodyInstance& Body)
				{
					// The container is read, edited and written back whole, so the other channels
					// keep their responses and a single slot differs.
					FCollisionResponseContainer Responses = Body.GetResponseToChannels();
					Responses.SetResponse(ECC_Camera, ECR_Overlap);
					Body.SetResponseToChannels(Responses);
				}, true},
			{"the last slot of the response block", [](FBodyInstance& Body)
				{
					FCollisionResponseContainer Responses = Body.GetResponseToChannels();
					// The highest slot exposes a comparison or copy that ends one element early.
					Responses.EnumArray[FCollisionResponseContainer::NumSlots - 1] = ECR_Ignore;
					Body.SetResponseToChannels(Responses);
				}, true},
			{"object type", [](FBodyInstance& Body) { Body.SetObjectType(ECC_Pawn); }, false},
			{"walkable-slope behaviour", [](FBodyInstance& Body) { Body.SetWalkableSlopeOverride(FWalkableSlopeOverride(WalkableSlope_Unwalkable, 0.f)); }, false},
			{"walkable-slope angle", [](FBodyInstance& Body) { Body.SetWalkableSlopeOverride(FWalkableSlopeOverride(WalkableSlope_Default, 30.f)); }, false},
			{"physical-material override", [Material](FBodyInstance& Body) { Body.PhysMaterialOverride = Material; }, false},
			{"collision profile name", [](FBodyInstance& Body) { Body.SetCollisionProfileName(FName(TEXT("BlockAll"))); }, false},
		};
	}
}

TEST(VoxelBodyInstanceUtilities, EachCollisionSettingMakesBodiesDifferAndOnlyResponsesAndEnabledAreCopied)
{
	// Without this baseline, a comparison that returned false for everything would pass the checks
	// made before the copy.
	EXPECT_TRUE(FVoxelUtilities::BodyInstanceCollisionEqual(FBodyInstance(), FBodyInstance()));
	for (const FCollisionChange& Case : CollisionChanges())
	{
		SCOPED_TRACE(Case.What);
		FBodyInstance Source;
		Case.Change(Source);
		FBodyInstance Destination;
		EXPECT_FALSE(FVoxelUtilities::BodyInstanceCollisionEqual(Source, Destination));
		EXPECT_FALSE(FVoxelUtilities::BodyInstanceCollisionEqual(Destination, Source));

		// The destination comes first. Afterwards equality must match bCopied: a changed object
		// type, for instance, still tells the bodies apart.
		FVoxelUtilities::CopyBodyInstanceCollision(Destination, Source);
		EXPECT_EQ(FVoxelUtilities::BodyInstanceCollisionEqual(Source, Destination), Case.bCopied);
		EXPECT_EQ(Destination.GetCollisionEnabled(), Source.GetCollisionEnabled());
		EXPECT_EQ(Destination.GetResponseToChannels().GetResponse(ECC_Camera), Source.GetResponseToChannels().GetResponse(ECC_Camera));
	}
}
