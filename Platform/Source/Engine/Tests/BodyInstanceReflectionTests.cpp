/*
 * Checks that FBodyInstance can be used through reflection: that it is found under its script
 * path, that a property reaches the member behind it, and that a reflected copy is complete. Both
 * tests get the structure from TBaseStructure and compare what reflection sees or writes with what
 * the body's own setters and getters say.
 */
#include "PhysicsEngine/BodyInstance.h"
#include "UObject/Class.h"
#include "UObject/UnrealType.h"
#include "UObject/UObjectGlobals.h"

#include <cstring>
#include <gtest/gtest.h>

TEST(BodyInstanceReflection, RegisteredUnderTheEngineName)
{
	UScriptStruct* Struct = TBaseStructure<FBodyInstance>::Get();
	ASSERT_NE(Struct, nullptr);
	EXPECT_EQ(Struct->GetPathName(), TEXT("/Script/Engine.BodyInstance"));
	// The lookup by path must give the very same object, so that there is one description of the
	// structure and not two.
	EXPECT_EQ(FindObject<UScriptStruct>(TEXT("/Script/Engine.BodyInstance")), Struct);
	// Code that allocates or steps over instances by reflection relies on this size; a smaller one
	// would make neighbours overlap.
	EXPECT_EQ(Struct->GetStructureSize(), int32(sizeof(FBodyInstance)));

	const FByteProperty* CollisionEnabled = CastField<FByteProperty>(Struct->FindPropertyByName(TEXT("CollisionEnabled")));
	ASSERT_NE(CollisionEnabled, nullptr);
	EXPECT_EQ(CollisionEnabled->Enum, StaticEnum<ECollisionEnabled::Type>());
	ASSERT_NE(CastField<FNameProperty>(Struct->FindPropertyByName(TEXT("CollisionProfileName"))), nullptr);

	FBodyInstance Body;
	Body.SetCollisionEnabled(ECollisionEnabled::ProbeOnly);
	// The value is written by the setter and read as a raw byte at the property's offset, so a
	// wrong offset or width would show here.
	EXPECT_EQ(*CollisionEnabled->ContainerPtrToValuePtr<uint8>(&Body), uint8(ECollisionEnabled::ProbeOnly));
}

// A reflected copy is the structure's own: the settings the reflection does not name come along.
TEST(BodyInstanceReflection, CopiesEverySetting)
{
	FBodyInstance Source;
	Source.SetCollisionEnabled(ECollisionEnabled::QueryOnly);
	Source.SetObjectType(ECC_Pawn);
	FCollisionResponseContainer Responses;
	Responses.SetResponse(ECC_Camera, ECR_Overlap);
	Source.SetResponseToChannels(Responses);
	Source.SetWalkableSlopeOverride(FWalkableSlopeOverride(WalkableSlope_Unwalkable, 10.f));
	Source.SetCollisionProfileName(FName(TEXT("Custom2")));

	FBodyInstance Destination;
	TBaseStructure<FBodyInstance>::Get()->CopyScriptStruct(&Destination, &Source);
	EXPECT_EQ(Destination.GetCollisionEnabled(), ECollisionEnabled::QueryOnly);
	EXPECT_EQ(Destination.GetObjectType(), ECC_Pawn);
	// The whole array is compared, so the channels left at their default count as much as the
	// camera channel that was changed.
	EXPECT_EQ(std::memcmp(Destination.GetResponseToChannels().EnumArray, Responses.EnumArray, sizeof(Responses.EnumArray)), 0);
	EXPECT_EQ(Destination.GetWalkableSlopeOverride().GetWalkableSlopeBehavior(), WalkableSlope_Unwalkable);
	EXPECT_EQ(Destination.GetCollisionProfileName(), FName(TEXT("Custom2")));
}
