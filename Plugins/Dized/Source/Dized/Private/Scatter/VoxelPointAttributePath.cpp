// Attribute paths of point sets: "Name.Extractor.Extractor", resolved against the attributes
// and applied step by step. Selections and transform parts share their source's storage;
// computed extractors run one buffer kernel per step.

#include "Scatter/VoxelPointSet.h"
#include "Buffers/VoxelBufferUtilities.h"
#include "Buffers/VoxelStructBuffers.h"
#include "FunctionLibraries/VoxelFunctionCallContext.h"
#include "Messages/VoxelMessage.h"

namespace
{
	// Formats number their arguments from {1}: Args fill those places, and {0} is left to
	// RaiseError. A call with two Args therefore uses {1} and {2} in its format.
	template <typename... ArgTypes>
	void RaiseNodeError(const FVoxelNode* Node, const TCHAR* Format, const ArgTypes&... Args)
	{
		FVoxelFunctionCallBase Caller;
		Caller.Node = Node;
		Caller.RaiseError(Format, Args...);
	}

	FString BufferTypeText(const FVoxelBuffer& Buffer)
	{
		return Buffer.GetInnerType().GetBufferType().ToString();
	}

	bool IsExtractor(const FString& Extractor, const TCHAR* Name)
	{
		return FCString::Stricmp(*Extractor, Name) == 0;
	}

	// Index in the family is the number of components minus one.
	struct FComponentFamilies
	{
		FVoxelPinType Float[4];
		FVoxelPinType Int[4];

		// Slot order has to follow the component count, because ExtractComponent picks its result
		// type by selection size: two float letters give Float[1], an FVector2D.
		FComponentFamilies()
		{
			Float[0] = FVoxelPinType::Make<float>();
			Float[1] = FVoxelPinType::Make<FVector2D>();
			Float[2] = FVoxelPinType::Make<FVector>();
			Float[3] = FVoxelPinType::Make<FLinearColor>();
			Int[0] = FVoxelPinType::Make<int32>();
			Int[1] = FVoxelPinType::Make<FIntPoint>();
			Int[2] = FVoxelPinType::Make<FIntVector>();
			Int[3] = FVoxelPinType::Make<FIntVector4>();
		}

		static const FComponentFamilies& Get()
		{
			static const FComponentFamilies Families;
			return Families;
		}

		// 0 when the inner type is in neither family.
		int32 NumComponents(const FVoxelPinType& InnerType, bool& bOutIsFloat) const
		{
			// bOutIsFloat is written only on a match, so callers start it at false. FVector gives
			// 3 and true, FIntPoint gives 2 and false.
			for (int32 Index = 0; Index < 4; Index++)
			{
				if (InnerType == Float[Index])
				{
					bOutIsFloat = true;
					return Index + 1;
				}
				if (InnerType == Int[Index])
				{
					bOutIsFloat = false;
					return Index + 1;
				}
			}
			return 0;
		}
		bool IsFloat(const FVoxelPinType& InnerType) const
		{
			bool bIsFloat = false;
			return NumComponents(InnerType, bIsFloat) > 0 && bIsFloat;
		}
	};

	// -1 for a character outside the table.
	int32 GetComponentIndex(const TCHAR Letter)
	{
		// Both letter sets map to the same indices and may be mixed: "xG" selects components 0 and
		// 1.
		switch (Letter)
		{
		case TEXT('X'): case TEXT('x'): case TEXT('R'): case TEXT('r'): return 0;
		case TEXT('Y'): case TEXT('y'): case TEXT('G'): case TEXT('g'): return 1;
		case TEXT('Z'): case TEXT('z'): case TEXT('B'): case TEXT('b'): return 2;
		case TEXT('W'): case TEXT('w'): case TEXT('A'): case TEXT('a'): return 3;
		default: return -1;
		}
	}

