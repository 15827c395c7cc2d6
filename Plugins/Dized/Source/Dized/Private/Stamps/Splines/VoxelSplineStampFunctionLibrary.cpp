/*
 * Answers a graph's questions about its spline: the key closest to a position, and the position,
 * transform, distance or parameter value at a key. A key is a point index plus the progress
 * towards the next point, so 2.5 lies between points 2 and 3; the closest-key functions produce
 * keys and the others consume them. The bodies get the spline from the caller's query through
 * FindSpline, which raises the error when there is none, and then return a neutral one-value
 * result. Library methods and native registrations both lead to these bodies.
 */
#include "Stamps/Splines/VoxelSplineStampFunctionLibrary.h"
#include "Stamps/Splines/VoxelSplineSegmentsParameters.h"
#include "FunctionLibraries/VoxelFunctionCallArguments.h"
#include "FunctionLibraries/VoxelNativeFunctionRegistration.h"
#include "Kernels/VoxelSplineStampKernels.h"
#include "Math/RotationMatrix.h"
#include "Runtime/VoxelGraphEnvironment.h"
#include "Runtime/VoxelGraphQuery.h"

// One body per function, reached by the reflected call on the library object and by the native
// implementation on the call context.
namespace VoxelSplineStampFunctions
{
	using FSplineStamp = FVoxelGraphParameters::FSplineStamp;

	// Most queries reach a few segments: the kernel's candidates stay on the stack.
	using FCandidates = TArray<VoxelKernels::FSegment, TInlineAllocator<32>>;

	// Returns the query's spline only when its curves and metadata are set, so callers dereference
	// both without a check. The segments are not part of that promise: NumSegments may be 0. On
	// null the error has already been raised, and the caller only has to return its fallback.
	const FSplineStamp* FindSpline(const FVoxelFunctionCallBase& Caller)
	{
		const FSplineStamp* Spline = Caller.Query ? Caller.Query->FindParameter<FSplineStamp>() : nullptr;
		if (Spline && Spline->SplineCurves && Spline->Metadata)
		{
			return Spline;
		}
		// In a preview scene the spline has to come from the graph's preview data node, so the
		// message names that node.
		if (Caller.Query && Caller.Query->Context.Environment.bIsPreviewScene)
		{
			Caller.RaiseError(TEXT("{0}: No Spline Preview Data node found in Editor Graph"));
		}
		else
		{
			Caller.RaiseError(TEXT("{0}: No spline data"));
		}
		return nullptr;
	}

	// One value stands for every point, which lets this serve as the fallback result whatever the
	// number of inputs.
	FVoxelFloatBuffer MakeFloat(const float Value)
	{
		FVoxelFloatBuffer Result;
		Result.Allocate(1);
		Result.Edit(0) = Value;
		return Result;
	}

	FVoxelVectorBuffer MakeZeroVector()
	{
		FVoxelVectorBuffer Result;
		Result.X = MakeFloat(0.f);
		Result.Y = MakeFloat(0.f);
		Result.Z = MakeFloat(0.f);
		return Result;
	}

	// The kernels read every position: a constant among longer buffers is spread out.
	FVoxelFloatBuffer Expand(const FVoxelFloatBuffer& Buffer, const int32 Num)
	{
		FVoxelFloatBuffer Result = Buffer;
		Result.ExpandConstantIfNeeded(Num);
		return Result;
	}

	// The candidates of positions spanning [Min, Max] on the first Dimensions axes: the segments
	// whose boxes overlap that range, or every segment when none does.
	FCandidates FindCandidates(const FSplineStamp& Spline, const FVector& Min, const FVector& Max, const int32 Dimensions)
	{
		FCandidates Candidates;
		for (int32 Index = 0; Index < Spline.NumSegments; Index++)
		{
			// The comparisons are strict, so a box that merely touches the range counts: a segment
			// ending at X 100 is kept for positions from 100 to 150. With Dimensions 2 the Z axis
			// is never tested, so height cannot rule a segment out.
			const FVoxelSplineSegment& Segment = Spline.Segments[Index];
			bool bOverlaps = true;
			for (int32 Axis = 0; Axis < Dimensions; Axis++)
			{
				bOverlaps &= !(Segment.Bounds.Min[Axis] > Max[Axis] || Segment.Bounds.Max[Axis] < Min[Axis]);
			}
			if (bOverlaps)
			{
				Candidates.Add(Segment.Segment);
			}
		}
		// Positions far from the spline still need a closest key, so all segments compete. The
		// list stays empty only when the spline has no segments.
		if (Candidates.Num() == 0)
		{
			for (int32 Index = 0; Index < Spline.NumSegments; Index++)
			{
				Candidates.Add(Spline.Segments[Index].Segment);
			}
		}
		return Candidates;
	}

