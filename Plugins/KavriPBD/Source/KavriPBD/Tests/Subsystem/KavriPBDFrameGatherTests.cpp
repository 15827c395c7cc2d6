/*
 * Checks how registered characters become solver slots, a flesh upload and the per-frame step
 * input. A test places characters through the fixture, then either rebuilds the slots alone or
 * gathers a whole frame, and compares the records with numbers worked out from the mesh and asset.
 * Gathers keep state between them: pending resets, the simulation origin, the last frame's
 * transforms and records that may be reused. The order and number of gathers in a test therefore
 * matter, and marking the slots dirty forces the records to be formed anew. The last test covers
 * the bitwise comparison that detects changed inputs.
 */
#include "KavriPBDWorldTestFixture.h"

#include "GameFramework/Controller.h"
#include "Solver/KavriPBDGpuSolver.h"
#include "Solver/KavriPBDStepInput.h"
#include "TestWarningLog.h"

#include <gtest/gtest.h>

namespace
{
	using FKavriPBDFrameGatherTest = FKavriPBDWorldTest;

	// Particles and clusters carry per-character state and get a range for each character, while
	// the bind data depends on the asset alone and is stored once. The asset has 8 particles in 2
	// clusters, so two characters need 16 and 4.
	TEST_F(FKavriPBDFrameGatherTest, TwoCharactersWithOneAssetShareTheBindRangeOnly)
	{
		USkeletalMesh* Mesh = MakeMesh();
		UKavriPBDFleshAsset* Asset = MakeFleshAsset(Mesh, 8);
		// Set before the slots are built, since the flag bBindToParticles checked below is taken
		// from the asset during the rebuild.
		Asset->BakedBindMode = EKavriPBDFleshBindMode::Particles;
		const FCharacter A = MakeCharacter(FVector(0.0), Mesh, Asset);
		const FCharacter B = MakeCharacter(FVector(500.0, 0.0, 0.0), Mesh, Asset);
		Subsystem->RebuildSlots();
		ASSERT_TRUE(Subsystem->PendingFleshUpload.IsValid());
		const FKavriPBDFleshUpload& Upload = *Subsystem->PendingFleshUpload;
		EXPECT_EQ(Upload.NumFleshParticles, 16);
		EXPECT_EQ(Upload.NumClusters, 4);
		EXPECT_EQ(Upload.FleshRest.Num(), 16);
		EXPECT_EQ(Upload.BindClusters.Num(), 8) << "written once for the asset";
		EXPECT_EQ(Subsystem->GetStats().NumFleshParticles, 16);

		const FKavriPBDFleshSolverCache& CacheA = A.Flesh->SolverCache;
		const FKavriPBDFleshSolverCache& CacheB = B.Flesh->SolverCache;
		EXPECT_EQ(CacheA.SolverSlot, 0);
		EXPECT_EQ(CacheB.SolverSlot, 1);
		EXPECT_EQ(CacheA.ParticleStart, 0);
		EXPECT_EQ(CacheB.ParticleStart, 8);
		EXPECT_EQ(CacheB.ClusterStart, 2);
		// Both characters read the same bind range. The entries in it must therefore stay relative
		// to the asset, unlike the particle and cluster lists, which are shifted for B.
		EXPECT_EQ(CacheA.BindStart, CacheB.BindStart);
		EXPECT_EQ(CacheB.BindCount, 8);
		EXPECT_EQ(CacheB.bBindToParticles, 1);

		// B's lists point into B's ranges of the concatenation.
		EXPECT_EQ(Upload.FleshPCStart[8], 8u);
		// The asset's own index is 0, and B's cluster start of 2 is added to it. Without the shift
		// B's particles would be tied to A's clusters.
		EXPECT_EQ(Upload.FleshPCList[8], 2u) << "cluster 0 of B";
		EXPECT_EQ(Upload.ClusterPStart[2], 8u);
		// The same shift in the other direction: particle 0 of the asset plus B's particle start
		// of 8.
		EXPECT_EQ(Upload.ClusterPList[8], 8u) << "particle 0 of B";
		EXPECT_EQ(Upload.FleshInfo[8], 1u) << "region 0, slot 1";
		// These values are positions in the character's own bone list and not bone numbers of the
		// mesh. The list is {1, 0}, so 0 stands for bone 1 and 1 stands for bone 0.
		EXPECT_EQ(Upload.FleshSkinIdx[8], FUintVector4(0, 1, 1, 1)) << "bones 1 and 0, in first-use order";
		EXPECT_EQ(Upload.FleshIgnore[0].X, 0xFFFFFFFFu);
		EXPECT_EQ(Upload.BindClusters[0], FIntVector4(0, -1, -1, -1)) << "-7 raised to -1";
		EXPECT_EQ(Upload.FleshRest[3].W, 0.5f);
		EXPECT_EQ(Subsystem->CharacterSlots[1].BoneIndices, TArray<int32>({1, 0}));
		// A rebuild leaves the reset pending; it is a gather with an active tier that hands it to
		// the solver and clears it.
		EXPECT_TRUE(A.Flesh->bResetPending);
	}

	// The fit is decided slot by slot against the running total. A takes 600 of 1024 particles, B
	// and C would each bring it to 1200 and are refused, and D still fits at 608.
	TEST_F(FKavriPBDFrameGatherTest, FleshThatDoesNotFitTheSolverIsLeftOutWithOneWarning)
	{
		FKavriPBDSolverConfig Config;
		Config.MaxFleshParticles = 1024;
		// Generous on purpose: 600 particles make 150 clusters, so the particle limit is the one
		// that decides here.
		Config.MaxClusters = 4096;
		// The solver is replaced before the rebuild, because the rebuild measures the flesh
		// against the limits of the solver it finds.
		Subsystem->Solver = MakeShared<FKavriPBDGpuSolver, ESPMode::ThreadSafe>(Config);
		USkeletalMesh* Mesh = MakeMesh();
		UKavriPBDFleshAsset* Asset = MakeFleshAsset(Mesh, 600);
		UKavriPBDFleshAsset* Small = MakeFleshAsset(Mesh, 8);
		const FCharacter A = MakeCharacter(FVector(0.0), Mesh, Asset);
		const FCharacter B = MakeCharacter(FVector(0.0), Mesh, Asset);
		const FCharacter C = MakeCharacter(FVector(0.0), Mesh, Asset);
		const FCharacter D = MakeCharacter(FVector(0.0), Mesh, Small);
		FTestWarningLog Log;
		Subsystem->RebuildSlots();
		// Two characters are left out but one line is logged, so a crowd sharing one oversized
		// asset doesn't flood the log.
		EXPECT_EQ(Log.Count(TEXT("does not fit")), 1);
		EXPECT_TRUE(Subsystem->CharacterSlots[0].bHasFlesh);
		EXPECT_FALSE(Subsystem->CharacterSlots[1].bHasFlesh) << "1200 particles exceed 1024";
		EXPECT_FALSE(Subsystem->CharacterSlots[2].bHasFlesh);
		EXPECT_TRUE(Subsystem->CharacterSlots[3].bHasFlesh) << "the small one still fits";
		// A refused character keeps its slot number and gets empty ranges, so that its colliders
		// can still be gathered and its flesh reads nothing.
		EXPECT_EQ(B.Flesh->SolverCache.SolverSlot, 1);
		EXPECT_EQ(B.Flesh->SolverCache.ParticleCount, 0);
		EXPECT_EQ(B.Flesh->SolverCache.BindCount, 0);
		// D starts directly after A's 600 particles; the refused characters leave no gap in the
		// buffers.
		EXPECT_EQ(D.Flesh->SolverCache.ParticleStart, 600);
		EXPECT_EQ(Subsystem->PendingFleshUpload->NumFleshParticles, 608);
		// 150 clusters of A and 2 of D.
		EXPECT_EQ(Subsystem->PendingFleshUpload->NumClusters, 152);
		(void)A;
		(void)C;
	}