	// Structs are compared for equality, so a derived struct does not count. GetComponents and
	// SetComponent cast to FVoxelBufferStruct on the strength of this list, so a new entry must be
	// such a struct, with its components as terminal buffers in letter order.
	bool IsVectorLikeStruct(const UScriptStruct* Struct)
	{
		return
			Struct == FVoxelLinearColorBuffer::StaticStruct() ||
			Struct == FVoxelVectorBuffer::StaticStruct() ||
			Struct == FVoxelVector2DBuffer::StaticStruct() ||
			Struct == FVoxelIntVector4Buffer::StaticStruct() ||
			Struct == FVoxelIntVectorBuffer::StaticStruct() ||
			Struct == FVoxelIntPointBuffer::StaticStruct();
	}

	// The members of a vector-like buffer, or the scalar buffer itself; none for anything else.
	int32 GetComponents(const FVoxelBuffer& Buffer, const FVoxelTerminalBuffer* (&OutComponents)[4])
	{
		// OutComponents points into Buffer, so Buffer must outlive its use. Slots past the
		// returned count are not written.
		const UScriptStruct* Struct = Buffer.GetStruct();
		if (Struct == FVoxelFloatBuffer::StaticStruct() || Struct == FVoxelInt32Buffer::StaticStruct())
		{
			OutComponents[0] = &static_cast<const FVoxelTerminalBuffer&>(Buffer);
			return 1;
		}
		if (!IsVectorLikeStruct(Struct))
		{
			return 0;
		}
		const FVoxelBufferStruct& StructBuffer = static_cast<const FVoxelBufferStruct&>(Buffer);
		const int32 NumComponents = FMath::Min(StructBuffer.NumTerminalBuffers(), 4);
		for (int32 Index = 0; Index < NumComponents; Index++)
		{
			OutComponents[Index] = &StructBuffer.GetTerminalBuffer(Index);
		}
		return NumComponents;
	}

	// Struct buffers cache their count on first use; do it before the buffer is shared.
	TSharedRef<const FVoxelBuffer> Publish(const TSharedRef<FVoxelBuffer>& Buffer)
	{
		(void)Buffer->Num();
		return Buffer;
	}
	// Copies the buffer object into shared ownership, since kernels return by value and transform
	// parts are members of a buffer that someone else owns.
	template <typename BufferType>
	TSharedRef<const FVoxelBuffer> PublishValue(const BufferType& Buffer)
	{
		return Publish(MakeShared<BufferType>(Buffer));
	}

	// Members written in place leave a struct buffer's cached count stale: moving the members out
	// and back clears it without touching any element.
	void ResetCachedNum(FVoxelBuffer& Buffer)
	{
		if (!Buffer.GetStruct()->IsChildOf(FVoxelBufferStruct::StaticStruct()))
		{
			return;
		}
		// Temp comes from Buffer's own factory so that both moves work between equal types. The
		// members sit in Temp for a moment, so nobody else may read Buffer during the call.
		const TSharedRef<FVoxelBuffer> Temp = Buffer.GetMakeEmptyFunction()();
		Temp->MoveFrom(Buffer);
		Buffer.MoveFrom(*Temp);
	}

	// An invalid Requested accepts any type; that is how the intermediate steps of a path pass.
	// Otherwise the two must be equal, with no casting: asking for an FVector2D buffer from "XYZ"
	// fails.
	bool CheckType(const FVoxelPinType& Requested, const FVoxelPinType& Produced, const FString& Extractor, const FName BaseName, const FVoxelNode* Node)
	{
		if (!Requested.IsValid() || Requested == Produced)
		{
			return true;
		}
		RaiseNodeError(Node, TEXT("{0}: Attribute named {1} of type {2}, cannot extract {3} to type {4}"), BaseName.ToString(), Requested.ToString(), Extractor, Produced.ToString());
		return false;
	}

	FVoxelVectorBuffer MakeUnitVector(const FVector& Vector)
	{
		// The cast relies on MakeConstant answering an FVector value with an FVoxelVectorBuffer.
		// The return copies it before the temporary it refers to is destroyed. Vector is used as
		// given, not normalised.
		return static_cast<const FVoxelVectorBuffer&>(*FVoxelBuffer::MakeConstant(FVoxelRuntimePinValue::Make(Vector)));
	}

