/*
 * Offsets, rotates and scales points by amounts drawn between per-point minima and maxima. Each
 * draw mixes the seed, a named stream and the point's identifier, so the result for a point does
 * not depend on its place in the set. The work is a chain of nested queued tasks: the bounds
 * extension decides which query fetches the points, the points make the query for the per-point
 * settings, and the last task builds three new columns. The output shares the remaining attributes
 * with the input. Empty input, or a setting or required attribute that does not fit, leaves the
 * output unset.
 */
#include "Nodes/VoxelPCGTransformPointsNode.h"
#include "Nodes/VoxelPCGPointSearch.h"
#include "Nodes/VoxelPCGSeededDraws.h"
#include "Scatter/VoxelScatterCacheManager.h"
#include "Startup/DizedNames.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Graph/VoxelGraphMessageTokens.h"
#include "Messages/VoxelMessage.h"
#include "Runtime/VoxelGraphContext.h"
#include "Runtime/VoxelGraphQuery.h"

#include <cmath>

namespace
{
	// An extension this small on every axis leaves the chunk bounds as they are.
	constexpr float MinExtension = 0.0001f;

	// The order is shared with the table in GetStreamHashes, and the three scale entries must stay
	// consecutive because the scale loop computes ScaleX + Axis. NumStreams stays last, as it
	// sizes the arrays.
	enum EStream
	{
		OffsetX, OffsetY, OffsetZ, Roll, Pitch, Yaw, ScaleX, ScaleY, ScaleZ, NumStreams
	};

	// Hashed once per process; a draw reads the stream at the point's "Id".
	const uint64* GetStreamHashes()
	{
		// Entries are matched to EStream by position. The strings feed the draws, so changing one
		// changes the results of that stream for the same seed.
		static const uint64 Hashes[NumStreams] = {
			FVoxelUtilities::HashString(TEXT("TransformPoints_OffsetX")),
			FVoxelUtilities::HashString(TEXT("TransformPoints_OffsetY")),
			FVoxelUtilities::HashString(TEXT("TransformPoints_OffsetZ")),
			FVoxelUtilities::HashString(TEXT("TransformPoints_Roll")),
			FVoxelUtilities::HashString(TEXT("TransformPoints_Pitch")),
			FVoxelUtilities::HashString(TEXT("TransformPoints_Yaw")),
			FVoxelUtilities::HashString(TEXT("TransformPoints_ScaleX")),
			FVoxelUtilities::HashString(TEXT("TransformPoints_ScaleY")),
			FVoxelUtilities::HashString(TEXT("TransformPoints_ScaleZ")),
		};
		return Hashes;
	}

	void QueueUpstream(const FVoxelInputPinRef& Pin, FVoxelGraphQuery& Query)
	{
		if (Pin.NeedsCompute(Query))
		{
			Pin.QueueComputeUpstream(Query);
		}
	}

	// Returns null for a buffer or for a struct that is not a point set. The pointer refers to
	// memory of the pin's value, so the caller takes a shared reference before going on to a later
	// task.
	const FVoxelPointSet* GetPointSet(const FVoxelInputPinRef& Pin, const FVoxelGraphQuery& Query)
	{
		const FVoxelRuntimePinValue& Value = Pin.GetValue(Query);
		const UScriptStruct* Struct = Value.GetStruct();
		return Struct && !Value.GetType().IsBuffer() && Struct->IsChildOf(FVoxelPointSet::StaticStruct())
			? static_cast<const FVoxelPointSet*>(Value.GetStructMemory(FVoxelPointSet::StaticStruct()))
			: nullptr;
	}

	// Null covers both a value without a buffer and a buffer of another type, so callers need a
	// single check.
	template <typename BufferType>
	const BufferType* FindBuffer(const FVoxelRuntimePinValue& Value)
	{
		const FVoxelBuffer* Buffer = Value.GetBuffer();
		return Buffer && Buffer->GetStruct()->IsChildOf(BufferType::StaticStruct()) ? static_cast<const BufferType*>(Buffer) : nullptr;
	}