	// The closest keys of positions in the XY plane, or in 3D when Z is given.
	FVoxelFloatBuffer FindClosestKeys(const FVoxelFunctionCallBase& Caller, const FVoxelFloatBuffer& InX, const FVoxelFloatBuffer& InY, const FVoxelFloatBuffer* InZ)
	{
		// All positions of a call share one candidate list, taken from the box around them.
		// Tightly grouped positions therefore test few segments, while two distant ones bring in
		// each segment whose box touches the space between them.
		const FSplineStamp* Spline = FindSpline(Caller);
		int32 Num = 0;
		// A missing Z counts as one value, like a constant, so it never conflicts with X and Y.
		// Sizes that do not fit together give the same single 0 as a missing spline.
		if (!Spline || !Caller.TryGetCommonNum({InX.Num(), InY.Num(), InZ ? InZ->Num() : 1}, Num))
		{
			return MakeFloat(0.f);
		}
		// The range starts inverted so that the first point sets both ends. Without positions it
		// stays inverted and overlaps no segment.
		FVector Min(MAX_dbl);
		FVector Max(-MAX_dbl);
		for (int32 Index = 0; Index < Num; Index++)
		{
			// In 2D the Z of 0 is only a filler, since FindCandidates then looks at two axes.
			const FVector Point(InX[Index], InY[Index], InZ ? (*InZ)[Index] : 0.f);
			Min = FVector::Min(Min, Point);
			Max = FVector::Max(Max, Point);
		}
		const FCandidates Candidates = FindCandidates(*Spline, Min, Max, InZ ? 3 : 2);
		// The kernels get bare pointers and a count, so X and Y, and Z in 3D, must each hold Num
		// floats. The expanded buffers are named locals because their memory has to last through
		// the kernel call.
		const FVoxelFloatBuffer X = Expand(InX, Num);
		const FVoxelFloatBuffer Y = Expand(InY, Num);
		FVoxelFloatBuffer Keys;
		Keys.Allocate(Num);
		float* const Out = static_cast<float*>(Keys.GetRawData());
		if (InZ)
		{
			const FVoxelFloatBuffer Z = Expand(*InZ, Num);
			VoxelSplineStamp_FindNearest3D(Out, static_cast<const float*>(X.GetRawData()), static_cast<const float*>(Y.GetRawData()), static_cast<const float*>(Z.GetRawData()), Num, Candidates.GetData(), Candidates.Num());
		}
		else
		{
			VoxelSplineStamp_FindNearest2D(Out, static_cast<const float*>(X.GetRawData()), static_cast<const float*>(Y.GetRawData()), Num, Candidates.GetData(), Candidates.Num());
		}
		return Keys;
	}

	FVoxelFloatBuffer GetClosestSplineKey2D(const FVoxelFunctionCallBase& Caller, const FVoxelVector2DBuffer& Position)
	{
		return FindClosestKeys(Caller, Position.X, Position.Y, nullptr);
	}

	FVoxelFloatBuffer GetClosestSplineKey3D(const FVoxelFunctionCallBase& Caller, const FVoxelVectorBuffer& Position)
	{
		return FindClosestKeys(Caller, Position.X, Position.Y, &Position.Z);
	}

