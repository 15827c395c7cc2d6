#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"
#include "MaterialExpression.generated.h"

class UMaterialExpression;

// An input pin of an expression, stored as a property of the expression: which expression's
// output feeds it, or none.
USTRUCT()
struct FExpressionInput
{
	GENERATED_BODY()

	UPROPERTY()
	TObjectPtr<UMaterialExpression> Expression;
	UPROPERTY()
	int32 OutputIndex = 0;
	UPROPERTY()
	FName InputName;

	bool IsConnected() const
	{
		return Expression != nullptr;
	}
};

// An output pin of an expression. An unnamed output is the expression's only, default one.
USTRUCT()
struct FExpressionOutput
{
	GENERATED_BODY()

	UPROPERTY()
	FName OutputName;

	FExpressionOutput() = default;
	explicit FExpressionOutput(const FName InOutputName)
		: OutputName(InOutputName)
	{
	}
};

// One node of a material graph, as the material editor lists and wires it: the menu categories
// it is offered under, its outputs and, as properties, its inputs. The stand-in keeps that data
// only; nothing compiles a graph.
//
//     UMaterialExpressionMyValue::UMaterialExpressionMyValue()
//     {
//         MenuCategories.Add(INVTEXT("My Category"));
//         Outputs.Reset();
//         Outputs.Add(FExpressionOutput(TEXT("Value")));
//     }
//
// Game thread, like every object.
UCLASS(Abstract)
class UMaterialExpression : public UObject
{
	GENERATED_BODY()

public:
	// One unnamed output, as every expression has unless its constructor lists its own.
	UMaterialExpression();

	UPROPERTY()
	TArray<FText> MenuCategories;

	UPROPERTY()
	TArray<FExpressionOutput> Outputs;

	// The editor shows the output names on the pins.
	UPROPERTY()
	bool bShowOutputNameOnPin = false;

	// The texture the expression samples, for the editor and for cooking; null when it samples none.
	virtual UObject* GetReferencedTexture() const
	{
		return nullptr;
	}
	bool CanReferenceTexture() const
	{
		return GetReferencedTexture() != nullptr;
	}
};
