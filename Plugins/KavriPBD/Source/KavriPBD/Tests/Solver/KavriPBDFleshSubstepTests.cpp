#include "KavriPBDSolverTestUtilities.h"

namespace
{
	// P particles on a 10 x 10 lattice of layers 1 cm apart, bound to bone list entry 0, in C
	// clusters of consecutive particles; one character, slot 0.
	FKavriPBDFleshUpload MakeUpload(const int32 P, const int32 C)
	{
		FKavriPBDFleshUpload Upload;
		const int32 PerCluster = P / C;
		for (int32 Particle = 0; Particle < P; ++Particle)
		{
			Upload.FleshRest.Add(FVector4f(float(Particle % 10), float((Particle / 10) % 10), float(Particle / 100), 0.3f));
			Upload.FleshSkinIdx.Add(FUintVector4(0, 0, 0, 0));
			Upload.FleshSkinW.Add(FVector4f(1.f, 0.f, 0.f, 0.f));
			Upload.FleshParams.Add(FVector4f(0.f, 0.f, 0.f, 0.f));
			Upload.FleshParams2.Add(FVector4f(0.f, 0.f, 0.f, 0.f));
			Upload.FleshInfo.Add(0u);
			Upload.FleshIgnore.Add(FUintVector4(~0u, ~0u, ~0u, ~0u));
			Upload.FleshPCStart.Add(uint32(Particle));
			Upload.FleshPCCount.Add(1u);
			Upload.FleshPCList.Add(uint32(FMath::Min(Particle / PerCluster, C - 1)));
		}
		for (int32 Cluster = 0; Cluster < C; ++Cluster)
		{
			const int32 Start = Cluster * PerCluster;
			const int32 Count = Cluster == C - 1 ? P - Start : PerCluster;
			Upload.ClusterPStart.Add(uint32(Start));
			Upload.ClusterPCount.Add(uint32(Count));
			for (int32 Particle = Start; Particle < Start + Count; ++Particle)
			{
				Upload.ClusterPList.Add(uint32(Particle));
			}
			Upload.ClusterParams.Add(FVector4f(0.f, 0.f, 0.f, 0.f));
			Upload.ClusterParams2.Add(FVector4f(0.5f, 0.f, 0.f, 0.f));
		}
		Upload.NumFleshParticles = P;
		Upload.NumClusters = C;
		return Upload;
	}

	// One simulated character whose single skinning bone is the given transform; no gravity.
	FKavriPBDStepInput MakeFleshInput(const int32 P, const int32 C, const FVector3f& BoneTranslation = FVector3f(0.f, 0.f, 0.f))
	{
		FKavriPBDStepInput Input = FKavriPBDSolverTest::MakeInput();
		Input.Gravity = FVector3f(0.f, 0.f, 0.f);
		Input.FleshIterations = 3;
		FPBDCharacter& Character = Input.Characters.AddDefaulted_GetRef();
		Character.ParticleCount = P;
		Character.ClusterCount = C;
		Character.BoneStart = 1;
		Character.FleshIterations = 3;
		Character.Flags = 13;
		Character.LOD = 0;
		Input.Bones.AddDefaulted();
		FPBDBone& Bone = Input.Bones.AddDefaulted_GetRef();
		Bone.R0[3] = BoneTranslation.X;
		Bone.R1[3] = BoneTranslation.Y;
		Bone.R2[3] = BoneTranslation.Z;
		return Input;
	}

	// The worst distance of a particle from its skinned target.
	float WorstTargetDistance(const FKavriPBDGpuSolver& Solver, const int32 P)
	{
		const TArray<FVector4f> Pos = FKavriPBDSolverTest::ReadBuffer<FVector4f>(Solver.FleshPos);
		const TArray<FVector4f> Target = FKavriPBDSolverTest::ReadBuffer<FVector4f>(Solver.FleshTarget);
		float Worst = 0.f;
		for (int32 Particle = 0; Particle < P; ++Particle)
		{
			Worst = FMath::Max(Worst, (FVector3f(Pos[Particle].X, Pos[Particle].Y, Pos[Particle].Z) - FVector3f(Target[Particle].X, Target[Particle].Y, Target[Particle].Z)).Size());
		}
		return Worst;
	}
}