	// Three ways to end up without flesh: a list that contradicts the asset's own counts, an asset
	// made for a different mesh, and no asset. The mesh itself remains usable in each case, so the
	// colliders must survive.
	TEST_F(FKavriPBDFrameGatherTest, InconsistentOrMismatchedAssetsGiveNoFlesh)
	{
		USkeletalMesh* Mesh = MakeMesh();
		UKavriPBDFleshAsset* Broken = MakeFleshAsset(Mesh, 8);
		// The asset has particles 0 to 7, so 99 points outside it and the lists can't be used.
		Broken->ClusterParticleList[0] = 99;
		UKavriPBDFleshAsset* OtherMesh = MakeFleshAsset(MakeMesh(), 8);
		const FCharacter A = MakeCharacter(FVector(0.0), Mesh, Broken);
		const FCharacter B = MakeCharacter(FVector(0.0), Mesh, OtherMesh);
		const FCharacter C = MakeCharacter(FVector(0.0), Mesh, nullptr);
		FTestWarningLog Log;
		const FKavriPBDStepInput Step = Gather();
		EXPECT_EQ(Log.Count(TEXT("do not agree")), 1);
		for (const FKavriPBDCharacterSlot& Slot : Subsystem->CharacterSlots)
		{
			EXPECT_FALSE(Slot.bHasFlesh);
			EXPECT_TRUE(Slot.bHasMesh);
		}
		ASSERT_EQ(Step.Characters.Num(), 3);
		for (const FPBDCharacter& Character : Step.Characters)
		{
			// 8 is what remains of the flags when the character is neither simulated (1), reset
			// (2) nor active (4).
			EXPECT_EQ(Character.Flags, 8u);
			EXPECT_EQ(Character.ColliderCount, 3) << "colliders without flesh";
		}
		EXPECT_EQ(Step.Bones.Num(), 3) << "one inertia entry each, no skinning entries";
		EXPECT_EQ(A.Flesh->GetCurrentLOD(), EKavriPBDLODTier::Off);
		(void)B;
		(void)C;
	}

	// ComputeLODTier is called directly, so the choice of a tier can be tested without a gather.
	// The checks climb in precedence: distance, then visibility, then the component's forced tier,
	// then the console variable.
	TEST_F(FKavriPBDFrameGatherTest, TiersFollowTheViewDistanceAndTheOverrides)
	{
		// Switched off first, since a mesh that was never rendered would otherwise end up in a
		// cheaper tier whatever its distance.
		Settings->bUseVisibilityForLOD = false;
		USkeletalMesh* Mesh = MakeMesh();
		const FCharacter Character = MakeCharacter(FVector(0.0), Mesh, MakeFleshAsset(Mesh));
		Subsystem->RebuildSlots();
		// A copy, so the positions tried below don't disturb the slot that the subsystem holds.
		FKavriPBDCharacterSlot Slot = Subsystem->CharacterSlots[0];
		struct FCase
		{
			double Distance;
			EKavriPBDLODTier Tier;
		};
		// A threshold belongs to the cheaper tier: one unit short of LOD1Distance is still Full,
		// and exactly LOD1Distance is Reduced.
		const FCase Cases[] = {
			{0.0, EKavriPBDLODTier::Full},
			{Settings->LOD1Distance - 1.0, EKavriPBDLODTier::Full},
			{Settings->LOD1Distance, EKavriPBDLODTier::Reduced},
			{Settings->LOD2Distance, EKavriPBDLODTier::Cheap},
			{Settings->LOD3Distance, EKavriPBDLODTier::Off},
		};
		for (const FCase& Case : Cases)
		{
			Slot.Position = FVector(Case.Distance, 0.0, 0.0);
			EXPECT_EQ(Subsystem->ComputeLODTier(Slot, FVector(0.0), true), Case.Tier) << Case.Distance;
		}
		// The slot still stands at LOD3Distance from the loop, which would be Off with a view;
		// without one the distance is not used at all.
		EXPECT_EQ(Subsystem->ComputeLODTier(Slot, FVector(0.0), false), EKavriPBDLODTier::Full) << "no view";

		Settings->bUseVisibilityForLOD = true;
		// Short of the distance where Cheap begins, so the Cheap result can only come from the
		// mesh not having been rendered.
		Slot.Position = FVector(Settings->LOD2Distance - 1.0, 0.0, 0.0);
		EXPECT_EQ(Subsystem->ComputeLODTier(Slot, FVector(0.0), true), EKavriPBDLODTier::Cheap) << "not rendered lately";
		Slot.Position = FVector(10.0, 0.0, 0.0);
		// Marks the mesh as rendered at this moment, which leaves the distance of 10 to decide.
		Character.Mesh->LastRenderTime = World->GetTimeSeconds();
		EXPECT_EQ(Subsystem->ComputeLODTier(Slot, FVector(0.0), true), EKavriPBDLODTier::Full);

		// The component's choice wins over a near, visible character that would otherwise be Full.
		Character.Flesh->bForceLOD = true;
		Character.Flesh->ForcedLOD = EKavriPBDLODTier::Cheap;
		EXPECT_EQ(Subsystem->ComputeLODTier(Slot, FVector(0.0), true), EKavriPBDLODTier::Cheap);
		// The variable outranks the component's forced Cheap, and a value beyond the last tier is
		// brought down to Off instead of becoming an invalid tier.
		CVarKavriPBDForceLOD->Set(7);
		EXPECT_EQ(Subsystem->ComputeLODTier(Slot, FVector(0.0), true), EKavriPBDLODTier::Off);
		CVarKavriPBDForceLOD->Set(1);
		EXPECT_EQ(Subsystem->ComputeLODTier(Slot, FVector(0.0), true), EKavriPBDLODTier::Reduced);
	}