	// Selects Extractor's letters among NumSource components; false (reported) on a bad letter.
	bool SelectComponents(const FString& Extractor, const int32 NumSource, TArray<int32, TInlineAllocator<4>>& OutSelection, const FName Name, const FString& TypeText, const FVoxelNode* Node)
	{
		// The order and repeats of letters are kept: "ZXX" gives 2, 0, 0. Letters are appended, so
		// OutSelection should come in empty, and after a failure it may hold the letters that
		// preceded the bad one.
		for (const TCHAR Letter : Extractor)
		{
			const int32 Index = GetComponentIndex(Letter);
			// The table knows four components, but the buffer may have fewer: "W" is index 3 and
			// fails on an FVector, where NumSource is 3.
			if (Index == -1 || Index >= NumSource)
			{
				RaiseNodeError(Node, TEXT("{0}: Attribute named {1} of type {2}, cannot extract {3} component {4}"), Name.ToString(), TypeText, Extractor, FString::Chr(Letter));
				return false;
			}
			OutSelection.Add(Index);
		}
		return true;
	}
}

// An exact name wins over a path, so an attribute whose own name contains dots is found before any
// splitting. Only when that lookup fails is Name split into a base attribute and extractors.
// Failures return null after reporting; a None name returns null without a report.
TSharedPtr<const FVoxelBuffer> FVoxelPointSet::FindAttribute(const FVoxelPinType& Type, const FName Name, const FVoxelNode* Node) const
{
	if (Name.IsNone())
	{
		return nullptr;
	}

	if (const TSharedRef<const FVoxelBuffer>* Buffer = Attributes.Find(Name))
	{
		if (Type.IsValid())
		{
			// Here only the inner types are compared, and CanBeUsedAs decides. A path is stricter:
			// its result must equal Type as a buffer type.
			const FVoxelPinType InnerType = (*Buffer)->GetInnerType();
			if (!InnerType.CanBeUsedAs(Type.GetInnerType()))
			{
				RaiseNodeError(Node, TEXT("{0}: Found attribute named {1} of type {2}, cannot cast to {3}"), Name.ToString(), InnerType.ToString(), Type.GetInnerType().ToString());
				return nullptr;
			}
		}
		return *Buffer;
	}

	FName BaseName;
	TArray<FString> Extractors;
	const TSharedPtr<const FVoxelBuffer> Buffer = ParseAttributePath(Name, BaseName, Extractors);
	if (!Buffer)
	{
		RaiseNodeError(Node, TEXT("{0}: No attribute named {1} found"), Name.ToString());
		return nullptr;
	}

	TSharedPtr<const FVoxelBuffer> Result = ApplyExtractors(Type, Buffer.ToSharedRef(), Extractors, BaseName, Node);
	if (!Result)
	{
		RaiseNodeError(Node, TEXT("{0}: Failed to extract {1}"), BaseName.ToString());
		return nullptr;
	}
	return Result;
}

// Splits from the right, so the longest existing attribute name becomes the base. With attributes
// "A" and "A.B", the path "A.B.X" gives base "A.B" and one extractor "X". The full Path is not
// tried here; FindAttribute has already done that.
TSharedPtr<const FVoxelBuffer> FVoxelPointSet::ParseAttributePath(const FName Path, FName& OutBaseName, TArray<FString>& OutExtractors) const
{
	FString Text = Path.ToString();
	OutExtractors.Reset();
	while (true)
	{
		int32 DotIndex = INDEX_NONE;
		if (!Text.FindLastChar(TEXT('.'), DotIndex))
		{
			OutBaseName = FName(*Text);
			return nullptr;
		}
		// Segments are found last to first; inserting at the front restores the order in which
		// they are applied. The path "T.Rotation.Yaw" ends as Rotation, Yaw.
		OutExtractors.Insert(Text.Mid(DotIndex + 1), 0);
		Text.LeftInline(DotIndex);

		const FName Candidate(*Text);
		if (const TSharedRef<const FVoxelBuffer>* Buffer = Attributes.Find(Candidate))
		{
			OutBaseName = Candidate;
			return *Buffer;
		}
	}
}

