/*
 * Runs the solver through small render graphs and compares its CPU state, recorded passes and
 * buffer contents with fixed expectations. A typical test builds a solver, lets it record into a
 * graph builder, looks passes up by name, then executes the graph and reads the pooled buffers
 * back. Pass checks need only a recorded graph, buffer checks an executed one. The solver outlives
 * each graph, so its buffers and flags such as bFleshResetPending carry over from step to step.
 * Several tests set NumSubsteps to 0 so that the simulation itself moves nothing.
 */
#include "KavriPBDSolverTestUtilities.h"
#include "RenderGraphUtils.h"

TEST_F(FKavriPBDSolverTest, TheConfigurationIsRaisedToItsFloorsAndGridsRounded)
{
	// Grid cells are limited to 1024..1048576 and rounded up to a power of two: 100000 lies
	// between 65536 and 131072 and becomes the latter, 1025 becomes 2048. For MAX_int32 the cap
	// has to come before the rounding, as the next power of two, 2^31, does not fit an int32.
	const struct
	{
		int32 FluidGridCells;
		int32 ExpectedCells;
	} Cases[] = {{100000, 131072}, {5000000, 1048576}, {0, 1024}, {-7, 1024}, {1025, 2048}, {MAX_int32, 1048576}};
	for (const auto& Case : Cases)
	{
		FKavriPBDSolverConfig Config;
		Config.FluidGridCells = Case.FluidGridCells;
		Config.FleshGridCells = Case.FluidGridCells;
		// Each capacity is requested below its own floor, so the values checked further down are
		// the floors themselves.
		Config.MaxFluidParticles = 10;
		Config.MaxFleshParticles = -1;
		Config.MaxClusters = 3;
		Config.MaxEmitPerStep = 0;
		Config.MaxSettleEventsPerFrame = 1;
		const FKavriPBDGpuSolver Solver(Config);
		EXPECT_EQ(Solver.Config.FluidGridCells, Case.ExpectedCells) << Case.FluidGridCells;
		EXPECT_EQ(Solver.FluidGrid.NumCells, uint32(Case.ExpectedCells));
		EXPECT_EQ(Solver.FleshGrid.NumCells, uint32(Case.ExpectedCells));
		EXPECT_EQ(Solver.Config.MaxFluidParticles, 1024);
		EXPECT_EQ(Solver.Config.MaxFleshParticles, 1024);
		EXPECT_EQ(Solver.Config.MaxClusters, 64);
		EXPECT_EQ(Solver.Config.MaxEmitPerStep, 64);
		EXPECT_EQ(Solver.Config.MaxSettleEventsPerFrame, 16);
		EXPECT_EQ(Solver.ReadbackRing.Num(), 3);
		EXPECT_FALSE(Solver.bBuffersCreated);
	}
}

