/*
 * Gives each newly constructed material expression one default output to start with.
 */
#include "Materials/MaterialExpression.h"

UMaterialExpression::UMaterialExpression()
{
	Outputs.Add(FExpressionOutput());
}
