#pragma once

// The game's Blueprint helpers (UKavriFunctionLib) and the results they return. Stateless and
// null-safe; the pure math functions may run on any thread.

#include "CoreMinimal.h"
#include "Containers/EnumAsByte.h"
#include "Engine/EngineTypes.h"
#include "Kismet/BlueprintFunctionLibrary.h"
#include "UObject/UnrealType.h"
#include "KavriFunctionLib.generated.h"

class AActor;
class UAnimSequence;
class UMaterialInterface;
class USkeletalMeshComponent;
class USplineComponent;
class UStaticMesh;

USTRUCT(BlueprintType)
struct FGerstnerResult
{
	GENERATED_BODY()

	UPROPERTY(BlueprintReadOnly)
	FVector Displacement = FVector::ZeroVector;

	UPROPERTY(BlueprintReadOnly)
	FVector Velocity = FVector::ZeroVector;

	// Points down for a flat sea: the tangent frame is crossed as T x B.
	UPROPERTY(BlueprintReadOnly)
	FVector Normal = FVector::ZeroVector;
};

USTRUCT(BlueprintType)
struct FClosestVectorResult
{
	GENERATED_BODY()

	UPROPERTY(BlueprintReadOnly)
	FVector Location = FVector::ZeroVector;

	// -1 when the array was empty.
	UPROPERTY(BlueprintReadOnly)
	int32 Index = -1;
};

// The game's Blueprint helpers. Stateless; every function is null-safe and returns its stated
// default on missing input. Game thread or any thread for the pure math functions.
UCLASS()
class UKavriFunctionLib : public UBlueprintFunctionLibrary
{
	GENERATED_BODY()

public:
	// Sixteen directional waves at the horizontal position (Z unused). A Wavelength of 0 or less
	// gives the flat sea: zero displacement and velocity, normal (0, 0, -1).
	UFUNCTION(BlueprintPure)
	static FGerstnerResult GetGerstnerWaterData(FVector WorldPos, float Time, float Speed, float Wavelength, float Steepness, float Intensity);

	// The wave that reaches TargetPos horizontally: three fixed-point steps back along the displacement.
	UFUNCTION(BlueprintPure)
	static FGerstnerResult GetAccurateWaterData(FVector TargetPos, float Time, float Speed, float Wavelength, float Steepness, float Intensity);

	// Rebuilds the actor's water: its own spline meshes are destroyed, then one spline mesh per
	// segment of the spline is attached to it, each with a dynamic instance of the material whose
	// "StartVel" and "EndVel" are the segment's end directions (scale Z in W) and "Freeze" is
	// 1 or 0. Nothing happens when an argument is missing.
	UFUNCTION(BlueprintCallable)
	static void AddWaterSplineMeshes(AActor* actor, USplineComponent* spline, UStaticMesh* mesh, UMaterialInterface* material, bool bCanFreeze);

	// Up to CountNeeded points inside the outline of the spline's control points in XY, at the
	// height of the first point, drawn by rejection from the C library generator within
	// 10 x CountNeeded tries; fewer when the outline covers little of its bounds.
	UFUNCTION(BlueprintCallable)
	static TArray<FVector> GetRandomPointsInSplineLoopXY(USplineComponent* SplineComp, int32 CountNeeded);

	// Even-odd crossing test in XY; false for an empty array.
	UFUNCTION(BlueprintCallable)
	static bool IsPointInSplineLoop(const FVector& TestPoint, const TArray<FVector>& Points);

	// Eight upper-case digits RRGGBBAA, no "#". Linear: clamped and rounded bytes; otherwise
	// R, G, B through the sRGB curve and A rounded linearly.
	UFUNCTION(BlueprintPure)
	static FString ColorToHex(FLinearColor InColor, bool bIsLinear);

	// An optional "#", then RGB, RRGGBB or RRGGBBAA (alpha 255 when absent); anything else gives
	// all zeros. Linear: byte / 255; otherwise R, G, B decoded from sRGB.
	UFUNCTION(BlueprintPure)
	static FLinearColor HexToColor(FString HexString, bool bIsLinear);

