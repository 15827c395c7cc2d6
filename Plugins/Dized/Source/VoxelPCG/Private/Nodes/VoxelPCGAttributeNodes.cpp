/*
 * Writes and reads named attributes of point sets in a voxel graph. The set node computes its
 * value in a query bound to the incoming points, then stores a copy of the set with the attribute
 * added or one component replaced, while the get node reads from the point set given as a query
 * parameter. The Parent variants change only how the name is resolved. The template nodes expand
 * at compile time into these same two nodes with a constant name.
 */
#include "Nodes/VoxelPCGAttributeNodes.h"
#include "Nodes/VoxelPCGPointNodeValues.h"
#include "Buffers/VoxelBufferStruct.h"
#include "Compiler/VoxelCompileNode.h"
#include "PinValues/VoxelPinValue.h"
#include "Utilities/VoxelNameUtilities.h"

using namespace VoxelPCGPointNodeValues;

namespace
{
	FName GetName(const FVoxelRuntimePinValue& Value)
	{
		// An unlinked pin the graph stored no name for reads as none.
		return !Value.GetType().IsBuffer() && Value.GetType().GetInternalType() == EVoxelPinInternalType::Name ? Value.Get<FName>() : FName();
	}

	// Struct buffers cache their count on first use; do it before the buffer is shared.
	TSharedRef<const FVoxelBuffer> Publish(const TSharedRef<FVoxelBuffer>& Buffer)
	{
		(void)Buffer->Num();
		return Buffer;
	}

	const FName InPinName = TEXT("In");
}

void FVoxelNode_SetPointAttribute::Compute(FVoxelGraphQuery& Query) const
{
	Locate(InPin, Query);
	Query.Context.QueueTask([this, &Query]
	{
		const FVoxelRuntimePinValue InValue = InPin.GetValue(Query);
		const FVoxelPointSet* In = GetPointSet(InValue);
		// A set with no points still takes the attribute: its Value may hold one for all.
		const TSharedRef<const FVoxelPointSet> Points = In ? In->AsShared() : FVoxelPointSet::Create();
		// The value is evaluated for these points, while the name is evaluated once in the outer
		// query.
		FVoxelGraphQuery& BoundQuery = Points->MakeQuery(Query);
		Locate(NamePin, Query);
		Locate(ValuePin, BoundQuery);

		// InValue and Points are captured by value, which keeps the set alive until this task has
		// run.
		Query.Context.QueueTask([this, &Query, &BoundQuery, InValue, Points]
		{
			// Failures below forward the input set as it came; an input without a valid value
			// leaves the output unset.
			const auto PassIn = [&]
			{
				if (InValue.IsValid())
				{
					Store(Query, OutPin, InValue);
				}
			};

			const TSharedPtr<const FVoxelBuffer> Value = GetBufferOrConstant(ValuePin.GetValue(BoundQuery));
			if (!Value)
			{
				PassIn();
				return;
			}
			if (!Points->CheckNum(this, Value->Num()))
			{
				PassIn();
				return;
			}

			const FName Name = ResolveAttributeName(GetName(NamePin.GetValue(Query)));
			int32 DotIndex = INDEX_NONE;
			// A name without a dot is added directly, and so is a dotted one the set already holds
			// in full. "Color.R" is treated as a path into another attribute only if no attribute
			// bears that exact name.
			if (!Name.ToString().FindChar(TEXT('.'), DotIndex) || Points->Attributes.Contains(Name))
			{
				const TSharedRef<FVoxelPointSet> Copy = CopyPointSet(*Points);
				Copy->Add(Name, Value.ToSharedRef());
				StorePointSet(Query, OutPin, *Copy);
				return;
			}

			FName BaseName;
			TArray<FString> Extractors;
			const TSharedPtr<const FVoxelBuffer> Attribute = Points->ParseAttributePath(Name, BaseName, Extractors);
			if (!Attribute)
			{
				Report(*this, TEXT("{0}: Attribute {1} does not exist"), BaseName.ToString());
				PassIn();
				return;
			}
			if (!Attribute->GetStruct()->IsChildOf(FVoxelBufferStruct::StaticStruct()))
			{
				Report(*this, TEXT("{0}: Invalid attribute {1}, should be a "), BaseName.ToString());
				PassIn();
				return;
			}

			// The component writer changes only the members it addresses; the others keep
			// sharing the attribute's storage.
			const TSharedRef<FVoxelBuffer> Written = MakeSharingCopy(*Attribute);
			FVoxelPointSet::SetComponent(*Written, Value.ToSharedRef(), Extractors, 0, BaseName, this);
			// The edited buffer replaces the base attribute in a copy of the set, so other readers
			// of the input still see the old values.
			const TSharedRef<FVoxelPointSet> Copy = CopyPointSet(*Points);
			Copy->Add(BaseName, Publish(Written));
			StorePointSet(Query, OutPin, *Copy);
		});
	});
}