	// Reads the flags as a sum: 1 simulated this frame, 2 reset, 4 active, and 8, which stays set
	// through this whole test. Each call to Gather counts as a frame, so extra calls here would
	// shift the expected sequence.
	TEST_F(FKavriPBDFrameGatherTest, FlagsFollowTheTierAndResetsWaitForAnActiveTier)
	{
		USkeletalMesh* Mesh = MakeMesh();
		const FCharacter Character = MakeCharacter(FVector(0.0), Mesh, MakeFleshAsset(Mesh));
		FKavriPBDStepInput Step = Gather();
		EXPECT_EQ(Step.Characters[0].Flags, 15u) << "full, with the reset of the registration";
		EXPECT_EQ(Subsystem->GetStats().NumSimulatedCharacters, 1);
		EXPECT_EQ(Character.Flesh->GetCurrentLOD(), EKavriPBDLODTier::Full);
		// 15 without the reset bit of 2: the first gather used up the reset that came with the
		// registration.
		EXPECT_EQ(Gather().Characters[0].Flags, 13u);

		CVarKavriPBDForceLOD->Set(1);
		// Three gathers in a row give 13, 12, 13. The simulated bit alternates while the active
		// bit stays, so the flesh remains in use on the frames that skip the simulation.
		EXPECT_EQ(Gather().Characters[0].Flags, 13u) << "reduced: every other frame";
		EXPECT_EQ(Gather().Characters[0].Flags, 12u);
		EXPECT_EQ(Gather().Characters[0].Flags, 13u);
		EXPECT_EQ(Gather().Characters[0].FleshIterations, Settings->FleshIterationsReduced);

		CVarKavriPBDForceLOD->Set(3);
		// Requested while the tier is Off. If this gather cleared the request, the flesh would
		// come back later with stale particles.
		Character.Flesh->ResetSimulation();
		Step = Gather();
		EXPECT_EQ(Step.Characters[0].Flags, 8u);
		EXPECT_EQ(Step.Characters[0].ColliderCount, 0) << "no colliders at tier Off";
		EXPECT_TRUE(Character.Flesh->bResetPending) << "the reset waits";
		EXPECT_EQ(Character.Flesh->GetCurrentLOD(), EKavriPBDLODTier::Off);
		CVarKavriPBDForceLOD->Set(2);
		// 8 + 4 + 2: the first active tier after the wait delivers the reset, even though this
		// tier doesn't simulate.
		EXPECT_EQ(Gather().Characters[0].Flags, 14u) << "cheap: active, not simulated, reset now";
		EXPECT_FALSE(Character.Flesh->bResetPending);

		// A negative value hands the choice back to the component, the distance and the
		// visibility.
		CVarKavriPBDForceLOD->Set(-1);
		Character.Flesh->bSimulate = false;
		Step = Gather();
		EXPECT_EQ(Step.Characters[0].Flags, 8u);
		EXPECT_EQ(Character.Flesh->GetCurrentLOD(), EKavriPBDLODTier::Off);
		Character.Flesh->bSimulate = true;
		// The global switch gives the same result as the component's own one, although bSimulate
		// is on again.
		CVarKavriPBDFlesh->Set(0);
		EXPECT_EQ(Gather().Characters[0].Flags, 8u);
	}

	// Out-of-range component values must be clamped before they reach the shader record, and the
	// bone entries must come in a fixed order: the inertia transform first, then the skinning
	// bones.
	TEST_F(FKavriPBDFrameGatherTest, BonesInertiaAndScalesReachTheRecord)
	{
		USkeletalMesh* Mesh = MakeMesh();
		const FCharacter Character = MakeCharacter(FVector(0.0), Mesh, MakeFleshAsset(Mesh));
		Character.Flesh->StiffnessScale = 2.f;
		Character.Flesh->PinningScale = -1.f;
		Character.Flesh->InertiaScale = 4.f;
		// With the morph at weight 1 the stiffness factor becomes 1 + (0 - 1) * 1 = 0, which turns
		// the component's scale of 2 into 0.
		Character.Flesh->MorphStiffnessScale = 0.f;
		Character.Flesh->MaterialScaleMorph = TEXT("Bulge");
		Character.Mesh->SetMorphTarget(TEXT("Bulge"), 1.f);
		FKavriPBDStepInput Step = Gather();
		const FPBDCharacter& E = Step.Characters[0];
		// Entry 0 is the inertia transform, so the skinning entries begin one later; BoneStart - 1
		// always leads back to it in these tests.
		EXPECT_EQ(E.BoneStart, 1);
		ASSERT_EQ(Step.Bones.Num(), 3) << "inertia, then bones 1 and 0";
		EXPECT_EQ(E.StiffnessScale, 0.f);
		EXPECT_FLOAT_EQ(E.MassScale, 10.f) << "1 / 0.1";
		// -1 is raised to 0, and the inertia scale of 4 is lowered to 1.
		EXPECT_EQ(E.PinningScale, 0.f);
		EXPECT_EQ(E.InertiaScale, 1.f);
		// The reference pose skins to itself: bone 1's entry is the identity.
		for (const float* Row : {Step.Bones[1].R0, Step.Bones[1].R1, Step.Bones[1].R2})
		{
			// Finds the row number from its address, which relies on R0, R1 and R2 lying one after
			// another with four floats each: R1 is 4 floats past R0, giving axis 1.
			const int32 Axis = int32((Row - Step.Bones[1].R0) / 4);
			for (int32 Column = 0; Column < 4; ++Column)
			{
				// Columns 0 to 2 hold rotation and scale and column 3 the translation, so the
				// identity has 1 on the diagonal and 0 in the last column.
				EXPECT_NEAR(Row[Column], Column == Axis ? 1.f : 0.f, 1e-5f) << Axis << "," << Column;
			}
		}

		// The character moves 5 cm along x: the next simulated frame's inertia transform carries points along.
		Character.Mesh->SetWorldLocation(FVector(5.0, 0.0, 0.0));
		// This replaces the record array that E refers into, so the checks below go through Step
		// again and must not use E.
		Step = Gather();
		// The inertia entry is the motion from the last frame's place to this one: 5 - 0 along x.
		EXPECT_NEAR(Step.Bones[0].R0[3], 5.f, 1e-4f);
		EXPECT_NEAR(Step.Bones[1].R0[3], 5.f, 1e-4f) << "bone 1 moved with the mesh";
		// Positions are relative to the simulation origin. A value of 5 shows that the origin
		// stayed put and didn't follow so small a move.
		EXPECT_NEAR(Step.Characters[0].Position[0], 5.f, 1e-4f);
	}