// Each step reads the result of the one before, and the buffer's struct decides which extractor
// names apply. With no extractors the input buffer itself comes back. A scalar matches none of the
// branches, so nothing can follow a single letter or an angle such as Yaw.
TSharedPtr<const FVoxelBuffer> FVoxelPointSet::ApplyExtractors(const FVoxelPinType& Type, const TSharedRef<const FVoxelBuffer>& Buffer, const TConstArrayView<FString> Extractors, const FName BaseName, const FVoxelNode* Node)
{
	TSharedRef<const FVoxelBuffer> Current = Buffer;
	for (int32 Index = 0; Index < Extractors.Num(); Index++)
	{
		// Only the final result has to have the caller's type.
		const FVoxelPinType StepType = Index == Extractors.Num() - 1 ? Type : FVoxelPinType();
		const UScriptStruct* Struct = Current->GetStruct();

		TSharedPtr<const FVoxelBuffer> Result;
		if (IsVectorLikeStruct(Struct))
		{
			Result = ExtractFromVector(*Current, Extractors[Index], StepType, BaseName, Node);
		}
		else if (Struct == FVoxelQuaternionBuffer::StaticStruct())
		{
			Result = ExtractFromQuaternion(*Current, Extractors[Index], StepType, BaseName, Node);
		}
		else if (Struct == FVoxelTransformBuffer::StaticStruct())
		{
			Result = ExtractFromTransform(*Current, Extractors[Index], StepType, BaseName, Node);
		}
		else
		{
			RaiseNodeError(Node, TEXT("{0}: Cannot extract data from attribute {1} with type {2}"), BaseName.ToString(), Type.ToString());
			return nullptr;
		}

		if (!Result)
		{
			return nullptr;
		}
		Current = Result.ToSharedRef();
	}
	return Current;
}

// Word extractors come first, then component letters. Only the two- and three-component buffers
// know the words; for FLinearColor and FIntVector4 buffers "Length" goes on to ExtractComponent,
// which rejects it as longer than four letters.
TSharedPtr<const FVoxelBuffer> FVoxelPointSet::ExtractFromVector(const FVoxelBuffer& Buffer, const FString& Extractor, const FVoxelPinType& Type, const FName BaseName, const FVoxelNode* Node)
{
	const UScriptStruct* Struct = Buffer.GetStruct();
	const bool bIsVector2D = Struct == FVoxelVector2DBuffer::StaticStruct();
	const bool bIsVector = Struct == FVoxelVectorBuffer::StaticStruct();
	const bool bIsIntPoint = Struct == FVoxelIntPointBuffer::StaticStruct();
	const bool bIsIntVector = Struct == FVoxelIntVectorBuffer::StaticStruct();
	if (!bIsVector2D && !bIsVector && !bIsIntPoint && !bIsIntVector)
	{
		return ExtractComponent(Buffer, Extractor, Type, BaseName, Node);
	}

	const FVoxelPinType FloatType = FVoxelPinType::Make<float>().GetBufferType();
	if (IsExtractor(Extractor, TEXT("Length")) || IsExtractor(Extractor, TEXT("Size")))
	{
		if (!CheckType(Type, FloatType, Extractor, BaseName, Node))
		{
			return nullptr;
		}
		if (bIsVector2D) { return PublishValue(FVoxelBufferMathUtilities::Length(static_cast<const FVoxelVector2DBuffer&>(Buffer))); }
		if (bIsVector) { return PublishValue(FVoxelBufferMathUtilities::Length(static_cast<const FVoxelVectorBuffer&>(Buffer))); }
		if (bIsIntPoint) { return PublishValue(FVoxelBufferMathUtilities::Length(static_cast<const FVoxelIntPointBuffer&>(Buffer))); }
		return PublishValue(FVoxelBufferMathUtilities::Length(static_cast<const FVoxelIntVectorBuffer&>(Buffer)));
	}
	if (IsExtractor(Extractor, TEXT("SquaredLength")))
	{
		if (!CheckType(Type, FloatType, Extractor, BaseName, Node))
		{
			return nullptr;
		}
		if (bIsVector2D) { return PublishValue(FVoxelBufferMathUtilities::SquaredLength(static_cast<const FVoxelVector2DBuffer&>(Buffer))); }
		if (bIsVector) { return PublishValue(FVoxelBufferMathUtilities::SquaredLength(static_cast<const FVoxelVectorBuffer&>(Buffer))); }
		if (bIsIntPoint) { return PublishValue(FVoxelBufferMathUtilities::SquaredLength(static_cast<const FVoxelIntPointBuffer&>(Buffer))); }
		return PublishValue(FVoxelBufferMathUtilities::SquaredLength(static_cast<const FVoxelIntVectorBuffer&>(Buffer)));
	}
	if (IsExtractor(Extractor, TEXT("Normalized")))
	{
		const bool bThreeComponents = bIsVector || bIsIntVector;
		// Unit vectors are fractional, so integer inputs produce the float type with the same
		// component count: FIntVector gives FVector, FIntPoint gives FVector2D.
		const FVoxelPinType Produced = (bThreeComponents ? FVoxelPinType::Make<FVector>() : FVoxelPinType::Make<FVector2D>()).GetBufferType();
		if (Type.IsValid() && Type != Produced)
		{
			RaiseNodeError(Node, TEXT("{0}: Found attribute named {1} of type {2}, cannot cast to {3}"), BaseName.ToString(), Produced.ToString(), Type.ToString());
		}
		if (!CheckType(Type, Produced, Extractor, BaseName, Node))
		{
			return nullptr;
		}
		if (bIsVector2D) { return PublishValue(FVoxelBufferMathUtilities::Normalize(static_cast<const FVoxelVector2DBuffer&>(Buffer))); }
		if (bIsVector) { return PublishValue(FVoxelBufferMathUtilities::Normalize(static_cast<const FVoxelVectorBuffer&>(Buffer))); }
		if (bIsIntPoint) { return PublishValue(FVoxelBufferMathUtilities::Normalize(static_cast<const FVoxelIntPointBuffer&>(Buffer))); }
		return PublishValue(FVoxelBufferMathUtilities::Normalize(static_cast<const FVoxelIntVectorBuffer&>(Buffer)));
	}
	return ExtractComponent(Buffer, Extractor, Type, BaseName, Node);
}

