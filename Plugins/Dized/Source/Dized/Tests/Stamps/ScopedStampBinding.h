#pragma once

#include "CoreMinimal.h"
#include "Stamps/VoxelStampManager.h"

// A test's binding to a stamp manager's or layer list's OnChanged, removed when the binding goes
// out of scope. A manager outlives its world until the singleton registry's next tick, and any
// flush of all managers may still broadcast from it: a lambda capturing the test's locals or
// fixture must not stay bound after the test.
//
//     int32 NumFlushes = 0;
//     const FScopedStampBinding Binding(Manager(), [&] { NumFlushes++; });
//
// Game thread only, like the delegates it binds. An owner released first is left alone.
class FScopedStampBinding
{
public:
	template <typename LambdaType>
	FScopedStampBinding(FVoxelStampManager& Manager, LambdaType&& Lambda)
	{
		Bind(StaticCastSharedRef<FVoxelStampManager>(Manager.AsShared()), Forward<LambdaType>(Lambda));
	}
	template <typename LambdaType>
	FScopedStampBinding(const TSharedRef<FVoxelStampLayerList>& List, LambdaType&& Lambda)
	{
		Bind(List, Forward<LambdaType>(Lambda));
	}
	~FScopedStampBinding()
	{
		if (Unbind)
		{
			Unbind();
		}
	}
	FScopedStampBinding(const FScopedStampBinding&) = delete;
	FScopedStampBinding& operator=(const FScopedStampBinding&) = delete;

private:
	TFunction<void()> Unbind;

	template <typename OwnerType, typename LambdaType>
	void Bind(const TSharedRef<OwnerType>& Owner, LambdaType&& Lambda)
	{
		const FDelegateHandle Handle = Owner->OnChanged.AddLambda(Forward<LambdaType>(Lambda));
		Unbind = [WeakOwner = TWeakPtr<OwnerType>(Owner), Handle]
		{
			if (const TSharedPtr<OwnerType> Pinned = WeakOwner.Pin())
			{
				Pinned->OnChanged.Remove(Handle);
			}
		};
	}
};
