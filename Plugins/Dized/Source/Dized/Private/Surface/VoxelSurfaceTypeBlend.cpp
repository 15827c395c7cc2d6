#include "Surface/VoxelSurfaceTypeBlend.h"

#include "Surface/VoxelSurfaceTypeBlendBuilder.h"

bool FVoxelSurfaceTypeBlend::AddLayer(const FVoxelSurfaceType Type, const uint16 Weight)
{
	if (NumLayers >= MaxLayers)
	{
		return false;
	}
	Layers[NumLayers++] = {Type, Weight};
	return true;
}

TOptional<FVoxelSurfaceType> FVoxelSurfaceTypeBlend::GetTopType() const
{
	if (NumLayers == 0)
	{
		return {};
	}
	int32 Best = 0;
	for (int32 Index = 1; Index < NumLayers; Index++)
	{
		// Strictly greater: the first of equal weights stays on top.
		if (Layers[Index].Weight > Layers[Best].Weight)
		{
			Best = Index;
		}
	}
	return Layers[Best].Type;
}

bool FVoxelSurfaceTypeBlend::operator==(const FVoxelSurfaceTypeBlend& Other) const
{
	if (NumLayers != Other.NumLayers)
	{
		return false;
	}
	for (int32 Index = 0; Index < NumLayers; Index++)
	{
		if (!(Layers[Index] == Other.Layers[Index]))
		{
			return false;
		}
	}
	return true;
}

void FVoxelSurfaceTypeBlend::Lerp(FVoxelSurfaceTypeBlend& Out, const FVoxelSurfaceTypeBlend& A, const FVoxelSurfaceTypeBlend& B, const float Alpha)
{
	if (Alpha == 0.f)
	{
		Out = A;
		return;
	}
	if (Alpha == 1.f || A.IsEmpty())
	{
		Out = B;
		return;
	}
	if (B.IsEmpty() || A == B)
	{
		Out = A;
		return;
	}

	// Both lists are in ascending type order: merge them.
	FVoxelSurfaceTypeBlendBuilder Builder;
	int32 IndexA = 0;
	int32 IndexB = 0;
	while (IndexA < A.NumLayers || IndexB < B.NumLayers)
	{
		const bool bTakeA = IndexB == B.NumLayers || (IndexA < A.NumLayers && A.Layers[IndexA].Type < B.Layers[IndexB].Type);
		const bool bTakeB = IndexA == A.NumLayers || (IndexB < B.NumLayers && B.Layers[IndexB].Type < A.Layers[IndexA].Type);
		if (bTakeA)
		{
			Builder.Add(A.Layers[IndexA].Type, A.Layers[IndexA].Weight * (1.f - Alpha));
			IndexA++;
		}
		else if (bTakeB)
		{
			Builder.Add(B.Layers[IndexB].Type, B.Layers[IndexB].Weight * Alpha);
			IndexB++;
		}
		else
		{
			Builder.Add(A.Layers[IndexA].Type, B.Layers[IndexB].Weight * Alpha + A.Layers[IndexA].Weight * (1.f - Alpha));
			IndexA++;
			IndexB++;
		}
	}
	Builder.Build(Out, true);
}

void FVoxelSurfaceTypeBlend::LerpWithSurfaceType(FVoxelSurfaceTypeBlend& Out, const FVoxelSurfaceTypeBlend& A, const FVoxelSurfaceType B, const float Alpha)
{
	if (Alpha == 0.f)
	{
		Out = A;
		return;
	}
	if (Alpha == 1.f || A.IsEmpty())
	{
		Out.NumLayers = 0;
		if (!B.IsNull())
		{
			Out.Layers[0] = {B, 65535};
			Out.NumLayers = 1;
		}
		return;
	}
	if (B.IsNull())
	{
		Out = A;
		return;
	}

	FVoxelSurfaceTypeBlendBuilder Builder;
	bool bInserted = false;
	for (int32 Index = 0; Index < A.NumLayers; Index++)
	{
		const FVoxelSurfaceTypeBlendLayer& Layer = A.Layers[Index];
		const float Weight = Layer.Weight / 65535.f * (1.f - Alpha);
		if (!bInserted && B < Layer.Type)
		{
			Builder.Add(B, Alpha);
			bInserted = true;
		}
		if (Layer.Type == B)
		{
			Builder.Add(B, Weight + Alpha);
			bInserted = true;
			continue;
		}
		Builder.Add(Layer.Type, Weight);
	}
	if (!bInserted)
	{
		Builder.Add(B, Alpha);
	}
	Builder.Build(Out, true);
}

void FVoxelSurfaceTypeBlend::SortByType()
{
	// At most 15 layers: an insertion sort.
	for (int32 Index = 1; Index < NumLayers; Index++)
	{
		const FVoxelSurfaceTypeBlendLayer Layer = Layers[Index];
		int32 Other = Index - 1;
		while (Other >= 0 && Layer.Type < Layers[Other].Type)
		{
			Layers[Other + 1] = Layers[Other];
			Other--;
		}
		Layers[Other + 1] = Layer;
	}
}

void FVoxelSurfaceTypeBlendBuilder::Add(const FVoxelSurfaceType Type, const float Weight)
{
	if (Type.IsNull() || !(Weight > 0.f))
	{
		return;
	}
	for (FPair& Pair : Pairs)
	{
		if (Pair.Type == Type)
		{
			Pair.Weight += Weight;
			return;
		}
	}
	Pairs.Add({Type, Weight});
}

void FVoxelSurfaceTypeBlendBuilder::Build(FVoxelSurfaceTypeBlend& Out, const bool bSkipSort)
{
	while (Pairs.Num() > FVoxelSurfaceTypeBlend::MaxLayers)
	{
		int32 Lowest = 0;
		for (int32 Index = 1; Index < Pairs.Num(); Index++)
		{
			// Less or equal: the last of equal lowest weights goes.
			if (Pairs[Index].Weight <= Pairs[Lowest].Weight)
			{
				Lowest = Index;
			}
		}
		Pairs.RemoveAt(Lowest);
	}

	double Sum = 0;
	for (const FPair& Pair : Pairs)
	{
		Sum += Pair.Weight;
	}
	Out.NumLayers = 0;
	if (!(Sum > 0) || !FMath::IsFinite(Sum))
	{
		return;
	}

	const double Scale = 65535.0 / Sum;
	uint32 Total = 0;
	for (const FPair& Pair : Pairs)
	{
		const int64 Quantised = FMath::Min<int64>(int64(FMath::FloorToDouble(Pair.Weight * Scale)), 65535);
		if (Quantised <= 0)
		{
			continue;
		}
		Out.Layers[Out.NumLayers++] = {Pair.Type, uint16(Quantised)};
		Total += uint32(Quantised);
	}
	if (Out.NumLayers == 0)
	{
		return;
	}
	Out.Layers[Out.NumLayers - 1].Weight = uint16(Out.Layers[Out.NumLayers - 1].Weight + (65535 - Total));
	if (!bSkipSort)
	{
		Out.SortByType();
	}
}
