#pragma once

#include "CoreMinimal.h"
#include "Misc/Guid.h"
#include "Misc/Optional.h"
#include "UObject/StructOpsTypeTraits.h"
#include "Objects/VoxelVirtualStruct.h"
#include "Containers/VoxelHashMap.h"
#include "Graph/VoxelGraphNodeRef.h"
#include "Nodes/VoxelNodePin.h"
#include "Nodes/VoxelNodeSerializedData.h"
#include "VoxelNode.generated.h"

// The base of every graph node. A node class declares its pins in its constructor, one pin
// reference member per pin, and its settings as reflected properties:
//
//     USTRUCT()
//     struct FVoxelNode_Add : public FVoxelNode
//     {
//         GENERATED_VOXEL_NODE_BODY()
//
//         FVoxelInputPinRef APin = DeclareInputPin(APin, FVoxelPinType::MakeWildcard(), TEXT("A"), {}, EVoxelPinFlags::Promotable);
//         FVoxelOutputPinRef ResultPin = DeclareOutputPin(ResultPin, FVoxelPinType::MakeWildcard(), TEXT("Result"), {}, EVoxelPinFlags::Promotable);
//     };
//
//     Node.GetNameToPin();        // inputs first, each direction in declaration order, DisplayLast pins last
//     Node.AddPinToArray(Name);   // one more element pin of a variadic pin
//
// Declarations made by a constructor are only queued: pin objects are made on the first
// operation that needs them, so constructing, copying and reflecting nodes costs no pins.
// Saving writes the pins' variable state (promoted types, element pins) into
// SerializedDataProperty (PreSerialize); loading reads it back (PostSerialize). A node that
// becomes a node of a compiled graph (InitializeRuntimeNode) fills its pin references and drops
// its pin model for good.
//
// Identity checks and hashes read the saved form, so they refresh it first; the node knows when
// it still describes the pins and then leaves it as it is. Every operation of the node that can
// change the pins, every hook that lets an archive or a collector rewrite pin types, a copy and
// every access that hands out a writable pin (GetPin, FindPin, GetNameToPin,
// GetNameToVariadicPin) marks it out of date. A pin written through a reference kept from before
// the last refresh is not seen: fetch the pin again, or change it through PromotePin.
//
// Nothing here locks: a node's pin model belongs to the thread that edits, loads or compiles
// it, and identity checks refresh the saved form of both nodes. Unknown names are no errors:
// lookups give null or None and removals do nothing.

// The body of every node class. The structure hooks of the node base apply to every node
// class (see TStructOpsTypeTraits below); the using keeps the archive form of PostSerialize
// visible next to a class's own PostSerialize override.
#define GENERATED_VOXEL_NODE_BODY(...) \
	BODY_MACRO_COMBINE(CURRENT_FILE_ID, _, __LINE__, _GENERATED_VOXEL_NODE_BODY) \
public: \
	using FVoxelNode::PostSerialize; \
	virtual UScriptStruct* GetStruct() const override { return StaticStruct(); }

struct FVoxelGraphQuery;

// The most pins a node makes from a count read from saved data (option, layer, seed or buffer
// pin counts): a larger count is clamped, and the compiler reports it, so a damaged asset cannot
// ask for millions of pins.
constexpr int32 GVoxelMaxGeneratedPins = 256;

using FVoxelInputPinRefMap = TVoxelHashMap<FName, FVoxelInputPinRef*>;
using FVoxelOutputPinRefMap = TVoxelHashMap<FName, FVoxelOutputPinRef*>;

// Binds the pin references of a node being prepared for a runtime graph: each reference gets
// the metadata of its pin and is entered in the caller's map under its name (the first
// reference of a name wins). The pin named by a reference must exist.
class FVoxelPinRefInitializer
{
public:
	FVoxelPinRefInitializer(const TVoxelHashMap<FName, TSharedPtr<FVoxelPin>>& NameToPin, FVoxelInputPinRefMap& InputRefMap, FVoxelOutputPinRefMap& OutputRefMap)
		: NameToPin(NameToPin)
		, InputRefMap(InputRefMap)
		, OutputRefMap(OutputRefMap)
	{
	}
	virtual ~FVoxelPinRefInitializer() = default;

	// Empties both maps.
	virtual void Reset();
	virtual void InitializeInputPinRef(FVoxelInputPinRef& PinRef);
	virtual void InitializeOutputPinRef(FVoxelOutputPinRef& PinRef);

private:
	const TVoxelHashMap<FName, TSharedPtr<FVoxelPin>>& NameToPin;
	FVoxelInputPinRefMap& InputRefMap;
	FVoxelOutputPinRefMap& OutputRefMap;
};

