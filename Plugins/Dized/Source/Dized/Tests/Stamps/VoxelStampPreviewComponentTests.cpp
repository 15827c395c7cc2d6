/*
 * Checks the bounds that stamp preview components take from the stamp component they are attached
 * to, and the fixed setup of the mesh preview. The fixture attaches a dummy preview to a raised
 * stamp component; the tests then set a box stamp, flush so that its runtime exists, and ask the
 * preview for its box. Missing and failed runtimes are covered too, as are the bounds the stamp
 * component computes for itself.
 */
#include "StampComponentTestTypes.h"
#include "StampComponentTestUtilities.h"

#include "Containers/Ticker.h"
#include "Materials/MaterialInterface.h"
#include "Stamps/VoxelStampPreviewComponents.h"

namespace
{
	class FStampPreviewTest : public FStampComponentTest
	{
	protected:
		UVoxelStampDummyPreviewComponent* Preview = nullptr;

		void SetUp() override
		{
			FStampComponentTest::SetUp();
			Preview = NewObject<UVoxelStampDummyPreviewComponent>(Actor);
			ASSERT_TRUE(Preview->AttachToComponent(Component, FAttachmentTransformRules::KeepRelativeTransform));
			// The height of 1000 separates world bounds from local ones: a result that ignored the
			// component's transform would be centered on Z 0.
			Component->SetWorldLocation(FVector(0, 0, 1000));
		}
		void SetBoxStamp(const FVector& Extent, const bool bFail = false) const
		{
			FStampComponentTestBoxStamp Stamp;
			Stamp.Extent = Extent;
			Stamp.bFailInitialize = bFail;
			Component->SetStamp(Stamp);
			// Without the flush a preview asked right away could still see the runtime of the
			// previous stamp, or none.
			Flush();
		}
		FBox PreviewBox() const
		{
			// Computes the box afresh instead of reading the cached Bounds, so the result does not
			// depend on whether the component has refreshed them.
			return Preview->CalcBounds(Component->GetComponentTransform()).GetBox();
		}
	};
}

TEST_F(FStampPreviewTest, AHeightStampsZRangeIsGuessedFromItsExtent)
{
	struct FCase
	{
		FVector Extent;
		double MinZ;
		double MaxZ;
	};
	// The extent's own Z of 7 must not show up in the result. For 500 and 300 the guess is their
	// mean, 400; for 50000 and 50000 it stops at 10000.
	const FCase Cases[] = {
		{FVector(500, 300, 7), -400, 400},
		{FVector(50000, 50000, 7), -10000, 10000},
	};
	for (const FCase& Case : Cases)
	{
		SetBoxStamp(Case.Extent);
		const FBox Box = PreviewBox();
		EXPECT_NEAR(Box.Min.X, -Case.Extent.X, 1e-6);
		EXPECT_NEAR(Box.Max.Y, Case.Extent.Y, 1e-6);
		EXPECT_NEAR(Box.Min.Z, 1000 + Case.MinZ, 1e-6) << Case.Extent.X;
		EXPECT_NEAR(Box.Max.Z, 1000 + Case.MaxZ, 1e-6) << Case.Extent.X;
	}
}

TEST_F(FStampPreviewTest, WithoutAStampComponentParentOrRuntimeItHasTheBaseBounds)
{
	// The qualified call bypasses the preview's override and gives the plain primitive bounds to
	// compare with.
	const FBoxSphereBounds Base = Preview->UPrimitiveComponent::CalcBounds(Component->GetComponentTransform());

	USceneComponent* Plain = NewObject<USceneComponent>(Actor);
	Preview->AttachToComponent(Plain, FAttachmentTransformRules::KeepRelativeTransform);
	EXPECT_EQ(PreviewBox(), Preview->UPrimitiveComponent::CalcBounds(Component->GetComponentTransform()).GetBox());

	Preview->AttachToComponent(Component, FAttachmentTransformRules::KeepRelativeTransform);
	Component->SetVisibility(false);
	SetBoxStamp(FVector(500, 300, 50));
	EXPECT_EQ(PreviewBox(), Base.GetBox()) << "an unregistered stamp has no runtime";
	Component->SetVisibility(true);
	// Showing the component again does not register the stamp at once; that happens on a tick of
	// the core ticker.
	FTSTicker::GetCoreTicker().Tick(0.f);
	// Reads the cached Bounds, not CalcBounds, so it passes only if the preview's bounds were
	// refreshed after the registration.
	EXPECT_NEAR(Preview->Bounds.GetBox().Max.Y, 300, 1e-6) << "asked again once the stamp is registered";
}

TEST_F(FStampPreviewTest, AFailedRuntimeGivesAZeroSizePreviewAtTheComponent)
{
	SetBoxStamp(FVector(500, 300, 7), true);
	const FBox Box = PreviewBox();
	EXPECT_EQ(Box.Min, FVector(0, 0, 1000));
	EXPECT_EQ(Box.Max, FVector(0, 0, 1000));
}

TEST_F(FStampPreviewTest, GetStampBoundsUsesATemporaryRuntimeWhenUnregistered)
{
	SetBoxStamp(FVector(500, 300, 50));
	FBox Bounds;
	// False asks for local bounds: the top is at 50, without the component's height of 1000.
	ASSERT_TRUE(Component->GetStampBounds(false, Bounds));
	EXPECT_EQ(Bounds.Max, FVector(500, 300, 50));

	Component->SetVisibility(false);
	ASSERT_FALSE(Component->GetStamp().IsRegistered());
	// A yaw of 90 degrees swaps the horizontal extents, so 500 by 300 becomes 300 by 500. In world
	// space the top is at 1000 + 50 = 1050.
	Component->SetWorldRotation(FRotator(0, 90, 0));
	ASSERT_TRUE(Component->GetStampBounds(true, Bounds));
	EXPECT_NEAR(Bounds.Max.X, 300, 1e-6) << "rotated by the component, then axis-aligned";
	EXPECT_NEAR(Bounds.Max.Y, 500, 1e-6);
	EXPECT_NEAR(Bounds.Max.Z, 1050, 1e-6);
}

TEST(VoxelStampMeshPreviewTest, DrawsEverySlotInvisibleWithoutNaniteOrCollision)
{
	UVoxelStampMeshPreviewComponent* Preview = NewObject<UVoxelStampMeshPreviewComponent>();
	EXPECT_TRUE(Preview->bDisallowNanite);
	EXPECT_EQ(Preview->GetCollisionEnabled(), ECollisionEnabled::NoCollision);
	ASSERT_EQ(Preview->OverrideMaterials.Num(), 32);
	ASSERT_TRUE(Preview->OverrideMaterials[0]);
	EXPECT_EQ(Preview->OverrideMaterials[0]->GetName(), TEXT("M_Shader_SimpleTranslucent_Invis"));
	// Together with slot 0 this checks both ends of the 32 overrides.
	EXPECT_EQ(Preview->OverrideMaterials[31], Preview->OverrideMaterials[0]);
}