FName FVoxelNode_SetParentPointAttribute::ResolveAttributeName(const FName Name) const
{
	// "Density" becomes "Parent.Density", which contains a dot: the caller adds it directly only
	// if the set already holds that name, and otherwise parses it as a path.
	return FStringView(TEXT("Parent.")) + Name;
}

void FVoxelNode_GetPointAttribute::Compute(FVoxelGraphQuery& Query) const
{
	Locate(NamePin, Query);
	Query.Context.QueueTask([this, &Query]
	{
		const FVoxelGraphParameters::FPointSet* Parameter = Query.FindParameter<FVoxelGraphParameters::FPointSet>();
		if (!Parameter || !Parameter->PointSet)
		{
			Report(*this, TEXT("{0}: No points passed in input"));
			return;
		}
		const FVoxelPointSet& Points = *Parameter->PointSet;
		// With no points there is nothing to look up, so the output stays unset without an error.
		if (Points.Num == 0)
		{
			return;
		}
		const FName Name = ResolveAttributeName(GetName(NamePin.GetValue(Query)));
		// The pin's type goes into the lookup along with the name; a null result leaves the output
		// unset.
		if (const TSharedPtr<const FVoxelBuffer> Buffer = Points.FindAttribute(ValuePin.Type, Name, this))
		{
			StoreBuffer(Query, ValuePin, *Buffer);
		}
	});
}

FName FVoxelNode_GetParentPointAttribute::ResolveAttributeName(const FName Name) const
{
	return FStringView(TEXT("Parent.")) + Name;
}

FVoxelCompilePin* FVoxelTemplateNode_SetPointAttributeBase::ExpandPin(FVoxelCompileNode& Node, const TArray<FVoxelCompilePin*> Inputs, TArray<FVoxelCompilePin*> AllPins) const
{
	// Inputs follow the compile node's input pins, in the saved graph's order: tell them by name.
	FVoxelCompilePin* In = nullptr;
	FVoxelCompilePin* Property = nullptr;
	// Any pin not named In counts as the property, and the shorter of the two arrays ends the
	// loop. If either of the two is still null afterwards, the expansion fails.
	for (int32 Index = 0; Index < Node.InputPins.Num() && Index < Inputs.Num(); Index++)
	{
		(Node.InputPins[Index]->Name == InPinName ? In : Property) = Inputs[Index];
	}
	if (!In || !Property)
	{
		return nullptr;
	}
	FVoxelCompilePin* Name = MakeConstant(Node, FVoxelPinValue::Make(GetAttributeName()));
	return Call(FVoxelNode_SetPointAttribute::StaticStruct(), {In, Name, Property});
}

FVoxelCompilePin* FVoxelTemplateNode_GetPointAttributeBase::ExpandPin(FVoxelCompileNode& Node, TArray<FVoxelCompilePin*> Inputs, TArray<FVoxelCompilePin*> AllPins) const
{
	if (Node.OutputPins.Num() == 0)
	{
		return nullptr;
	}
	// The output type is handed on explicitly because the get node's only input is a name, which
	// says nothing about the type of the value.
	const FVoxelPinType OutputType = Node.OutputPins[0]->Type;
	FVoxelCompilePin* Name = MakeConstant(Node, FVoxelPinValue::Make(GetAttributeName()));
	return Call(FVoxelNode_GetPointAttribute::StaticStruct(), {Name}, &OutputType);
}
