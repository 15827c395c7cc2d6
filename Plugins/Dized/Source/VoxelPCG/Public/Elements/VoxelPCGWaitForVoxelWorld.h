#pragma once

#include "CoreMinimal.h"
#include "PCGContext.h"
#include "PCGElement.h"
#include "PCGSettings.h"
#include "VoxelPCGWaitForVoxelWorld.generated.h"

// A procedural node that passes its input on, relabelled "Out", once no voxel world of the
// component's world is still computing its state: graphs put it before nodes that must see the
// finished terrain.
//
//     UPCGNode* Wait = Graph->AddNode(NewObject<UPCGWaitForVoxelWorldSettings>(Graph));
//     Graph->AddEdge(Wait, "Out", Sampler, "Dependency");
//
// Game thread only, never served from the cache. While a world computes, the context stays
// paused; the state's completion un-pauses it and every world is checked again.
UCLASS()
class VOXELPCG_API UPCGWaitForVoxelWorldSettings : public UPCGSettings
{
	GENERATED_BODY()

public:
	void Serialize(FArchive& Ar) override;
	TArray<FPCGPinProperties> InputPinProperties() const override;
	TArray<FPCGPinProperties> OutputPinProperties() const override;
	FPCGElementPtr CreateElement() const override;

	// The types "Out" shows: those of the data connected to "In", Any with nothing connected. An
	// input pin shows its declared types.
	EPCGDataType GetCurrentPinTypes(FName PinLabel, const FPCGDataCollection& ConnectedInput) const;
};

struct VOXELPCG_API FPCGWaitForVoxelWorldContext : public FPCGContext
{
	// Callbacks hold it weakly, so a late one can tell the context is gone.
	TSharedRef<int32> AliveToken = MakeShared<int32>(0);
};

class VOXELPCG_API FPCGWaitForVoxelWorldElement : public IPCGElement
{
public:
	bool IsCacheable(const UPCGSettings* Settings) const override
	{
		return false;
	}
	bool CanExecuteOnlyOnMainThread(FPCGContext* Context) const override
	{
		return true;
	}

protected:
	FPCGContext* CreateContext() override
	{
		return new FPCGWaitForVoxelWorldContext();
	}
	bool PrepareDataInternal(FPCGContext* Context) const override;
	bool ExecuteInternal(FPCGContext* Context) const override;
};