// The number of letters sets the size of the result, whatever the size of the source: "XXX" on an
// FVector2D buffer gives an FVector buffer with X in all three members.
TSharedPtr<const FVoxelBuffer> FVoxelPointSet::ExtractComponent(const FVoxelBuffer& Buffer, const FString& Extractor, const FVoxelPinType& Type, const FName BaseName, const FVoxelNode* Node)
{
	const FString TypeText = BufferTypeText(Buffer);
	const FComponentFamilies& Families = FComponentFamilies::Get();

	bool bIsFloat = false;
	const int32 NumFamilyComponents = Families.NumComponents(Buffer.GetInnerType(), bIsFloat);
	// One to four letters are allowed because each family has four types; this also keeps the
	// Selection.Num() - 1 below a valid index.
	if (Extractor.IsEmpty() || Extractor.Len() > 4 || NumFamilyComponents == 0)
	{
		RaiseNodeError(Node, TEXT("{0}: Invalid extractor {1}, for attribute {2} with type {3}"), Extractor, BaseName.ToString(), TypeText);
		return nullptr;
	}

	const FVoxelTerminalBuffer* Components[4] = {};
	const int32 NumComponents = GetComponents(Buffer, Components);

	TArray<int32, TInlineAllocator<4>> Selection;
	if (!SelectComponents(Extractor, NumComponents, Selection, BaseName, TypeText, Node))
	{
		return nullptr;
	}

	// The family follows the source, so integer components never turn into floats here: "XY" on an
	// FIntVector gives an FIntPoint.
	const FVoxelPinType ProducedInner = (bIsFloat ? Families.Float : Families.Int)[Selection.Num() - 1];
	if (!CheckType(Type, ProducedInner.GetBufferType(), Extractor, BaseName, Node))
	{
		return nullptr;
	}

	// Members are copied as buffers: each shares the storage of the component it selects.
	const TSharedRef<FVoxelBuffer> Result = FVoxelBuffer::MakeEmpty(ProducedInner);
	if (Selection.Num() == 1)
	{
		static_cast<FVoxelTerminalBuffer&>(*Result) = *Components[Selection[0]];
	}
	else
	{
		FVoxelBufferStruct& StructResult = static_cast<FVoxelBufferStruct&>(*Result);
		for (int32 Index = 0; Index < Selection.Num(); Index++)
		{
			StructResult.GetTerminalBuffer(Index) = *Components[Selection[Index]];
		}
	}
	return Publish(Result);
}

