/*
 * Moves points onto the surface of a layer, optionally turning them to face along its normal.
 * Compute reads the pins and branches on the layer type: a height layer needs one batch of samples
 * to set Z, while a volume layer is marched step by step along its distance field. CheckCanSample
 * must succeed before either branch, since it supplies the layer query and the checked attribute
 * buffers. Each branch builds a new point set through CopyWith, which SetOut stores on the output
 * pin. Only positions and rotations are replaced; points are never added or removed.
 */
#include "Nodes/VoxelPCGRaymarchNode.h"
#include "Startup/DizedNames.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Buffers/VoxelDoubleTypes.h"
#include "Graph/VoxelGraphMessageTokens.h"
#include "Layers/VoxelLayers.h"
#include "Messages/VoxelMessage.h"
#include "Query/VoxelQuery.h"
#include "Runtime/VoxelGraphContext.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Stamps/Graphs/VoxelStampGraphParameters.h"

#include <cmath>

namespace
{
	// The point "Position" and "Rotation" live at; a one-element buffer stands for every point.
	template <typename BufferType>
	auto At(const BufferType& Buffer, const int32 Index)
	{
		// For example, index 7 of a one-element buffer reads element 0. Other lengths must match
		// the index range, which CheckCanSample verifies for the point attributes.
		return Buffer[Buffer.Num() == 1 ? 0 : Index];
	}

	template <typename T>
	UE::Math::TVector<T> SafeNormalize(const UE::Math::TVector<T>& V)
	{
		// Works on the squared length, so the cut-off of 1e-8 below means a length of about
		// 0.0001. For example, (3, 0, 4) has 25 here, an inverse of 0.2 and the result (0.6, 0,
		// 0.8).
		const T SizeSquared = V.X * V.X + V.Y * V.Y + V.Z * V.Z;
		// An exact unit vector is returned untouched, without a further rounding.
		if (SizeSquared == T(1))
		{
			return V;
		}
		// The single-precision 1e-8 in either precision, so both paths cut off alike.
		if (SizeSquared < T(1e-8f))
		{
			return UE::Math::TVector<T>(0, 0, 0);
		}
		const T Inverse = T(1) / std::sqrt(SizeSquared);
		return UE::Math::TVector<T>(V.X * Inverse, V.Y * Inverse, V.Z * Inverse);
	}

	// The rotation applied to an axis; not renormalised.
	template <typename T>
	UE::Math::TVector<T> Rotate(const UE::Math::TQuat<T>& Q, const UE::Math::TVector<T>& Axis)
	{
		// Uses v + 2w(q x v) + q x 2(q x v), which needs no matrix. A quarter turn about Z, (0, 0,
		// 0.7071, 0.7071), applied to (1, 0, 0) gives Twice = (0, 1.4142, 0); the terms add (0, 1,
		// 0) and (-1, 0, 0), leaving (0, 1, 0).
		const UE::Math::TVector<T> Q3(Q.X, Q.Y, Q.Z);
		const UE::Math::TVector<T> Twice = UE::Math::TVector<T>::CrossProduct(Q3, Axis) * T(2);
		return Axis + Twice * Q.W + UE::Math::TVector<T>::CrossProduct(Q3, Twice);
	}

	// The rotation whose Z axis is the normal and whose X axis leans toward the hint; the identity
	// for a zero normal (the matrix conversion gives it for a nearly zero axis).
	template <typename T>
	UE::Math::TQuat<T> MakeFrame(const UE::Math::TVector<T>& Normal, const UE::Math::TVector<T>& Hint)
	{
		using FVec = UE::Math::TVector<T>;
		const FVec Z = SafeNormalize(Normal);
		FVec F = SafeNormalize(Hint);
		// The inner abs catches a hint pointing against the normal as well as along it. With both
		// at (0, 0, 1) the fallback is (1, 0, 0), because the normal already lies on Z.
		if (std::abs(std::abs(FVec::DotProduct(Z, F)) - T(1)) <= T(1e-8))
		{
			// A hint along the normal gives no plane: fall back to an axis the normal is not along.
			F = std::abs(Z.Z) < T(0.9999f) ? FVec(0, 0, 1) : FVec(1, 0, 0);
		}
		// The cross product drops the part of the hint that lies along the normal. For Z = (0, 0,
		// 1) and a hint toward (1, 0, 1), Y becomes (0, 1, 0) and X becomes (1, 0, 0).
		const FVec Y = SafeNormalize(FVec::CrossProduct(Z, F));
		// Y and Z are perpendicular unit vectors here, so X has unit length without another
		// normalisation.
		const FVec X = FVec::CrossProduct(Y, Z);
		const UE::Math::TMatrix<T> Matrix(X, Y, Z, FVec(0, 0, 0));
		return UE::Math::TQuat<T>(Matrix);
	}