TEST_F(FKavriPBDSolverTest, TheFleshChainRecordsItsPassesInOrder)
{
	FKavriPBDGpuSolver Solver(SmallConfig());
	const FKavriPBDFleshUpload Upload = MakeUpload(1000, 40);
	const FKavriPBDStepInput Input = MakeFleshInput(1000, 40);
	FRDGBuilder GraphBuilder(CmdList());
	Solver.EnsureBuffers(GraphBuilder);
	Solver.UploadFleshAssets(GraphBuilder, Upload);
	Solver.UploadFrame(GraphBuilder, Input);
	const int32 First = GraphBuilder.GetPasses().Num();
	Solver.StepFlesh(GraphBuilder, Input, 0);

	TArray<TPair<FString, int32>> Recorded;
	TArray<uint32> Iterations;
	for (int32 Index = First; Index < GraphBuilder.GetPasses().Num(); ++Index)
	{
		const FRDGPass& Pass = *GraphBuilder.GetPasses()[Index];
		const FString Name = Pass.Name.Name;
		if (!Name.StartsWith(TEXT("KavriPBD.Flesh.")))
		{
			Recorded.Emplace(TEXT("grid"), 0);
			continue;
		}
		Recorded.Emplace(Name, Pass.GroupCount.X);
		if (Name == TEXT("KavriPBD.Flesh.ShapeMatch"))
		{
			Iterations.Add(Pass.GetParameters<FKavriPBDFleshParameters>()->Iteration);
		}
	}
	// The grid's own passes collapse into one entry.
	TArray<TPair<FString, int32>> Chain;
	for (const TPair<FString, int32>& Entry : Recorded)
	{
		if (Entry.Key != TEXT("grid") || Chain.IsEmpty() || Chain.Last().Key != TEXT("grid"))
		{
			Chain.Add(Entry);
		}
	}
	const TArray<TPair<FString, int32>> Expected = {{TEXT("KavriPBD.Flesh.SkinTargets"), 8}, {TEXT("KavriPBD.Flesh.ClusterRest"), 1},
		{TEXT("KavriPBD.Flesh.Predict"), 8}, {TEXT("grid"), 0}, {TEXT("KavriPBD.Flesh.ClusterFit"), 1}, {TEXT("KavriPBD.Flesh.ShapeMatch"), 8},
		{TEXT("KavriPBD.Flesh.Constraints"), 8}, {TEXT("KavriPBD.Flesh.ClusterFit"), 1}, {TEXT("KavriPBD.Flesh.ShapeMatch"), 8},
		{TEXT("KavriPBD.Flesh.Constraints"), 8}, {TEXT("KavriPBD.Flesh.ClusterFit"), 1}, {TEXT("KavriPBD.Flesh.ShapeMatch"), 8},
		{TEXT("KavriPBD.Flesh.Constraints"), 8}, {TEXT("KavriPBD.Flesh.Velocity"), 8}, {TEXT("KavriPBD.Flesh.TargetFit"), 1}, {TEXT("KavriPBD.Flesh.FinalFit"), 1}};
	ASSERT_EQ(Chain.Num(), Expected.Num());
	for (int32 Index = 0; Index < Chain.Num(); ++Index)
	{
		EXPECT_EQ(Chain[Index].Key, Expected[Index].Key) << Index;
		EXPECT_EQ(Chain[Index].Value, Expected[Index].Value) << Index;
	}
	EXPECT_EQ(Iterations, TArray<uint32>({0, 1, 2}));
	const TArray<const FRDGPass*> Fits = FindPasses(GraphBuilder, TEXT("KavriPBD.Flesh.FinalFit"));
	ASSERT_EQ(Fits.Num(), 1);
	EXPECT_EQ(Fits[0]->GetParameters<FKavriPBDFleshParameters>()->FitMode, 1u);
	EXPECT_EQ(FindPasses(GraphBuilder, TEXT("KavriPBD.Flesh.TargetFit"))[0]->GetParameters<FKavriPBDFleshParameters>()->FitMode, 2u);
	GraphBuilder.Execute();
}