// The graph nodes a runtime node stands for: the one it was made from, and the others merged
// into it.
struct FVoxelNodeRefs
{
	FVoxelGraphNodeRef NodeRef;
	TArray<FVoxelGraphNodeRef> OtherNodeRefs;
};

USTRUCT()
struct FVoxelNode : public FVoxelVirtualStruct, public IVoxelNodeInterface
{
	GENERATED_VIRTUAL_STRUCT_BODY()

public:
	// Identity of the node in its graph; zero until assigned. Copies get their own, but a node of
	// a compiled graph carries the one its asset stores, in every compilation.
	UPROPERTY(EditAnywhere)
	FGuid NodeGuid;

private:
	// 0 at construction, 1 once the node was saved.
	UPROPERTY()
	int32 Version = 0;
	// SerializedDataProperty holds exactly what WriteSerializedData would write now, entry order
	// included: refreshing it can be skipped. Cleared by MarkSavedFormStale. Kept beside Version,
	// which every refresh reads too.
	bool bSavedFormCurrent = false;

public:
	FVoxelNode() = default;
	// A copy has the pins of Other and a new NodeGuid.
	FVoxelNode(const FVoxelNode& Other);
	FVoxelNode& operator=(const FVoxelNode& Other);
	virtual ~FVoxelNode() override = default;

	virtual FString Internal_GetMacroName() const override;

	// Refreshes SerializedDataProperty from the pins. Called before the node is written.
	virtual void PreSerialize() override;
	// Applies SerializedDataProperty to the pins and empties it. Runs after the node is read
	// (the structure hook does it); node classes that override it call it first. Without a
	// saved form (already applied, or never written) the pins are left as they are.
	virtual void PostSerialize();

	// Constant answers per node class, for the editor and the compiler; only IsQueryable is read
	// at run time (by the compiler).
	//
	// Promotable pins show as wildcards until they get a type (not for the boolean nodes, whose
	// pins are booleans or boolean buffers).
	virtual bool ShowPromotablePinsAsWildcards() const
	{
		return true;
	}
	// The outputs depend on the inputs alone: no state, no side effect, no execution order.
	virtual bool IsPureNode() const
	{
		return false;
	}
	// Running the node changes something outside the graph.
	virtual bool HasSideEffects() const
	{
		return false;
	}
	// Nodes the compiler keeps and that queries may ask for: outputs, sinks, previews.
	virtual bool IsQueryable() const
	{
		return false;
	}
	// A graph's single output node can be neither deleted nor duplicated.
	virtual bool CanBeDeleted() const
	{
		return true;
	}
	virtual bool CanBeDuplicated() const
	{
		return true;
	}
	// The node may go into a collapsed function, and may be switched off for previews.
	virtual bool CanBeCollapsed() const
	{
		return true;
	}
	virtual bool CanBeDisabled() const
	{
		return true;
	}

	// Nodes whose pin references are not members listed by the Declare functions bind them here.
	virtual void Initialize(FVoxelPinRefInitializer& Initializer)
	{
	}
	virtual void SetPinRefMaps(const FVoxelInputPinRefMap& InputRefMap, const FVoxelOutputPinRefMap& OutputRefMap)
	{
	}
	// Runtime nodes: queue the work that computes the outputs for Query.
	virtual void Compute(FVoxelGraphQuery& Query) const
	{
	}
	// Runtime nodes whose outputs carry ExecutePinOnRequest: compute the output of ValueSlot alone.
	virtual void ExecutePin(FVoxelGraphQuery& Query, int32 ValueSlot) const
	{
	}
	// Runs the node once per query (Compute, then FillMissingOutputs once its tasks are done);
	// later calls for the same query do nothing. ValueSlot is for nodes that override it.
	virtual void Execute(FVoxelGraphQuery& Query, int32 ValueSlot) const;

	// Gives every output slot the computation left empty the default value of its type.
	void FillMissingOutputs(FVoxelGraphQuery& Query) const;
	// "{0}: Inputs have different buffer sizes", {0} this node.
	void RaiseBufferSizeError() const;

	// Same class, same settings, same version and same pin state; NodeGuid is ignored. The saved
	// form of both nodes is refreshed first.
	virtual bool IsNodeIdentical(const FVoxelNode& Other) const;
	// Over the node class and the base fields (NodeGuid included), not the class's settings.
	virtual uint32 GetNodeHash() const;