	FQuat4f GetRotation(const FVoxelQuaternionBuffer& Rotations, const int32 Index)
	{
		return FQuat4f(At(Rotations.X, Index), At(Rotations.Y, Index), At(Rotations.Z, Index), At(Rotations.W, Index));
	}

	// Splits the quaternions into one column per component, the layout the attribute buffer uses.
	// Every column is allocated to the full count before Edit writes to it.
	FVoxelQuaternionBuffer MakeRotations(const TArray<FQuat4f>& Rotations)
	{
		FVoxelQuaternionBuffer Buffer;
		FVoxelFloatBuffer* Columns[4] = {&Buffer.X, &Buffer.Y, &Buffer.Z, &Buffer.W};
		for (FVoxelFloatBuffer* Column : Columns)
		{
			Column->Allocate(Rotations.Num());
		}
		for (int32 Index = 0; Index < Rotations.Num(); Index++)
		{
			Buffer.X.Edit(Index) = Rotations[Index].X;
			Buffer.Y.Edit(Index) = Rotations[Index].Y;
			Buffer.Z.Edit(Index) = Rotations[Index].Z;
			Buffer.W.Edit(Index) = Rotations[Index].W;
		}
		return Buffer;
	}

	// In with the given attributes replaced; the others stay shared.
	TSharedRef<FVoxelPointSet> CopyWith(const FVoxelPointSet& In, const TSharedRef<const FVoxelBuffer>& Positions, const TSharedPtr<const FVoxelBuffer>& Rotations)
	{
		const TSharedRef<FVoxelPointSet> Out = FVoxelPointSet::Create();
		Out->SetNum(In.Num);
		// Copies all attributes first; the replacements follow the loop so that they take the
		// place of the copied entries.
		for (const auto& It : In.Attributes)
		{
			Out->Add(It.Key, It.Value);
		}
		Out->Add(DizedNames::Point_Position, Positions);
		// A null Rotations means the copied rotation attribute, if there is one, stays as it is.
		if (Rotations)
		{
			Out->Add(DizedNames::Point_Rotation, Rotations.ToSharedRef());
		}
		return Out;
	}

	// Format must contain {0}, which stands for the reference to the node.
	void Report(const FVoxelNode& Node, const TCHAR* Format)
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, Format, FVoxelMessageToken_NodeRef::Make(Node.GetNodeRef()));
	}

	// Requests only the pins that still need computing. The values must be read in a task queued
	// after this call, as Compute does.
	void QueueUpstream(FVoxelGraphQuery& Query, std::initializer_list<const FVoxelInputPinRef*> Pins)
	{
		for (const FVoxelInputPinRef* Pin : Pins)
		{
			if (Pin->NeedsCompute(Query))
			{
				Pin->QueueComputeUpstream(Query);
			}
		}
	}
}