	// Seen from A, C is 50 away, B 100 and Far 4000. The first two neighbour entries are therefore
	// C and B although B has the lower slot, and the others have a count of 0 because Far is out
	// of reach.
	TEST_F(FKavriPBDFrameGatherTest, TheOriginFollowsTheViewAndNeighboursAreTheNearestFour)
	{
		USkeletalMesh* Mesh = MakeMesh();
		const FCharacter A = MakeCharacter(FVector(1000.0, 0.0, 0.0), Mesh);
		const FCharacter B = MakeCharacter(FVector(1100.0, 0.0, 0.0), Mesh);
		const FCharacter C = MakeCharacter(FVector(1050.0, 0.0, 0.0), Mesh);
		const FCharacter Far = MakeCharacter(FVector(5000.0, 0.0, 0.0), Mesh);
		FKavriPBDStepInput Step = Gather();
		EXPECT_EQ(Step.SimOrigin, FVector(1000.0, 0.0, 0.0)) << "no player: the first character";
		EXPECT_EQ(Step.OriginShift, FVector3f(0.f, 0.f, 0.f));
		EXPECT_EQ(Step.Characters[0].NeighbourColliderStart[0], Subsystem->CharacterSlots[2].ColliderStart) << "C is nearer than B";
		EXPECT_EQ(Step.Characters[0].NeighbourColliderStart[1], Subsystem->CharacterSlots[1].ColliderStart);
		EXPECT_EQ(Step.Characters[0].NeighbourColliderCount[1], 3);
		EXPECT_EQ(Step.Characters[0].NeighbourColliderCount[2], 0);
		EXPECT_EQ(Step.Characters[3].NeighbourColliderCount[0], 0) << "far from everyone";
		EXPECT_EQ(Step.KillPlaneZ, Settings->KillPlaneZ);

		APlayerController* Player = World->SpawnActor<APlayerController>();
		APlayerCameraManager* Camera = World->SpawnActor<APlayerCameraManager>();
		Player->PlayerCameraManager = Camera;
		// One unit past the recentre distance from the current origin, which is enough to make the
		// origin jump to the camera.
		Camera->CameraLocation = FVector(1000.0, 0.0, Settings->RecenterDistance + 1.0);
		Step = Gather();
		EXPECT_EQ(Step.SimOrigin, Camera->CameraLocation);
		// The shift is the new origin minus the old one. Stored positions need it, since they were
		// written relative to the old origin.
		EXPECT_EQ(Step.OriginShift, FVector3f(0.f, 0.f, Settings->RecenterDistance + 1.f));
		// The character stayed at height 0, so relative to the raised origin it is now below by
		// the full distance.
		EXPECT_FLOAT_EQ(Step.Characters[0].Position[2], -(Settings->RecenterDistance + 1.f));
		(void)A;
		(void)B;
		(void)C;
		(void)Far;
	}

	// The neighbour words of every character against a sort of all others by (distance, slot),
	// through gathers that keep, move and disarm characters: a search kept from an earlier
	// gather must never outlive the positions or colliders it was made from.
	TEST_F(FKavriPBDFrameGatherTest, NeighboursFollowMovedAndDisarmedCharacters)
	{
		USkeletalMesh* Mesh = MakeMesh();
		// Equal distances from the first one (slots 1 and 2, 3 and 4) test the tie order.
		const FVector Locations[] = {{0.0, 0.0, 0.0}, {100.0, 0.0, 0.0}, {-100.0, 0.0, 0.0}, {0.0, 50.0, 0.0}, {0.0, -50.0, 0.0}, {0.0, 0.0, 250.0},
			{200.0, 200.0, 0.0}, {10.0, 10.0, 10.0}};
		TArray<FCharacter> Characters;
		for (const FVector& Location : Locations)
		{
			Characters.Add(MakeCharacter(Location, Mesh));
		}
		// Works out the expected neighbours by brute force from the slots of the same gather, so
		// the search being tested has no part in its own reference.
		auto Check = [&](const TCHAR* What)
		{
			const FKavriPBDStepInput Step = Gather();
			const TArray<FKavriPBDCharacterSlot>& Slots = Subsystem->CharacterSlots;
			// Squared once, so that distances can be compared without a square root; a character
			// exactly at the limit is not a neighbour.
			const double Limit = double(Settings->NeighbourCharacterDistance) * double(Settings->NeighbourCharacterDistance);
			for (int32 K = 0; K < Slots.Num(); ++K)
			{
				TArray<TPair<double, int32>> Expected;
				for (int32 J = 0; J < Slots.Num(); ++J)
				{
					const double DistanceSquared = FVector::DistSquared(Slots[J].Position, Slots[K].Position);
					// Characters without colliders are passed over before the sorting, so they
					// don't use up one of the four entries.
					if (J != K && Slots[J].ColliderCount != 0 && DistanceSquared < Limit)
					{
						Expected.Emplace(DistanceSquared, J);
					}
				}
				// The slot number settles equal distances. For character 0 the nearest are 7, 3
				// and 4, then slots 1 and 2 tie at 100 and the fourth entry goes to slot 1.
				Expected.Sort([](const TPair<double, int32>& A, const TPair<double, int32>& B) { return A.Key < B.Key || (A.Key == B.Key && A.Value < B.Value); });
				for (int32 M = 0; M < 4; ++M)
				{
					// With fewer than four neighbours the remaining entries must be 0 for both
					// start and count, with nothing left from an earlier frame.
					const int32 J = M < Expected.Num() ? Expected[M].Value : -1;
					EXPECT_EQ(Step.Characters[K].NeighbourColliderStart[M], J >= 0 ? Slots[J].ColliderStart : 0) << TCHAR_TO_UTF8(What) << ", character " << K << ", entry " << M;
					EXPECT_EQ(Step.Characters[K].NeighbourColliderCount[M], J >= 0 ? Slots[J].ColliderCount : 0) << TCHAR_TO_UTF8(What) << ", character " << K << ", entry " << M;
				}
			}
		};
		Check(TEXT("first"));
		// Nothing has changed since the first gather, so this is where a kept search may be used
		// and must still give the same answer.
		Check(TEXT("unchanged"));
		// Slot 6 goes from about 283 away to 5 and becomes the nearest neighbour of the first
		// character, pushing slot 1 out of its four.
		Characters[6].Mesh->SetWorldLocation(FVector(5.0, 0.0, 0.0));
		Check(TEXT("one moved next to the first"));
		// No position changes here, so a kept search that watches positions alone would still list
		// slot 1.
		Characters[1].Colliders->bCollisionEnabled = false;
		Check(TEXT("one without colliders"));
		const float Reach = Settings->NeighbourCharacterDistance;
		// Only a setting changes. Slot 2, at least 100 from the others, must lose its neighbours,
		// while the first character keeps those within 60.
		Settings->NeighbourCharacterDistance = 60.f;
		Check(TEXT("a shorter reach"));
		Settings->NeighbourCharacterDistance = Reach;
	}

	// Colliders are refreshed in the same gather that notices the new asset, but the flesh data
	// refers to shapes by index and has to wait for a slot rebuild.
	TEST_F(FKavriPBDFrameGatherTest, AChangedPhysicsAssetRefreshesTheCacheAndRebuildsFlesh)
	{
		USkeletalMesh* Mesh = MakeMesh();
		const FCharacter Character = MakeCharacter(FVector(0.0), Mesh, MakeFleshAsset(Mesh));
		Gather();
		EXPECT_FALSE(Subsystem->bSlotsDirty);
		UPhysicsAsset* Single = NewObject<UPhysicsAsset>();
		// One body out of the mesh's own asset, so a refreshed cache shows up as a collider count
		// of exactly 1.
		Single->SkeletalBodySetups.Add(Mesh->PhysicsAsset->SkeletalBodySetups[0]);
		Character.Flesh->PhysicsAssetOverride = Single;
		const FKavriPBDStepInput Step = Gather();
		EXPECT_EQ(Step.Characters[0].ColliderCount, 1);
		EXPECT_TRUE(Subsystem->bSlotsDirty) << "the ignore-shape remap must follow";
	}