TEST_F(FKavriPBDSolverTest, AnUploadResetsTheFleshInTheFirstSubstepOnly)
{
	FKavriPBDGpuSolver Solver(SmallConfig());
	FKavriPBDStepInput Input = MakeFleshInput(64, 4);
	Input.NumSubsteps = 3;
	FRDGBuilder GraphBuilder(CmdList());
	Solver.UploadFleshAssets(GraphBuilder, MakeUpload(64, 4));
	Solver.Step(GraphBuilder, Input);
	TArray<uint32> Resets;
	for (const FRDGPass* Pass : FindPasses(GraphBuilder, TEXT("KavriPBD.Flesh.Predict")))
	{
		Resets.Add(Pass->GetParameters<FKavriPBDFleshParameters>()->bResetAll);
	}
	EXPECT_EQ(Resets, TArray<uint32>({1, 0, 0}));
	EXPECT_FALSE(Solver.bFleshResetPending);
	GraphBuilder.Execute();

	// Characters without any flesh upload record no flesh pass; neither does flesh without characters.
	FKavriPBDGpuSolver Bare(SmallConfig());
	FRDGBuilder Second(CmdList());
	Bare.Step(Second, Input);
	EXPECT_TRUE(FindPasses(Second, TEXT("KavriPBD.Flesh.SkinTargets")).IsEmpty());
	Second.Execute();
	FRDGBuilder Third(CmdList());
	FKavriPBDStepInput NoCharacters = MakeInput();
	Solver.Step(Third, NoCharacters);
	EXPECT_TRUE(FindPasses(Third, TEXT("KavriPBD.Flesh.SkinTargets")).IsEmpty());
	Third.Execute();
}

TEST_F(FKavriPBDSolverTest, FleshStaysOnItsTargetsAndFollowsAMovedBone)
{
	FKavriPBDGpuSolver Solver(SmallConfig());
	{
		FRDGBuilder GraphBuilder(CmdList());
		Solver.UploadFleshAssets(GraphBuilder, MakeUpload(200, 8));
		GraphBuilder.Execute();
	}
	const FKavriPBDStepInput Still = MakeFleshInput(200, 8);
	for (int32 Frame = 0; Frame < 10; ++Frame)
	{
		RunStep(Solver, Still);
	}
	EXPECT_LT(WorstTargetDistance(Solver, 200), 1e-4f) << "identity bones, no gravity";

	const FKavriPBDStepInput Moved = MakeFleshInput(200, 8, FVector3f(4.f, 0.f, 2.f));
	RunStep(Solver, Moved);
	const float AfterOne = WorstTargetDistance(Solver, 200);
	EXPECT_GT(AfterOne, 0.5f) << "the flesh lags behind the bone";
	for (int32 Frame = 0; Frame < 240; ++Frame)
	{
		RunStep(Solver, Moved);
	}
	EXPECT_LT(WorstTargetDistance(Solver, 200), 0.05f) << "and then converges to the new targets";
	const TArray<FVector4f> Target = ReadBuffer<FVector4f>(Solver.FleshTarget);
	EXPECT_NEAR(Target[0].X, 4.f, 1e-5f);
	EXPECT_NEAR(Target[0].Z, 2.f, 1e-5f);
	// The final fit of a cluster now sits on its target fit.
	const TArray<FVector4f> Xform = ReadBuffer<FVector4f>(Solver.ClusterXform);
	const TArray<FVector4f> State = ReadBuffer<FVector4f>(Solver.ClusterState);
	EXPECT_NEAR(Xform[0].W, State[0].W, 0.05f);
	EXPECT_NEAR(Xform[2].W, State[2].W, 0.05f);
}