TEST_F(FKavriPBDSolverTest, AViewBeforeTheFirstStepMakesAndClearsEveryBufferOnce)
{
	// A released pool buffer of the fluid positions' size, left dirty, is what the solver may be handed.
	{
		FRDGBuilder GraphBuilder(CmdList());
		FRDGBufferRef Dirty = GraphBuilder.CreateBuffer(FRDGBufferDesc::CreateStructuredDesc(16, 1024), TEXT("Dirty"));
		// All bits set reads as NaN in each float, and NaN equals nothing, so a position buffer
		// reused without a clear cannot pass the comparison with zero below.
		std::memset(Dirty->GetRHI()->GetData(), 0xFF, Dirty->GetSize());
	}
	FKavriPBDGpuSolver Solver(SmallConfig());
	{
		FRDGBuilder GraphBuilder(CmdList());
		const FKavriPBDFluidBuffers Buffers = Solver.GetFluidBuffers(GraphBuilder);
		EXPECT_TRUE(Solver.bBuffersCreated);
		EXPECT_EQ(Buffers.PoolSize, 1024);
		EXPECT_EQ(Buffers.Vel, Solver.FluidVelA.Graph);
		// 14 fluid buffers, 2 x 8 grid buffers, 8 flesh state buffers, 19 flesh asset placeholders.
		int32 NumClears = 0;
		// The clears are passes of this graph and can be counted before it executes. A new
		// persistent buffer has to raise the matching term of the sum, 57 in total.
		for (const TUniquePtr<FRDGPass>& Pass : GraphBuilder.GetPasses())
		{
			NumClears += Pass->Name.Name.StartsWith(TEXT("ClearUAV(")) ? 1 : 0;
		}
		EXPECT_EQ(NumClears, 14 + 16 + 8 + 19);
		EXPECT_EQ(Solver.FluidIndirectArgs.Graph->Desc.BytesPerElement, 12u);
		EXPECT_EQ(Solver.FleshRest.Desc.NumElements, 1u);
		GraphBuilder.Execute();
	}
	for (const FVector4f& Value : ReadBuffer<FVector4f>(Solver.FluidPos))
	{
		ASSERT_EQ(Value, FVector4f(0.f, 0.f, 0.f, 0.f));
	}
	// Written by a step, then stepped again without substeps: nothing clears it again.
	WriteBuffer(Solver.FluidPos, TArray<FVector4f>{FVector4f(1.f, 2.f, 3.f, 4.f)});
	FKavriPBDStepInput Input = MakeInput();
	// Without substeps nothing simulates, so the value written above could change only through a
	// clear.
	Input.NumSubsteps = 0;
	FRDGBuilder GraphBuilder(CmdList());
	Solver.Step(GraphBuilder, Input);
	EXPECT_TRUE(FindPasses(GraphBuilder, TEXT("ClearUAV(KavriPBD.FluidPos)")).IsEmpty());
	EXPECT_EQ(FindPasses(GraphBuilder, TEXT("ClearUAV(KavriPBD.FluidEventCounter)")).Num(), 1);
	GraphBuilder.Execute();
	EXPECT_EQ(ReadBuffer<FVector4f>(Solver.FluidPos)[0], FVector4f(1.f, 2.f, 3.f, 4.f));
	EXPECT_TRUE(Solver.bHasStepped);
}

TEST_F(FKavriPBDSolverTest, EmptyListsUploadOnePlaceholderAndCountNothing)
{
	FKavriPBDGpuSolver Solver(SmallConfig());
	FKavriPBDStepInput Input = MakeInput();
	Input.Materials.Reset();
	// Three world colliders are claimed with an empty collider list. The solver has to cut the
	// count to what the list holds, or the placeholder would be taken for a real collider.
	Input.NumWorldColliders = 3;
	FRDGBuilder GraphBuilder(CmdList());
	Solver.Step(GraphBuilder, Input);
	EXPECT_EQ(Solver.NumCharacters, 0);
	EXPECT_EQ(Solver.NumWorldColliders, 0);
	for (FRDGBufferRef Buffer : {Solver.CharactersBuffer, Solver.BonesBuffer, Solver.MorphWeightsBuffer, Solver.CollidersBuffer, Solver.EmitsBuffer, Solver.MaterialsBuffer})
	{
		ASSERT_TRUE(Buffer);
		EXPECT_EQ(Buffer->Desc.NumElements, 1u) << TCHAR_TO_UTF8(*Buffer->Name);
	}
	EXPECT_EQ(Solver.CharactersBuffer->Desc.BytesPerElement, 144u);
	EXPECT_TRUE(FindPasses(GraphBuilder, TEXT("KavriPBD.Fluid.Vorticity")).IsEmpty());
	GraphBuilder.Execute();
	FPBDCharacter Placeholder;
	std::memcpy(&Placeholder, Solver.CharactersBuffer->GetRHI()->GetData(), sizeof(Placeholder));
	EXPECT_EQ(Placeholder.LOD, 3);
	EXPECT_FLOAT_EQ(Placeholder.FluidKillDistance, 1500.f);
}