void FVoxelNode_RaymarchLayerDistanceField::Compute(FVoxelGraphQuery& Query) const
{
	QueueUpstream(Query, {&InPin, &LayerPin, &UpdateRotationPin, &GradientStepPin});
	Query.Context.QueueTask([this, &Query]
	{
		const FVoxelRuntimePinValue& InValue = InPin.GetValue(Query);
		const FVoxelPointSet* InPoints = InValue.GetStruct() && !InValue.GetType().IsBuffer()
			? static_cast<const FVoxelPointSet*>(InValue.GetStructMemory(FVoxelPointSet::StaticStruct()))
			: nullptr;
		// Nothing is written to the output pin for a missing or empty set.
		if (!InPoints || InPoints->Num == 0)
		{
			return;
		}
		// Held by the continuation: the input slot may be reused once this task ends.
		const TSharedRef<const FVoxelPointSet> In = InPoints->AsShared();
		const FVoxelWeakStackLayer Layer = LayerPin.GetValue(Query).Get<FVoxelWeakStackLayer>();
		const bool bUpdateRotation = UpdateRotationPin.GetValue(Query).Get<bool>();
		const float GradientStep = GradientStepPin.GetValue(Query).Get<float>();

		// Heights can be looked up directly, so this branch finishes here and the marching pins
		// below are never requested for it.
		if (Layer.Type == EVoxelLayerType::Height)
		{
			const FVoxelDoubleVectorBuffer* Positions = nullptr;
			const FVoxelQuaternionBuffer* Rotations = nullptr;
			const FVoxelQuery* LayerQuery = CheckCanSample(Query, *In, Layer, Positions, Rotations);
			if (!LayerQuery)
			{
				return;
			}
			// The temporary shared reference lives until the whole call expression ends, so the
			// set stays valid while SetOut runs.
			SetOut(Query, bUpdateRotation
				? *SnapToHeightLayerWithRotation(*In, *Positions, *Rotations, *LayerQuery, Layer, GradientStep)
				: *SnapToHeightLayer(*In, *Positions, *LayerQuery, Layer));
			return;
		}

		QueueUpstream(Query, {&ForceDirectionPin, &KillDistancePin, &TolerancePin, &MaxStepsPin, &SpeedPin});
		// In, Layer and the two settings are captured by value because they are locals of a task
		// that will have ended.
		Query.Context.QueueTask([this, &Query, In, Layer, bUpdateRotation, GradientStep]
		{
			FMarchSettings Settings;
			Settings.bUpdateRotation = bUpdateRotation;
			Settings.bForceDirection = ForceDirectionPin.GetValue(Query).Get<bool>();
			Settings.KillDistance = KillDistancePin.GetValue(Query).Get<float>();
			Settings.Tolerance = TolerancePin.GetValue(Query).Get<float>();
			Settings.MaxSteps = MaxStepsPin.GetValue(Query).Get<int32>();
			Settings.Speed = SpeedPin.GetValue(Query).Get<float>();
			Settings.GradientStep = GradientStep;

			const FVoxelDoubleVectorBuffer* Positions = nullptr;
			const FVoxelQuaternionBuffer* Rotations = nullptr;
			const FVoxelQuery* LayerQuery = CheckCanSample(Query, *In, Layer, Positions, Rotations);
			if (!LayerQuery)
			{
				return;
			}
			SetOut(Query, *RaymarchVolumeLayer(*In, *Positions, *Rotations, *LayerQuery, Layer, Settings));
		});
	});
}