TSharedPtr<const FVoxelBuffer> FVoxelPointSet::ExtractFromQuaternion(const FVoxelBuffer& Buffer, const FString& Extractor, const FVoxelPinType& Type, const FName BaseName, const FVoxelNode* Node)
{
	const FVoxelQuaternionBuffer& Quaternion = static_cast<const FVoxelQuaternionBuffer&>(Buffer);
	const FVoxelPinType VectorType = FVoxelPinType::Make<FVector>().GetBufferType();
	const FVoxelPinType FloatType = FVoxelPinType::Make<float>().GetBufferType();

	const auto Direction = [&](const FVector& Axis) -> TSharedPtr<const FVoxelBuffer>
	{
		if (!CheckType(Type, VectorType, Extractor, BaseName, Node))
		{
			return nullptr;
		}
		return PublishValue(FVoxelBufferMathUtilities::RotateVector(Quaternion, MakeUnitVector(Axis)));
	};
	const auto Angle = [&](const int32 Component) -> TSharedPtr<const FVoxelBuffer>
	{
		if (!CheckType(Type, FloatType, Extractor, BaseName, Node))
		{
			return nullptr;
		}
		// X, Y and Z of the Euler buffer are taken as pitch, yaw and roll. SetComponent writes
		// them back with the same mapping, so the two must change together.
		const FVoxelVectorBuffer Euler = FVoxelBufferMathUtilities::MakeEulerFromQuaternion(Quaternion);
		return PublishValue(Component == 0 ? Euler.X : Component == 1 ? Euler.Y : Euler.Z);
	};

	// The axes follow Unreal's convention: X forward, Y right, Z up.
	if (IsExtractor(Extractor, TEXT("Up"))) { return Direction(FVector(0, 0, 1)); }
	if (IsExtractor(Extractor, TEXT("Forward"))) { return Direction(FVector(1, 0, 0)); }
	if (IsExtractor(Extractor, TEXT("Right"))) { return Direction(FVector(0, 1, 0)); }
	if (IsExtractor(Extractor, TEXT("Pitch"))) { return Angle(0); }
	if (IsExtractor(Extractor, TEXT("Yaw"))) { return Angle(1); }
	if (IsExtractor(Extractor, TEXT("Roll"))) { return Angle(2); }

	RaiseNodeError(Node, TEXT("{0}: Invalid extractor {1}, for attribute {2} with type {3}"), Extractor, BaseName.ToString(), BufferTypeText(Buffer));
	return nullptr;
}

// The parts are published as copies of the member buffers, so no kernel runs. They are full vector
// or quaternion buffers, so a path can go on from them, as in "Rotation.Up" or "Location.XY".
TSharedPtr<const FVoxelBuffer> FVoxelPointSet::ExtractFromTransform(const FVoxelBuffer& Buffer, const FString& Extractor, const FVoxelPinType& Type, const FName BaseName, const FVoxelNode* Node)
{
	const FVoxelTransformBuffer& Transform = static_cast<const FVoxelTransformBuffer&>(Buffer);
	const FVoxelPinType VectorType = FVoxelPinType::Make<FVector>().GetBufferType();

	if (IsExtractor(Extractor, TEXT("Location")))
	{
		return CheckType(Type, VectorType, Extractor, BaseName, Node) ? TSharedPtr<const FVoxelBuffer>(PublishValue(Transform.Translation)) : nullptr;
	}
	if (IsExtractor(Extractor, TEXT("Rotation")))
	{
		return CheckType(Type, FVoxelPinType::Make<FQuat>().GetBufferType(), Extractor, BaseName, Node) ? TSharedPtr<const FVoxelBuffer>(PublishValue(Transform.Rotation)) : nullptr;
	}
	if (IsExtractor(Extractor, TEXT("Scale")))
	{
		return CheckType(Type, VectorType, Extractor, BaseName, Node) ? TSharedPtr<const FVoxelBuffer>(PublishValue(Transform.Scale)) : nullptr;
	}

	RaiseNodeError(Node, TEXT("{0}: Invalid extractor {1}, for attribute {2} with type {3}"), Extractor, BaseName.ToString(), BufferTypeText(Buffer));
	return nullptr;
}