TEST_F(FKavriPBDSolverTest, AFleshUploadReplacesTheAssetBuffersAndCutsCountsToTheCapacities)
{
	FKavriPBDGpuSolver Solver(SmallConfig());
	FKavriPBDFleshUpload Upload;
	// The arrays are longer than the pool of 1024 particles, and the counts are passed apart from
	// them. Only the counts are cut, to 1024 and 64; the asset buffers keep all 1500 elements.
	Upload.FleshRest.Init(FVector4f(1.f, 2.f, 3.f, 0.5f), 1500);
	Upload.FleshInfo.Init(7u, 1500);
	Upload.NumFleshParticles = 1500;
	Upload.NumClusters = 100;
	{
		FRDGBuilder GraphBuilder(CmdList());
		Solver.UploadFleshAssets(GraphBuilder, Upload);
		GraphBuilder.Execute();
	}
	EXPECT_EQ(Solver.NumFleshParticles, 1024);
	EXPECT_EQ(Solver.NumClusters, 64);
	EXPECT_TRUE(Solver.bFleshResetPending);
	EXPECT_EQ(ReadBuffer<FVector4f>(Solver.FleshRest).Num(), 1500);
	EXPECT_EQ(ReadBuffer<FVector4f>(Solver.FleshRest)[1499], FVector4f(1.f, 2.f, 3.f, 0.5f));
	// Empty arrays are one element: (0, 0, 0, 1) for float4s.
	EXPECT_EQ(ReadBuffer<FVector4f>(Solver.BindWeights), TArray<FVector4f>{FVector4f(0.f, 0.f, 0.f, 1.f)});
	EXPECT_EQ(ReadBuffer<uint32>(Solver.ClusterPList), TArray<uint32>{0u});

	// A later graph registers the uploaded buffers as they are; a step with substeps ends the reset.
	FKavriPBDStepInput Input = MakeInput();
	// A step without substeps must leave the reset pending, since it has no substep in which to
	// carry it out.
	Input.NumSubsteps = 0;
	RunStep(Solver, Input);
	EXPECT_TRUE(Solver.bFleshResetPending);
	EXPECT_EQ(ReadBuffer<uint32>(Solver.FleshInfo).Num(), 1500);
	Input.NumSubsteps = 1;
	RunStep(Solver, Input);
	EXPECT_FALSE(Solver.bFleshResetPending);
}