// Returns null when sampling is impossible, and the caller then leaves the output unset. On
// success the two out pointers refer to buffers owned by In, so they are valid only while In keeps
// them. Rotation is required even when the caller will not update it.
const FVoxelQuery* FVoxelNode_RaymarchLayerDistanceField::CheckCanSample(FVoxelGraphQuery& Query, const FVoxelPointSet& In, const FVoxelWeakStackLayer& Layer, const FVoxelDoubleVectorBuffer*& OutPositions, const FVoxelQuaternionBuffer*& OutRotations) const
{
	const FVoxelGraphParameters::FQuery* Parameter = Query.FindParameter<FVoxelGraphParameters::FQuery>();
	if (!Parameter || !Parameter->Query)
	{
		Report(*this, TEXT("{0}: Cannot call here"));
		return nullptr;
	}
	const FVoxelQuery& LayerQuery = *Parameter->Query;
	if (!LayerQuery.CheckCanQuery(Layer))
	{
		return nullptr;
	}
	// A layer that is absent ends the node without a Report call, unlike a missing query or
	// attribute.
	if (!LayerQuery.Layers.HasLayer(Layer, Query.Context.DependencyCollector))
	{
		return nullptr;
	}

	// A buffer of another length would be read past its end.
	const auto IsUsable = [&](const TSharedRef<const FVoxelBuffer>* Buffer, const UScriptStruct* Struct)
	{
		// Accepts one shared value or one value per point, the two shapes At can index. The struct
		// check also justifies the casts at the end.
		return Buffer && (*Buffer)->GetStruct()->IsChildOf(Struct) && ((*Buffer)->Num() == 1 || (*Buffer)->Num() == In.Num);
	};
	const TSharedRef<const FVoxelBuffer>* Positions = In.Attributes.Find(DizedNames::Point_Position);
	if (!IsUsable(Positions, FVoxelDoubleVectorBuffer::StaticStruct()))
	{
		Report(*this, TEXT("{0}: Missing attribute Position"));
		return nullptr;
	}
	const TSharedRef<const FVoxelBuffer>* Rotations = In.Attributes.Find(DizedNames::Point_Rotation);
	if (!IsUsable(Rotations, FVoxelQuaternionBuffer::StaticStruct()))
	{
		Report(*this, TEXT("{0}: Missing attribute Rotation"));
		return nullptr;
	}
	OutPositions = static_cast<const FVoxelDoubleVectorBuffer*>(&Positions->Get());
	OutRotations = static_cast<const FVoxelQuaternionBuffer*>(&Rotations->Get());
	return &LayerQuery;
}

void FVoxelNode_RaymarchLayerDistanceField::SetOut(FVoxelGraphQuery& Query, const FVoxelPointSet& Points) const
{
	// An index of -1 marks an output with no slot, and indexing Values with it would be out of
	// range.
	if (OutPin.ValueSlotIndex == -1)
	{
		return;
	}
	FVoxelRuntimePinValue Value = FVoxelRuntimePinValue::MakeStruct(FVoxelPointSet::StaticStruct(), &Points);
	Value.SetType(OutPin.Type);
	Query.Values[OutPin.ValueSlotIndex] = MoveTemp(Value);
}

// Samples the layer once at each point's X and Y and puts the height in Z. The original Z plays no
// part, and rotations are kept.
TSharedRef<FVoxelPointSet> FVoxelNode_RaymarchLayerDistanceField::SnapToHeightLayer(const FVoxelPointSet& In, const FVoxelDoubleVectorBuffer& Positions, const FVoxelQuery& LayerQuery, const FVoxelWeakStackLayer& Layer)
{
	const int32 Num = In.Num;
	FVoxelDoubleVector2DBuffer Samples;
	Samples.X.Allocate(Num);
	Samples.Y.Allocate(Num);
	for (int32 Index = 0; Index < Num; Index++)
	{
		Samples.X.Edit(Index) = At(Positions.X, Index);
		Samples.Y.Edit(Index) = At(Positions.Y, Index);
	}
	const FVoxelFloatBuffer Heights = LayerQuery.SampleHeightLayer(Layer, Samples);

	const TSharedRef<FVoxelDoubleVectorBuffer> NewPositions = MakeShared<FVoxelDoubleVectorBuffer>();
	// The sample columns already hold one X and Y per point, so they serve directly as the new
	// coordinates.
	NewPositions->X = Samples.X;
	NewPositions->Y = Samples.Y;
	NewPositions->Z.Allocate(Num);
	for (int32 Index = 0; Index < Num; Index++)
	{
		NewPositions->Z.Edit(Index) = double(At(Heights, Index));
	}
	return CopyWith(In, NewPositions, nullptr);
}

