/*
 * Creates points for a voxel graph in two ways: a jittered XY grid dropped onto a height input,
 * and rings of children around existing points. Both Compute methods queue their inputs and read
 * them in a task queued after that. The grid node repeats this twice with cloned queries, once for
 * heights at the grid points and once for four samples around each kept point, which give its
 * rotation. Random draws are taken from a hash of the seed and a point id, not from a running
 * generator.
 */
#include "Nodes/VoxelPCGPointGenerationNodes.h"
#include "Nodes/VoxelPCGSeededDraws.h"
#include "Kernels/VoxelNode_GenerateSurfacePoints2DKernels.h"
#include "Startup/DizedNames.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Graph/VoxelGraphMessageTokens.h"
#include "Messages/VoxelMessage.h"
#include "Runtime/VoxelGraphContext.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Runtime/VoxelPositionParameters.h"
#include "Utilities/VoxelNameUtilities.h"

#include <cmath>
#include <immintrin.h>

namespace
{
	// A parent drawn above this limit gets no children at all rather than 1000; the other parents
	// are still processed.
	constexpr int32 MaxChildrenPerParent = 1000;

	// The query is passed separately because one pin can be computed under several: HeightPin runs
	// under GridQuery and again under SampleQuery, with different positions.
	void QueueUpstream(const FVoxelInputPinRef& Pin, FVoxelGraphQuery& Query)
	{
		if (Pin.NeedsCompute(Query))
		{
			Pin.QueueComputeUpstream(Query);
		}
	}

	void Report(const FVoxelNode& Node, const TCHAR* Format)
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, Format, FVoxelMessageToken_NodeRef::Make(Node.GetNodeRef()));
	}

	void SetOutput(FVoxelGraphQuery& Query, const FVoxelOutputPinRef& Pin, const FVoxelPointSet& Points)
	{
		if (Pin.ValueSlotIndex == -1)
		{
			return;
		}
		FVoxelRuntimePinValue Value = FVoxelRuntimePinValue::MakeStruct(FVoxelPointSet::StaticStruct(), &Points);
		Value.SetType(Pin.Type);
		Query.Values[Pin.ValueSlotIndex] = MoveTemp(Value);
	}

	// v rounded to the nearest integer, halves up, as the processor converts 2v + 0.5 (nearest
	// even) and halves it; out of range or NaN gives what the conversion gives, -2^31 >> 1.
	int32 RoundHalfUp(const double Value)
	{
		// 2.5 becomes 5.5, converts to 6 and halves to 3; -2.5 becomes -4.5, then -4, then -2.
		return _mm_cvtsd_si32(_mm_set_sd(2. * Value + 0.5)) >> 1;
	}
	int32 RoundHalfUp(const float Value)
	{
		return _mm_cvtss_si32(_mm_set_ss(2.f * Value + 0.5f)) >> 1;
	}

	// As the processor narrows: a finite box corner past the float range becomes an infinity
	// (a plain conversion would be undefined there).
	float ToFloat(const double Value)
	{
		return _mm_cvtss_f32(_mm_cvtsd_ss(_mm_setzero_ps(), _mm_set_sd(Value)));
	}

	const FVoxelFloatBuffer* FindFloatBuffer(const FVoxelRuntimePinValue& Value)
	{
		const FVoxelBuffer* Buffer = Value.GetBuffer();
		return Buffer && Buffer->GetStruct()->IsChildOf(FVoxelFloatBuffer::StaticStruct()) ? static_cast<const FVoxelFloatBuffer*>(Buffer) : nullptr;
	}

	// Null means absent, of another type, or of a count that does not fit Points.Num, so a caller
	// that reports a missing attribute covers all three cases.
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

	// Samples 4k to 4k + 3 of the heights around point k give its surface rotation.
	FVoxelQuaternionBuffer CollapseRotations(const FVoxelFloatBuffer& Heights, const int32 Num, const float CellSize)
	{
		FVoxelQuaternionBuffer Rotations;
		Rotations.Allocate(Num);
		VoxelNode_GenerateSurfacePoints2D_Collapse(
			static_cast<const float*>(Heights.GetRawData()), Num, CellSize,
			static_cast<float*>(Rotations.X.GetRawData()), static_cast<float*>(Rotations.Y.GetRawData()),
			static_cast<float*>(Rotations.Z.GetRawData()), static_cast<float*>(Rotations.W.GetRawData()));
		return Rotations;
	}
}

