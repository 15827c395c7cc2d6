#pragma once

#include "CoreMinimal.h"
#include "Blending/AutoBlendOption.h"
#include "Kismet/BlueprintFunctionLibrary.h"
#include "MeshBlendBPLibrary.generated.h"

class AActor;
class UStaticMesh;

// Blueprint control of mesh blending: the size-class tags of actors and the blend user data of
// meshes, and asking the world's activator to redo an actor. A change to an actor's tags is
// followed by a hard refresh through the activator when the world has one. Every function accepts
// null and then does nothing. Game thread.
UCLASS()
class MESHBLEND_API UMeshBlendBPLibrary : public UBlueprintFunctionLibrary
{
	GENERATED_BODY()

public:
	UFUNCTION(BlueprintCallable, Category = "MeshBlend")
	static void ClearBlendOptionFromActor(AActor* Actor);

	UFUNCTION(BlueprintCallable, Category = "MeshBlend")
	static void ClearBlendUserDataFromMesh(UStaticMesh* Mesh);

	UFUNCTION(BlueprintCallable, Category = "MeshBlend")
	static void DisableBlendOnActor(AActor* Actor);

	UFUNCTION(BlueprintCallable, Category = "MeshBlend")
	static void RefreshBlendOnActor(AActor* Actor, bool bSoftReset);

	// Leaves the option's tag as the actor's only size-class tag.
	UFUNCTION(BlueprintCallable, Category = "MeshBlend")
	static void SetBlendOptionOnActor(AActor* Actor, EAutoBlendOption NewBlendOption);

	UFUNCTION(BlueprintCallable, Category = "MeshBlend")
	static void SetBlendUserDataOnMesh(UStaticMesh* Mesh, EAutoBlendOption NewBlendOption);
};