	// Binary property files: exactly the bytes of one value's serialisation (a structure writes
	// only its save-game members, as tagged properties), with object references and names as text.
	// A save goes through FFileHelper::SaveArrayToFile, so a failed save keeps the old file and a
	// successful one outlasts a power loss; the replaced file keeps its mode.
	// A load reads into a copy and changes the value only when the whole file was read without
	// error; objects named in the file are looked up, never loaded. Empty paths, directories and
	// files above MaxPropertyFileSize are refused (false). A file that is there and does not load
	// (too large, unreadable, corrupt, of another type) logs an error naming its path; a missing
	// file, a save not made yet, logs nothing.
	//
	// The Blueprint forms take a wildcard: AnyStruct is reflected as a placeholder, and the thunks
	// read the property and value the call frame actually holds. Both answer false when the
	// wildcard did not resolve.
	UFUNCTION(BlueprintCallable, CustomThunk, meta = (CustomStructureParam = "AnyStruct"))
	static bool SaveAnyPropertyToBinary(FString FullPath, const int32& AnyStruct);

	UFUNCTION(BlueprintCallable, CustomThunk, meta = (CustomStructureParam = "AnyStruct"))
	static bool LoadAnyPropertyFromBinary(FString FullPath, int32& AnyStruct);

	static bool SavePropertyToBinary(const FString& FullPath, const FProperty* Property, const void* Value);
	static bool LoadPropertyFromBinary(const FString& FullPath, const FProperty* Property, void* Value);
	static bool LoadPropertyFromBytes(const TArray<uint8>& Bytes, const FProperty* Property, void* Value);
	static constexpr int64 MaxPropertyFileSize = int64(256) << 20;

	// Asks for a screenshot of the next frame, without the interface, suffix or HDR; ".png" is
	// appended when the path has no extension. The size comes from the viewport.
	UFUNCTION(BlueprintCallable)
	static void OnTakeScreenshot(FString filePath, int32 width, int32 height);

	// Physics tweaks on one body or constraint of a skeletal mesh, found by bone or constraint
	// name (welded bodies resolve to the body they are welded into). Missing meshes, bodies and
	// constraints are skipped silently.

	// Linear drives on all three axes, angular drives on swing, twist and slerp.
	UFUNCTION(BlueprintCallable)
	static void SetConstraintDamping(USkeletalMeshComponent* targetMesh, FName constraintName, float linearStrength, float linearDamping, float linearMaxLimit, float angularStrength, float angularDamping, float angularMaxLimit);

	// The joint's position in its second body's frame.
	UFUNCTION(BlueprintCallable)
	static void SetConstraintPos(USkeletalMeshComponent* targetMesh, FName constraintName, FVector newPos);

	// Applied even when the scale is unchanged.
	UFUNCTION(BlueprintCallable)
	static void SetPhysicsBodyScale(USkeletalMeshComponent* targetMesh, FName boneName, FVector newScale);

	// Pushes the damping to the body and recomputes its mass.
	UFUNCTION(BlueprintCallable)
	static void SetSkelBodyDamping(USkeletalMeshComponent* targetMesh, FName boneName, float linearDamping, float angularDamping);

	// The collision of the body's first shape; nothing happens when it already has that state.
	UFUNCTION(BlueprintCallable)
	static void SetSkelBodyEnabled(USkeletalMeshComponent* targetMesh, FName boneName, TEnumAsByte<ECollisionEnabled::Type> newCollision);

	// The same for each name in order, skipping names without a body.
	UFUNCTION(BlueprintCallable)
	static void SetSkelBodyEnabledArray(USkeletalMeshComponent* targetMesh, const TArray<FName>& boneNames, TEnumAsByte<ECollisionEnabled::Type> newCollision);

	// Destroys the physics state and, when the mesh is registered, creates it again.
	UFUNCTION(BlueprintCallable)
	static void RecreatePhysState(USkeletalMeshComponent* targetMesh);

	// The bone's transform relative to its parent at Time, from the raw keys, without root
	// motion. Identity without a sequence, skeleton or such a bone.
	UFUNCTION(BlueprintPure)
	static FTransform GetBoneTransformAtTime(UAnimSequence* AnimSequence, FName BoneName, float Time);

	// Empties OutArray and releases its memory; no samples are taken.
	UFUNCTION(BlueprintCallable)
	static void BakeAnimationToTransformArray(UAnimSequence* AnimSequence, FName BoneName, int32 NumSamples, TArray<FTransform>& OutArray);

	// The project settings' ProjectVersion.
	UFUNCTION(BlueprintPure)
	static FString GetGameVersion();

	// Samples a run of transforms at Alpha in [0, 1]: translation and scale linearly, rotation
	// along the shorter arc. Empty gives the identity.
	UFUNCTION(BlueprintPure)
	static FTransform GetTransformFromCache(const TArray<FTransform>& TransformArray, float Alpha);

	// Ties keep the lower index.
	UFUNCTION(BlueprintCallable)
	static FClosestVectorResult FindClosestVectorInArray(const TArray<FVector>& VectorArray, FVector LocationToCheck);
};
