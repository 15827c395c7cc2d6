/*
 * Implements a metadata channel reference as an index into the global registry, with -1 for none.
 * Constructing one from an asset registers the asset if needed; after that, name, type, default
 * value and callbacks are read from the registry entry. The blending, GPU, PCG and pin value
 * methods pass type-specific work to the entry's callbacks, except that float buffers can be
 * blended here directly. On a null reference these methods do nothing or return an empty result.
 */
#include "Metadata/VoxelMetadataRef.h"
#include "Metadata/VoxelMetadata.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "PinValues/VoxelPinValue.h"
#include "Metadata/VoxelMetadataRegistry.h"

FVoxelMetadataRef::FVoxelMetadataRef(const UVoxelMetadata* InMetadata)
{
	// A handle with both numbers zero stands for no object. The registry can also answer -1, for
	// instance when it is full, so a non-null asset may still give a null reference.
	const FVoxelObjectPtr Handle(InMetadata);
	Index = Handle.ObjectIndex == 0 && Handle.SerialNumber == 0 ? -1 : GVoxelMetadataRegistry->FindOrAddMetadata(Handle);
}

FVoxelMetadataRef::FVoxelMetadataRef(const TObjectPtr<UVoxelMetadata>& InMetadata)
	: FVoxelMetadataRef(InMetadata.Get())
{
}

FVoxelObjectPtr FVoxelMetadataRef::GetMetadata() const
{
	return Index == -1 ? FVoxelObjectPtr() : GVoxelMetadataRegistry->GetEntry(Index).Metadata;
}

FName FVoxelMetadataRef::GetFName() const
{
	return Index == -1 ? FName() : GVoxelMetadataRegistry->GetEntry(Index).Name;
}

FString FVoxelMetadataRef::GetName() const
{
	return Index == -1 ? FString() : GVoxelMetadataRegistry->GetEntry(Index).Name.ToString();
}

FVoxelPinType FVoxelMetadataRef::GetInnerType() const
{
	return Index == -1 ? FVoxelPinType() : GVoxelMetadataRegistry->GetEntry(Index).InnerType;
}

FVoxelRuntimePinValue FVoxelMetadataRef::GetDefaultValue() const
{
	return Index == -1 ? FVoxelRuntimePinValue() : GVoxelMetadataRegistry->GetEntry(Index).DefaultRuntimeValue;
}

TOptional<EVoxelMetadataGPUType> FVoxelMetadataRef::GetGPUType() const
{
	return Index == -1 ? TOptional<EVoxelMetadataGPUType>() : GVoxelMetadataRegistry->GetEntry(Index).GPUType;
}

TSharedRef<FVoxelBuffer> FVoxelMetadataRef::MakeDefaultBuffer(const int32 Num) const
{
	const FVoxelPinType InnerType = GetInnerType();
	if (!InnerType.IsValid())
	{
		// Callers pass valid references; an empty float buffer keeps a stray null one harmless.
		return MakeShared<FVoxelFloatBuffer>();
	}
	const TSharedRef<FVoxelBuffer> Buffer = FVoxelBuffer::MakeEmpty(InnerType);
	// A negative count gives an empty buffer, for which the fill below is skipped.
	Buffer->Allocate(FMath::Max(Num, 0));
	const FVoxelRuntimePinValue DefaultValue = GetDefaultValue();
	if (Num > 0 && DefaultValue.IsValid())
	{
		Buffer->SetAll(DefaultValue);
	}
	return Buffer;
}

// Null assets are dropped and the rest keep the order of their first appearance, so the result can
// be shorter than the input.
TArray<FVoxelMetadataRef> FVoxelMetadataRef::MakeUniqueRefs(const TConstArrayView<const UVoxelMetadata*> Metadatas)
{
	TArray<FVoxelMetadataRef> Result;
	Result.Reserve(Metadatas.Num());
	for (const UVoxelMetadata* Metadata : Metadatas)
	{
		if (!Metadata)
		{
			continue;
		}
		const FVoxelMetadataRef Ref(Metadata);
		if (!Result.Contains(Ref))
		{
			Result.Add(Ref);
		}
	}
	return Result;
}

bool FVoxelMetadataRef::Serialize(FArchive& Ar)
{
	// Archives whose name starts with FVoxel store the GUID, because Index depends on the order of
	// registration and means nothing in another session. Other archives store the object pointer.
	if (Ar.GetArchiveName().StartsWith(TEXT("FVoxel"), ESearchCase::IgnoreCase))
	{
		FGuid Guid;
		// A null reference saves the zero GUID, which loads without an error.
		if (Ar.IsSaving() && Index != -1)
		{
			Guid = GVoxelMetadataRegistry->GetEntry(Index).Guid;
		}
		// The engine's GUID layout: four 32-bit words.
		Ar << Guid.A << Guid.B << Guid.C << Guid.D;
		if (Ar.IsLoading() && !GVoxelMetadataRegistry->FindMetadataByGuid(Guid, *this))
		{
			// The registry has already reported the missing asset; the error flag tells whoever
			// owns the archive.
			Ar.SetError();
		}
		return true;
	}

	UObject* Object = nullptr;
	if (Ar.IsSaving())
	{
		Object = GetMetadata().Resolve();
	}
	Ar << Object;
	if (Ar.IsLoading())
	{
		*this = FVoxelMetadataRef(Cast<UVoxelMetadata>(Object));
	}
	return true;
}