// Counterpart of the extract methods: it changes part of Target in place instead of building a new
// buffer, so Target must not be shared with readers. A transform hands the rest of the path to its
// member: for "Location.X" the call with Index 0 picks Translation and the call with Index 1 sets
// its X.
void FVoxelPointSet::SetComponent(FVoxelBuffer& Target, const TSharedRef<const FVoxelBuffer>& Value, const TConstArrayView<FString> Extractors, const int32 Index, const FName Name, const FVoxelNode* Node)
{
	if (Index < 0 || Index >= Extractors.Num())
	{
		return;
	}
	// Members of different counts would be read past the shorter one's end by every later use.
	const int32 TargetNum = Target.Num();
	const int32 ValueNum = Value->Num();
	// A count of 1 is a constant that fits any length, so it is allowed on either side: 1 into 500
	// and 500 into 1 pass, 400 into 500 does not.
	if (TargetNum != 1 && ValueNum != 1 && TargetNum != ValueNum)
	{
		RaiseNodeError(Node, TEXT("{0}: Buffer has Num={1}, but attributes have Num={2}"), FString::FromInt(ValueNum), FString::FromInt(TargetNum));
		return;
	}

	const FString& Extractor = Extractors[Index];
	const bool bIsLast = Index == Extractors.Num() - 1;
	const UScriptStruct* TargetStruct = Target.GetStruct();
	const UScriptStruct* ValueStruct = Value->GetStruct();

	const auto RaiseCannotSet = [&]
	{
		RaiseNodeError(Node, TEXT("{0}: Attribute named {1} of type {2}, cannot set extracted component {3} to type {4}"), Name.ToString(), BufferTypeText(Target), Extractor, BufferTypeText(*Value));
	};

	if (TargetStruct == FVoxelTransformBuffer::StaticStruct())
	{
		FVoxelTransformBuffer& Transform = static_cast<FVoxelTransformBuffer&>(Target);
		const bool bIsLocation = IsExtractor(Extractor, TEXT("Location"));
		const bool bIsScale = IsExtractor(Extractor, TEXT("Scale"));
		// Any other name on a transform falls through to the vector check further down, which
		// reports it as invalid.
		if (bIsLocation || bIsScale || IsExtractor(Extractor, TEXT("Rotation")))
		{
			FVoxelBufferStruct& Member = bIsLocation ? static_cast<FVoxelBufferStruct&>(Transform.Translation) : bIsScale ? static_cast<FVoxelBufferStruct&>(Transform.Scale) : static_cast<FVoxelBufferStruct&>(Transform.Rotation);
			if (!bIsLast)
			{
				SetComponent(Member, Value, Extractors, Index + 1, Name, Node);
			}
			else if ((bIsLocation || bIsScale) && ValueStruct == FVoxelVectorBuffer::StaticStruct())
			{
				FVoxelVectorBuffer& Vector = static_cast<FVoxelVectorBuffer&>(Member);
				const FVoxelVectorBuffer& VectorValue = static_cast<const FVoxelVectorBuffer&>(*Value);
				Vector.X = VectorValue.X;
				Vector.Y = VectorValue.Y;
				Vector.Z = VectorValue.Z;
			}
			else if (!bIsLocation && !bIsScale && ValueStruct == FVoxelQuaternionBuffer::StaticStruct())
			{
				Transform.Rotation = static_cast<const FVoxelQuaternionBuffer&>(*Value);
			}
			else
			{
				RaiseCannotSet();
				return;
			}
			// Needed after a nested call as well: that one resets the member's cached count, not
			// the transform's.
			ResetCachedNum(Target);
			return;
		}
	}

	if (TargetStruct == FVoxelQuaternionBuffer::StaticStruct())
	{
		// Only the three angles can be set. Up, Forward and Right can be read but not written;
		// they fall through and are reported as invalid.
		const int32 Angle =
			IsExtractor(Extractor, TEXT("Pitch")) ? 0 :
			IsExtractor(Extractor, TEXT("Yaw")) ? 1 :
			IsExtractor(Extractor, TEXT("Roll")) ? 2 : -1;
		if (Angle != -1)
		{
			if (ValueStruct != FVoxelFloatBuffer::StaticStruct())
			{
				RaiseCannotSet();
				return;
			}
			FVoxelQuaternionBuffer& Quaternion = static_cast<FVoxelQuaternionBuffer&>(Target);
			// One angle cannot be changed in the quaternion directly, so the whole rotation goes
			// to Euler form, one angle is replaced and the quaternion is rebuilt. The other angles
			// keep the values that the conversion gave.
			FVoxelVectorBuffer Euler = FVoxelBufferMathUtilities::MakeEulerFromQuaternion(Quaternion);
			(Angle == 0 ? Euler.X : Angle == 1 ? Euler.Y : Euler.Z) = static_cast<const FVoxelFloatBuffer&>(*Value);
			// The count may have changed with the new member: a constant rotation that gets 500
			// yaw values is now 500 long. The conversion back must not work from a stale count.
			ResetCachedNum(Euler);
			Quaternion = FVoxelBufferMathUtilities::MakeQuaternionFromEuler(Euler);
			ResetCachedNum(Target);
			return;
		}
	}

	const FComponentFamilies& Families = FComponentFamilies::Get();
	const FVoxelPinType TargetInner = Target.GetInnerType();
	bool bTargetIsFloat = false;
	// Scalars have nothing to select from.
	if (!IsVectorLikeStruct(TargetStruct) || Families.NumComponents(TargetInner, bTargetIsFloat) < 2)
	{
		RaiseNodeError(Node, TEXT("{0}: Invalid extractor {1}, for attribute {2} with type {3}"), Extractor, Name.ToString(), BufferTypeText(Target));
		return;
	}
	// There is no conversion between the families: a float value cannot go into an FIntVector, nor
	// an FIntPoint value into an FVector.
	if (bTargetIsFloat != Families.IsFloat(Value->GetInnerType()))
	{
		RaiseNodeError(Node, TEXT("{0}: Attribute named {1} of type {2}, cannot extract {3} to type {4}"), Name.ToString(), BufferTypeText(Target), Extractor, BufferTypeText(*Value));
		return;
	}

	FVoxelBufferStruct& TargetBuffer = static_cast<FVoxelBufferStruct&>(Target);
	const int32 NumTargetComponents = FMath::Min(TargetBuffer.NumTerminalBuffers(), 4);

	const FVoxelTerminalBuffer* ValueComponents[4] = {};
	const int32 NumValueComponents = GetComponents(*Value, ValueComponents);

	TArray<int32, TInlineAllocator<4>> Selection;
	if (!SelectComponents(Extractor, NumTargetComponents, Selection, Name, BufferTypeText(Target), Node))
	{
		return;
	}

	if (NumValueComponents == 1)
	{
		// One value goes to every selected component: a float set through "XY" fills both X and Y.
		for (const int32 Component : Selection)
		{
			TargetBuffer.GetTerminalBuffer(Component) = *ValueComponents[0];
		}
	}
	else
	{
		// Values pair up with letters by position, and the shorter side ends it: an FVector2D
		// value set through "ZYX" writes Z and Y and leaves X alone.
		const int32 NumAssigned = FMath::Min(NumValueComponents, Selection.Num());
		for (int32 Component = 0; Component < NumAssigned; Component++)
		{
			TargetBuffer.GetTerminalBuffer(Selection[Component]) = *ValueComponents[Component];
		}
	}
	ResetCachedNum(Target);
}