	// Gives Pin the type NewType when its base type is Wildcard; a promotable pin carries its
	// buffer-ness over to every promotable pin of the node.
	virtual void PromotePin(FVoxelPin& Pin, const FVoxelPinType& NewType);

public:
	// Declaration. The Declare forms also record where the reference member lives, so that
	// the runtime preparation can bind it: pass the member being initialised.
	FName CreatePin(const FVoxelPinType& Type, bool bIsInput, FName Name, EVoxelPinMetadataFlags Metadata = EVoxelPinMetadataFlags::None, EVoxelPinFlags PinFlags = EVoxelPinFlags::None, int32 MinArrayNum = 0);
	FVoxelInputPinRef CreateInputPin(const FVoxelPinType& Type, FName Name, EVoxelPinMetadataFlags Metadata = EVoxelPinMetadataFlags::None, EVoxelPinFlags PinFlags = EVoxelPinFlags::None);
	FVoxelOutputPinRef CreateOutputPin(const FVoxelPinType& Type, FName Name, EVoxelPinMetadataFlags Metadata = EVoxelPinMetadataFlags::None, EVoxelPinFlags PinFlags = EVoxelPinFlags::None);
	FVoxelArrayInputPinRef CreateArrayInputPin(const FVoxelPinType& Type, FName Name, EVoxelPinMetadataFlags Metadata = EVoxelPinMetadataFlags::None, int32 MinArrayNum = 0, EVoxelPinFlags PinFlags = EVoxelPinFlags::None);

	FVoxelInputPinRef DeclareInputPin(const FVoxelInputPinRef& Member, const FVoxelPinType& Type, FName Name, EVoxelPinMetadataFlags Metadata = EVoxelPinMetadataFlags::None, EVoxelPinFlags PinFlags = EVoxelPinFlags::None);
	FVoxelOutputPinRef DeclareOutputPin(const FVoxelOutputPinRef& Member, const FVoxelPinType& Type, FName Name, EVoxelPinMetadataFlags Metadata = EVoxelPinMetadataFlags::None, EVoxelPinFlags PinFlags = EVoxelPinFlags::None);
	FVoxelArrayInputPinRef DeclareArrayInputPin(const FVoxelArrayInputPinRef& Member, const FVoxelPinType& Type, FName Name, EVoxelPinMetadataFlags Metadata = EVoxelPinMetadataFlags::None, int32 MinArrayNum = 0, EVoxelPinFlags PinFlags = EVoxelPinFlags::None);

	// The display group of the pins declared from now on (see FVoxelPinDeclaration); empty ends it.
	void SetPinDisplayGroup(const FString& Group)
	{
		PinDisplayGroup = Group;
	}

	// Removes a pin, its declaration and its name wherever it is listed.
	void RemovePin(FName Name);
	// Adds an element pin to the variadic pin ArrayName, named PinName or, when None, ArrayName
	// followed by the first free "_N". None when ArrayName is no variadic pin or the name is taken.
	FName AddPinToArray(FName ArrayName, FName PinName = {});

public:
	// Access; each materialises queued declarations first.
	const TVoxelHashMap<FName, TSharedPtr<FVoxelPin>>& GetNameToPin();
	const TVoxelHashMap<FName, TSharedPtr<FVoxelVariadicPin>>& GetNameToVariadicPin();
	TSharedPtr<FVoxelPin> FindPin(FName Name);
	// The pin must exist.
	FVoxelPin& GetPin(FName Name);
	const TArray<FName>& GetDeclaredPinNames();
	// Whether the promotable pins are buffers; unset when the node has none.
	TOptional<bool> ArePromotablePinsBuffers();
	void FlushDeferredPins();

public:
	FVoxelNodeSerializedData GetSerializedData();
	// Applies what it can: entries for unknown pins, pins that are not Wildcard-based or invalid
	// types are skipped.
	void LoadSerializedData(const FVoxelNodeSerializedData& Data);

	// Binds the pin references for a compiled graph and releases the pin model. Once per node.
	void InitializeRuntimeNode(
		int32 InNodeIndex,
		const FVoxelNodeRefs& NodeRefs,
		FVoxelInputPinRefMap& InputRefMap,
		FVoxelOutputPinRefMap& OutputRefMap);

	//~ Begin IVoxelNodeInterface
	virtual const FVoxelGraphNodeRef& GetNodeRef() const override
	{
		return NodeRef;
	}
	//~ End IVoxelNodeInterface