// Works in three tasks, each queued by the one before: the first checks the inputs and builds ids
// and jittered positions, the second drops cells whose height lies outside the box in Z, the third
// writes the output with rotations.
void FVoxelNode_Generate2DPoints::Compute(FVoxelGraphQuery& Query) const
{
	QueueUpstream(BoundsPin, Query);
	QueueUpstream(CellSizePin, Query);
	QueueUpstream(JitterPin, Query);
	QueueUpstream(SeedPin, Query);
	Query.Context.QueueTask([this, &Query]
	{
		const FVoxelBox Bounds = BoundsPin.GetValue(Query).Get<FVoxelBox>();
		const float CellSize = CellSizePin.GetValue(Query).Get<float>();
		const float Jitter = JitterPin.GetValue(Query).Get<float>();
		const uint32 Seed = uint32(SeedPin.GetValue(Query).Get<FVoxelSeed>().Seed);

		const FVector3d Min = Bounds.Min;
		const FVector3d Max = Bounds.Max;
		bool bValid = true;
		bool bAllZero = true;
		bool bInfinite = true;
		for (int32 Axis = 0; Axis < 3; Axis++)
		{
			// Written so that a NaN fails.
			bValid &= std::isfinite(Min[Axis]) && std::isfinite(Max[Axis]) && Min[Axis] <= Max[Axis];
			// An all-zero box would pass the test above, so it is caught separately. A box that is
			// merely flat on some axis stays valid.
			bAllZero &= Min[Axis] == 0. && Max[Axis] == 0.;
			// Only a box that is huge on all three axes counts as infinite; one unbounded just in
			// Z is accepted.
			bInfinite &= Min[Axis] <= -1e20 && Max[Axis] >= 1e20;
		}
		if (!bValid || bAllZero)
		{
			Report(*this, TEXT("{0}: Invalid bounds"));
			return;
		}
		if (bInfinite)
		{
			Report(*this, TEXT("{0}: Infinite bounds"));
			return;
		}
		if (CellSize == 0.f)
		{
			Report(*this, TEXT("{0}: Cell Size cannot be 0"));
			return;
		}

		// Only whole cells get a point; a quotient that is NaN or past int32 counts as none.
		const double QuotientX = (Max.X - Min.X) / double(CellSize);
		const double QuotientY = (Max.Y - Min.Y) / double(CellSize);
		// The negated comparisons catch NaN as well as the negative quotient of a negative cell
		// size, and the upper limit keeps the int32 casts in range. A width of 1050 with a cell
		// size of 100 gives 10.5, hence 10 columns.
		if (!(QuotientX >= 1.) || !(QuotientY >= 1.) || QuotientX >= 2147483648. || QuotientY >= 2147483648.)
		{
			return;
		}
		const int32 SizeX = int32(QuotientX);
		const int32 SizeY = int32(QuotientY);
		// Each kept point needs four height samples, which one buffer must hold too.
		const int64 NumCells = int64(SizeX) * int64(SizeY);
		if (NumCells > MAX_int32)
		{
			Report(*this, TEXT("{0}: Too many points"));
			return;
		}
		const int32 Num = int32(NumCells);

		// With one shared name both axes would get the same draw, and points would shift only
		// along a diagonal.
		static const uint64 JitterXHash = FVoxelUtilities::HashString(TEXT("GenerateSurfacePoints2D_JitterX"));
		static const uint64 JitterYHash = FVoxelUtilities::HashString(TEXT("GenerateSurfacePoints2D_JitterY"));
		const uint64 SeedX = VoxelPCGSeededDraws::Hash(Seed, JitterXHash);
		const uint64 SeedY = VoxelPCGSeededDraws::Hash(Seed, JitterYHash);
		const uint64 Corner = VoxelPCGSeededDraws::Hash(
			uint32(RoundHalfUp(Min.X)), uint32(RoundHalfUp(Min.Y)), uint32(RoundHalfUp(Min.Z)));
		// With Jitter 0.5 and CellSize 100 the amplitude is 50, and a fraction of 0.75 shifts the
		// point by (1.5 - 1) * 50 = 25.
		const float Amplitude = Jitter * CellSize;
		const float MinX = ToFloat(Min.X);
		const float MinY = ToFloat(Min.Y);

		FVoxelDoubleVector2DBuffer Grid;
		Grid.Allocate(Num);
		FVoxelPointIdBuffer Ids;
		Ids.Allocate(Num);
		double* GridX = static_cast<double*>(Grid.X.GetRawData());
		double* GridY = static_cast<double*>(Grid.Y.GetRawData());
		for (int32 J = 0; J < SizeY; J++)
		{
			const float Y = float(J) * CellSize + MinY;
			for (int32 I = 0; I < SizeX; I++)
			{
				const int32 Element = I + J * SizeX;
				const float X = float(I) * CellSize + MinX;
				// The id comes from the unjittered position and the box corner, so changing Seed
				// or Jitter moves points without changing their ids. It hashes the exact float
				// bits of X and Y; computing them in another precision would change ids and draws.
				const uint64 Id = Corner ^ VoxelPCGSeededDraws::Hash(VoxelPCGSeededDraws::FloatBits(X), VoxelPCGSeededDraws::FloatBits(Y));
				Ids.Edit(Element).PointId = Id;
				GridX[Element] = double((2.f * VoxelPCGSeededDraws::Fraction(SeedX ^ Id) - 1.f) * Amplitude + X);
				GridY[Element] = double((2.f * VoxelPCGSeededDraws::Fraction(SeedY ^ Id) - 1.f) * Amplitude + Y);
			}
		}

		FVoxelGraphQuery& GridQuery = Query.CloneQuery();
		GridQuery.AddParameter<FVoxelGraphParameters::FPosition2D>().SetLocalDouble(Grid);
		QueueUpstream(HeightPin, GridQuery);

		Query.Context.QueueTask([this, &Query, &GridQuery, Ids = MoveTemp(Ids), Grid = MoveTemp(Grid), Bounds, CellSize]
		{
			const FVoxelFloatBuffer* Heights = FindFloatBuffer(HeightPin.GetValue(GridQuery));
			const int32 NumCells = Ids.Num();
			// One height stands for the whole grid; otherwise there must be one per cell, because
			// the loops below index Heights by cell.
			if (!Heights || (Heights->Num() != 1 && Heights->Num() != NumCells))
			{
				RaiseBufferSizeError();
				return;
			}
			const double MinZ = Bounds.Min.Z;
			const double MaxZ = Bounds.Max.Z;

			FVoxelPointIdBuffer KeptIds;
			FVoxelDoubleVectorBuffer Positions;
			if (Heights->Num() == 1)
			{
				const float Height = (*Heights)[0];
				if (MinZ > Height || Height > MaxZ)
				{
					return;
				}
				KeptIds = Ids;
				Positions.X = Grid.X;
				Positions.Y = Grid.Y;
				// X and Y keep one value per point while Z holds a single shared one; the sample
				// positions below are built from X and Y alone.
				Positions.Z.Allocate(1);
				Positions.Z.Edit(0) = double(Height);
			}
			else
			{
				TArray<int32> Kept;
				Kept.Reserve(NumCells);
				for (int32 Element = 0; Element < NumCells; Element++)
				{
					// A NaN height is kept.
					const float Height = (*Heights)[Element];
					// Heights equal to MinZ or MaxZ stay. The test is negated because both
					// comparisons are false for NaN, which matches the single-height branch.
					if (!(MinZ > Height || Height > MaxZ))
					{
						Kept.Add(Element);
					}
				}
				KeptIds.Allocate(Kept.Num());
				Positions.Allocate(Kept.Num());
				for (int32 Index = 0; Index < Kept.Num(); Index++)
				{
					const int32 Element = Kept[Index];
					KeptIds.Edit(Index) = Ids[Element];
					Positions.X.Edit(Index) = Grid.X[Element];
					Positions.Y.Edit(Index) = Grid.Y[Element];
					Positions.Z.Edit(Index) = double((*Heights)[Element]);
				}
			}

			const int32 Num = KeptIds.Num();
			if (Num == 0)
			{
				return;
			}
			// The sample count must fit in int32: 536870911 points still pass, one more does not.
			if (int64(Num) * 4 > MAX_int32)
			{
				Report(*this, TEXT("{0}: Too many points"));
				return;
			}
			FVoxelDoubleVector2DBuffer Samples;
			Samples.Allocate(4 * Num);
			// The count here is in samples, 4 * Num, while the collapse kernel is given points,
			// Num. Both write through raw pointers, so their target buffers must be allocated
			// first.
			VoxelNode_GenerateSurfacePoints2D_SplitPositions(
				static_cast<const double*>(Positions.X.GetRawData()), static_cast<const double*>(Positions.Y.GetRawData()),
				4 * Num, CellSize * 0.5f,
				static_cast<double*>(Samples.X.GetRawData()), static_cast<double*>(Samples.Y.GetRawData()));

			FVoxelGraphQuery& SampleQuery = Query.CloneQuery();
			SampleQuery.AddParameter<FVoxelGraphParameters::FPosition2D>().SetLocalDouble(Samples);
			QueueUpstream(HeightPin, SampleQuery);

			Query.Context.QueueTask([this, &Query, &SampleQuery, KeptIds = MoveTemp(KeptIds), Positions = MoveTemp(Positions), CellSize]
			{
				const int32 Num = KeptIds.Num();
				const FVoxelFloatBuffer* SampleHeights = FindFloatBuffer(HeightPin.GetValue(SampleQuery));
				if (!SampleHeights || (SampleHeights->Num() != 1 && SampleHeights->Num() != 4 * Num))
				{
					RaiseBufferSizeError();
					return;
				}
				FVoxelQuaternionBuffer Rotations;
				if (SampleHeights->Num() == 1)
				{
					// A constant height has no slope, so one identity quaternion is stored instead
					// of Num equal ones.
					Rotations.Allocate(1);
					Rotations.X.Edit(0) = 0.f;
					Rotations.Y.Edit(0) = 0.f;
					Rotations.Z.Edit(0) = 0.f;
					Rotations.W.Edit(0) = 1.f;
				}
				else
				{
					Rotations = CollapseRotations(*SampleHeights, Num, CellSize);
				}

				const TSharedRef<FVoxelPointSet> Out = FVoxelPointSet::Create();
				Out->SetNum(Num);
				Out->Add(DizedNames::Point_Id, MakeShared<FVoxelPointIdBuffer>(KeptIds));
				Out->Add(DizedNames::Point_Position, MakeShared<FVoxelDoubleVectorBuffer>(Positions));
				Out->Add(DizedNames::Point_Rotation, MakeShared<FVoxelQuaternionBuffer>(MoveTemp(Rotations)));
				SetOutput(Query, OutPin, *Out);
			});
		});
	});
}

