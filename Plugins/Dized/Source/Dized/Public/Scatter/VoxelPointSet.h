#pragma once

#include "CoreMinimal.h"
#include "Buffers/VoxelBuffer.h"
#include "Containers/VoxelHashMap.h"
#include "Containers/VoxelHashSet.h"
#include "Objects/VoxelVirtualStruct.h"
#include "Runtime/VoxelGraphParameterManager.h"
#include "Scatter/VoxelPointId.h"
#include "VoxelPointSet.generated.h"

struct FVoxelNode;
struct FVoxelGraphQuery;
struct FVoxelBufferSplitter;

// Points with named attributes, the value scatter graphs pass from node to node: a point count
// and, per attribute, a buffer of one value per point or a single value standing for every point.
//
//     const TSharedRef<FVoxelPointSet> Points = FVoxelPointSet::Create();
//     Points->SetNum(Positions.Num());
//     Points->Add(DizedNames::Point_Position, MakeShared<FVoxelDoubleVectorBuffer>(Positions));
//     Points->Add(DizedNames::Point_Id, MakeShared<FVoxelPointIdBuffer>(Ids));
//     const TSharedRef<const FVoxelPointSet> Published = Points;     // immutable from here on
//     const TSharedPtr<const FVoxelBuffer> Z = Published->FindAttribute(FVoxelPinType::Make<float>().GetBufferType(), "Position.Z", Node);
//
// One owner builds a set, then publishes it behind a shared pointer; from then on nobody changes
// it and any number of threads read it without locks (buffers are immutable too, their storage
// reference counts atomic). Operations build new sets and share buffers wherever the element type
// does not change. Attributes keep insertion order; a removal moves the last one into the gap.
// Failures are kit messages of error severity naming the calling node, then a defined fallback:
// nothing throws or aborts.
USTRUCT()
struct DIZED_API FVoxelPointSet : public FVoxelVirtualStruct
{
	GENERATED_VIRTUAL_STRUCT_BODY()

public:
	int32 Num = 0;
	TVoxelHashMap<FName, TSharedRef<const FVoxelBuffer>> Attributes;

	void Internal_UpdateWeakReference(const TSharedPtr<void>& SharedPtr) override
	{
		WeakSelf.Update(this, SharedPtr);
	}
	void PreSerialize() override
	{
	}

	// A new empty set owned by a shared pointer, so that it can hand out references to itself.
	[[nodiscard]] static TSharedRef<FVoxelPointSet> Create();
	// This set when it is owned by a shared pointer, else a shared copy (buffers shared).
	[[nodiscard]] TSharedRef<const FVoxelPointSet> AsShared() const;

	// Sets the count and reserves room for 16 attributes; existing attributes stay.
	void SetNum(int32 NewNum);
	// Adds or replaces the attribute when the buffer holds 1 or Num elements; any other count is
	// silently ignored (call CheckNum first for a message).
	void Add(FName Name, const TSharedRef<const FVoxelBuffer>& Buffer);
	// True when BufferNum is 1 or Num; else reports "Buffer has Num={1}, but attributes have Num={2}".
	[[nodiscard]] bool CheckNum(const FVoxelNode* Node, int32 BufferNum) const;
	// The points at Indices in that order; -1 gives a point of zero values. Indices must be in range.
	[[nodiscard]] TSharedRef<FVoxelPointSet> Gather(TConstArrayView<int32> Indices) const;
	// One set per splitter output, null for outputs without points; points keep their order.
	[[nodiscard]] TArray<TSharedPtr<FVoxelPointSet>> Split(const FVoxelBufferSplitter& Splitter) const;
	// The concatenation, attributes in order of first appearance. Points of a set without an
	// attribute (or with it in another type, reported) get its default: identity "Rotation",
	// unit "Scale", zero otherwise. Empty sets are skipped; a single non-empty set is returned itself.
	[[nodiscard]] static TSharedRef<const FVoxelPointSet> Merge(TArray<TSharedRef<const FVoxelPointSet>> PointSets);
	// Removes every attribute not in Names; the order of those left may change.
	void KeepAttributes(const TVoxelHashSet<FName>& Names);
	// Same count and the same attributes with identical buffers, in any order.
	[[nodiscard]] bool Identical(const FVoxelPointSet& Other) const;
	// The attribute map and every buffer (shared buffers count in each set holding them).
	[[nodiscard]] int64 GetAllocatedSize() const;
	// A clone of Query that carries this set as its point set and, when "Position" is a double
	// vector buffer, its positions as local 3D positions (else empty positions).
	[[nodiscard]] FVoxelGraphQuery& MakeQuery(const FVoxelGraphQuery& Query) const;

public:
	// Attribute paths: Name(.Extractor)*, the longest prefix naming an attribute being the name,
	// so "Position.Z" is a literal attribute of that name if there is one, else Z of "Position".
	// Type is a buffer type the result must have, or invalid for any. Null (reported) on failure.
	[[nodiscard]] TSharedPtr<const FVoxelBuffer> FindAttribute(const FVoxelPinType& Type, FName Name, const FVoxelNode* Node) const;
	// The attribute that the longest dot-prefix of Path names, its name and the extractors after it.
	[[nodiscard]] TSharedPtr<const FVoxelBuffer> ParseAttributePath(FName Path, FName& OutBaseName, TArray<FString>& OutExtractors) const;

	[[nodiscard]] static TSharedPtr<const FVoxelBuffer> ApplyExtractors(const FVoxelPinType& Type, const TSharedRef<const FVoxelBuffer>& Buffer, TConstArrayView<FString> Extractors, FName BaseName, const FVoxelNode* Node);
	[[nodiscard]] static TSharedPtr<const FVoxelBuffer> ExtractFromVector(const FVoxelBuffer& Buffer, const FString& Extractor, const FVoxelPinType& Type, FName BaseName, const FVoxelNode* Node);
	[[nodiscard]] static TSharedPtr<const FVoxelBuffer> ExtractComponent(const FVoxelBuffer& Buffer, const FString& Extractor, const FVoxelPinType& Type, FName BaseName, const FVoxelNode* Node);
	[[nodiscard]] static TSharedPtr<const FVoxelBuffer> ExtractFromQuaternion(const FVoxelBuffer& Buffer, const FString& Extractor, const FVoxelPinType& Type, FName BaseName, const FVoxelNode* Node);
	[[nodiscard]] static TSharedPtr<const FVoxelBuffer> ExtractFromTransform(const FVoxelBuffer& Buffer, const FString& Extractor, const FVoxelPinType& Type, FName BaseName, const FVoxelNode* Node);

	// Writes Value into the part of Target that Extractors[Index...] designate. Target is the
	// caller's own copy of an attribute buffer: untouched members keep sharing storage. On a
	// reported failure Target stays as it was at that point.
	static void SetComponent(FVoxelBuffer& Target, const TSharedRef<const FVoxelBuffer>& Value, TConstArrayView<FString> Extractors, int32 Index, FName Name, const FVoxelNode* Node);

private:
	TVoxelWeakSelf<FVoxelPointSet> WeakSelf;
};

namespace FVoxelGraphParameters
{
	// The point set a query evaluates; split with the query, each output getting its points.
	struct DIZED_API FPointSet : FBufferParameter
	{
		TSharedPtr<const FVoxelPointSet> PointSet;

		static void Destruct(FPointSet& Value);
		static void Split(const FPointSet& Source, const FVoxelBufferSplitter& Splitter, FPointSet* const* Outputs, int32 NumOutputs);
	};
}

DECLARE_VOXEL_GRAPH_PARAMETER(FVoxelGraphParameters::FPointSet)