TEST_F(FKavriPBDSolverTest, AnOriginShiftMovesEveryStoredPositionAndKeepsWorldPositions)
{
	// Twice the 0.0001 that a step ignores, so this small shift still has to be applied. The new
	// origin below is the old one plus the shift, hence stored positions must drop by the same
	// amount to stay put in the world.
	const FVector3f Shift(0.0002f, 0.f, 0.f);
	for (const bool bWithFlesh : {true, false})
	{
		FKavriPBDGpuSolver Solver(SmallConfig());
		if (bWithFlesh)
		{
			FKavriPBDFleshUpload Upload;
			// Only 300 of the 1024 slots are in use, so the later ones show whether the shift
			// stops at the particle count.
			Upload.NumFleshParticles = 300;
			Upload.NumClusters = 10;
			FRDGBuilder GraphBuilder(CmdList());
			Solver.UploadFleshAssets(GraphBuilder, Upload);
			Solver.EnsureBuffers(GraphBuilder);
			GraphBuilder.Execute();
		}
		else
		{
			FRDGBuilder GraphBuilder(CmdList());
			Solver.EnsureBuffers(GraphBuilder);
			GraphBuilder.Execute();
		}
		TArray<FVector4f> Values;
		for (int32 Index = 0; Index < 1024; ++Index)
		{
			Values.Add(FVector4f(100.f + Index, -3.f, 7.5f, 2.f));
		}
		// FluidVelA is the control: a velocity does not depend on the origin and has to come
		// through unchanged.
		for (FKavriPBDPooledBuffer* Slot : {&Solver.FluidPos, &Solver.FluidPred, &Solver.FleshPos, &Solver.FleshPred, &Solver.FleshTarget, &Solver.FluidVelA})
		{
			WriteBuffer(*Slot, Values);
		}
		// Six float4 rows for each of the 64 cluster slots. The checks at the end take rows 0 to 2
		// to carry the translation in W, and row 3 the centroid in XYZ.
		WriteBuffer(Solver.ClusterXform, TArray<FVector4f>(Values.GetData(), 6 * 64));

		FKavriPBDStepInput Input = MakeInput();
		Input.NumSubsteps = 0;
		Input.OriginShift = Shift;
		Input.SimOrigin = FVector(1000.0002, 0.0, 0.0);
		FRDGBuilder GraphBuilder(CmdList());
		Solver.Step(GraphBuilder, Input);
		// Two passes shift the fluid positions and predictions. Flesh adds its positions,
		// predictions and targets and the cluster transforms, which makes 6; without flesh those
		// four are skipped.
		EXPECT_EQ(FindPasses(GraphBuilder, TEXT("KavriPBD.ShiftOrigin")).Num(), bWithFlesh ? 6 : 2);
		GraphBuilder.Execute();
		EXPECT_EQ(Solver.SimOrigin, Input.SimOrigin);

		const FVector OldOrigin(1000.0, 0.0, 0.0);
		auto ExpectShifted = [&](const FKavriPBDPooledBuffer& Slot, const int32 NumShifted)
		{
			const TArray<FVector4f> After = ReadBuffer<FVector4f>(Slot);
			for (int32 Index = 0; Index < 1024; ++Index)
			{
				const bool bShifted = Index < NumShifted;
				// A shifted value keeps its world position, while an untouched one appears moved
				// by 0.0002. The tolerance is half of that, so it tells the two apart. It also
				// covers float rounding: near X = 1123 neighbouring floats are about 0.00012
				// apart, an error of up to about 0.00006.
				EXPECT_NEAR(Input.SimOrigin.X + After[Index].X, OldOrigin.X + Values[Index].X + (bShifted ? 0.0 : Shift.X), 1e-4) << TCHAR_TO_UTF8(*Slot.Graph->Name) << " " << Index;
				EXPECT_EQ(After[Index].W, 2.f);
			}
		};
		ExpectShifted(Solver.FluidPos, 1024);
		ExpectShifted(Solver.FluidPred, 1024);
		ExpectShifted(Solver.FleshPos, bWithFlesh ? 300 : 0);
		ExpectShifted(Solver.FleshPred, bWithFlesh ? 300 : 0);
		ExpectShifted(Solver.FleshTarget, bWithFlesh ? 300 : 0);
		ExpectShifted(Solver.FluidVelA, 0);
		// Cluster transforms move their three translations and their centroid only.
		const TArray<FVector4f> Xform = ReadBuffer<FVector4f>(Solver.ClusterXform);
		const float Moved = bWithFlesh ? Shift.X : 0.f;
		EXPECT_FLOAT_EQ(Xform[0].W, Values[0].W - Moved);
		EXPECT_FLOAT_EQ(Xform[0].X, Values[0].X);
		EXPECT_FLOAT_EQ(Xform[1].W, Values[1].W);
		EXPECT_FLOAT_EQ(Xform[3].X, Values[3].X - Moved);
		EXPECT_FLOAT_EQ(Xform[4].X, Values[4].X);
	}
}

TEST_F(FKavriPBDSolverTest, AShiftOfAtMostATenThousandthRecordsNoPass)
{
	FKavriPBDGpuSolver Solver(SmallConfig());
	FKavriPBDStepInput Input = MakeInput();
	Input.NumSubsteps = 0;
	// A shift of exactly 0.0001, here with a minus sign, still counts as none. These graphs are
	// never executed, as only the recorded passes are checked.
	for (const FVector3f& Shift : {FVector3f(0.00005f, 0.f, 0.f), FVector3f(0.f, -0.0001f, 0.f), FVector3f(0.f, 0.f, 0.f)})
	{
		Input.OriginShift = Shift;
		FRDGBuilder GraphBuilder(CmdList());
		Solver.Step(GraphBuilder, Input);
		EXPECT_TRUE(FindPasses(GraphBuilder, TEXT("KavriPBD.ShiftOrigin")).IsEmpty());
	}
	Input.OriginShift = FVector3f(0.f, 0.f, 0.0002f);
	FRDGBuilder GraphBuilder(CmdList());
	Solver.Step(GraphBuilder, Input);
	EXPECT_EQ(FindPasses(GraphBuilder, TEXT("KavriPBD.ShiftOrigin")).Num(), 2);
}

