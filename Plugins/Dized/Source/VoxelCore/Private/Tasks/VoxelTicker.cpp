/*
 * Ticks registered objects on the game thread, both from the engine's core ticker and from
 * GVoxelOnTick. The manager owns one heap handle per ticker; a dying ticker only marks its handle
 * and a later pass frees it, so a ticker may die while a pass is running. The manager must exist
 * before the first game-thread ticker is made, and once it is destroyed, ticker destructors leave
 * their handles alone.
 */
#include "Tasks/VoxelTicker.h"

#include "Containers/Array.h"
#include "Containers/Ticker.h"
#include "CoreGlobals.h"
#include "Startup/VoxelCoreGlobals.h"

struct FVoxelTickerHandle
{
	FVoxelTicker* Ticker = nullptr;
	bool bDestroyed = false;
};

namespace
{
	class FVoxelTickerManager : public FTSTickerObjectBase
	{
	public:
		TArray<FVoxelTickerHandle*> Handles;
		FDelegateHandle OnTickHandle;

		FVoxelTickerManager()
		{
			OnTickHandle = GVoxelOnTick.AddLambda([this]
			{
				TickPass();
			});
		}

		~FVoxelTickerManager() override
		{
			GVoxelOnTick.Remove(OnTickHandle);
			for (FVoxelTickerHandle* Handle : Handles)
			{
				delete Handle;
			}
		}

		bool Tick(float DeltaTime) override
		{
			TickPass();
			// True keeps the core ticker calling.
			return true;
		}

		void TickPass()
		{
			check(IsInGameThread());
			// By index: tickers may be created or destroyed by the tickers we call.
			for (int32 Index = 0; Index < Handles.Num();)
			{
				FVoxelTickerHandle* Handle = Handles[Index];
				if (Handle->bDestroyed)
				{
					delete Handle;
					Handles.RemoveAtSwap(Index);
					// The last handle was swapped into this index, so it is looked at before
					// moving on.
					continue;
				}
				// The array may grow during this call, but Index stays valid, and a ticker added
				// now is reached in this same pass.
				Handle->Ticker->Tick();
				++Index;
			}
		}
	};

	FVoxelTickerManager* GVoxelTickerManager = nullptr;
}

FVoxelTicker::FVoxelTicker()
{
	if (!IsInGameThread())
	{
		return;
	}
	checkf(GVoxelTickerManager, TEXT("A voxel ticker was created on the game thread before the ticker manager"));
	Handle = new FVoxelTickerHandle();
	Handle->Ticker = this;
	GVoxelTickerManager->Handles.Add(Handle);
}

FVoxelTicker::~FVoxelTicker()
{
	// A ticker made off the game thread has no handle.
	if (!Handle || !GVoxelTickerManager)
	{
		return;
	}
	Handle->Ticker = nullptr;
	Handle->bDestroyed = true;
}

void FVoxelTickerManagerLifetime::Create()
{
	check(IsInGameThread());
	check(!GVoxelTickerManager);
	GVoxelTickerManager = new FVoxelTickerManager();
}

void FVoxelTickerManagerLifetime::Destroy()
{
	check(IsInGameThread());
	delete GVoxelTickerManager;
	GVoxelTickerManager = nullptr;
}

bool FVoxelTickerManagerLifetime::Exists()
{
	return GVoxelTickerManager != nullptr;
}

void FVoxelTickerManagerLifetime::TickAll()
{
	if (GVoxelTickerManager)
	{
		GVoxelTickerManager->TickPass();
	}
}
