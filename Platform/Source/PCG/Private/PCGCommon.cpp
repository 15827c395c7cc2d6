/*
 * Defines the default pin labels and the tag names for generated components and actors.
 */
#include "PCGCommon.h"

const FName PCGPinConstants::DefaultInputLabel = TEXT("In");
const FName PCGPinConstants::DefaultOutputLabel = TEXT("Out");
const FName PCGHelpers::DefaultPCGTag = TEXT("PCG Generated Component");
const FName PCGHelpers::DefaultPCGActorTag = TEXT("PCG Generated Actor");