TEST_F(FKavriPBDSolverTest, FleshRestsOnTheDistanceFieldAboveTargetsBelowIt)
{
	FKavriPBDGpuSolver Solver(SmallConfig());
	{
		FRDGBuilder GraphBuilder(CmdList());
		Solver.UploadFleshAssets(GraphBuilder, MakeUpload(200, 8));
		GraphBuilder.Execute();
	}
	// A floor at translated height 0 in 1 cm voxels; the bone pulls every target 5 cm under it.
	const TSharedPtr<FGlobalDistanceFieldVolume> Volume = MakeFloorDistanceField(FVector3f(-5.f, -5.f, -10.f), FIntVector(21, 21, 21));
	FGlobalDistanceFieldParameterData Data;
	Data.NumGlobalSDFClipmaps = 1;
	Data.Textures[0] = Data.Textures[1] = Data.Textures[2] = Volume;
	// The translation cancels the origin, so solver heights are the field's.
	Solver.CaptureGlobalDistanceField(Data, FVector(0.0, 0.0, -2.0));
	FKavriPBDStepInput Input = MakeFleshInput(200, 8, FVector3f(0.f, 0.f, -5.f));
	Input.SimOrigin = FVector(0.0, 0.0, 2.0);
	Input.bGlobalDistanceFieldCollision = 1;
	Input.GlobalDistanceFieldBias = 0.5f;
	for (int32 Frame = 0; Frame < 120; ++Frame)
	{
		RunStep(Solver, Input);
	}
	const TArray<FVector4f> Pos = ReadBuffer<FVector4f>(Solver.FleshPos);
	float Lowest = TNumericLimits<float>::Max();
	for (int32 Particle = 0; Particle < 200; ++Particle)
	{
		Lowest = FMath::Min(Lowest, Pos[Particle].Z);
	}
	// The radius 0.3 and the bias 0.5 above the floor, however hard the targets pull.
	EXPECT_GT(Lowest, 0.8f - 0.05f);
	EXPECT_LT(Lowest, 0.8f + 0.05f);

	// With the collision switched off in the step record the flesh reaches its targets.
	Input.bGlobalDistanceFieldCollision = 0;
	for (int32 Frame = 0; Frame < 240; ++Frame)
	{
		RunStep(Solver, Input);
	}
	EXPECT_LT(WorstTargetDistance(Solver, 200), 0.05f);
}

namespace
{
	// 300 particles over three groups (the last one short): two characters, slot 1 with two morph
	// targets, and ten particles naming a slot past the characters. Clusters of 8, then of 7 to 9
	// particles with every fifth particle in the next cluster too, so that lanes of the
	// four-cluster fit differ in length; cluster weights and every particle parameter varied.
	FKavriPBDFleshUpload MakeVariedUpload()
	{
		constexpr int32 P = 300;
		FKavriPBDFleshUpload Upload;
		TArray<TArray<uint32>> Clusters;
		// Twelve clusters of eight first, which the fit takes four at a time without masks.
		for (int32 Start = 0, Length = 8; Start < P; Start += Length, Length = Start < 96 ? 8 : 7 + (Length - 6) % 3)
		{
			TArray<uint32>& List = Clusters.AddDefaulted_GetRef();
			for (int32 Particle = Start; Particle < FMath::Min(Start + Length, P); ++Particle)
			{
				List.Add(uint32(Particle));
			}
		}
		TArray<TArray<uint32>> ParticleClusters;
		ParticleClusters.SetNum(P);
		for (int32 Cluster = 0; Cluster < Clusters.Num(); ++Cluster)
		{
			for (const uint32 Particle : TArray<uint32>(Clusters[Cluster]))
			{
				ParticleClusters[Particle].Add(uint32(Cluster));
				if (Particle >= 96 && Particle % 5 == 0 && Cluster + 1 < Clusters.Num())
				{
					Clusters[Cluster + 1].Add(Particle);
					ParticleClusters[Particle].Add(uint32(Cluster + 1));
				}
			}
		}
		for (int32 Particle = 0; Particle < P; ++Particle)
		{
			const float F = float(Particle);
			Upload.FleshRest.Add(FVector4f(float(Particle % 10) + 0.1f * FMath::Sin(F), float((Particle / 10) % 10), float(Particle / 100) * 1.5f, 0.3f + 0.1f * float(Particle % 3)));
			// Runs of four mostly share their bones; every sixth particle takes them the other way round.
			Upload.FleshSkinIdx.Add(Particle % 6 == 5 ? FUintVector4(1, 0, 0, 0) : FUintVector4(0, 1, 0, 0));
			Upload.FleshSkinW.Add(Particle % 4 == 0 ? FVector4f(0.f, 0.f, 0.f, 0.f) : FVector4f(0.7f, 0.2f + 0.1f * float(Particle % 2), 0.f, 0.f));
			Upload.FleshParams.Add(FVector4f(float(Particle % 3) * 0.15f, float(Particle % 4) * 0.3f, Particle % 7 == 0 ? 0.2f : 0.f, 0.f));
			Upload.FleshParams2.Add(FVector4f(float(Particle % 2) * 0.5f, float(Particle % 5) * 0.25f, 0.f, 0.f));
			Upload.FleshInfo.Add(Particle < 180 ? 0u : (Particle < 290 ? 1u : 7u));
			Upload.FleshIgnore.Add(FUintVector4(~0u, ~0u, ~0u, ~0u));
			Upload.FleshPCStart.Add(uint32(Upload.FleshPCList.Num()));
			Upload.FleshPCCount.Add(uint32(ParticleClusters[Particle].Num()));
			Upload.FleshPCList.Append(ParticleClusters[Particle]);
		}
		for (int32 Particle = 180; Particle < 290; ++Particle)
		{
			Upload.FleshMorphDeltas.Add(FVector4f(0.2f, 0.f, 0.1f * float(Particle % 3), 0.f));
			Upload.FleshMorphDeltas.Add(FVector4f(0.f, -0.3f, 0.f, 0.f));
		}
		for (int32 Cluster = 0; Cluster < Clusters.Num(); ++Cluster)
		{
			Upload.ClusterPStart.Add(uint32(Upload.ClusterPList.Num()));
			Upload.ClusterPCount.Add(uint32(Clusters[Cluster].Num()));
			Upload.ClusterPList.Append(Clusters[Cluster]);
			Upload.ClusterParams.Add(FVector4f(float(Cluster % 3) * 0.75f, 0.f, 0.f, 0.f));
			Upload.ClusterParams2.Add(FVector4f(0.f, 0.f, 0.f, 0.f));
		}
		Upload.NumFleshParticles = P;
		Upload.NumClusters = Clusters.Num();
		return Upload;
	}