	// The spline's own bIs2D decides whether Z matters: a 2D spline ignores the height of the
	// position. Returning here when there is no spline also keeps FindClosestKeys from raising the
	// same error again.
	FVoxelFloatBuffer GetClosestSplineKeyGeneric(const FVoxelFunctionCallBase& Caller, const FVoxelVectorBuffer& Position)
	{
		const FSplineStamp* Spline = FindSpline(Caller);
		if (!Spline)
		{
			return MakeFloat(0.f);
		}
		return FindClosestKeys(Caller, Position.X, Position.Y, Spline->bIs2D ? nullptr : &Position.Z);
	}

	// Hands out the length stored with the spline; nothing is measured here.
	float GetSplineLength(const FVoxelFunctionCallBase& Caller)
	{
		const FSplineStamp* Spline = FindSpline(Caller);
		return Spline ? Spline->SplineLength : 0.f;
	}

	// Keys equal point indexes, so 5 points give 4. The closing segment of a loop is not counted.
	float GetLastSplineKey(const FVoxelFunctionCallBase& Caller)
	{
		const FSplineStamp* Spline = FindSpline(Caller);
		return Spline ? float(Spline->SplineCurves->Position.Points.Num() - 1) : 0.f;
	}

	// The distance along the spline at key Key: 0 before the spline, its length after it.
	float GetDistance(const FSplineStamp& Spline, const float Key)
	{
		const FSplineCurves& Curves = *Spline.SplineCurves;
		// In this table InVal is a distance and OutVal the key reached there, with the distances
		// growing from the first entry to the last.
		const TArray<FInterpCurvePointFloat>& Table = Curves.ReparamTable.Points;
		// A spline without a distance table (the editor preview's) has length 0.
		if (!(Key >= 0.f) || Table.Num() == 0)
		{
			// The key test is written as a negation so that NaN, which fails every comparison,
			// ends here too instead of reaching the conversion to an integer.
			return 0.f;
		}
		const int32 NumPoints = Curves.Position.Points.Num();
		// A closed loop has one more segment, from the last point back to the first: with 4 points
		// an open spline ends at key 3 and a loop at key 4. Past this check the key lies inside a
		// segment, so its floor is a valid segment index.
		if (Key >= float(Spline.bClosedLoop ? NumPoints : NumPoints - 1))
		{
			return Table.Last().InVal;
		}
		const int32 Segment = FMath::FloorToInt32(Key);
		// Each segment takes ReparamStepsPerSegment entries, so this one holds the distance at the
		// segment's start. With 10 steps, key 2.25 reads entry 20 and adds the length of segment 2
		// up to 0.25. The Min keeps the index inside a table shorter than the step count suggests.
		const int32 Entry = FMath::Min(Spline.ReparamStepsPerSegment * Segment, Table.Num() - 1);
		// The scale of one leaves the length in the spline's own space, the same as the table's
		// distances.
		return Table[Entry].InVal + Curves.GetSegmentLength(Segment, Key - float(Segment), Spline.bClosedLoop, FVector(1.));
	}

	// One distance per key, each worked out on its own, so keys may come in any order.
	FVoxelFloatBuffer GetDistanceAlongSpline(const FVoxelFunctionCallBase& Caller, const FVoxelFloatBuffer& SplineKey)
	{
		const FSplineStamp* Spline = FindSpline(Caller);
		if (!Spline)
		{
			return MakeFloat(0.f);
		}
		FVoxelFloatBuffer Result;
		Result.Allocate(SplineKey.Num());
		for (int32 Index = 0; Index < SplineKey.Num(); Index++)
		{
			Result.Edit(Index) = GetDistance(*Spline, SplineKey[Index]);
		}
		return Result;
	}

	FVoxelVectorBuffer GetPositionAlongSpline(const FVoxelFunctionCallBase& Caller, const FVoxelFloatBuffer& SplineKey)
	{
		const FSplineStamp* Spline = FindSpline(Caller);
		if (!Spline)
		{
			return MakeZeroVector();
		}
		const int32 Num = SplineKey.Num();
		FVoxelVectorBuffer Result;
		Result.X.Allocate(Num);
		Result.Y.Allocate(Num);
		Result.Z.Allocate(Num);
		for (int32 Index = 0; Index < Num; Index++)
		{
			// Before the first point, and on an open spline past the last, Eval returns the end
			// point; the zero vector is used only when the curve has no points.
			const FVector Position = Spline->SplineCurves->Position.Eval(SplineKey[Index], FVector::ZeroVector);
			// The curve is evaluated in double precision and narrowed only when stored.
			Result.X.Edit(Index) = float(Position.X);
			Result.Y.Edit(Index) = float(Position.Y);
			Result.Z.Edit(Index) = float(Position.Z);
		}
		return Result;
	}

