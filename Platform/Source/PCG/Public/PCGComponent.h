#pragma once

#include "CoreMinimal.h"
#include "Components/ActorComponent.h"
#include "PCGComponent.generated.h"

// The component that runs a procedural graph for its actor. The stand-in runs no graph: it keeps
// whether a generation is in flight, which a test sets, so that code waiting for generation can
// be tried.
UCLASS()
class UPCGComponent : public UActorComponent
{
	GENERATED_BODY()

public:
	// A generation task of this component is scheduled or running.
	bool IsGenerating() const { return bGenerating; }
	// Stand-in only: what the procedural scheduler would report.
	void SetGeneratingForTesting(bool bInGenerating) { bGenerating = bInGenerating; }

private:
	bool bGenerating = false;
};