	// The two characters of the varied upload with their flags, two bones each moved by Offset,
	// a floor, a sphere of character 0 and character 1 its neighbour, and gravity.
	FKavriPBDStepInput MakeVariedInput(const uint32 Flags0, const uint32 Flags1, const float Offset, const int32 NumClusters)
	{
		FKavriPBDStepInput Input = FKavriPBDSolverTest::MakeInput();
		Input.Gravity = FVector3f(0.f, 0.f, -980.f);
		Input.FleshIterations = 3;
		Input.FleshDamping = 1.5f;
		Input.FleshSleepSpeed = 0.5f;
		Input.FleshCellSize = 1.f;
		for (int32 Slot = 0; Slot < 2; ++Slot)
		{
			FPBDCharacter& Character = Input.Characters.AddDefaulted_GetRef();
			Character.ParticleStart = Slot == 0 ? 0 : 180;
			Character.ParticleCount = Slot == 0 ? 180 : 110;
			Character.ClusterCount = NumClusters;
			Character.BoneStart = Input.Bones.Num() + 1;
			Character.FleshIterations = Slot == 0 ? 3 : 2;
			Character.Flags = Slot == 0 ? Flags0 : Flags1;
			Character.StiffnessScale = Slot == 0 ? 0.8f : 1.f;
			Character.PinningScale = Slot == 0 ? 1.f : 0.6f;
			Character.GravityScale = 0.5f;
			Character.InertiaScale = 0.5f;
			FPBDBone& Inertia = Input.Bones.AddDefaulted_GetRef();
			Inertia.R0[3] = 0.1f * Offset;
			FPBDBone& First = Input.Bones.AddDefaulted_GetRef();
			First.R0[3] = Offset;
			First.R2[3] = -0.5f * Offset;
			FPBDBone& Second = Input.Bones.AddDefaulted_GetRef();
			Second.R0[0] = FMath::Cos(0.1f * Offset);
			Second.R0[1] = -FMath::Sin(0.1f * Offset);
			Second.R1[0] = FMath::Sin(0.1f * Offset);
			Second.R1[1] = FMath::Cos(0.1f * Offset);
		}
		Input.Characters[1].MorphStart = 0;
		Input.Characters[1].MorphCount = 2;
		Input.Characters[1].MorphDeltaStart = 0;
		Input.MorphWeights = {0.5f, 1.f};
		Input.Colliders.Add(FKavriPBDSolverTest::MakeFloor(-1.f));
		FPBDCollider Sphere;
		Sphere.P0[0] = 4.f;
		Sphere.P0[1] = 4.f;
		Sphere.P0[2] = 1.f;
		Sphere.Radius = 1.5f;
		Sphere.OwnerSlot = 0.f;
		Input.Colliders.Add(Sphere);
		Input.NumWorldColliders = 1;
		Input.Characters[0].ColliderStart = 1;
		Input.Characters[0].ColliderCount = 1;
		Input.Characters[1].NeighbourColliderStart[0] = 1;
		Input.Characters[1].NeighbourColliderCount[0] = 1;
		return Input;
	}
}