	// The gather reads a character's physics asset without the virtual call for the two classes of
	// this module: every place the asset can come from, on either class, still refreshes the
	// shapes in the next gather.
	TEST_F(FKavriPBDFrameGatherTest, EveryRouteToThePhysicsAssetRefreshesTheShapes)
	{
		struct FCase
		{
			const TCHAR* Name;
			bool bFlesh;
			TFunction<void(const FCharacter&, USkeletalMesh*, UPhysicsAsset*)> Change;
		};
		const FCase Cases[] = {
			{TEXT("the component's override"), false, [](const FCharacter& C, USkeletalMesh*, UPhysicsAsset* P) { C.Colliders->PhysicsAssetOverride = P; }},
			{TEXT("the mesh component's override"), false, [](const FCharacter& C, USkeletalMesh*, UPhysicsAsset* P) { C.Mesh->SetPhysicsAsset(P); }},
			{TEXT("the mesh's own asset"), false, [](const FCharacter&, USkeletalMesh* Mesh, UPhysicsAsset* P) { Mesh->PhysicsAsset = P; }},
			{TEXT("the flesh component's override"), true, [](const FCharacter& C, USkeletalMesh*, UPhysicsAsset* P) { C.Flesh->PhysicsAssetOverride = P; }},
			{TEXT("the flesh asset's override"), true, [](const FCharacter& C, USkeletalMesh*, UPhysicsAsset* P) { C.Flesh->FleshAsset->PhysicsAssetOverride = P; }},
			{TEXT("the flesh character's mesh component"), true, [](const FCharacter& C, USkeletalMesh*, UPhysicsAsset* P) { C.Mesh->SetPhysicsAsset(P); }},
			{TEXT("the flesh character's mesh"), true, [](const FCharacter&, USkeletalMesh* Mesh, UPhysicsAsset* P) { Mesh->PhysicsAsset = P; }},
		};
		for (const FCase& Case : Cases)
		{
			// A new mesh for each case, since some cases change the mesh itself and would affect
			// the following ones.
			USkeletalMesh* Mesh = MakeMesh();
			const FCharacter Character = MakeCharacter(FVector(0.0), Mesh, Case.bFlesh ? MakeFleshAsset(Mesh) : nullptr);
			Subsystem->bSlotsDirty = true;
			const int32 Slot = Subsystem->CharacterSlots.Num() - 1;
			const int32 Before = Gather().Characters[Slot].ColliderCount;
			// A repeat with nothing changed, so that the change below meets a character whose data
			// has already been kept.
			Gather();
			UPhysicsAsset* Single = NewObject<UPhysicsAsset>();
			Single->SkeletalBodySetups.Add(Mesh->PhysicsAsset->SkeletalBodySetups[0]);
			Case.Change(Character, Mesh, Single);
			EXPECT_EQ(Gather().Characters[Slot].ColliderCount, 1) << TCHAR_TO_UTF8(Case.Name) << ", from " << Before;
			// Removed so that it takes no part in the gathers of the next case.
			Character.Actor->Destroy();
		}
	}

	// The reused records belong to one mesh component: after the character switches to another
	// mesh component of its owner, with the same mesh asset, placement and pose revision but
	// another pose, they are formed from that component.
	TEST_F(FKavriPBDFrameGatherTest, ReusedRecordsFollowASwitchToAnotherMeshComponent)
	{
		USkeletalMesh* Mesh = MakeMesh();
		const FCharacter Character = MakeCharacter(FVector(0.0), Mesh, MakeFleshAsset(Mesh));
		// Both components show the same mesh asset, so neither the asset nor its reference pose
		// can reveal the switch.
		USkeletalMeshComponent* Other = NewObject<USkeletalMeshComponent>(Character.Actor, TEXT("Other"));
		Other->SetSkeletalMeshAsset(Mesh);
		Other->RegisterComponent();
		// A root of its own, so that neither mesh is the root whose transform the records also read.
		USceneComponent* Root = NewObject<USceneComponent>(Character.Actor);
		Root->RegisterComponent();
		Character.Actor->SetRootComponent(Root);
		for (int32 Bone = 0; Bone < 3; ++Bone)
		{
			// The bones stand 10 apart on one component and 12 on the other: bone 2 is at 20
			// against 24, which makes their skin records differ.
			Character.Mesh->GetEditableComponentSpaceTransforms().Add(FTransform(FVector(0.0, 0.0, 10.0 * Bone)));
			Other->GetEditableComponentSpaceTransforms().Add(FTransform(FVector(0.0, 0.0, 12.0 * Bone)));
		}
		// The premise of the test: with equal revision numbers, a reuse check that looks at the
		// revision alone would keep the old component's records.
		ASSERT_EQ(Other->GetBoneTransformRevisionNumber(), Character.Mesh->GetBoneTransformRevisionNumber());
		Gather();
		const FKavriPBDStepInput Before = Gather();
		Character.Flesh->SkeletalMeshComponentName = Other->GetFName();
		// Changing the name isn't enough, as the component found earlier is remembered; forgetting
		// it makes the next lookup go by the new name.
		Character.Flesh->ForgetSkeletalMeshComponent();
		const FKavriPBDStepInput After = Gather();
		ASSERT_EQ(Character.Flesh->GetSkeletalMeshComponent(), Other);
		// Forces the records to be formed again, giving the reference for what the gather after
		// the switch should have produced.
		Subsystem->bSlotsDirty = true;
		const FKavriPBDStepInput Expected = Gather();
		ASSERT_EQ(After.Bones.Num(), Expected.Bones.Num());
		ASSERT_EQ(After.Bones.Num(), Before.Bones.Num());
		// Leaves out entry 0, the inertia transform, which depends on the previous frame and so
		// differs between the gathers.
		const SIZE_T SkinBytes = sizeof(FPBDBone) * (After.Bones.Num() - 1);
		EXPECT_EQ(FMemory::Memcmp(After.Bones.GetData() + 1, Expected.Bones.GetData() + 1, SkinBytes), 0);
		// Guards the check above: had the two poses given the same records, it would pass even
		// with stale ones.
		EXPECT_NE(FMemory::Memcmp(After.Bones.GetData() + 1, Before.Bones.GetData() + 1, SkinBytes), 0);
	}