	// Evaluates the whole position and keeps its Z, so it shares the fallback of 0 and the error
	// of GetPositionAlongSpline.
	FVoxelFloatBuffer GetHeightAlongSpline(const FVoxelFunctionCallBase& Caller, const FVoxelFloatBuffer& SplineKey)
	{
		return GetPositionAlongSpline(Caller, SplineKey).Z;
	}

	// The X axis follows the spline's direction of travel; the rotation curve only supplies the up
	// vector, that is, the roll around it. A spline running along +Y with an identity rotation
	// therefore yields a yaw of 90 degrees. Position and scale come straight from their curves.
	FTransform EvaluateTransform(const FSplineCurves& Curves, const float Key)
	{
		FQuat Rotation = Curves.Rotation.Eval(Key, FQuat::Identity);
		// Interpolating between quaternions can give one close to zero, which has no direction to
		// normalize.
		if (Rotation.SizeSquared() < 1e-8)
		{
			Rotation = FQuat::Identity;
		}
		else
		{
			Rotation.Normalize();
		}
		FVector Direction = Curves.Position.EvalDerivative(Key, FVector::ZeroVector);
		const double LengthSquared = Direction.SizeSquared();
		// The derivative vanishes where points coincide or tangents are zero. Dividing by that
		// length would spread NaN into the rotation, so the direction is left at zero.
		if (LengthSquared < 1e-8)
		{
			Direction = FVector::ZeroVector;
		}
		else if (LengthSquared != 1.)
		{
			Direction /= FMath::Sqrt(LengthSquared);
		}
		// The rotation has unit length by now, so Up has too.
		const FVector Up = Rotation.RotateVector(FVector(0., 0., 1.));
		return FTransform(
			FRotationMatrix::MakeFromXZ(Direction, Up).ToQuat(),
			Curves.Position.Eval(Key, FVector::ZeroVector),
			Curves.Scale.Eval(Key, FVector(1.)));
	}

	// Without a spline the result is a single identity transform, and SplineKey is not read at
	// all.
	FVoxelTransformBuffer GetTransformAlongSpline(const FVoxelFunctionCallBase& Caller, const FVoxelFloatBuffer& SplineKey)
	{
		const FSplineStamp* Spline = FindSpline(Caller);
		const int32 Num = Spline ? SplineKey.Num() : 1;
		FVoxelTransformBuffer Result;
		// The order here must match that of Values below, since the two lists are paired by index:
		// four rotation, three translation and three scale channels.
		FVoxelFloatBuffer* const Channels[] = {
			&Result.Rotation.X, &Result.Rotation.Y, &Result.Rotation.Z, &Result.Rotation.W,
			&Result.Translation.X, &Result.Translation.Y, &Result.Translation.Z,
			&Result.Scale.X, &Result.Scale.Y, &Result.Scale.Z};
		for (FVoxelFloatBuffer* Channel : Channels)
		{
			Channel->Allocate(Num);
		}
		// The transform is split into separate float channels, because the buffer stores one array
		// per component rather than one record per point.
		for (int32 Index = 0; Index < Num; Index++)
		{
			const FTransform Transform = Spline ? EvaluateTransform(*Spline->SplineCurves, SplineKey[Index]) : FTransform::Identity;
			const FQuat Rotation = Transform.GetRotation();
			const FVector Translation = Transform.GetTranslation();
			const FVector Scale = Transform.GetScale3D();
			const double Values[] = {Rotation.X, Rotation.Y, Rotation.Z, Rotation.W, Translation.X, Translation.Y, Translation.Z, Scale.X, Scale.Y, Scale.Z};
			for (int32 Channel = 0; Channel < 10; Channel++)
			{
				Channels[Channel]->Edit(Index) = float(Values[Channel]);
			}
		}
		return Result;
	}