TSharedRef<FVoxelPointSet> FVoxelNode_RaymarchLayerDistanceField::SnapToHeightLayerWithRotation(const FVoxelPointSet& In, const FVoxelDoubleVectorBuffer& Positions, const FVoxelQuaternionBuffer& Rotations, const FVoxelQuery& LayerQuery, const FVoxelWeakStackLayer& Layer, const float GradientStep)
{
	const int32 Num = In.Num;
	// Half a step to either side places the two samples of an axis exactly one GradientStep apart,
	// the divisor used for the slope.
	const double Offset = double(0.5f * GradientStep);
	// Five samples a point, point-major: -X, +X, -Y, +Y, centre.
	const int64 NumSamples = int64(Num) * 5;
	// The product is taken in 64 bits so that the overflow can be seen: 500 million points would
	// need 2.5 billion samples, above the int32 limit. The points then keep their positions and
	// rotations.
	if (NumSamples > MAX_int32)
	{
		return CopyWith(In, MakeShared<FVoxelDoubleVectorBuffer>(Positions), nullptr);
	}
	FVoxelDoubleVector2DBuffer Samples;
	Samples.X.Allocate(int32(NumSamples));
	Samples.Y.Allocate(int32(NumSamples));
	for (int32 Index = 0; Index < Num; Index++)
	{
		const double X = At(Positions.X, Index);
		const double Y = At(Positions.Y, Index);
		const double SampleX[5] = {X - Offset, X + Offset, X, X, X};
		const double SampleY[5] = {Y, Y, Y - Offset, Y + Offset, Y};
		for (int32 Sample = 0; Sample < 5; Sample++)
		{
			Samples.X.Edit(5 * Index + Sample) = SampleX[Sample];
			Samples.Y.Edit(5 * Index + Sample) = SampleY[Sample];
		}
	}
	const FVoxelFloatBuffer Heights = LayerQuery.SampleHeightLayer(Layer, Samples);

	const TSharedRef<FVoxelDoubleVectorBuffer> NewPositions = MakeShared<FVoxelDoubleVectorBuffer>();
	NewPositions->X = Positions.X;
	NewPositions->Y = Positions.Y;
	NewPositions->Z.Allocate(Num);
	TArray<FQuat4f> NewRotations;
	NewRotations.SetNumUninitialized(Num);
	for (int32 Index = 0; Index < Num; Index++)
	{
		// Follows the layout written above: point 2 owns samples 10 to 14, and its centre is 14.
		const float H[5] = {At(Heights, 5 * Index), At(Heights, 5 * Index + 1), At(Heights, 5 * Index + 2), At(Heights, 5 * Index + 3), At(Heights, 5 * Index + 4)};
		// The negated slopes with a Z of 1 form the upward normal of a height field. With
		// GradientStep 100 and heights 10 and 30 along X, the X part is 20 / -100 = -0.2, so the
		// normal leans away from the rise.
		const FVector3f Gradient((H[1] - H[0]) / -GradientStep, (H[3] - H[2]) / -GradientStep, 1.f);
		const FVector3f Normal = SafeNormalize(Gradient);
		// The point's current X axis is the hint, so its heading is kept as far as the new normal
		// allows.
		const FVector3f Hint = SafeNormalize(Rotate(GetRotation(Rotations, Index), FVector3f(1, 0, 0)));
		NewRotations[Index] = MakeFrame(Normal, Hint);
		// Only the centre sample gives the height; the four around it serve the slope.
		NewPositions->Z.Edit(Index) = double(H[4]);
	}
	return CopyWith(In, NewPositions, MakeShared<FVoxelQuaternionBuffer>(MakeRotations(NewRotations)));
}

