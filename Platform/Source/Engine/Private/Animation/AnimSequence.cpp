/*
 * Stores one raw key track per bone name and samples a bone's local transform at a given time. The
 * lookup starts from the reference pose, finds the bone's track by name, turns the time into two
 * keys and a blend, and replaces the parts that have keys. TrackBoneNames and RawTracks share one
 * index, so they must grow together.
 */
#include "Animation/AnimSequence.h"

namespace
{
	// The two keys around a time and the blend between them.
	struct FKeyBlend
	{
		int32 Key0 = 0;
		int32 Key1 = 0;
		float Alpha = 0.0f;
	};

	// Time 0.25 of length 1.0 with 11 keys gives position 2.5: keys 2 and 3, alpha 0.5. At the end
	// both keys are 10 and alpha is 0.
	FKeyBlend FindKeys(double Time, double Length, int32 NumKeys)
	{
		FKeyBlend Blend;
		if (NumKeys <= 1 || !(Length > 0.0))
		{
			return Blend;
		}
		const double Position = FMath::Clamp(Time / Length, 0.0, 1.0) * double(NumKeys - 1);
		Blend.Key0 = FMath::Min(int32(FMath::FloorToDouble(Position)), NumKeys - 1);
		Blend.Key1 = FMath::Min(Blend.Key0 + 1, NumKeys - 1);
		Blend.Alpha = float(Position - double(Blend.Key0));
		return Blend;
	}

	template<typename T>
	bool Sample(const TArray<T>& Keys, const FKeyBlend& Blend, T& Out)
	{
		if (Keys.IsEmpty())
		{
			return false;
		}
		// A track may hold fewer keys than the sequence; with a single key both indices clamp to 0
		// and the value is constant.
		const T& A = Keys[FMath::Min(Blend.Key0, Keys.Num() - 1)];
		const T& B = Keys[FMath::Min(Blend.Key1, Keys.Num() - 1)];
		if constexpr (std::is_same_v<T, FQuat4f>)
		{
			Out = FQuat4f::Slerp(A, B, Blend.Alpha);
		}
		else
		{
			Out = A + (B - A) * Blend.Alpha;
		}
		return true;
	}
}

void UAnimSequence::AddBoneTrack(FName BoneName, const FRawAnimSequenceTrack& Track)
{
	const int32 Existing = TrackBoneNames.IndexOfByKey(BoneName);
	if (Existing != INDEX_NONE)
	{
		// Replacing in place keeps the names unique and the indices stable.
		RawTracks[Existing] = Track;
		return;
	}
	TrackBoneNames.Add(BoneName);
	RawTracks.Add(Track);
}

void UAnimSequence::GetBoneTransform(FTransform& OutAtom, FSkeletonPoseBoneIndex BoneIndex, const FAnimExtractContext& ExtractionContext, bool bUseRawData) const
{
	OutAtom = FTransform::Identity;
	if (!Skeleton)
	{
		return;
	}
	const FReferenceSkeleton& RefSkeleton = Skeleton->GetReferenceSkeleton();
	const int32 Bone = BoneIndex.GetInt();
	if (Bone < 0 || Bone >= RefSkeleton.GetNum())
	{
		return;
	}
	OutAtom = RefSkeleton.GetRefBonePose()[Bone];
	const int32 TrackIndex = TrackBoneNames.IndexOfByKey(RefSkeleton.GetBoneName(Bone));
	if (TrackIndex == INDEX_NONE)
	{
		return;
	}
	const FRawAnimSequenceTrack& Track = RawTracks[TrackIndex];
	const FKeyBlend Blend = FindKeys(ExtractionContext.CurrentTime, SequenceLength, NumberOfKeys);
	FVector3f Position;
	if (Sample(Track.PosKeys, Blend, Position))
	{
		OutAtom.SetTranslation(FVector(Position));
	}
	FQuat4f Rotation;
	if (Sample(Track.RotKeys, Blend, Rotation))
	{
		OutAtom.SetRotation(FQuat(Rotation));
	}
	FVector3f Scale;
	if (Sample(Track.ScaleKeys, Blend, Scale))
	{
		OutAtom.SetScale3D(FVector(Scale));
	}
}