	TConstArrayView<FVoxelGraphNodeRef> GetOtherNodeRefs() const
	{
		return OtherNodeRefs;
	}

	bool IsRuntimeNode() const
	{
		return bIsRuntimeNode;
	}
	int32 GetNodeIndex() const
	{
		return NodeIndex;
	}
	int32 GetVersion() const
	{
		return Version;
	}
	const FVoxelNodeSerializedData& GetSerializedDataProperty() const
	{
		return SerializedDataProperty;
	}
	// The output references in the order of the output map given to InitializeRuntimeNode.
	TConstArrayView<FVoxelOutputPinRef*> GetOutputPinRefs() const
	{
		return OutputPinRefs;
	}

	// Structure hooks: passes the object pointers of every pin type through an object
	// reference replacement archive and lets tagged serialization run (false), and reports
	// those objects to the garbage collector. Text import runs the reflected import (false),
	// which may write the saved form.
	bool Serialize(FArchive& Ar);
	void PostSerialize(const FArchive& Ar);
	void AddStructReferencedObjects(FReferenceCollector& Collector);
	bool ImportTextItem(const TCHAR*& Buffer, int32 PortFlags, UObject* Parent, FOutputDevice* ErrorText);

private:
	// AddPinToArray, a generated name searched for from the name number FirstNumberToTry on (the
	// array's names below it being taken), which then moves past the name taken: additions in a
	// row, with no removal between them, find each generated name without going over the names
	// taken before it again (a saved list of many unnamed elements loads in linear time).
	FName AddPinToArrayFrom(FName ArrayName, FName PinName, int32& FirstNumberToTry);

	bool bIsRuntimeNode = false;
	int32 NextSortOrder = 1;
	bool bDeferPins = true;
	TArray<FVoxelPinDeclaration> DeferredPins;
	// Given to each declaration CreatePin makes; declarations copied from another node keep theirs.
	FString PinDisplayGroup;

	TArray<int32, TInlineAllocator<8>> InputPinRefOffsets;
	TArray<int32, TInlineAllocator<8>> OutputPinRefOffsets;
	TArray<int32, TInlineAllocator<8>> ArrayInputPinRefOffsets;

	TVoxelHashMap<FName, FVoxelPinDeclaration> PinDeclarations;
	// In CreatePin order, the DisplayLast names kept at the end.
	TArray<FName> DeclaredPinNames;
	int32 NumDisplayLastPins = 0;
	// Kept sorted: inputs first, then by sort order.
	TVoxelHashMap<FName, TSharedPtr<FVoxelPin>> NameToPin;
	TVoxelHashMap<FName, TSharedPtr<FVoxelVariadicPin>> NameToVariadicPin;
	// The pins of NameToPin whose base type is Wildcard, in its order: the saved form lists
	// their types, so refreshing it reads these pins alone. A pin's base type never changes,
	// so the list follows the changes of NameToPin (UpdateWildcardPins).
	TArray<FVoxelPin*, TInlineAllocator<4>> WildcardPins;

	// Written just before saving, consumed just after loading; empty otherwise.
	UPROPERTY()
	FVoxelNodeSerializedData SerializedDataProperty;

	int32 NodeIndex = -1;
	FVoxelGraphNodeRef NodeRef;
	TArray<FVoxelGraphNodeRef> OtherNodeRefs;
	TArray<FVoxelOutputPinRef*> OutputPinRefs;
	TOptional<bool> CachedArePromotablePinsBuffers;

	void MarkSavedFormStale()
	{
		bSavedFormCurrent = false;
	}
	int32 GetMemberOffset(const void* Member) const;
	void WriteSerializedData(FVoxelNodeSerializedData& Data);
	void RegisterPin(FVoxelPinDeclaration Declaration, bool bAddArrayElements);
	void SortPins();
	void UpdateWildcardPins();
	void FixupArrayPinsSortOrder(FName ArrayName);
	void ForeachPinType(TFunctionRef<void(FVoxelPinType&)> Lambda);
};

// Every node class, FVoxelNode included, gets the same hooks. A node class that specialises
// the traits itself must set these four as well.
template <typename T>
	requires std::is_base_of_v<FVoxelNode, T>
struct TStructOpsTypeTraits<T> : public TStructOpsTypeTraitsBase2<T>
{
	enum
	{
		WithSerializer = true,
		WithPostSerialize = true,
		WithAddStructReferencedObjects = true,
		WithImportTextItem = true,
	};
};
