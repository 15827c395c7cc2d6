/*
 * Pins the defaults of the LOD volume, the camera invoker and the quality struct, then the
 * reflected names and the custom version that saved data depends on. Plain objects suffice:
 * nothing is registered with a world.
 */
#include "Invokers/VoxelCameraInvokerComponent.h"
#include "Invokers/VoxelLODQuality.h"
#include "Invokers/VoxelLODVolumeComponent.h"

#include "Serialization/MemoryWriter.h"
#include "Startup/DizedCustomVersions.h"

#include <gtest/gtest.h>

TEST(VoxelInvokerComponentTest, NewComponentsHaveTheirDefaultsAndNoCollision)
{
	const UVoxelLODVolumeComponent* Volume = NewObject<UVoxelLODVolumeComponent>();
	EXPECT_TRUE(Volume->bEnabled);
	EXPECT_EQ(Volume->Type, EVoxelLODInvokerType::Sphere);
	EXPECT_EQ(Volume->SphereRadius, 1000.0f);
	EXPECT_EQ(Volume->MinLOD, 0);
	EXPECT_EQ(Volume->BoxExtent, FVector(1000.0, 1000.0, 1000.0));
	EXPECT_EQ(Volume->ShapeColor, FColor(223, 149, 157, 255));
	EXPECT_EQ(Volume->LineThickness, 0.0f);
	EXPECT_FALSE(Volume->bDrawOnlyIfSelected);
	EXPECT_EQ(Volume->PositionPrecision, 100.0f);
	EXPECT_EQ(Volume->RotationPrecision, 1.0f);
	EXPECT_EQ(Volume->GetCollisionEnabled(), ECollisionEnabled::NoCollision);

	const UVoxelCameraInvokerComponent* Camera = NewObject<UVoxelCameraInvokerComponent>();
	EXPECT_TRUE(Camera->bEnabled);
	EXPECT_EQ(Camera->PositionPrecision, 100.0f);
	EXPECT_EQ(Camera->GetCollisionEnabled(), ECollisionEnabled::NoCollision);

	const FVoxelLODQuality Quality;
	EXPECT_EQ(Quality.GameQuality, FFloatInterval(1.0f, 1.0f));
	EXPECT_EQ(Quality.EditorQuality, FFloatInterval(1.0f, 1.0f));
	EXPECT_FALSE(Quality.bAlwaysUseGameQuality);
	// Guards the width of the underlying type, which a change to uint8 would shrink to one byte.
	EXPECT_EQ(sizeof(EVoxelLODInvokerType), 4u);
}

TEST(VoxelInvokerComponentTest, ReflectionNamesAndSerializationDeclareTheVoxelVersions)
{
	// Reflection names leave out the F and U prefixes. Assets refer to types by these names, so a
	// rename needs a redirect.
	EXPECT_EQ(FVoxelLODQuality::StaticStruct()->GetName(), TEXT("VoxelLODQuality"));
	EXPECT_EQ(UVoxelLODVolumeComponent::StaticClass()->GetName(), TEXT("VoxelLODVolumeComponent"));
	EXPECT_TRUE(UVoxelCameraInvokerComponent::StaticClass()->IsChildOf(UPrimitiveComponent::StaticClass()));

	TArray<uint8> Bytes;
	// The second argument makes the archive persistent, as it is when saving to disk.
	FMemoryWriter Writer(Bytes, true);
	NewObject<UVoxelLODVolumeComponent>()->Serialize(Writer);
	// The writer knows this version only if Serialize declared it through UsingCustomVersion, so
	// dropping that call fails here.
	EXPECT_EQ(Writer.CustomVer(FDizedCustomVersion::GUID), int32(FDizedCustomVersion::LatestVersion));
}