	// The attribute Name of Points when it is a BufferType whose members fit the point count.
	template <typename BufferType>
	const BufferType* FindAttribute(const FVoxelPointSet& Points, const FName Name)
	{
		const TSharedRef<const FVoxelBuffer>* Buffer = Points.Attributes.Find(Name);
		if (!Buffer || !(*Buffer)->GetStruct()->IsChildOf(BufferType::StaticStruct()) || !VoxelPCGSeededDraws::FitsCount(Buffer->Get(), Points.Num))
		{
			return nullptr;
		}
		return static_cast<const BufferType*>(&Buffer->Get());
	}

	// The first value of a component; an empty component counts as zero.
	double FirstOrZero(const FVoxelFloatBuffer& Buffer)
	{
		return Buffer.Num() > 0 ? double(Buffer[0]) : 0.;
	}

	void Report(const FVoxelNode& Node, const TCHAR* Format)
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, Format, FVoxelMessageToken_NodeRef::Make(Node.GetNodeRef()));
	}

	FVector3d Cross(const FVector3d& A, const FVector3d& B)
	{
		return FVector3d(A.Y * B.Z - A.Z * B.Y, A.Z * B.X - A.X * B.Z, A.X * B.Y - A.Y * B.X);
	}
}

void FVoxelNode_TransformPoints::Compute(FVoxelGraphQuery& Query) const
{
	// The extension has to be known before the points are requested, because it selects the query
	// they are computed in.
	QueueUpstream(CacheBoundsExtensionPin, Query);
	Query.Context.QueueTask([this, &Query]
	{
		FVector Extension = FVector::ZeroVector;
		if (const FVoxelVectorBuffer* Buffer = FindBuffer<FVoxelVectorBuffer>(CacheBoundsExtensionPin.GetValue(Query)))
		{
			Extension = FVector(FirstOrZero(Buffer->X), FirstOrZero(Buffer->Y), FirstOrZero(Buffer->Z));
		}
		constexpr double Threshold = double(MinExtension);
		// Without chunk bounds in the query there is nothing to widen. An extension of (0.00005,
		// 0, 0) stays under the threshold and is ignored, while (0, 0, 50) widens. The test is a
		// negated "all small", so a NaN component counts as an extension.
		const bool bWiden =
			Query.FindParameter<FVoxelGraphParameters::FPointSetChunkBounds>() &&
			!(FMath::Abs(Extension.X) <= Threshold && FMath::Abs(Extension.Y) <= Threshold && FMath::Abs(Extension.Z) <= Threshold);
		// The widened query serves InPin alone; the seed, the settings and the output stay with
		// Query.
		FVoxelGraphQuery& InQuery = bWiden ? FVoxelPCGUtilities::MakeExtendedBoundsQuery(Query, Extension) : Query;
		QueueUpstream(InPin, InQuery);

		Query.Context.QueueTask([this, &Query, &InQuery]
		{
			const FVoxelPointSet* InPoints = GetPointSet(InPin, InQuery);
			if (!InPoints || InPoints->Num == 0)
			{
				return;
			}
			const TSharedRef<const FVoxelPointSet> In = InPoints->AsShared();
			// Made from Query and not from InQuery, so the per-point settings do not inherit the
			// widened bounds.
			FVoxelGraphQuery& PointQuery = In->MakeQuery(Query);
			for (const FVoxelInputPinRef* Pin : {
				&OffsetMinPin, &OffsetMaxPin, &bOffsetInLocalSpacePin, &RollPin, &PitchPin, &YawPin,
				&bAbsoluteRotationPin, &ScaleMinPin, &ScaleMaxPin, &bAbsoluteScalePin, &bUniformScalePin})
			{
				QueueUpstream(*Pin, PointQuery);
			}
			// The seed is one value for the whole node, so it is computed in Query and not per
			// point.
			QueueUpstream(SeedPin, Query);

			Query.Context.QueueTask([this, &Query, &PointQuery, In]
			{
				const int32 Num = In->Num;
				const FVoxelVectorBuffer* OffsetMin = FindBuffer<FVoxelVectorBuffer>(OffsetMinPin.GetValue(PointQuery));
				const FVoxelVectorBuffer* OffsetMax = FindBuffer<FVoxelVectorBuffer>(OffsetMaxPin.GetValue(PointQuery));
				const FVoxelBoolBuffer* bLocal = FindBuffer<FVoxelBoolBuffer>(bOffsetInLocalSpacePin.GetValue(PointQuery));
				const FVoxelFloatRangeBuffer* RollRange = FindBuffer<FVoxelFloatRangeBuffer>(RollPin.GetValue(PointQuery));
				const FVoxelFloatRangeBuffer* PitchRange = FindBuffer<FVoxelFloatRangeBuffer>(PitchPin.GetValue(PointQuery));
				const FVoxelFloatRangeBuffer* YawRange = FindBuffer<FVoxelFloatRangeBuffer>(YawPin.GetValue(PointQuery));
				const FVoxelBoolBuffer* bAbsoluteRotation = FindBuffer<FVoxelBoolBuffer>(bAbsoluteRotationPin.GetValue(PointQuery));
				const FVoxelVectorBuffer* ScaleMin = FindBuffer<FVoxelVectorBuffer>(ScaleMinPin.GetValue(PointQuery));
				const FVoxelVectorBuffer* ScaleMax = FindBuffer<FVoxelVectorBuffer>(ScaleMaxPin.GetValue(PointQuery));
				const FVoxelBoolBuffer* bAbsoluteScale = FindBuffer<FVoxelBoolBuffer>(bAbsoluteScalePin.GetValue(PointQuery));
				const FVoxelBoolBuffer* bUniformScale = FindBuffer<FVoxelBoolBuffer>(bUniformScalePin.GetValue(PointQuery));

				// Every input is read at i or, when it holds one value, at 0. A single point reads
				// element 0 of whatever it gets, which must then exist.
				const FVoxelBuffer* Inputs[] = {OffsetMin, OffsetMax, bLocal, RollRange, PitchRange, YawRange, bAbsoluteRotation, ScaleMin, ScaleMax, bAbsoluteScale, bUniformScale};
				for (const FVoxelBuffer* Input : Inputs)
				{
					// A null entry, meaning a value of the wrong type, fails here as well, which
					// is what allows the loops below to dereference these pointers unchecked.
					if (!Input || !(Num == 1 ? VoxelPCGSeededDraws::MinMemberNum(*Input) > 0 : VoxelPCGSeededDraws::FitsCount(*Input, Num)))
					{
						RaiseBufferSizeError();
						return;
					}
				}

				const FVoxelPointIdBuffer* Ids = FindAttribute<FVoxelPointIdBuffer>(*In, DizedNames::Point_Id);
				if (!Ids)
				{
					Report(*this, TEXT("{0}: Missing attribute Id"));
					return;
				}
				const FVoxelDoubleVectorBuffer* Positions = FindAttribute<FVoxelDoubleVectorBuffer>(*In, DizedNames::Point_Position);
				if (!Positions)
				{
					Report(*this, TEXT("{0}: Missing attribute Position"));
					return;
				}
				// Rotation and scale are optional. When either is null, the drawn value is used
				// alone, as if the point had no rotation or a scale of 1.
				const FVoxelQuaternionBuffer* OldRotations = FindAttribute<FVoxelQuaternionBuffer>(*In, DizedNames::Point_Rotation);
				const FVoxelVectorBuffer* OldScales = FindAttribute<FVoxelVectorBuffer>(*In, DizedNames::Point_Scale);

				const uint32 Seed = uint32(SeedPin.GetValue(Query).Get<FVoxelSeed>().Seed);
				const uint64* Hashes = GetStreamHashes();
				uint32 Keys[NumStreams];
				for (int32 Stream = 0; Stream < NumStreams; Stream++)
				{
					// Only the low halves of key and identifier meet in a draw.
					Keys[Stream] = uint32(VoxelPCGSeededDraws::Hash(Seed, Hashes[Stream]));
				}
				// Points with the same identifier get the same draw from a stream, whatever their
				// index; the separate keys keep the nine streams apart.
				const auto Draw = [&Keys, Ids](const int32 Stream, const int32 Index)
				{
					return VoxelPCGSeededDraws::Fraction(Keys[Stream] ^ uint32((*Ids)[Index].PointId));
				};

				FVoxelDoubleVectorBuffer NewPositions;
				NewPositions.Allocate(Num);
				for (int32 Index = 0; Index < Num; Index++)
				{
					const FVector3d Min(OffsetMin->X[Index], OffsetMin->Y[Index], OffsetMin->Z[Index]);
					const FVector3d Max(OffsetMax->X[Index], OffsetMax->Y[Index], OffsetMax->Z[Index]);
					// Linear between the bounds: 10 and 20 with a draw of 0.25 give 12.5. Nothing
					// requires Min to be below Max, and equal bounds give a fixed offset.
					FVector3d Offset(
						Min.X + (Max.X - Min.X) * double(Draw(OffsetX, Index)),
						Min.Y + (Max.Y - Min.Y) * double(Draw(OffsetY, Index)),
						Min.Z + (Max.Z - Min.Z) * double(Draw(OffsetZ, Index)));
					// Without a stored rotation the local-space flag has no effect and the offset
					// is applied as drawn.
					if (OldRotations && (*bLocal)[Index])
					{
						// The stored rotation as it is, not normalised.
						const FVector3d Axis(OldRotations->X[Index], OldRotations->Y[Index], OldRotations->Z[Index]);
						const double W = OldRotations->W[Index];
						// Rotates the offset by the quaternion without building a matrix. For a
						// yaw of 90 degrees, Axis is (0, 0, 0.7071) and W is 0.7071; the offset
						// (1, 0, 0) gives T = (0, 1.4142, 0), then (1, 0, 0) + (0, 1, 0) + (-1, 0,
						// 0) = (0, 1, 0).
						const FVector3d T = 2. * Cross(Axis, Offset);
						Offset = Offset + W * T + Cross(Axis, T);
					}
					// The sum is made in double, so points far from the origin keep their
					// precision.
					NewPositions.X.Edit(Index) = Positions->X[Index] + Offset.X;
					NewPositions.Y.Edit(Index) = Positions->Y[Index] + Offset.Y;
					NewPositions.Z.Edit(Index) = Positions->Z[Index] + Offset.Z;
				}

				FVoxelQuaternionBuffer NewRotations;
				NewRotations.Allocate(Num);
				for (int32 Index = 0; Index < Num; Index++)
				{
					const auto Angle = [&](const FVoxelFloatRangeBuffer& Range, const int32 Stream)
					{
						const float Min = Range.Min[Index];
						return Min + (Range.Max[Index] - Min) * Draw(Stream, Index);
					};
					const float RollAngle = Angle(*RollRange, Roll);
					const float PitchAngle = Angle(*PitchRange, Pitch);
					const float YawAngle = Angle(*YawRange, Yaw);
					// FRotator takes pitch, yaw, roll in that order, in degrees, unlike the roll,
					// pitch, yaw order used for the pins and streams.
					const FQuat Drawn = FRotator(double(PitchAngle), double(YawAngle), double(RollAngle)).Quaternion();
					const float QX = float(Drawn.X);
					const float QY = float(Drawn.Y);
					const float QZ = float(Drawn.Z);
					const float QW = float(Drawn.W);
					float X = QX, Y = QY, Z = QZ, W = QW;
					// With the absolute flag set, or no stored rotation, the drawn rotation
					// replaces the old one.
					if (OldRotations && !(*bAbsoluteRotation)[Index])
					{
						// Old on the left: the drawn rotation acts in the point's own frame.
						const float OX = OldRotations->X[Index];
						const float OY = OldRotations->Y[Index];
						const float OZ = OldRotations->Z[Index];
						const float OW = OldRotations->W[Index];
						// The quaternion product old * drawn, written out in float and not
						// renormalised. Two yaws of 90 degrees, each (0, 0, 0.7071, 0.7071), give
						// Z = 1 and W = 0, a yaw of 180 degrees. The product is not commutative,
						// so the operands cannot be swapped.
						X = OW * QX + OX * QW + OY * QZ - OZ * QY;
						Y = OW * QY - OX * QZ + OY * QW + OZ * QX;
						Z = OW * QZ + OX * QY - OY * QX + OZ * QW;
						W = OW * QW - OX * QX - OY * QY - OZ * QZ;
					}
					NewRotations.X.Edit(Index) = X;
					NewRotations.Y.Edit(Index) = Y;
					NewRotations.Z.Edit(Index) = Z;
					NewRotations.W.Edit(Index) = W;
				}

				FVoxelVectorBuffer NewScales;
				NewScales.Allocate(Num);
				for (int32 Index = 0; Index < Num; Index++)
				{
					float Scale[3];
					// A uniform scale uses the X bounds and the X stream for all three axes; the Y
					// and Z bounds are ignored. The non-uniform branch draws X the same way, so
					// switching the flag leaves a point's drawn X scale unchanged.
					if ((*bUniformScale)[Index])
					{
						const float Min = ScaleMin->X[Index];
						const float S = Min + (ScaleMax->X[Index] - Min) * Draw(ScaleX, Index);
						Scale[0] = Scale[1] = Scale[2] = S;
					}
					else
					{
						const FVoxelFloatBuffer* Mins[3] = {&ScaleMin->X, &ScaleMin->Y, &ScaleMin->Z};
						const FVoxelFloatBuffer* Maxs[3] = {&ScaleMax->X, &ScaleMax->Y, &ScaleMax->Z};
						for (int32 Axis = 0; Axis < 3; Axis++)
						{
							const float Min = (*Mins[Axis])[Index];
							Scale[Axis] = Min + ((*Maxs[Axis])[Index] - Min) * Draw(ScaleX + Axis, Index);
						}
					}
					// A relative scale multiplies per axis: a drawn 1.5 on an old 2 gives 3. The
					// absolute flag keeps the drawn 1.5.
					if (OldScales && !(*bAbsoluteScale)[Index])
					{
						Scale[0] *= OldScales->X[Index];
						Scale[1] *= OldScales->Y[Index];
						Scale[2] *= OldScales->Z[Index];
					}
					NewScales.X.Edit(Index) = Scale[0];
					NewScales.Y.Edit(Index) = Scale[1];
					NewScales.Z.Edit(Index) = Scale[2];
				}

				// Every other attribute stays shared with In.
				const TSharedRef<FVoxelPointSet> Out = FVoxelPointSet::Create();
				Out->SetNum(Num);
				// Has to come before the three Add calls, since assigning the map afterwards would
				// discard the new columns.
				Out->Attributes = In->Attributes;
				Out->Add(DizedNames::Point_Position, MakeShared<FVoxelDoubleVectorBuffer>(MoveTemp(NewPositions)));
				// Rotation and scale are written even when the input had neither, so the output
				// carries both.
				Out->Add(DizedNames::Point_Rotation, MakeShared<FVoxelQuaternionBuffer>(MoveTemp(NewRotations)));
				Out->Add(DizedNames::Point_Scale, MakeShared<FVoxelVectorBuffer>(MoveTemp(NewScales)));
				// An index of -1 is no valid slot in Query.Values, so the result is dropped.
				if (OutPin.ValueSlotIndex != -1)
				{
					FVoxelRuntimePinValue Value = FVoxelRuntimePinValue::MakeStruct(FVoxelPointSet::StaticStruct(), &Out.Get());
					Value.SetType(OutPin.Type);
					Query.Values[OutPin.ValueSlotIndex] = MoveTemp(Value);
				}
			});
		});
	});
}
