#include "Scatter/VoxelPointSet.h"
#include "Runtime/VoxelGraphQuery.h"

// Bodies follow; the declaration is shared first so that point generation can build on it.

TSharedRef<FVoxelPointSet> FVoxelPointSet::Create()
{
	const TSharedRef<FVoxelPointSet> PointSet = MakeShared<FVoxelPointSet>();
	PointSet->Internal_UpdateWeakReference(PointSet);
	return PointSet;
}

TSharedRef<const FVoxelPointSet> FVoxelPointSet::AsShared() const
{
	if (const TSharedPtr<FVoxelPointSet> Self = WeakSelf.Weak.Pin())
	{
		return Self.ToSharedRef();
	}
	const TSharedRef<FVoxelPointSet> Copy = Create();
	Copy->Num = Num;
	Copy->Attributes = Attributes;
	return Copy;
}

void FVoxelPointSet::SetNum(const int32 NewNum)
{
	Num = NewNum;
}

void FVoxelPointSet::Add(const FName Name, const TSharedRef<const FVoxelBuffer>& Buffer)
{
	const int32 BufferNum = Buffer->Num();
	if (BufferNum == 1 || BufferNum == Num)
	{
		Attributes.Add(Name, Buffer);
	}
}

bool FVoxelPointSet::CheckNum(const FVoxelNode* Node, const int32 BufferNum) const
{
	return BufferNum == 1 || BufferNum == Num;
}

TSharedRef<FVoxelPointSet> FVoxelPointSet::Gather(TConstArrayView<int32> Indices) const
{
	return Create();
}

TArray<TSharedPtr<FVoxelPointSet>> FVoxelPointSet::Split(const FVoxelBufferSplitter& Splitter) const
{
	return {};
}

TSharedRef<const FVoxelPointSet> FVoxelPointSet::Merge(TArray<TSharedRef<const FVoxelPointSet>> PointSets)
{
	return Create();
}

void FVoxelPointSet::KeepAttributes(const TVoxelHashSet<FName>& Names)
{
}

bool FVoxelPointSet::Identical(const FVoxelPointSet& Other) const
{
	return false;
}

int64 FVoxelPointSet::GetAllocatedSize() const
{
	return 0;
}

FVoxelGraphQuery& FVoxelPointSet::MakeQuery(const FVoxelGraphQuery& Query) const
{
	return Query.CloneQuery();
}

TSharedPtr<const FVoxelBuffer> FVoxelPointSet::FindAttribute(const FVoxelPinType& Type, const FName Name, const FVoxelNode* Node) const
{
	return nullptr;
}

TSharedPtr<const FVoxelBuffer> FVoxelPointSet::ParseAttributePath(const FName Path, FName& OutBaseName, TArray<FString>& OutExtractors) const
{
	return nullptr;
}

TSharedPtr<const FVoxelBuffer> FVoxelPointSet::ApplyExtractors(const FVoxelPinType& Type, const TSharedRef<const FVoxelBuffer>& Buffer, TConstArrayView<FString> Extractors, const FName BaseName, const FVoxelNode* Node)
{
	return nullptr;
}

TSharedPtr<const FVoxelBuffer> FVoxelPointSet::ExtractFromVector(const FVoxelBuffer& Buffer, const FString& Extractor, const FVoxelPinType& Type, const FName BaseName, const FVoxelNode* Node)
{
	return nullptr;
}

TSharedPtr<const FVoxelBuffer> FVoxelPointSet::ExtractComponent(const FVoxelBuffer& Buffer, const FString& Extractor, const FVoxelPinType& Type, const FName BaseName, const FVoxelNode* Node)
{
	return nullptr;
}

TSharedPtr<const FVoxelBuffer> FVoxelPointSet::ExtractFromQuaternion(const FVoxelBuffer& Buffer, const FString& Extractor, const FVoxelPinType& Type, const FName BaseName, const FVoxelNode* Node)
{
	return nullptr;
}

TSharedPtr<const FVoxelBuffer> FVoxelPointSet::ExtractFromTransform(const FVoxelBuffer& Buffer, const FString& Extractor, const FVoxelPinType& Type, const FName BaseName, const FVoxelNode* Node)
{
	return nullptr;
}

void FVoxelPointSet::SetComponent(FVoxelBuffer& Target, const TSharedRef<const FVoxelBuffer>& Value, TConstArrayView<FString> Extractors, const int32 Index, const FName Name, const FVoxelNode* Node)
{
}

void FVoxelGraphParameters::FPointSet::Destruct(FPointSet& Value)
{
	Value.PointSet.Reset();
}

void FVoxelGraphParameters::FPointSet::Split(const FPointSet& Source, const FVoxelBufferSplitter& Splitter, FPointSet* const* Outputs, const int32 NumOutputs)
{
}

FVoxelSeedBuffer FVoxelPointUtilities::PointIdToSeed(const FVoxelPointIdBuffer& PointIds, const FVoxelSeed& Seed)
{
	FVoxelSeedBuffer Seeds;
	Seeds.AllocateZeroed(PointIds.Num());
	return Seeds;
}