	// These overloads let InterpolateValues write floats and vectors with the same loop. A float
	// has a single component, so its index is ignored.
	float GetComponent(const float Value, int32)
	{
		return Value;
	}
	float GetComponent(const FVector2f& Value, const int32 Component)
	{
		return Value[Component];
	}
	float GetComponent(const FVector3f& Value, const int32 Component)
	{
		return Value[Component];
	}

	// Linear between the values of the points around each key, clamped to the end points, one
	// channel per component. A parameter the spline lacks, or one without values (metadata saved
	// out of step with its spline), reads as one zero.
	template <typename ValueType>
	void InterpolateValues(const TArray<ValueType>* Values, const FVoxelFloatBuffer& SplineKey, const TConstArrayView<FVoxelFloatBuffer*> Channels)
	{
		// Values is null both when the parameter is not found and when there is no spline; only
		// the second case has raised an error, in FindSpline.
		if (!Values || Values->Num() == 0)
		{
			for (FVoxelFloatBuffer* Channel : Channels)
			{
				*Channel = MakeFloat(0.f);
			}
			return;
		}
		for (FVoxelFloatBuffer* Channel : Channels)
		{
			Channel->Allocate(SplineKey.Num());
		}
		// Values are stored one per spline point, so the index of the last value is also the
		// highest key that can be read.
		const int32 Last = Values->Num() - 1;
		for (int32 Index = 0; Index < SplineKey.Num(); Index++)
		{
			// NaN clamps to the last point.
			const float Key = FMath::Clamp(SplineKey[Index], 0.f, float(Last));
			// With values 10, 20 and 40, key 1.25 takes indexes 1 and 2 with Alpha 0.25 and gives
			// 25. On a whole key both indexes are equal and the point's value comes back
			// unchanged. Key 7 has been clamped to 2 and gives 40.
			const int32 Index0 = FMath::Clamp(FMath::FloorToInt32(Key), 0, Last);
			const int32 Index1 = FMath::Clamp(FMath::CeilToInt32(Key), 0, Last);
			const float Alpha = FMath::Clamp(Key - float(Index0), 0.f, 1.f);
			const ValueType& Value0 = (*Values)[Index0];
			const ValueType Value = Value0 + ((*Values)[Index1] - Value0) * Alpha;
			// The caller passes exactly as many channels as ValueType has components; a further
			// one would index past the end of the vector.
			for (int32 Component = 0; Component < Channels.Num(); Component++)
			{
				Channels[Component]->Edit(Index) = GetComponent(Value, Component);
			}
		}
	}

	// The parameter is looked up by its guid, so its name plays no part. The three functions of
	// this kind differ only in the map they search and the channels they pass on.
	FVoxelFloatBuffer GetFloatSplineParameterValue(const FVoxelFunctionCallBase& Caller, const FVoxelFloatSplineParameter& Parameter, const FVoxelFloatBuffer& SplineKey)
	{
		const FSplineStamp* Spline = FindSpline(Caller);
		FVoxelFloatBuffer Result;
		InterpolateValues(Spline ? Spline->Metadata->FloatValues.Find(Parameter.ParameterGuid) : nullptr, SplineKey, {&Result});
		return Result;
	}

	// Channels are listed in component order, X then Y, because InterpolateValues pairs them by
	// position.
	FVoxelVector2DBuffer GetVector2DSplineParameterValue(const FVoxelFunctionCallBase& Caller, const FVoxelVector2DSplineParameter& Parameter, const FVoxelFloatBuffer& SplineKey)
	{
		const FSplineStamp* Spline = FindSpline(Caller);
		FVoxelVector2DBuffer Result;
		InterpolateValues(Spline ? Spline->Metadata->Vector2DValues.Find(Parameter.ParameterGuid) : nullptr, SplineKey, {&Result.X, &Result.Y});
		return Result;
	}