TEST_F(FKavriPBDSolverTest, AStepWithoutPositiveSubstepTimeRunsNoSubstep)
{
	FKavriPBDGpuSolver Solver(SmallConfig());
	FKavriPBDStepInput Input = MakeInput();
	Input.Emits.Add(MakeEmit(FVector3f(0.f, 0.f, 10.f)));
	// NaN compares false with everything, so a test for a time of 0 or less would let it through;
	// the step has to ask for a time above 0 instead.
	for (const float Dt : {0.f, -1.f / 60.f, std::numeric_limits<float>::quiet_NaN()})
	{
		Input.SubstepDeltaTime = Dt;
		FRDGBuilder GraphBuilder(CmdList());
		Solver.Step(GraphBuilder, Input);
		EXPECT_TRUE(FindPasses(GraphBuilder, TEXT("KavriPBD.Fluid.Velocity")).IsEmpty());
		GraphBuilder.Execute();
		EXPECT_EQ(NumLive(Solver), 0u);
	}
}

TEST_F(FKavriPBDSolverTest, AViewsDistanceFieldIsCapturedOnlyWhenUsableAndThenCollidedWith)
{
	FKavriPBDGpuSolver Solver(SmallConfig());
	// A floor at world height 0, in a volume of 1 cm voxels around the origin.
	const TSharedPtr<FGlobalDistanceFieldVolume> Volume = MakeFloorDistanceField(FVector3f(-20.f, -20.f, -10.f), FIntVector(41, 41, 61));
	FGlobalDistanceFieldParameterData Data;
	Data.NumGlobalSDFClipmaps = 1;
	Data.Textures[0] = Volume;
	Data.Textures[1] = Volume;
	// Two of the three textures are set, and a partial set must leave the whole field unusable.
	Solver.CaptureGlobalDistanceField(Data, FVector(0.0, 0.0, 0.0));
	EXPECT_FALSE(Solver.bGlobalDistanceFieldValid); // the coverage texture is missing
	Data.Textures[2] = Volume;
	// The vector is the view's offset from world to translated space. Added to the simulation
	// origin below it gives (-1 + 1, -2 + 2, -3 + 3) = 0, so simulation and field positions
	// coincide in this test.
	Solver.CaptureGlobalDistanceField(Data, FVector(1.0, 2.0, 3.0));
	EXPECT_TRUE(Solver.bGlobalDistanceFieldValid);

	FKavriPBDStepInput Input = MakeInput();
	Input.SimOrigin = FVector(-1.0, -2.0, -3.0);
	Input.bGlobalDistanceFieldCollision = 1;
	Input.GlobalDistanceFieldBias = 0.5f;
	for (int32 Index = 0; Index < 100; ++Index)
	{
		Input.Emits.Add(MakeEmit(FVector3f(float(Index % 10) * 1.5f - 7.f, float(Index / 10) * 1.5f - 7.f, 6.f)));
	}
	FKavriPBDFluidParameters Parameters;
	Solver.FillGlobalDistanceFieldParameters(Input, Parameters);
	EXPECT_EQ(Parameters.bUseGDF, 1u);
	EXPECT_EQ(Parameters.GDFOriginTranslated, FVector3f(0.f, 0.f, 0.f));
	for (int32 Step = 0; Step < 90; ++Step)
	{
		RunStep(Solver, Input);
		Input.Emits.Reset();
	}
	ASSERT_EQ(NumLive(Solver), 100u);
	for (const FVector3f& Position : LivePositions(Solver))
	{
		// The field's floor is at translated height 0: particles rest a radius and the bias above it.
		EXPECT_GE(Position.Z, 0.3f * 1.2f + 0.5f - 0.05f);
		EXPECT_LT(Position.Z, 2.f);
	}
	Input.bGlobalDistanceFieldCollision = 0;
	// The captured field is still there and Parameters still holds the earlier fill, so switching
	// collision off has to reset both the flag and the texture.
	Solver.FillGlobalDistanceFieldParameters(Input, Parameters);
	EXPECT_EQ(Parameters.bUseGDF, 0u);
	EXPECT_EQ(Parameters.GDF.PageAtlas, nullptr);
}

