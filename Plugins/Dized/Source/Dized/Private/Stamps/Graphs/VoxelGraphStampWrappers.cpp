/*
 * Turns the stamp reference set on a graph pin into a wrapper around a stamp runtime built from
 * it. The height and the volume ops differ only in the types they pass to one shared template. The
 * type each op exposes is the same instanced ref type its MakeRuntimeValue accepts, so the two
 * must be changed together.
 */
#include "Stamps/Graphs/VoxelGraphStampWrappers.h"
#include "Stamps/VoxelStampRef.h"
#include "PinValues/VoxelPinValue.h"

namespace
{
	// Flag 512 has no name among the usages this module knows; it is reported as the wrappers
	// always have.
	constexpr uint32 WrapperUsage = uint32(EVoxelPinValueOpsUsage::GetExposedType | EVoxelPinValueOpsUsage::MakeRuntimeValue | EVoxelPinValueOpsUsage::HasPinDefaultValue) | 512u;

	// Failures come out in two ways. A value of another struct type gives an empty runtime value,
	// while an invalid ref or an unusable runtime still gives a wrapper, with Runtime left at its
	// default. Readers of the wrapper have to expect that.
	template <typename WrapperType, typename RefType, typename RuntimeType>
	FVoxelRuntimePinValue MakeWrapper(const FVoxelPinValue& Value)
	{
		if (!Value.IsUniformStruct(RefType::StaticStruct()))
		{
			return {};
		}
		WrapperType Wrapper;
		const RefType& Ref = Value.Get<RefType>();
		if (Ref.IsValid())
		{
			const TSharedPtr<FVoxelStampRuntime> Runtime = FVoxelStampRuntime::Create(*Ref.GetStamp(), {}, {}, FVector::ZeroVector);
			// StaticCastSharedPtr checks nothing at run time, so the struct test has to come
			// before the cast.
			if (Runtime && !Runtime->bFailed && Runtime->GetStruct()->IsChildOf(RuntimeType::StaticStruct()))
			{
				Wrapper.Runtime = StaticCastSharedPtr<const RuntimeType>(Runtime);
			}
		}
		return FVoxelRuntimePinValue::Make(Wrapper);
	}
}

EVoxelPinValueOpsUsage FVoxelPinValueOps_FVoxelHeightGraphStampWrapper::GetUsage() const
{
	return EVoxelPinValueOpsUsage(WrapperUsage);
}

FVoxelPinType FVoxelPinValueOps_FVoxelHeightGraphStampWrapper::GetExposedType() const
{
	return FVoxelPinType::Make<FVoxelHeightInstancedStampRef>();
}

FVoxelRuntimePinValue FVoxelPinValueOps_FVoxelHeightGraphStampWrapper::MakeRuntimeValue(const FVoxelPinValue& Value, const FVoxelPinValueContext& Context) const
{
	return MakeWrapper<FVoxelHeightGraphStampWrapper, FVoxelHeightInstancedStampRef, FVoxelHeightStampRuntime>(Value);
}

EVoxelPinValueOpsUsage FVoxelPinValueOps_FVoxelVolumeGraphStampWrapper::GetUsage() const
{
	return EVoxelPinValueOpsUsage(WrapperUsage);
}

FVoxelPinType FVoxelPinValueOps_FVoxelVolumeGraphStampWrapper::GetExposedType() const
{
	return FVoxelPinType::Make<FVoxelVolumeInstancedStampRef>();
}

FVoxelRuntimePinValue FVoxelPinValueOps_FVoxelVolumeGraphStampWrapper::MakeRuntimeValue(const FVoxelPinValue& Value, const FVoxelPinValueContext& Context) const
{
	return MakeWrapper<FVoxelVolumeGraphStampWrapper, FVoxelVolumeInstancedStampRef, FVoxelVolumeStampRuntime>(Value);
}