	FVoxelVectorBuffer GetVectorSplineParameterValue(const FVoxelFunctionCallBase& Caller, const FVoxelVectorSplineParameter& Parameter, const FVoxelFloatBuffer& SplineKey)
	{
		const FSplineStamp* Spline = FindSpline(Caller);
		FVoxelVectorBuffer Result;
		InterpolateValues(Spline ? Spline->Metadata->VectorValues.Find(Parameter.ParameterGuid) : nullptr, SplineKey, {&Result.X, &Result.Y, &Result.Z});
		return Result;
	}
}

// The methods from here on only forward, passing the library object itself as the caller that
// supplies the query and reports errors. The namespace in front is needed: inside the class the
// bare name would find the method, not the shared body.
FVoxelFloatBuffer UVoxelSplineStampFunctionLibrary::GetClosestSplineKey2D(const FVoxelVector2DBuffer& Position) const
{
	return VoxelSplineStampFunctions::GetClosestSplineKey2D(*this, Position);
}

FVoxelFloatBuffer UVoxelSplineStampFunctionLibrary::GetClosestSplineKey3D(const FVoxelVectorBuffer& Position) const
{
	return VoxelSplineStampFunctions::GetClosestSplineKey3D(*this, Position);
}

FVoxelFloatBuffer UVoxelSplineStampFunctionLibrary::GetClosestSplineKeyGeneric(const FVoxelVectorBuffer& Position) const
{
	return VoxelSplineStampFunctions::GetClosestSplineKeyGeneric(*this, Position);
}

FVoxelFloatBuffer UVoxelSplineStampFunctionLibrary::GetDistanceAlongSpline(const FVoxelFloatBuffer& SplineKey) const
{
	return VoxelSplineStampFunctions::GetDistanceAlongSpline(*this, SplineKey);
}

FVoxelFloatBuffer UVoxelSplineStampFunctionLibrary::GetFloatSplineParameterValue(const FVoxelFloatSplineParameter& Parameter, const FVoxelFloatBuffer& SplineKey) const
{
	return VoxelSplineStampFunctions::GetFloatSplineParameterValue(*this, Parameter, SplineKey);
}

FVoxelFloatBuffer UVoxelSplineStampFunctionLibrary::GetHeightAlongSpline(const FVoxelFloatBuffer& SplineKey) const
{
	return VoxelSplineStampFunctions::GetHeightAlongSpline(*this, SplineKey);
}

float UVoxelSplineStampFunctionLibrary::GetLastSplineKey() const
{
	return VoxelSplineStampFunctions::GetLastSplineKey(*this);
}

FVoxelVectorBuffer UVoxelSplineStampFunctionLibrary::GetPositionAlongSpline(const FVoxelFloatBuffer& SplineKey) const
{
	return VoxelSplineStampFunctions::GetPositionAlongSpline(*this, SplineKey);
}

float UVoxelSplineStampFunctionLibrary::GetSplineLength() const
{
	return VoxelSplineStampFunctions::GetSplineLength(*this);
}

FVoxelTransformBuffer UVoxelSplineStampFunctionLibrary::GetTransformAlongSpline(const FVoxelFloatBuffer& SplineKey) const
{
	return VoxelSplineStampFunctions::GetTransformAlongSpline(*this, SplineKey);
}

FVoxelVector2DBuffer UVoxelSplineStampFunctionLibrary::GetVector2DSplineParameterValue(const FVoxelVector2DSplineParameter& Parameter, const FVoxelFloatBuffer& SplineKey) const
{
	return VoxelSplineStampFunctions::GetVector2DSplineParameterValue(*this, Parameter, SplineKey);
}

FVoxelVectorBuffer UVoxelSplineStampFunctionLibrary::GetVectorSplineParameterValue(const FVoxelVectorSplineParameter& Parameter, const FVoxelFloatBuffer& SplineKey) const
{
	return VoxelSplineStampFunctions::GetVectorSplineParameterValue(*this, Parameter, SplineKey);
}