	// A gather whose inputs are the last one's copies the records it formed; any changed input
	// forms them again, with the values a first gather of those inputs gives.
	TEST_F(FKavriPBDFrameGatherTest, RecordsAreReusedOnlyWhileTheirInputsStayTheSame)
	{
		USkeletalMesh* Mesh = MakeMesh();
		const FCharacter Character = MakeCharacter(FVector(0.0, 0.0, 0.0), Mesh, MakeFleshAsset(Mesh));
		for (int32 Bone = 0; Bone < 3; ++Bone)
		{
			Character.Mesh->GetEditableComponentSpaceTransforms().Add(FTransform(FVector(0.0, 0.0, 10.0 * Bone)));
		}
		const FKavriPBDStepInput First = Gather();
		const FKavriPBDStepInput Again = Gather();
		ASSERT_EQ(Again.Bones.Num(), First.Bones.Num());
		// The character stood still between the two gathers, so even the inertia entry is the same
		// bit for bit.
		EXPECT_EQ(FMemory::Memcmp(Again.Bones.GetData(), First.Bones.GetData(), sizeof(FPBDBone) * First.Bones.Num()), 0);
		ASSERT_EQ(Again.Colliders.Num(), 3);
		EXPECT_EQ(FMemory::Memcmp(Again.Colliders.GetData(), First.Colliders.GetData(), sizeof(FPBDCollider) * 3), 0);

		// What a gather of fresh slots gives for the character as it is now.
		auto Fresh = [this]
		{
			// Dirty slots drop what was kept, so the result can't be a copy. It has to run after
			// the gather being tested, or it would refresh the records for it.
			Subsystem->bSlotsDirty = true;
			return Gather();
		};
		struct FCase
		{
			const TCHAR* Name;
			TFunction<void()> Change;
		};
		// The cases run in this order on one character and their changes add up: the friction
		// case, for instance, works on a mesh that has already moved.
		const FCase Cases[] = {
			{TEXT("a posed bone"), [&] { Character.Mesh->GetEditableComponentSpaceTransforms()[1].SetTranslation(FVector(2.0, 0.0, 10.0)); }},
			{TEXT("the mesh transform"), [&] { Character.Mesh->SetWorldLocation(FVector(0.0, 3.0, 0.0)); }},
			{TEXT("the collider friction"), [&] { Character.Colliders->ColliderFriction = 0.9f; }},
			// The same asset with every reference bone moved: the inverse reference matrices change in place.
			{TEXT("the reference pose"), [&]
				{
					// A copy is needed, because the skeleton is emptied in place through the
					// reference below while its bones are being read back.
					const FReferenceSkeleton Old = Mesh->GetRefSkeleton();
					FReferenceSkeleton& Skeleton = Mesh->GetMutableRefSkeleton();
					Skeleton = FReferenceSkeleton();
					for (int32 Bone = 0; Bone < Old.GetNum(); ++Bone)
					{
						// Names and parents stay the same and only the local poses move by 1 along
						// z, so comparing the mesh pointer or the number of bones would not
						// notice.
						Skeleton.AddBone(Old.GetBoneName(Bone), Old.GetParentIndex(Bone), Old.GetRefBonePose()[Bone] * FTransform(FVector(0.0, 0.0, 1.0)));
					}
					// Has to come after the last bone is added, since the inverse matrices are
					// computed from the reference poses.
					Mesh->CalculateInvRefMatrices();
				}},
			// Last: the far view leaves the character without colliders.
			{TEXT("the origin"), [&]
				{
					APlayerController* Player = World->SpawnActor<APlayerController>();
					Player->PlayerCameraManager = World->SpawnActor<APlayerCameraManager>();
					Player->PlayerCameraManager->CameraLocation = FVector(0.0, 0.0, Settings->RecenterDistance + 10.0);
				}},
		};
		for (const FCase& Case : Cases)
		{
			// Taken anew for each case, so it holds the effects of the earlier cases and differs
			// from the next gather by this case alone.
			const FKavriPBDStepInput Before = Gather();
			Case.Change();
			const FKavriPBDStepInput After = Gather();
			const FKavriPBDStepInput Expected = Fresh();
			// The counts have to agree before the bytes are compared, because the comparisons
			// below take their length from one of the two arrays.
			ASSERT_EQ(After.Bones.Num(), Expected.Bones.Num());
			ASSERT_EQ(After.Colliders.Num(), Expected.Colliders.Num());
			// The inertia entry spans two frames, so only the skin records are compared with a fresh gather.
			EXPECT_EQ(FMemory::Memcmp(After.Bones.GetData() + 1, Expected.Bones.GetData() + 1, sizeof(FPBDBone) * (After.Bones.Num() - 1)), 0) << TCHAR_TO_UTF8(Case.Name);
			EXPECT_EQ(FMemory::Memcmp(After.Colliders.GetData(), Expected.Colliders.GetData(), sizeof(FPBDCollider) * After.Colliders.Num()), 0) << TCHAR_TO_UTF8(Case.Name);
			// A difference in either array is enough: friction shows only in the colliders. For
			// the moved origin no colliders are left, so that part compares zero bytes as equal
			// and the bones must differ.
			EXPECT_NE(FMemory::Memcmp(After.Bones.GetData() + 1, Before.Bones.GetData() + 1, sizeof(FPBDBone) * (After.Bones.Num() - 1)) == 0
					&& FMemory::Memcmp(After.Colliders.GetData(), Before.Colliders.GetData(), sizeof(FPBDCollider) * After.Colliders.Num()) == 0,
				true) << TCHAR_TO_UTF8(Case.Name) << " changed nothing";
		}
	}