TEST_F(FKavriPBDSolverTest, ThePersistentBuffersHoldLittleMoreThanOneElementOfEachPerSlotBuffer)
{
	// Per pool slot the persistent buffers hold one element of every buffer made per slot and a
	// share of the others (counters, events, indirect arguments, grid cells and block sums): a
	// per-slot buffer made larger than its slots, or a fixed one grown with them, shows as more.
	const auto ExpectBytesPerSlotWithin = [](const std::initializer_list<const FKavriPBDPooledBuffer*> Buffers, const uint32 NumSlots, const double Bound, const char* What)
	{
		uint64 Bytes = 0;
		uint64 ElementBytes = 0;
		for (const FKavriPBDPooledBuffer* Buffer : Buffers)
		{
			if (!Buffer->Pooled)
			{
				continue;
			}
			Bytes += Buffer->Pooled->GetSize();
			// A buffer counts as per slot when its element count equals the slot count. One made
			// too large therefore adds to Bytes but not to ElementBytes, which pushes the total
			// over the bound.
			ElementBytes += Buffer->Pooled->GetDesc().NumElements == NumSlots ? Buffer->Pooled->GetDesc().BytesPerElement : 0;
		}
		EXPECT_GT(ElementBytes, 0u) << What;
		// With 1000 slots, a 16-byte per-slot buffer and a fixed one of 200 bytes come to 16.2
		// bytes per slot, within 1.02 * 16 = 16.32.
		EXPECT_LE(double(Bytes) / NumSlots, Bound * double(ElementBytes)) << What << ": " << double(Bytes) / NumSlots << " bytes per slot, elements of " << ElementBytes;
	};

	FKavriPBDGpuSolver Solver{FKavriPBDSolverConfig()};
	FKavriPBDFleshUpload Upload;
	const int32 NumFlesh = Solver.Config.MaxFleshParticles;
	// Each per-slot array is sent at full capacity. One left empty would become a one-element
	// placeholder and drop out of the per-slot sum.
	Upload.FleshRest.SetNumZeroed(NumFlesh);
	Upload.FleshSkinIdx.SetNumZeroed(NumFlesh);
	Upload.FleshSkinW.SetNumZeroed(NumFlesh);
	Upload.FleshParams.SetNumZeroed(NumFlesh);
	Upload.FleshParams2.SetNumZeroed(NumFlesh);
	Upload.FleshInfo.SetNumZeroed(NumFlesh);
	Upload.FleshIgnore.SetNumZeroed(NumFlesh);
	Upload.FleshPCStart.SetNumZeroed(NumFlesh);
	Upload.FleshPCCount.SetNumZeroed(NumFlesh);
	Upload.NumFleshParticles = NumFlesh;
	{
		FRDGBuilder GraphBuilder(CmdList());
		Solver.EnsureBuffers(GraphBuilder);
		Solver.UploadFleshAssets(GraphBuilder, Upload);
		GraphBuilder.Execute();
	}
	// The default configuration holds 1.009 times the elements per fluid slot, and 1.0001 per
	// flesh slot (its grid has as many cells as slots, so the cell buffers count as per slot).
	ExpectBytesPerSlotWithin({&Solver.FluidPos, &Solver.FluidVelA, &Solver.FluidVelB, &Solver.FluidPred, &Solver.FluidDelta, &Solver.FluidOmega, &Solver.FluidLambda,
								 &Solver.FluidInfo, &Solver.FluidActiveList, &Solver.FluidFreeList, &Solver.FluidStepCounters, &Solver.FluidEventCounter, &Solver.FluidEvents,
								 &Solver.FluidIndirectArgs},
		uint32(Solver.Config.MaxFluidParticles), 1.02, "fluid");
	ExpectBytesPerSlotWithin({&Solver.FleshPos, &Solver.FleshVel, &Solver.FleshPred, &Solver.FleshMorphedRest, &Solver.FleshTarget, &Solver.FleshRest, &Solver.FleshSkinIdx,
								 &Solver.FleshSkinW, &Solver.FleshParams, &Solver.FleshParams2, &Solver.FleshInfo, &Solver.FleshIgnore, &Solver.FleshPCStart, &Solver.FleshPCCount,
								 &Solver.FleshGrid.ItemHash, &Solver.FleshGrid.ItemRank, &Solver.FleshGrid.Sorted, &Solver.FleshGrid.CellCount, &Solver.FleshGrid.CellStart,
								 &Solver.FleshGrid.BlockSums, &Solver.FleshGrid.BlockSumsScanned, &Solver.FleshGrid.Scratch},
		uint32(NumFlesh), 1.02, "flesh");
}
