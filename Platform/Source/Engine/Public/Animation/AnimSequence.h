#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"
#include "Animation/Skeleton.h"
#include "AnimSequence.generated.h"

// Where and how a pose is read from a sequence.
struct FAnimExtractContext
{
	explicit FAnimExtractContext(double InCurrentTime = 0.0, bool InbExtractRootMotion = false)
		: CurrentTime(InCurrentTime)
		, bExtractRootMotion(InbExtractRootMotion)
	{
	}

	double CurrentTime;
	bool bExtractRootMotion;
};

// The keys of one bone, sampled evenly over the sequence. An empty key list holds its reference
// pose value; a single key holds for the whole sequence.
struct FRawAnimSequenceTrack
{
	TArray<FVector3f> PosKeys;
	TArray<FQuat4f> RotKeys;
	TArray<FVector3f> ScaleKeys;
};

// An animation as raw keys per bone: no compression, curves or notifies. Evaluation is linear
// between keys (rotations along the shorter arc), clamped to the sequence.
UCLASS()
class UAnimSequence : public UObject
{
	GENERATED_BODY()

public:
	USkeleton* GetSkeleton() const { return Skeleton; }
	void SetSkeleton(USkeleton* NewSkeleton) { Skeleton = NewSkeleton; }
	double GetPlayLength() const { return SequenceLength; }

	// The bone's transform relative to its parent at the context's time. Bones without a track
	// take their reference pose; root motion is not extracted (the root is read like any bone).
	void GetBoneTransform(FTransform& OutAtom, FSkeletonPoseBoneIndex BoneIndex, const FAnimExtractContext& ExtractionContext, bool bUseRawData) const;

	// Adds or replaces the track of a skeleton bone.
	void AddBoneTrack(FName BoneName, const FRawAnimSequenceTrack& Track);

	double SequenceLength = 1.0;
	// Keys over the sequence, the first at 0 and the last at SequenceLength.
	int32 NumberOfKeys = 1;

private:
	UPROPERTY()
	TObjectPtr<USkeleton> Skeleton;

	TArray<FName> TrackBoneNames;
	TArray<FRawAnimSequenceTrack> RawTracks;
};