// The flesh bodies' plain paths stand for their checked ones: the same bits in every state buffer.
TEST_F(FKavriPBDSolverTest, FleshPlainPathsGiveTheCheckedBodiesBits)
{
	struct FFrame
	{
		uint32 Flags0;
		uint32 Flags1;
		float Offset;
	};
	// Moving bones, a frame character 1 holds still, a reset of character 0, and an inactive character 1.
	const FFrame Frames[] = {{13, 13, 0.f}, {13, 13, 1.f}, {13, 12, 2.f}, {15, 13, 3.f}, {13, 13, 3.f}, {13, 8, 2.f}, {13, 13, 1.f}, {13, 13, 1.f}};
	const FKavriPBDFleshUpload Upload = MakeVariedUpload();
	FKavriPBDGpuSolver Plain(SmallConfig());
	FKavriPBDGpuSolver Checked(SmallConfig());
	for (FKavriPBDGpuSolver* Solver : {&Plain, &Checked})
	{
		FRDGBuilder GraphBuilder(CmdList());
		Solver->UploadFleshAssets(GraphBuilder, Upload);
		GraphBuilder.Execute();
	}
	for (int32 Frame = 0; Frame < int32(UE_ARRAY_COUNT(Frames)); ++Frame)
	{
		FKavriPBDStepInput Input = MakeVariedInput(Frames[Frame].Flags0, Frames[Frame].Flags1, Frames[Frame].Offset, Upload.NumClusters);
		Input.NumSubsteps = 2;
		KavriPBD::GFleshPlainPaths = true;
		RunStep(Plain, Input);
		KavriPBD::GFleshPlainPaths = false;
		RunStep(Checked, Input);
		const FKavriPBDPooledBuffer FKavriPBDGpuSolver::* Buffers[] = {&FKavriPBDGpuSolver::FleshPos, &FKavriPBDGpuSolver::FleshVel, &FKavriPBDGpuSolver::FleshPred,
			&FKavriPBDGpuSolver::FleshMorphedRest, &FKavriPBDGpuSolver::FleshTarget, &FKavriPBDGpuSolver::ClusterRest, &FKavriPBDGpuSolver::ClusterXform,
			&FKavriPBDGpuSolver::ClusterState};
		// The elements the chain writes: the buffers come from a pool, so what lies past them is a
		// former user's.
		const int32 Written[] = {300, 300, 300, 300, 300, Upload.NumClusters, Upload.NumClusters * 6, Upload.NumClusters * 4};
		for (int32 Index = 0; Index < int32(UE_ARRAY_COUNT(Buffers)); ++Index)
		{
			const TArray<FVector4f> PlainElements = ReadBuffer<FVector4f>(Plain.*Buffers[Index]);
			const TArray<FVector4f> CheckedElements = ReadBuffer<FVector4f>(Checked.*Buffers[Index]);
			ASSERT_GE(PlainElements.Num(), Written[Index]);
			ASSERT_GE(CheckedElements.Num(), Written[Index]);
			EXPECT_EQ(FMemory::Memcmp(PlainElements.GetData(), CheckedElements.GetData(), Written[Index] * sizeof(FVector4f)), 0) << "frame " << Frame << ", buffer " << Index;
		}
	}
	// The scene did move: the flesh is off its rest pose.
	const TArray<FVector4f> Pos = ReadBuffer<FVector4f>(Plain.FleshPos);
	EXPECT_GT(FMath::Abs(Pos[10].X - Upload.FleshRest[10].X) + FMath::Abs(Pos[10].Z - Upload.FleshRest[10].Z), 0.1f);
}
