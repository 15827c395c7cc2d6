#pragma once

// The query test stack (one height and one volume layer) with what the mesher tests add: a volume
// stamp of one value over a box that records the points it is asked for, a sink for the cells a
// cell generator reports, and scoped console-variable values.

#include "CoreMinimal.h"
#include "HAL/IConsoleManager.h"
#include "Mesher/VoxelCellGenerator.h"
#include "Query/QueryTestFixture.h"

#include <mutex>

// Value everywhere inside Box (override); records the first and last point and the count.
class FTestConstantStampRuntime : public FVoxelVolumeStampRuntime
{
public:
	float Value = 0.f;
	FVoxelBox Box;
	mutable std::mutex Mutex;
	mutable TArray<FVector> Points;

	explicit FTestConstantStampRuntime(const FVoxelVolumeStamp& Stamp)
		: FVoxelVolumeStampRuntime(Stamp)
	{
	}
	static TSharedRef<FTestConstantStampRuntime> Make(UVoxelVolumeLayer* Layer, const FVoxelBox& Box, const float Value)
	{
		FVoxelVolumeStamp Stamp;
		Stamp.Layer = Layer;
		Stamp.BlendMode = EVoxelVolumeBlendMode::Override;
		Stamp.LODRange = {0, 20};
		Stamp.BoundsExtensionMultiplier = 0;
		const TSharedRef<FTestConstantStampRuntime> Runtime = MakeShared<FTestConstantStampRuntime>(Stamp);
		Runtime->Box = Box;
		Runtime->Value = Value;
		return Runtime;
	}
	FVoxelStampLocalBounds GetAllLocalBounds() const override
	{
		return {Box};
	}
	void ApplySparse(const FVoxelVolumeSparseQuery& Query, const FVoxelVolumeTransform&) const override
	{
		const std::lock_guard<std::mutex> Lock(Mutex);
		for (int32 Index = 0; Index < Query.Num; Index++)
		{
			Query.Distances[Query.GetOutputIndex(Index)] = Value;
			Points.Add(FVector(Query.Positions.X[Index], Query.Positions.Y[Index], Query.Positions.Z[Index]));
		}
	}
};

struct FReportedCell
{
	FIntVector Cell;
	float Values[8];
};

struct FCellSink
{
	TArray<FReportedCell> Cells;

	static void Callback(void* Context, const FIntVector& Cell, const float (&Values)[8])
	{
		FReportedCell& Reported = static_cast<FCellSink*>(Context)->Cells.Emplace_GetRef();
		Reported.Cell = Cell;
		FMemory::Memcpy(Reported.Values, Values, sizeof(Values));
	}
};

// Sets a console variable for the scope and restores its value after.
class FScopedConsoleVariable
{
public:
	FScopedConsoleVariable(const TCHAR* Name, const TCHAR* Value)
		: Variable(IConsoleManager::Get().FindConsoleVariable(Name))
	{
		check(Variable);
		Previous = Variable->GetString();
		Variable->Set(Value);
	}
	~FScopedConsoleVariable()
	{
		Variable->Set(*Previous);
	}

private:
	IConsoleVariable* Variable;
	FString Previous;
};