// These objects register the native bodies while static variables are initialized, so StaticClass
// is handed over as a function pointer and not called here. The text name ties a body to its
// library method and is not checked by the compiler, so a rename has to change both.
static const FVoxelNativeFunctionRegistration GVoxelSplineStampRegistration_GetClosestSplineKey2D(&UVoxelSplineStampFunctionLibrary::StaticClass, TEXT("GetClosestSplineKey2D"), &FVoxelFunctionCallArguments::CallBody<&VoxelSplineStampFunctions::GetClosestSplineKey2D>);
static const FVoxelNativeFunctionRegistration GVoxelSplineStampRegistration_GetClosestSplineKey3D(&UVoxelSplineStampFunctionLibrary::StaticClass, TEXT("GetClosestSplineKey3D"), &FVoxelFunctionCallArguments::CallBody<&VoxelSplineStampFunctions::GetClosestSplineKey3D>);
static const FVoxelNativeFunctionRegistration GVoxelSplineStampRegistration_GetClosestSplineKeyGeneric(&UVoxelSplineStampFunctionLibrary::StaticClass, TEXT("GetClosestSplineKeyGeneric"), &FVoxelFunctionCallArguments::CallBody<&VoxelSplineStampFunctions::GetClosestSplineKeyGeneric>);
static const FVoxelNativeFunctionRegistration GVoxelSplineStampRegistration_GetDistanceAlongSpline(&UVoxelSplineStampFunctionLibrary::StaticClass, TEXT("GetDistanceAlongSpline"), &FVoxelFunctionCallArguments::CallBody<&VoxelSplineStampFunctions::GetDistanceAlongSpline>);
static const FVoxelNativeFunctionRegistration GVoxelSplineStampRegistration_GetFloatSplineParameterValue(&UVoxelSplineStampFunctionLibrary::StaticClass, TEXT("GetFloatSplineParameterValue"), &FVoxelFunctionCallArguments::CallBody<&VoxelSplineStampFunctions::GetFloatSplineParameterValue>);
static const FVoxelNativeFunctionRegistration GVoxelSplineStampRegistration_GetHeightAlongSpline(&UVoxelSplineStampFunctionLibrary::StaticClass, TEXT("GetHeightAlongSpline"), &FVoxelFunctionCallArguments::CallBody<&VoxelSplineStampFunctions::GetHeightAlongSpline>);
static const FVoxelNativeFunctionRegistration GVoxelSplineStampRegistration_GetLastSplineKey(&UVoxelSplineStampFunctionLibrary::StaticClass, TEXT("GetLastSplineKey"), &FVoxelFunctionCallArguments::CallBody<&VoxelSplineStampFunctions::GetLastSplineKey>);
static const FVoxelNativeFunctionRegistration GVoxelSplineStampRegistration_GetPositionAlongSpline(&UVoxelSplineStampFunctionLibrary::StaticClass, TEXT("GetPositionAlongSpline"), &FVoxelFunctionCallArguments::CallBody<&VoxelSplineStampFunctions::GetPositionAlongSpline>);
static const FVoxelNativeFunctionRegistration GVoxelSplineStampRegistration_GetSplineLength(&UVoxelSplineStampFunctionLibrary::StaticClass, TEXT("GetSplineLength"), &FVoxelFunctionCallArguments::CallBody<&VoxelSplineStampFunctions::GetSplineLength>);
static const FVoxelNativeFunctionRegistration GVoxelSplineStampRegistration_GetTransformAlongSpline(&UVoxelSplineStampFunctionLibrary::StaticClass, TEXT("GetTransformAlongSpline"), &FVoxelFunctionCallArguments::CallBody<&VoxelSplineStampFunctions::GetTransformAlongSpline>);
static const FVoxelNativeFunctionRegistration GVoxelSplineStampRegistration_GetVector2DSplineParameterValue(&UVoxelSplineStampFunctionLibrary::StaticClass, TEXT("GetVector2DSplineParameterValue"), &FVoxelFunctionCallArguments::CallBody<&VoxelSplineStampFunctions::GetVector2DSplineParameterValue>);
// A new spline function needs a body in the namespace, a forwarding method and a registration like
// these.
static const FVoxelNativeFunctionRegistration GVoxelSplineStampRegistration_GetVectorSplineParameterValue(&UVoxelSplineStampFunctionLibrary::StaticClass, TEXT("GetVectorSplineParameterValue"), &FVoxelFunctionCallArguments::CallBody<&VoxelSplineStampFunctions::GetVectorSplineParameterValue>);
