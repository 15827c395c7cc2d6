#include "Metadata/VoxelMetadataRef.h"
#include "Metadata/VoxelMetadata.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "Surface/VoxelMetadataRegistry.h"

FVoxelMetadataRef::FVoxelMetadataRef(const UVoxelMetadata* InMetadata)
	: Index(GVoxelMetadataRegistry->FindOrAddMetadata(FVoxelObjectPtr(InMetadata)))
	, Metadata(InMetadata)
{
}

TSharedRef<FVoxelBuffer> FVoxelMetadataRef::MakeDefaultBuffer(const int32 Num) const
{
	// Every channel there is holds one float per position.
	const TSharedRef<FVoxelFloatBuffer> Buffer = MakeShared<FVoxelFloatBuffer>();
	Buffer->AllocateZeroed(FMath::Max(Num, 0));
	return Buffer;
}

TArray<FVoxelMetadataRef> FVoxelMetadataRef::MakeUniqueRefs(const TConstArrayView<const UVoxelMetadata*> Metadatas)
{
	TArray<FVoxelMetadataRef> Result;
	for (const UVoxelMetadata* Metadata : Metadatas)
	{
		if (Metadata)
		{
			Result.AddUnique(FVoxelMetadataRef(Metadata));
		}
	}
	return Result;
}

void FVoxelMetadataRef::Lerp(const FVoxelInt32Buffer* Indices, const int32 Num, const FVoxelBuffer& New, const FVoxelFloatBuffer& Alphas, FVoxelBuffer& InOut) const
{
	// Every channel there is holds floats.
	if (New.GetStruct() != FVoxelFloatBuffer::StaticStruct() ||
		InOut.GetStruct() != FVoxelFloatBuffer::StaticStruct() ||
		Num <= 0)
	{
		return;
	}
	// One constant or at least Num values each.
	const auto CanRead = [Num](const int32 BufferNum) { return BufferNum == 1 || (BufferNum > 0 && BufferNum >= Num); };
	if (!CanRead(Alphas.Num()) || !CanRead(New.Num()) || (Indices && !CanRead(Indices->Num())))
	{
		return;
	}
	const FVoxelFloatBuffer& NewValues = static_cast<const FVoxelFloatBuffer&>(New);
	FVoxelFloatBuffer& Values = static_cast<FVoxelFloatBuffer&>(InOut);
	const int32 NumValues = Values.Num();

	const auto Clamp01 = [](const float Alpha)
	{
		// NaN gives 1.
		const float Upper = Alpha < 1.f ? Alpha : 1.f;
		return Upper > 0.f ? Upper : 0.f;
	};
	const bool bConstantAlpha = Alphas.IsConstant();
	const float ConstantAlpha = Clamp01(Alphas[0]);
	if (bConstantAlpha && ConstantAlpha == 0.f)
	{
		return;
	}
	for (int32 Index = 0; Index < Num; Index++)
	{
		const int32 Slot = Indices ? (*Indices)[Index] : Index;
		if (Slot < 0 || Slot >= NumValues)
		{
			continue;
		}
		const float Alpha = bConstantAlpha ? ConstantAlpha : Clamp01(Alphas[Index]);
		float& Value = Values.Edit(Slot);
		Value = Alpha == 1.f ? NewValues[Index] : (NewValues[Index] - Value) * Alpha + Value;
	}
}
