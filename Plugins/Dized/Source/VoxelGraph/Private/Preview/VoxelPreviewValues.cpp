/*
 * Reports a mismatched value through a failing ensure; execution continues, so the caller must
 * return without using it.
 */
#include "Preview/VoxelPreviewValues.h"
#include "Preview/VoxelPreviewHandler.h"

void FVoxelPreviewValues::ReportUnexpectedValue(const FVoxelPreviewHandler& Handler, const FVoxelRuntimePinValue& Value)
{
	ensureMsgf(false, TEXT("%s cannot preview a value of type %s: the value is ignored"),
		*Handler.GetStruct()->GetName(),
		*Value.GetType().ToString());
}
