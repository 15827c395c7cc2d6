/*
 * Subtracts one shift from a buffer of positions (Mode 0, w kept) or of six-row cluster transforms
 * (other modes), in place, so each dispatch moves the data once more.
 */
#include "Shaders/KavriPBDShaderCommon.h"

void FKavriPBDShiftPositionsCS::ExecuteGroup(const FParameters& Parameters, const FIntVector& GroupId) const
{
	const TRDGBufferView<FVector4f> Positions(Parameters.Positions);
	const FVector3f Shift = Parameters.Shift;
	KavriPBD::ForEachThread(GroupId, [&](const uint32 Element)
	{
		if (Element >= Parameters.Num)
		{
			return;
		}
		FVector4f Value = Positions.Load(Element);
		if (Parameters.Mode == 0)
		{
			Value.X -= Shift.X;
			Value.Y -= Shift.Y;
			Value.Z -= Shift.Z;
		}
		else
		{
			// Cluster transforms: rows 0-2 carry the translation in w, row 3 the centroid (see the solver's layout).
			const uint32 Row = Element % 6u;
			// Element 14 is row 2 of cluster 2 and loses Shift.Z from w; rows 4 and 5 are stored
			// back unchanged.
			if (Row < 3)
			{
				Value.W -= Row == 0 ? Shift.X : (Row == 1 ? Shift.Y : Shift.Z);
			}
			else if (Row == 3)
			{
				Value.X -= Shift.X;
				Value.Y -= Shift.Y;
				Value.Z -= Shift.Z;
			}
		}
		Positions.Store(Element, Value);
	});
}