	// Every input of a character's record that game code may change between two frames, by a
	// field or a call that tells the solver nothing: after gathers that found nothing to form
	// again (or to compare beyond what tells the inputs unchanged), the next record shows it.
	TEST_F(FKavriPBDFrameGatherTest, EveryChangeOfACharacterReachesTheNextRecord)
	{
		// A view at the characters, so that the tier and the visibility test are asked.
		APlayerController* Player = World->SpawnActor<APlayerController>();
		Player->PlayerCameraManager = World->SpawnActor<APlayerCameraManager>();
		// Read before any case runs, so that the case that raises the setting can be undone
		// exactly.
		const int32 FleshIterations = Settings->FleshIterations;
		struct FCase
		{
			const TCHAR* Name;
			// Made before the character's slot is built (may be empty).
			TFunction<void(const FCharacter&)> Prepare;
			// Changes the character by plain fields or calls, with no notice to the subsystem, so
			// the gather has to find the difference itself.
			TFunction<void(const FCharacter&)> Change;
			// Whether the record shows the change.
			TFunction<bool(const FCharacter&, const FPBDCharacter&, const FKavriPBDStepInput&)> Shows;
			// Puts back what is not the character's (may be empty).
			TFunction<void()> Undo;
		};
		const auto PoseChain = [](const FCharacter& C)
		{
			for (int32 Bone = 0; Bone < 3; ++Bone)
			{
				// The bones are at heights 0, 10 and 20. Switching the inertia reference to the
				// last one therefore shows as a translation of 20 along z.
				C.Mesh->GetEditableComponentSpaceTransforms().Add(FTransform(FVector(0.0, 0.0, 10.0 * Bone)));
			}
		};
		// Each case gets its own character, and its predicate has to be false before the change
		// and true after it. The expected values are picked to differ from what an untouched
		// character gives.
		const FCase Cases[] = {
			{TEXT("the stiffness scale"), nullptr, [](const FCharacter& C) { C.Flesh->StiffnessScale = 2.f; },
				[](const FCharacter&, const FPBDCharacter& E, const FKavriPBDStepInput&) { return E.StiffnessScale == 2.f; }, nullptr},
			{TEXT("the damping scale"), nullptr, [](const FCharacter& C) { C.Flesh->DampingScale = 3.f; },
				[](const FCharacter&, const FPBDCharacter& E, const FKavriPBDStepInput&) { return E.DampingScale == 3.f; }, nullptr},
			{TEXT("the mass scale"), nullptr, [](const FCharacter& C) { C.Flesh->MassScale = 2.f; },
				[](const FCharacter&, const FPBDCharacter& E, const FKavriPBDStepInput&) { return E.MassScale == 2.f; }, nullptr},
			{TEXT("the gravity scale"), nullptr, [](const FCharacter& C) { C.Flesh->GravityScale = 0.5f; },
				[this](const FCharacter&, const FPBDCharacter& E, const FKavriPBDStepInput&) { return E.GravityScale == 0.5f * Settings->FleshGravityScale; }, nullptr},
			{TEXT("the pinning scale"), nullptr, [](const FCharacter& C) { C.Flesh->PinningScale = 0.25f; },
				[](const FCharacter&, const FPBDCharacter& E, const FKavriPBDStepInput&) { return E.PinningScale == 0.25f; }, nullptr},
			{TEXT("the inertia scale"), nullptr, [](const FCharacter& C) { C.Flesh->InertiaScale = 0.75f; },
				[](const FCharacter&, const FPBDCharacter& E, const FKavriPBDStepInput&) { return E.InertiaScale == 0.75f; }, nullptr},
			{TEXT("the weight of the material morph"), [](const FCharacter& C)
				{
					C.Flesh->MaterialScaleMorph = TEXT("Bulge");
					// The morph is named and set to 0 beforehand, so the only thing that changes
					// later is its weight.
					C.Mesh->SetMorphTarget(TEXT("Bulge"), 0.f);
				},
				[](const FCharacter& C) { C.Mesh->SetMorphTarget(TEXT("Bulge"), 1.f); },
				[](const FCharacter& C, const FPBDCharacter& E, const FKavriPBDStepInput&) { return E.StiffnessScale == 1.f + (C.Flesh->MorphStiffnessScale - 1.f); }, nullptr},
			{TEXT("the weight of a baked morph"), [](const FCharacter& C)
				{
					C.Flesh->FleshAsset->BakedMorphNames = {TEXT("Smile")};
					// One morph needs one delta per particle. Both fields are filled before the
					// rebuild, which is when the asset is read.
					C.Flesh->FleshAsset->MorphDeltas.Init(FVector3f(0.f, 0.f, 1.f), C.Flesh->FleshAsset->ParticleRest.Num());
				},
				[](const FCharacter& C) { C.Mesh->SetMorphTarget(TEXT("Smile"), 0.5f); },
				[](const FCharacter&, const FPBDCharacter& E, const FKavriPBDStepInput& Step)
				{ return E.MorphCount == 1 && Step.MorphWeights.IsValidIndex(E.MorphStart) && Step.MorphWeights[E.MorphStart] == 0.5f; }, nullptr},
			{TEXT("the fluid kill distance"), nullptr, [](const FCharacter& C) { C.Colliders->FluidKillDistance = 700.f; },
				[](const FCharacter&, const FPBDCharacter& E, const FKavriPBDStepInput&) { return E.FluidKillDistance == 700.f; }, nullptr},
			{TEXT("the collider friction"), nullptr, [](const FCharacter& C) { C.Colliders->ColliderFriction = 0.9f; },
				[](const FCharacter&, const FPBDCharacter& E, const FKavriPBDStepInput& Step)
				{ return E.ColliderCount > 0 && Step.Colliders[E.ColliderStart].Friction == 0.9f; }, nullptr},
			{TEXT("collision switched off"), nullptr, [](const FCharacter& C) { C.Colliders->bCollisionEnabled = false; },
				[](const FCharacter&, const FPBDCharacter& E, const FKavriPBDStepInput&) { return E.ColliderCount == 0; }, nullptr},
			{TEXT("simulation switched off"), nullptr, [](const FCharacter& C) { C.Flesh->bSimulate = false; },
				[](const FCharacter&, const FPBDCharacter& E, const FKavriPBDStepInput&) { return E.Flags == 8u; }, nullptr},
			{TEXT("a reset"), nullptr, [](const FCharacter& C) { C.Flesh->ResetSimulation(); },
				[](const FCharacter&, const FPBDCharacter& E, const FKavriPBDStepInput&) { return E.Flags == 15u; }, nullptr},
			{TEXT("a tier forced on the component"), nullptr,
				[](const FCharacter& C)
				{
					C.Flesh->bForceLOD = true;
					// The expected flags are 8 + 4 = 12: active, not simulated, and without a
					// reset because the tier was active before.
					C.Flesh->ForcedLOD = EKavriPBDLODTier::Cheap;
				},
				[](const FCharacter&, const FPBDCharacter& E, const FKavriPBDStepInput&) { return E.LOD == int32(EKavriPBDLODTier::Cheap) && E.Flags == 12u; }, nullptr},
			{TEXT("the mesh not rendered lately"), nullptr, [](const FCharacter& C) { C.Mesh->LastRenderTime = -1000.0; },
				[](const FCharacter&, const FPBDCharacter& E, const FKavriPBDStepInput&) { return E.LOD == int32(EKavriPBDLODTier::Cheap); }, nullptr},
			{TEXT("the mesh moved"), nullptr, [](const FCharacter& C) { C.Mesh->SetWorldLocation(FVector(20.0, 0.0, 0.0)); },
				[](const FCharacter&, const FPBDCharacter& E, const FKavriPBDStepInput& Step)
				{
					// The skin records, and the inertia entry carrying points from the last frame's place to this one's.
					return E.Position[0] == 20.f && FMath::IsNearlyEqual(Step.Bones[E.BoneStart].R0[3], 20.f, 1e-4f)
						&& FMath::IsNearlyEqual(Step.Bones[E.BoneStart - 1].R0[3], 20.f, 1e-4f);
				},
				nullptr},
			{TEXT("the mesh turned"), nullptr, [](const FCharacter& C) { C.Mesh->SetWorldRotation(FRotator(0.0, 90.0, 0.0)); },
				[](const FCharacter&, const FPBDCharacter& E, const FKavriPBDStepInput& Step)
				{ return FMath::Abs(Step.Bones[E.BoneStart].R0[0]) < 1e-4f && FMath::Abs(Step.Bones[E.BoneStart - 1].R0[0]) < 1e-4f; }, nullptr},
			{TEXT("the mesh scaled"), nullptr, [](const FCharacter& C) { C.Mesh->SetWorldScale3D(FVector(2.0)); },
				[](const FCharacter&, const FPBDCharacter& E, const FKavriPBDStepInput& Step)
				{ return FMath::IsNearlyEqual(Step.Bones[E.BoneStart].R0[0], 2.f, 1e-4f) && FMath::IsNearlyEqual(Step.Bones[E.BoneStart - 1].R0[0], 2.f, 1e-4f); },
				nullptr},
			{TEXT("another root"), nullptr,
				[](const FCharacter& C)
				{
					USceneComponent* Root = NewObject<USceneComponent>(C.Actor);
					// The record's position comes from the actor's root while the mesh stays where
					// it was, so only the new root can bring y to 30.
					Root->SetWorldLocation(FVector(0.0, 30.0, 0.0));
					Root->RegisterComponent();
					C.Actor->SetRootComponent(Root);
				},
				[](const FCharacter&, const FPBDCharacter& E, const FKavriPBDStepInput&) { return E.Position[1] == 30.f; }, nullptr},
			{TEXT("the inertia reference bone"), PoseChain, [](const FCharacter& C) { C.Flesh->InertiaReferenceBone = TEXT("Bone2"); },
				[](const FCharacter&, const FPBDCharacter& E, const FKavriPBDStepInput& Step)
				{ return FMath::IsNearlyEqual(Step.Bones[E.BoneStart - 1].R2[3], 20.f, 1e-4f); }, nullptr},
			{TEXT("a posed bone"), PoseChain, [](const FCharacter& C) { C.Mesh->GetEditableComponentSpaceTransforms()[1].SetTranslation(FVector(0.0, 4.0, 10.0)); },
				[](const FCharacter&, const FPBDCharacter& E, const FKavriPBDStepInput& Step)
				{ return FMath::IsNearlyEqual(Step.Bones[E.BoneStart].R1[3], 4.f, 1e-4f); }, nullptr},
			{TEXT("the flesh iterations setting"), nullptr, [this, FleshIterations](const FCharacter&) { Settings->FleshIterations = FleshIterations + 2; },
				[FleshIterations](const FCharacter&, const FPBDCharacter& E, const FKavriPBDStepInput&) { return E.FleshIterations == FleshIterations + 2; },
				[this, FleshIterations] { Settings->FleshIterations = FleshIterations; }},
			{TEXT("the flesh switch"), nullptr, [](const FCharacter&) { CVarKavriPBDFlesh->Set(0); },
				[](const FCharacter&, const FPBDCharacter& E, const FKavriPBDStepInput&) { return E.Flags == 8u; }, [] { CVarKavriPBDFlesh->Set(1); }},
			{TEXT("the forced tier variable"), nullptr, [](const FCharacter&) { CVarKavriPBDForceLOD->Set(3); },
				[](const FCharacter&, const FPBDCharacter& E, const FKavriPBDStepInput&) { return E.LOD == 3 && E.ColliderCount == 0 && E.Flags == 8u; },
				[] { CVarKavriPBDForceLOD->Set(-1); }},
		};
		for (const FCase& Case : Cases)
		{
			USkeletalMesh* Mesh = MakeMesh();
			const FCharacter Character = MakeCharacter(FVector(0.0), Mesh, MakeFleshAsset(Mesh));
			// Drawn now and for ever, so that only the case changes the tier.
			Character.Mesh->LastRenderTime = 1e30;
			if (Case.Prepare)
			{
				Case.Prepare(Character);
			}
			// Makes the next gather build the slot from the asset as Prepare left it.
			Subsystem->bSlotsDirty = true;
			Gather();
			// The first gather uses up the registration's reset and gives flags of 15. Only the
			// second shows the settled state, without which the reset case would already show
			// before its change.
			const FKavriPBDStepInput Before = Gather();
			// Asked for after the gathers, because the slot number is assigned when the slots are
			// built.
			const int32 Slot = Character.Colliders->GetSolverSlot();
			ASSERT_TRUE(Before.Characters.IsValidIndex(Slot)) << TCHAR_TO_UTF8(Case.Name);
			EXPECT_EQ(Before.Characters[Slot].LOD, int32(EKavriPBDLODTier::Full)) << TCHAR_TO_UTF8(Case.Name);
			// Without this a predicate that is true from the start would pass even if the change
			// never reached the record.
			EXPECT_FALSE(Case.Shows(Character, Before.Characters[Slot], Before)) << TCHAR_TO_UTF8(Case.Name) << " already shows before the change";
			Case.Change(Character);
			const FKavriPBDStepInput After = Gather();
			EXPECT_TRUE(Case.Shows(Character, After.Characters[Slot], After)) << TCHAR_TO_UTF8(Case.Name);
			// Settings and console variables outlive the character, so a case that touches them
			// must put them back before the next one starts.
			if (Case.Undo)
			{
				Case.Undo();
			}
			Character.Actor->Destroy();
		}
	}
}