// Blends Num values of New into InOut. Value i goes to slot Indices[i], or to slot i without
// Indices.
void FVoxelMetadataRef::Lerp(const FVoxelInt32Buffer* Indices, const int32 Num, const FVoxelBuffer& New, const FVoxelFloatBuffer& Alphas, FVoxelBuffer& InOut) const
{
	if (Num <= 0 || Index == -1)
	{
		return;
	}
	if (New.GetStruct() != FVoxelFloatBuffer::StaticStruct() ||
		InOut.GetStruct() != FVoxelFloatBuffer::StaticStruct())
	{
		// Colours and normals: the channel's own operations, on whole buffers of Num values.
		if (!Indices)
		{
			// The callback gets no count, so without indices InOut itself has to hold exactly Num
			// values.
			if (InOut.Num() == Num)
			{
				Lerp(TOptional<TConstArrayView<int32>>(), New, Alphas, InOut);
			}
			return;
		}
		// A single constant index is refused here when Num is above 1, though the float path below
		// accepts it.
		if (Indices->Num() < Num)
		{
			return;
		}
		TArray<int32> Slots;
		Slots.SetNumUninitialized(Num);
		for (int32 Slot = 0; Slot < Num; Slot++)
		{
			Slots[Slot] = (*Indices)[Slot];
		}
		Lerp(TOptional<TConstArrayView<int32>>(TConstArrayView<int32>(Slots)), New, Alphas, InOut);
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
	// Alphas[0] can be read because the check above requires at least one value.
	const float ConstantAlpha = Clamp01(Alphas[0]);
	if (bConstantAlpha && ConstantAlpha == 0.f)
	{
		return;
	}
	for (int32 Index = 0; Index < Num; Index++)
	{
		const int32 Slot = Indices ? (*Indices)[Index] : Index;
		// Slots outside the buffer are skipped, so an index of -1 drops its value.
		if (Slot < 0 || Slot >= NumValues)
		{
			continue;
		}
		const float Alpha = bConstantAlpha ? ConstantAlpha : Clamp01(Alphas[Index]);
		float& Value = Values.Edit(Slot);
		// With an old value of 2, a new one of 10 and an alpha of 0.25 this gives (10 - 2) * 0.25
		// + 2 = 4. Alpha 1 takes the new value as it is, free of rounding and of whatever the old
		// value held, NaN included.
		Value = Alpha == 1.f ? NewValues[Index] : (NewValues[Index] - Value) * Alpha + Value;
	}
}

void FVoxelMetadataRef::Lerp(const TOptional<TConstArrayView<int32>>& Indices, const FVoxelBuffer& New, const FVoxelFloatBuffer& Alphas, FVoxelBuffer& InOut) const
{
	if (Index != -1)
	{
		// Called without a test, so a registered channel has to supply this callback; the ones
		// tested below are optional.
		GVoxelMetadataRegistry->GetEntry(Index).Callbacks.LerpOptionalIndices(Indices, New, Alphas, InOut);
	}
}

void FVoxelMetadataRef::IndexedLerp(const int32* Indices, const int32 NumIndices, const FVoxelBuffer& New, const FVoxelFloatBuffer& Alphas, FVoxelBuffer& InOut) const
{
	if (Index == -1)
	{
		return;
	}
	const FVoxelMetadataCallbacks& Callbacks = GVoxelMetadataRegistry->GetEntry(Index).Callbacks;
	if (Callbacks.IndexedLerp)
	{
		Callbacks.IndexedLerp(Indices, NumIndices, New, Alphas, InOut);
	}
}

void FVoxelMetadataRef::WritePCGAttribute(UPCGPointData& PointData, const FPCGPoint* Points, const int32 NumPoints, const FName AttributeName, const FVoxelBuffer& Values) const
{
	if (Index == -1)
	{
		return;
	}
	const FVoxelMetadataCallbacks& Callbacks = GVoxelMetadataRegistry->GetEntry(Index).Callbacks;
	if (Callbacks.WritePCGAttribute)
	{
		Callbacks.WritePCGAttribute(PointData, Points, NumPoints, AttributeName, Values);
	}
}

void FVoxelMetadataRef::WriteGPUData(const FVoxelBuffer& Values, uint8* Destination, const int32 NumBytes) const
{
	if (Index == -1)
	{
		return;
	}
	const FVoxelMetadataRegistry::FEntry& Entry = GVoxelMetadataRegistry->GetEntry(Index);
	// A channel without a GPU type has no byte layout, so Destination is left unwritten.
	if (Entry.Callbacks.WriteGPUData && Entry.GPUType.IsSet())
	{
		Entry.Callbacks.WriteGPUData(Values, Destination, NumBytes, Entry.GPUType.GetValue());
	}
}

FVoxelPinValue FVoxelMetadataRef::GetPinValue(const FVoxelBuffer& Values, const int32 ValueIndex) const
{
	// A buffer of one value is a constant and accepts any non-negative index. With four values,
	// index 4 is out of range, and an empty buffer gives an empty pin value.
	if (Index == -1 || ValueIndex < 0 || (Values.Num() != 1 && ValueIndex >= Values.Num()))
	{
		return {};
	}
	const FVoxelMetadataCallbacks& Callbacks = GVoxelMetadataRegistry->GetEntry(Index).Callbacks;
	return Callbacks.GetPinValue ? Callbacks.GetPinValue(Values, ValueIndex) : FVoxelPinValue();
}

TSharedPtr<const FVoxelFloatBuffer> FVoxelMetadataRef::GetChannelBuffer(const FVoxelBuffer& Values, const int32 Channel) const
{
	if (Index == -1)
	{
		return nullptr;
	}
	const FVoxelMetadataCallbacks& Callbacks = GVoxelMetadataRegistry->GetEntry(Index).Callbacks;
	if (!Callbacks.GetChannelBuffer)
	{
		return nullptr;
	}
	return Callbacks.GetChannelBuffer(Values, Channel);
}