// Places each parent's children on a ring across its up direction. It goes over the parents twice,
// first to draw and sum the counts so that buffers get their exact size, then to fill them.
// Children of one parent are consecutive and follow parent order, the layout Counts describes to
// Replicate.
void FVoxelNode_ScatterPoints::Compute(FVoxelGraphQuery& Query) const
{
	for (const FVoxelInputPinRef* Pin : {&InPin, &RadiusPin, &RadialOffsetPin, &NumPointsPin, &SeedPin})
	{
		QueueUpstream(*Pin, Query);
	}
	Query.Context.QueueTask([this, &Query]
	{
		const FVoxelRuntimePinValue& InValue = InPin.GetValue(Query);
		const FVoxelPointSet* Parents = InValue.GetStruct() && !InValue.GetType().IsBuffer() && InValue.GetStruct()->IsChildOf(FVoxelPointSet::StaticStruct())
			? static_cast<const FVoxelPointSet*>(InValue.GetStructMemory(FVoxelPointSet::StaticStruct()))
			: nullptr;
		if (!Parents || Parents->Num == 0)
		{
			return;
		}
		const FVoxelPointIdBuffer* ParentIds = FindAttribute<FVoxelPointIdBuffer>(*Parents, DizedNames::Point_Id);
		if (!ParentIds)
		{
			Report(*this, TEXT("{0}: Missing attribute Id"));
			return;
		}
		const FVoxelDoubleVectorBuffer* ParentPositions = FindAttribute<FVoxelDoubleVectorBuffer>(*Parents, DizedNames::Point_Position);
		if (!ParentPositions)
		{
			Report(*this, TEXT("{0}: Missing attribute Position"));
			return;
		}
		// Rotation is optional: when null, the up direction is +Z.
		const FVoxelQuaternionBuffer* ParentRotations = FindAttribute<FVoxelQuaternionBuffer>(*Parents, DizedNames::Point_Rotation);

		const FVoxelFloatRange Radius = RadiusPin.GetValue(Query).Get<FVoxelFloatRange>();
		const float RadialOffset = RadialOffsetPin.GetValue(Query).Get<float>();
		const FVoxelInt32Range NumPoints = NumPointsPin.GetValue(Query).Get<FVoxelInt32Range>();
		const uint32 Seed = uint32(SeedPin.GetValue(Query).Get<FVoxelSeed>().Seed);

		static const uint64 RadiusHash = FVoxelUtilities::HashString(TEXT("RadialPointSpawner_Radius"));
		static const uint64 OffsetHash = FVoxelUtilities::HashString(TEXT("RadialPointSpawner_RadialOffset"));
		static const uint64 NumPointsHash = FVoxelUtilities::HashString(TEXT("RadialPointSpawner_NumPoints"));
		static const uint64 ChildIdHash = FVoxelUtilities::HashString(TEXT("RadialPointSpawner_ChildId"));
		// A seed per quantity keeps the draws apart; with a shared one, a child with a large
		// radius would also get a large offset.
		const uint64 SeedRadius = VoxelPCGSeededDraws::Hash(Seed, RadiusHash);
		const uint64 SeedOffset = VoxelPCGSeededDraws::Hash(Seed, OffsetHash);
		const uint64 SeedNum = VoxelPCGSeededDraws::Hash(Seed, NumPointsHash);
		const uint64 SeedChild = VoxelPCGSeededDraws::Hash(Seed, ChildIdHash);

		const int32 NumParents = Parents->Num;
		TArray<int32> Counts;
		Counts.SetNumUninitialized(NumParents);
		// Up to 1000 per parent: the total can pass int32 long before any one count does.
		int64 Total = 0;
		for (int32 Parent = 0; Parent < NumParents; Parent++)
		{
			// An inverted range falls back to Min. Otherwise Min 2, Max 5 and a fraction of 0.5
			// give 3.5, which rounds to 4.
			int32 Count = NumPoints.Min;
			if (NumPoints.Max >= NumPoints.Min)
			{
				const float Min = float(NumPoints.Min);
				Count = RoundHalfUp((float(NumPoints.Max) - Min) * VoxelPCGSeededDraws::Fraction(SeedNum ^ (*ParentIds)[Parent].PointId) + Min);
			}
			if (Count > MaxChildrenPerParent)
			{
				Report(*this, TEXT("{0}: More than 1000 child points generated, skipping"));
				Count = 0;
			}
			// Without this clamp a negative count would lower Total, and the buffers would be too
			// small for the other parents' children.
			Count = FMath::Max(Count, 0);
			Counts[Parent] = Count;
			Total += Count;
		}
		if (Total == 0)
		{
			return;
		}
		if (Total > MAX_int32)
		{
			Report(*this, TEXT("{0}: Too many points"));
			return;
		}
		const int32 NumChildren = int32(Total);

		// RadialOffset is in degrees. A value of 90 gives about 0.785 radians, that is 45 degrees
		// to either side.
		const float HalfOffset = RadialOffset * 0.017453292f * 0.5f;
		FVoxelPointIdBuffer ChildIds;
		ChildIds.Allocate(NumChildren);
		FVoxelDoubleVectorBuffer ChildPositions;
		ChildPositions.Allocate(NumChildren);
		int32 Child = 0;
		for (int32 Parent = 0; Parent < NumParents; Parent++)
		{
			const int32 Count = Counts[Parent];
			if (Count == 0)
			{
				continue;
			}
			FVector3d Up(0., 0., 1.);
			if (ParentRotations)
			{
				const FVector3f Axis(ParentRotations->X[Parent], ParentRotations->Y[Parent], ParentRotations->Z[Parent]);
				const float W = ParentRotations->W[Parent];
				// Rotates +Z by the quaternion as v + W * T + Axis x T, with T = 2 * (Axis x v). A
				// quarter turn about X, (0.707, 0, 0, 0.707), gives T = (0, -1.414, 0) and an up
				// direction of (0, -1, 0).
				const FVector3f T = 2.f * FVector3f::CrossProduct(Axis, FVector3f(0.f, 0.f, 1.f));
				const FVector3f Rotated = FVector3f(0.f, 0.f, 1.f) + W * T + FVector3f::CrossProduct(Axis, T);
				Up = FVector3d(double(Rotated.X), double(Rotated.Y), double(Rotated.Z));
			}
			// The cross product vanishes for parallel vectors, so Y replaces X as the reference
			// once Up leans almost fully along X.
			const FVector3d Reference = FMath::Abs(Up.X) > double(0.9f) ? FVector3d(0., 1., 0.) : FVector3d(1., 0., 0.);
			const auto MakeUnit = [](const FVector3d& V)
			{
				const double SizeSquared = V.SizeSquared();
				if (SizeSquared == 1.)
				{
					return V;
				}
				return SizeSquared < double(1e-8f) ? FVector3d::ZeroVector : V / FMath::Sqrt(SizeSquared);
			};
			// With Up = +Z the reference is X, T1 is +Y and T2 is +X, so angle 0 points along +X
			// and a quarter turn along +Y.
			const FVector3d T1 = MakeUnit(FVector3d::CrossProduct(Up, Reference));
			const FVector3d T2 = MakeUnit(FVector3d::CrossProduct(T1, Up));
			const uint64 ParentId = (*ParentIds)[Parent].PointId;
			const FVector3d Center(ParentPositions->X[Parent], ParentPositions->Y[Parent], ParentPositions->Z[Parent]);
			for (int32 Index = 0; Index < Count; Index++, Child++)
			{
				const uint64 Mix = uint32(uint32(Index) * 0x6D261E7Fu + 0xECAA0261u);
				// The id depends on parent id, child index and seed but not on Count. A higher
				// count therefore keeps the ids and radii of the earlier children, although their
				// angles change with the spacing.
				const uint64 ChildId = VoxelPCGSeededDraws::Hash(FVoxelUtilities::MurmurHash64(ParentId ^ Mix) ^ SeedChild);
				const float R = Radius.Min <= Radius.Max
					? Radius.Min + VoxelPCGSeededDraws::Fraction(SeedRadius ^ ChildId) * (Radius.Max - Radius.Min)
					: Radius.Min;
				// A negative RadialOffset inverts the range, which then yields its first end, as
				// the radius does: -90 turns each child by a fixed +45 degrees.
				const float Offset = HalfOffset >= 0.f
					? VoxelPCGSeededDraws::Fraction(SeedOffset ^ ChildId) * (2.f * HalfOffset) - HalfOffset
					: -HalfOffset;
				// Children are evenly spaced before the offset: index 1 of 4 sits at a quarter
				// turn, about 1.571 radians.
				const float Theta = Offset + float(Index) * 6.2831855f / float(Count);
				const double Cos = double(std::cos(Theta));
				const double Sin = double(std::sin(Theta));
				const FVector3d Position = Center + T2 * (Cos * double(R)) + T1 * (Sin * double(R));
				ChildIds.Edit(Child).PointId = ChildId;
				ChildPositions.X.Edit(Child) = Position.X;
				ChildPositions.Y.Edit(Child) = Position.Y;
				ChildPositions.Z.Edit(Child) = Position.Z;
			}
		}

		const TSharedRef<FVoxelPointSet> Out = FVoxelPointSet::Create();
		Out->SetNum(NumChildren);
		TArray<TPair<FName, TSharedRef<const FVoxelBuffer>>> Replicated;
		Replicated.Reserve(Parents->Attributes.Num());
		for (const auto& It : Parents->Attributes)
		{
			Replicated.Emplace(It.Key, It.Value->Replicate(Counts, NumChildren));
		}
		for (const TPair<FName, TSharedRef<const FVoxelBuffer>>& It : Replicated)
		{
			Out->Add(It.Key, It.Value);
		}
		// Kept apart from the loop above for chained scatter nodes: the input then already holds
		// Parent.Id, and the nearest parent's Id has to be added under that name after it.
		for (const TPair<FName, TSharedRef<const FVoxelBuffer>>& It : Replicated)
		{
			Out->Add(FStringView(TEXT("Parent.")) + It.Key, It.Value);
		}
		// The parents' Id and Position are among the replicated attributes, so the children's own
		// are added last under the same names.
		Out->Add(DizedNames::Point_Id, MakeShared<FVoxelPointIdBuffer>(MoveTemp(ChildIds)));
		Out->Add(DizedNames::Point_Position, MakeShared<FVoxelDoubleVectorBuffer>(MoveTemp(ChildPositions)));
		SetOutput(Query, OutPin, *Out);
	});
}
