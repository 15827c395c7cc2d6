#include "Preview/VoxelGenericPreviewHandler.h"
#include "Preview/VoxelPreviewTexts.h"

bool FVoxelGenericPreviewHandler::CanPreview(const FVoxelPinType& Type) const
{
	for (const TSharedRef<FVoxelPreviewHandler>& Handler : GetAllPreviewHandlers())
	{
		if (Handler->GetStruct() == StaticStruct())
		{
			continue;
		}
		if (Handler->CanPreview(Type))
		{
			return false;
		}
	}
	return true;
}

void FVoxelGenericPreviewHandler::SetValue(const FVoxelRuntimePinValue& Value)
{
	Buffer = nullptr;
	if (Value.GetType().IsBuffer())
	{
		Buffer = StaticCastSharedPtr<const FVoxelBuffer>(Value.GetSharedStructMemory());
		return;
	}
	if (!Value.IsValid())
	{
		return;
	}

	// MakeEmpty falls back to a bool buffer for the types no buffer holds (objects, wildcards):
	// such a value is shown as "Invalid" rather than written into a buffer of another type.
	const TSharedRef<FVoxelBuffer> NewBuffer = FVoxelBuffer::MakeEmpty(Value.GetType());
	if (NewBuffer->GetInnerType().GetInternalType() != Value.GetType().GetInternalType())
	{
		return;
	}
	NewBuffer->Allocate(1);
	NewBuffer->SetGeneric(0, Value);
	Buffer = NewBuffer;
}

void FVoxelGenericPreviewHandler::AddStats(const FVoxelAddPreviewStat AddStat)
{
	AddLiveStat(*this, AddStat, TEXT("Value"), true, [](const FVoxelGenericPreviewHandler& This) -> FString
	{
		const int32 Index = This.GetMouseIndex();
		// IsValid: a struct buffer whose members disagree on their counts is not read.
		if (!This.Buffer ||
			!This.Buffer->IsValid() ||
			Index < 0 ||
			(This.Buffer->Num() != 1 && Index >= This.Buffer->Num()))
		{
			return FVoxelPreviewTexts::Invalid;
		}
		return This.Buffer->GetGeneric(Index).ToString(This.bShowFullValue, true);
	});

	FVoxelPreviewHandler::AddStats(AddStat);
}