namespace
{
	// The gather's change test over the sizes it compares: a word, a vector (16 bytes and a word
	// left over), a bone record and a transform. Every word on its own tells a change, -0 is not 0,
	// and a NaN is the same as its own bits.
	template<typename ValueType>
	void ExpectSameBitsByWord()
	{
		ValueType A;
		// Clears the bytes and not just the members, so both values begin with equal bits
		// throughout.
		FMemory::Memzero(&A, sizeof(A));
		ValueType B = A;
		EXPECT_TRUE(KavriPBD::IsSameBits(A, B)) << sizeof(ValueType);
		// Steps through the value in 8-byte words: one for a double, three for the 24 bytes of a
		// vector. This catches a comparison that skips its last words.
		for (SIZE_T Word = 0; Word < sizeof(ValueType) / sizeof(uint64); ++Word)
		{
			struct FCase
			{
				uint64 Bits;
				bool bSame;
			};
			// A changed top bit (-0 for a double), a changed bottom bit, a NaN in both.
			const FCase Cases[] = {{uint64(1) << 63, false}, {1, false}, {0x7FF8000000000001ull, false}};
			for (const FCase& Case : Cases)
			{
				// Back to equal values first, so that exactly one word differs in the check.
				B = A;
				FMemory::Memcpy(reinterpret_cast<uint8*>(&B) + Word * sizeof(uint64), &Case.Bits, sizeof(uint64));
				EXPECT_EQ(KavriPBD::IsSameBits(A, B), Case.bSame) << sizeof(ValueType) << " bytes, word " << Word;
				// A copy with the same bits must count as unchanged even when it holds a NaN,
				// which an ordinary floating-point comparison calls unequal to itself. Otherwise
				// such an input would look changed on every gather.
				ValueType C = B;
				EXPECT_TRUE(KavriPBD::IsSameBits(B, C)) << sizeof(ValueType) << " bytes, word " << Word;
			}
		}
	}

	TEST(KavriPBDSameBits, EveryWordOfEverySizeTellsAChange)
	{
		ExpectSameBitsByWord<double>();
		ExpectSameBitsByWord<FVector>();
		ExpectSameBitsByWord<FPBDBone>();
		ExpectSameBitsByWord<FTransform>();
		const FVector Zero(0.0, 0.0, 0.0);
		// An ordinary comparison calls 0 and -0 equal, but their sign bits differ. Here that
		// counts as a change, which costs at most a needless update and never a missed one.
		EXPECT_FALSE(KavriPBD::IsSameBits(Zero, FVector(0.0, -0.0, 0.0)));
		// Two transforms built separately from the same values have to match, so equality doesn't
		// depend on one being a copy of the other.
		EXPECT_TRUE(KavriPBD::IsSameBits(FTransform::Identity, FTransform(FQuat::Identity, FVector(0.0), FVector(1.0))));
	}
}