// Repeatedly samples the distance field around each unfinished point and moves the point by the
// distance along the gradient, until it is within Tolerance or the steps run out. With Speed 1 and
// flat ground at Z = 0, a point at Z = 10 moves to 0 in the first step and stops in the second, if
// Tolerance is above 0. If MaxSteps is 0 or less, no step runs and the positions come back
// unchanged.
TSharedRef<FVoxelPointSet> FVoxelNode_RaymarchLayerDistanceField::RaymarchVolumeLayer(const FVoxelPointSet& In, const FVoxelDoubleVectorBuffer& Positions, const FVoxelQuaternionBuffer& Rotations, const FVoxelQuery& LayerQuery, const FVoxelWeakStackLayer& Layer, const FMarchSettings& Settings)
{
	const int32 Num = In.Num;
	// Positions accumulate in double precision, although the samples and each movement are
	// computed in single precision.
	TArray<FVector3d> P;
	P.SetNumUninitialized(Num);
	for (int32 Index = 0; Index < Num; Index++)
	{
		P[Index] = FVector3d(At(Positions.X, Index), At(Positions.Y, Index), At(Positions.Z, Index));
	}
	TArray<FQuat4f> R;
	if (Settings.bUpdateRotation)
	{
		R.SetNumUninitialized(Num);
		for (int32 Index = 0; Index < Num; Index++)
		{
			R[Index] = GetRotation(Rotations, Index);
		}
	}
	// The march line is each point's own Z axis, taken once from the input rotations, so it stays
	// fixed through all steps.
	TArray<FVector3f> Direction;
	if (Settings.bForceDirection)
	{
		Direction.SetNumUninitialized(Num);
		for (int32 Index = 0; Index < Num; Index++)
		{
			Direction[Index] = Rotate(GetRotation(Rotations, Index), FVector3f(0, 0, 1));
		}
	}

	// Holds the indices of the points still marching. Slots get reordered, so P, R, Direction and
	// bStopped must be addressed through the stored index, never the slot.
	TArray<int32> Active;
	Active.SetNumUninitialized(Num);
	for (int32 Index = 0; Index < Num; Index++)
	{
		Active[Index] = Index;
	}

	const float H = 0.5f * Settings.GradientStep;
	const float S = 1.f / Settings.GradientStep;
	// The last step only settles points and does not move them, so MaxSteps = 3 allows at most two
	// movements.
	const int32 Last = Settings.MaxSteps - 1;
	TArray<bool> bStopped;
	bStopped.SetNumZeroed(Num);
	for (int32 Step = 0; Step <= Last && Active.Num() > 0; Step++)
	{
		// Seven samples an active point: -X, +X, -Y, +Y, -Z, +Z, centre; offsets in single precision.
		const int64 NumSamples = int64(Active.Num()) * 7;
		// Active never grows, so this limit can only be hit on the first step, before any point
		// has moved.
		if (NumSamples > MAX_int32)
		{
			break;
		}
		FVoxelDoubleVectorBuffer Samples;
		Samples.X.Allocate(int32(NumSamples));
		Samples.Y.Allocate(int32(NumSamples));
		Samples.Z.Allocate(int32(NumSamples));
		for (int32 Slot = 0; Slot < Active.Num(); Slot++)
		{
			const FVector3f C(P[Active[Slot]]);
			const FVector3f Offsets[7] = {
				FVector3f(C.X - H, C.Y, C.Z), FVector3f(C.X + H, C.Y, C.Z),
				FVector3f(C.X, C.Y - H, C.Z), FVector3f(C.X, C.Y + H, C.Z),
				FVector3f(C.X, C.Y, C.Z - H), FVector3f(C.X, C.Y, C.Z + H),
				C};
			for (int32 Sample = 0; Sample < 7; Sample++)
			{
				Samples.X.Edit(7 * Slot + Sample) = double(Offsets[Sample].X);
				Samples.Y.Edit(7 * Slot + Sample) = double(Offsets[Sample].Y);
				Samples.Z.Edit(7 * Slot + Sample) = double(Offsets[Sample].Z);
			}
		}
		const FVoxelFloatBuffer Distances = LayerQuery.SampleVolumeLayer(Layer, Samples);

		for (int32 Slot = 0; Slot < Active.Num(); Slot++)
		{
			const int32 Index = Active[Slot];
			float D[7];
			for (int32 Sample = 0; Sample < 7; Sample++)
			{
				D[Sample] = At(Distances, 7 * Slot + Sample);
			}
			const float Distance = D[6];
			const float Absolute = std::abs(Distance);
			// Has to come first: comparisons with NaN are false, so before the last step such a
			// point would reach the movement branch and spoil its position. It stops where it is,
			// with its rotation unchanged.
			if (std::isnan(Absolute))
			{
				bStopped[Index] = true;
			}
			else if (Step == Last && Absolute > Settings.KillDistance)
			{
				// A point still further away than KillDistance after the last step keeps its
				// position and rotation; it is not removed from the set.
				bStopped[Index] = true;
			}
			else if (Step == Last || Absolute < Settings.Tolerance)
			{
				// Reached on arrival within Tolerance, or on the last step within KillDistance.
				// The rotation is settled once, here, from the gradient at the final position.
				if (Settings.bUpdateRotation)
				{
					// The differences are not divided by the step, since only their direction
					// matters once normalised.
					const FVector3d Gradient(double(D[1] - D[0]), double(D[3] - D[2]), double(D[5] - D[4]));
					const FVector3d Hint = Rotate(FQuat4d(R[Index]), FVector3d(1, 0, 0));
					R[Index] = FQuat4f(MakeFrame(SafeNormalize(Gradient), Hint));
				}
				bStopped[Index] = true;
			}
			else
			{
				// The sample pairs lie one GradientStep apart, so multiplying by S turns the
				// differences into slopes. A gradient that is nearly zero gives a zero normal, and
				// the point does not move in this step.
				const FVector3f Normal = SafeNormalize(FVector3f((D[1] - D[0]) * S, (D[3] - D[2]) * S, (D[5] - D[4]) * S));
				FVector3f Delta;
				if (Settings.bForceDirection)
				{
					const FVector3f& U = Direction[Index];
					// The dot product projects the movement onto the march line, and its sign
					// makes the result independent of which way the axis points. With Distance 10,
					// Speed 1, a normal of (0, 0, 1) and U = (0, 0, -1), K is -10 and Delta is (0,
					// 0, 10), so the point still descends by 10.
					const float K = Distance * FVector3f::DotProduct(Normal, SafeNormalize(U)) * Settings.Speed;
					Delta = U * K;
				}
				else
				{
					Delta = FVector3f(Distance * Normal.X * Settings.Speed, Distance * Normal.Y * Settings.Speed, Normal.Z * Distance * Settings.Speed);
				}
				// Subtracting moves against the gradient where the distance is positive and along
				// it where it is negative. At Z = -4 below flat ground, with Speed 1, Delta is (0,
				// 0, -4) and the point rises to 0.
				P[Index] -= FVector3d(Delta);
			}
		}
		// Every remaining point was stopped by one of the branches above, so compacting the list
		// would serve nothing.
		if (Step == Last)
		{
			break;
		}
		for (int32 Slot = 0; Slot < Active.Num();)
		{
			if (bStopped[Active[Slot]])
			{
				// The last entry moves into this slot, so Slot must not advance or that entry
				// would be skipped. Removing index 1 from {0, 1, 2, 3} leaves {0, 3, 2}, and 3 is
				// checked next.
				Active.RemoveAtSwap(Slot, 1, EAllowShrinking::No);
			}
			else
			{
				Slot++;
			}
		}
	}

	const TSharedRef<FVoxelDoubleVectorBuffer> NewPositions = MakeShared<FVoxelDoubleVectorBuffer>();
	NewPositions->X.Allocate(Num);
	NewPositions->Y.Allocate(Num);
	NewPositions->Z.Allocate(Num);
	// Writes all points, including those that stopped early, in their original order, so they
	// still line up with the shared attributes.
	for (int32 Index = 0; Index < Num; Index++)
	{
		NewPositions->X.Edit(Index) = P[Index].X;
		NewPositions->Y.Edit(Index) = P[Index].Y;
		NewPositions->Z.Edit(Index) = P[Index].Z;
	}
	// Stays null when rotations were not requested, which tells CopyWith to keep those of the
	// input.
	TSharedPtr<const FVoxelBuffer> NewRotations;
	if (Settings.bUpdateRotation)
	{
		NewRotations = MakeShared<FVoxelQuaternionBuffer>(MakeRotations(R));
	}
	return CopyWith(In, NewPositions, NewRotations);
}
