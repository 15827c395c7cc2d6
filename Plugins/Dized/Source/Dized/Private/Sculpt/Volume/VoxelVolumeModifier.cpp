#include "Sculpt/Volume/VoxelVolumeModifier.h"
#include "Sculpt/Volume/VoxelVolumeSculptGrid.h"
#include "Sculpt/Volume/VoxelVolumeSculptContext.h"
#include "Tasks/VoxelParallelFor.h"
#include "Math/TranslationMatrix.h"
#include "Utilities/VoxelObjectUtilities.h"

UScriptStruct* FVoxelVolumeModifier::FindStructByName(const FName Name)
{
	static const TMap<FName, UScriptStruct*> Structs = []
	{
		TMap<FName, UScriptStruct*> Result;
		for (UScriptStruct* Struct : FVoxelUtilities::GetDerivedStructs(FVoxelVolumeModifier::StaticStruct(), false))
		{
			// The first of two structures sharing a name wins, on every peer alike.
			if (!Result.Contains(Struct->GetFName()))
			{
				Result.Add(Struct->GetFName(), Struct);
			}
		}
		return Result;
	}();
	UScriptStruct* const* Struct = Structs.Find(Name);
	return Struct ? *Struct : nullptr;
}

FVoxelVolumeModifierContext::FVoxelVolumeModifierContext(FVoxelVolumeSculptGrid& InGrid, const FMatrix& VoxelToWorld)
	: Size(InGrid.Size)
	, Scale(float(FVoxelVolumeSculptContextUtilities::GetScale(VoxelToWorld)))
	, IndexToWorld(FTranslationMatrix(FVector(InGrid.ChunkMin) * 8.) * VoxelToWorld)
	, Bounds(FIntVector(8), InGrid.Size - FIntVector(8))
	, Grid(InGrid)
{
}

float FVoxelVolumeModifierUtilities::SmoothMerge(const float Existing, const float Shape, const float K, const EVoxelSculptMode Mode)
{
	if (FMath::IsNaN(Existing))
	{
		return Mode == EVoxelSculptMode::Add ? Shape : -Shape;
	}
	const auto Clamp = [](float T)
	{
		// A NaN factor (K = 0 with Shape equal to Existing) takes the shape.
		T = FMath::IsNaN(T) ? 1.f : FMath::Min(T, 1.f);
		return FMath::Max(T, 0.f);
	};
	if (Mode == EVoxelSculptMode::Add)
	{
		const float T = Clamp(0.5f - 0.5f * (Shape - Existing) / K);
		return (Shape - Existing) * T + Existing - (1.f - T) * (K * T);
	}
	const float A = -Shape;
	const float T = Clamp(0.5f + 0.5f * (A - Existing) / K);
	return (A - Existing) * T + Existing + (1.f - T) * (K * T);
}

TSharedPtr<FVoxelVolumeModifierRuntime> FVoxelSphereVolumeModifier::MakeRuntime() const
{
	const TSharedRef<FVoxelSphereVolumeModifierRuntime> Runtime = MakeShared<FVoxelSphereVolumeModifierRuntime>();
	Runtime->Center = Center;
	Runtime->Radius = Radius;
	Runtime->Smoothness = Smoothness;
	Runtime->Mode = Mode;
	return Runtime;
}

FVoxelBox FVoxelSphereVolumeModifierRuntime::GetBounds() const
{
	const double Extent = double(Radius) + double(Radius * Smoothness);
	FVector Min = Center - Extent;
	FVector Max = Center + Extent;
	for (int32 Axis = 0; Axis < 3; Axis++)
	{
		if (Min[Axis] > Max[Axis])
		{
			const double Mid = (Min[Axis] + Max[Axis]) / 2.;
			Min[Axis] = Mid;
			Max[Axis] = Mid;
		}
	}
	return FVoxelBox(Min, Max);
}

void FVoxelSphereVolumeModifierRuntime::Apply(const FVoxelVolumeModifierContext& Context) const
{
	FVoxelVolumeSculptGrid& Grid = Context.Grid;
	Grid.bDistancesModified = 1;

	const FVoxelIntBox& Bounds = Context.Bounds;
	const float K = Radius * Smoothness;
	const double R = double(Radius);
	float* Distances = Grid.Distances.GetData();
	Dized::ParallelFor(Bounds.Max.Z - Bounds.Min.Z, [&](const int64 Start, const int64 End)
	{
		for (int32 Z = Bounds.Min.Z + int32(Start); Z < Bounds.Min.Z + int32(End); Z++)
		{
			for (int32 Y = Bounds.Min.Y; Y < Bounds.Max.Y; Y++)
			{
				for (int32 X = Bounds.Min.X; X < Bounds.Max.X; X++)
				{
					const int32 Index = Context.GetIndex(X, Y, Z);
					const FVector Position = Context.GetWorldPosition(X, Y, Z);
					const float Value = Distances[Index] * Context.Scale;
					const float Shape = float((Position - Center).Size() - R);
					Distances[Index] = FVoxelVolumeModifierUtilities::SmoothMerge(Value, Shape, K, Mode) / Context.Scale;
				}
			}
		}
	});
}
