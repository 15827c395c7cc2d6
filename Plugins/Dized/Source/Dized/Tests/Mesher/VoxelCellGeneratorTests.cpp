// The cell generator: the coarse probe and its marks, the height path per column, the split
// between the height and the volume path, the sample ranges of stamp bounds far outside, and the
// refresh a change of its settings fires.

#include "Mesher/MesherTestFixture.h"
#include "Mesher/VoxelChunkMesh.h"
#include "Startup/VoxelCoreGlobals.h"

namespace
{
	class VoxelCellGeneratorTest : public FQueryTest
	{
	protected:
		static constexpr float Step = 100.f;

		TSharedRef<FVoxelCellGenerator> MakeGenerator(UVoxelLayer* Layer, const FIntVector& Size, const FVector3d& Origin = FVector3d(0), const TSharedPtr<FVoxelCellGeneratorHeights>& Cache = nullptr)
		{
			(void)MakeQuery();
			return MakeShared<FVoxelCellGenerator>(0, *Layers, *Table, Origin, Size, Step, Key(Layer), Cache);
		}
		// A flat height plane at Height over all of X and Y the tests use.
		TSharedRef<FTestPlaneStampRuntime> AddPlane(const double Height, const double MinX = -1e5, const double MaxX = 1e5)
		{
			const TSharedRef<FTestPlaneStampRuntime> Plane = Register(FTestPlaneStampRuntime::Make(this->Height, EVoxelHeightBlendMode::Max, Height, 0, MinX, MaxX));
			Plane->Extent = 1e5;
			return Plane;
		}
	};

	TEST_F(VoxelCellGeneratorTest, TheProbeMarksBlocksWithinHalfADiagonalAndTolerance)
	{
		// 100 * 4 * 0.8660254 * 1.1 = 381.0512 in single precision; no sign changes anywhere.
		const struct
		{
			float Value;
			bool bMarked;
		} Cases[] = {
			{381.05f, true},
			{-381.05f, true},
			{381.06f, false},
			{-381.06f, false},
			{0.f, true},
			{FMath::Sqrt(-1.f), false},
		};
		for (const auto& Case : Cases)
		{
			const TSharedRef<FTestConstantStampRuntime> Stamp = FTestConstantStampRuntime::Make(Volume, FVoxelBox(FVector(-1000), FVector(5000)), Case.Value);
			const FVoxelStampId Id = Manager().Register(Stamp);
			const TSharedRef<FVoxelCellGenerator> Generator = MakeGenerator(Volume, FIntVector(36));
			FCellSink Sink;
			FVoxelDependencyCollector Collector("Test");
			Generator->Run(Collector, &FCellSink::Callback, &Sink, nullptr);

			// Blocks -1 ... 9 on each axis, probe points at (4b + 1.5) * Step.
			EXPECT_EQ(Generator->NumProbeQueries, 1);
			EXPECT_EQ(Generator->NumProbePoints, 1331);
			ASSERT_GE(Stamp->Points.Num(), 1331);
			EXPECT_EQ(Stamp->Points[0], FVector(-250));
			EXPECT_EQ(Stamp->Points[1330], FVector(3750));
			EXPECT_EQ(Generator->NumDensePoints, Case.bMarked ? 36 * 36 * 36 : 0) << Case.Value;
			EXPECT_EQ(Sink.Cells.Num(), 0);
			Manager().Unregister(Id);
		}
	}

	TEST_F(VoxelCellGeneratorTest, ToleranceAndSignChecksDecideWhatIsSampled)
	{
		// The surface of a half space z < 1000 crosses the grid; blocks far from it are not
		// within the distance test, but their neighbours across the surface mark them.
		const TSharedRef<FTestConstantStampRuntime> Inside = Register(FTestConstantStampRuntime::Make(Volume, FVoxelBox(FVector(-1000, -1000, -1000), FVector(5000, 5000, 1000)), -5000.f));
		const TSharedRef<FTestConstantStampRuntime> Outside = Register(FTestConstantStampRuntime::Make(Volume, FVoxelBox(FVector(-1000, -1000, 1000.01), FVector(5000, 5000, 5000)), 5000.f));
		const auto Run = [&]
		{
			const TSharedRef<FVoxelCellGenerator> Generator = MakeGenerator(Volume, FIntVector(36));
			FCellSink Sink;
			FVoxelDependencyCollector Collector("Test");
			Generator->Run(Collector, &FCellSink::Callback, &Sink, nullptr);
			return TPair<int64, int32>(Generator->NumDensePoints, Sink.Cells.Num());
		};

		const TPair<int64, int32> Default = Run();
		EXPECT_GT(Default.Key, 0);
		EXPECT_EQ(Default.Value, 35 * 35);
		{
			const FScopedConsoleVariable NoSigns(TEXT("voxel.CellGenerator.CheckSigns"), TEXT("0"));
			EXPECT_EQ(Run().Key, 0);
		}
		{
			const FScopedConsoleVariable Wide(TEXT("voxel.CellGenerator.Tolerance"), TEXT("100"));
			const FScopedConsoleVariable NoSigns(TEXT("voxel.CellGenerator.CheckSigns"), TEXT("0"));
			const TPair<int64, int32> Tolerant = Run();
			EXPECT_EQ(Tolerant.Key, 36 * 36 * 36);
			EXPECT_EQ(Tolerant.Value, 35 * 35);
		}
		{
			// Marks by sign alone, without the extra ring, still cover both sides of the surface.
			const FScopedConsoleVariable NoRing(TEXT("voxel.CellGenerator.Propagate"), TEXT("0"));
			const TPair<int64, int32> Signs = Run();
			EXPECT_LT(Signs.Key, Default.Key);
			EXPECT_EQ(Signs.Value, 35 * 35);
		}
	}

	TEST_F(VoxelCellGeneratorTest, AColumnWithANaNHeightReportsNothing)
	{
		// The plane ends at x = 1050: sample 11 (x = 1100) has no height.
		AddPlane(450, -1000, 1050);
		const TSharedRef<FVoxelCellGenerator> Generator = MakeGenerator(Height, FIntVector(20));
		FCellSink Sink;
		FVoxelDependencyCollector Collector("Test");
		FVoxelChunkDistanceFieldInput DistanceField;
		Generator->Run(Collector, &FCellSink::Callback, &Sink, &DistanceField);

		ASSERT_TRUE(Generator->HeightsCache);
		EXPECT_EQ(Generator->HeightsCache->Range, FVoxelIntBox2D(FIntPoint(0, 0), FIntPoint(12, 20)));
		EXPECT_TRUE(DistanceField.bHasHeights);
		EXPECT_FALSE(DistanceField.bHasDistances);
		EXPECT_EQ(DistanceField.Heights.Num(), 12 * 20);

		TSet<int32> Columns;
		for (const FReportedCell& Cell : Sink.Cells)
		{
			EXPECT_LE(Cell.Cell.X, 9);
			// 450 lies halfway up cell 4.
			EXPECT_EQ(Cell.Cell.Z, 4);
			EXPECT_FLOAT_EQ(Cell.Values[0], -50.f);
			EXPECT_FLOAT_EQ(Cell.Values[4], 50.f);
			Columns.Add(Cell.Cell.X + 100 * Cell.Cell.Y);
		}
		EXPECT_EQ(Columns.Num(), 10 * 19);
		EXPECT_EQ(Sink.Cells.Num(), 10 * 19);
	}

	TEST_F(VoxelCellGeneratorTest, AHeightOnASampleMakesTheCellBelowTheSurfaceCell)
	{
		AddPlane(500);
		const TSharedRef<FVoxelCellGenerator> Generator = MakeGenerator(Height, FIntVector(8));
		FCellSink Sink;
		FVoxelDependencyCollector Collector("Test");
		Generator->Run(Collector, &FCellSink::Callback, &Sink, nullptr);
		ASSERT_EQ(Sink.Cells.Num(), 7 * 7);
		for (const FReportedCell& Cell : Sink.Cells)
		{
			EXPECT_EQ(Cell.Cell.Z, 4);
			EXPECT_EQ(Cell.Values[4], 0.f);
		}
	}

	TEST_F(VoxelCellGeneratorTest, StampBoundsFarOutsideTheGridCoverTheWholeGrid)
	{
		// Bounds that do not fit in int32 once divided by the step: they are clamped before any
		// integer conversion, so the range is the whole axis rather than an overflowed empty one.
		const double Inf = std::numeric_limits<double>::infinity();
		const struct
		{
			FVoxelBox Bounds;
			FVoxelIntBox Expected;
		} Cases[] = {
			{FVoxelBox(FVector(-1e20), FVector(1e20)), FVoxelIntBox(FIntVector(0), FIntVector(36))},
			{FVoxelBox(FVector(-Inf), FVector(Inf)), FVoxelIntBox(FIntVector(0), FIntVector(36))},
			{FVoxelBox(FVector(-1e12, 250, 3e11), FVector(1e12, 1e12, 4e11)), FVoxelIntBox(FIntVector(0, 2, 36), FIntVector(36, 36, 36))},
			{FVoxelBox(FVector(-1e20, -1e20, -1e20), FVector(-1e19, -1e19, -1e19)), FVoxelIntBox(FIntVector(0), FIntVector(0))},
			{FVoxelBox(FVector(250), FVector(1040)), FVoxelIntBox(FIntVector(2), FIntVector(12))},
		};
		for (const auto& Case : Cases)
		{
			EXPECT_EQ(FVoxelCellGenerator::BoundsToSampleBox(Case.Bounds, FVector3d(0), Step, FIntVector(36)), Case.Expected);
		}

		// A height stamp whose bounds reach far beyond the grid still gives its surface.
		AddPlane(450, -1e13, 1e13)->Extent = 1e13;
		const TSharedRef<FVoxelCellGenerator> Generator = MakeGenerator(Height, FIntVector(36));
		FCellSink Sink;
		FVoxelDependencyCollector Collector("Test");
		Generator->Run(Collector, &FCellSink::Callback, &Sink, nullptr);
		ASSERT_TRUE(Generator->HeightsCache);
		EXPECT_EQ(Generator->HeightsCache->Range, FVoxelIntBox2D(FIntPoint(0, 0), FIntPoint(36, 36)));
		EXPECT_EQ(Sink.Cells.Num(), 35 * 35);
	}

	TEST_F(VoxelCellGeneratorTest, AVolumeBoxOverTheWholeGridReportsNoHeightCellButMakesTheCache)
	{
		AddPlane(450);
		Register(FTestConstantStampRuntime::Make(Volume, FVoxelBox(FVector(-1000), FVector(5000)), 1000.f));
		const TSharedRef<FVoxelCellGenerator> Generator = MakeGenerator(Volume, FIntVector(36));
		FCellSink Sink;
		FVoxelDependencyCollector Collector("Test");
		Generator->Run(Collector, &FCellSink::Callback, &Sink, nullptr);
		EXPECT_EQ(Sink.Cells.Num(), 0);
		ASSERT_TRUE(Generator->HeightsCache);
		EXPECT_EQ(Generator->HeightsCache->Range, FVoxelIntBox2D(FIntPoint(0, 0), FIntPoint(36, 36)));
		EXPECT_GT(Generator->HeightsCache->DependencyCollector.NumDependencies(), 0);
		EXPECT_GT(Collector.NumDependencies(), 0);
	}

	TEST_F(VoxelCellGeneratorTest, HeightAndVolumePathsSplitTheGridWithoutReportingACellTwice)
	{
		AddPlane(1000);
		// Sphere around (1800, 1800, 1000), radius 400: its box spans samples 14 ... 22 in X and Y
		// and 6 ... 14 in Z.
		Register(FTestSphereStampRuntime::Make(Volume, FVector(1800, 1800, 1000), 400));
		const TSharedRef<FVoxelCellGenerator> Generator = MakeGenerator(Volume, FIntVector(36));
		FCellSink Sink;
		FVoxelDependencyCollector Collector("Test");
		FVoxelChunkDistanceFieldInput DistanceField;
		Generator->Run(Collector, &FCellSink::Callback, &Sink, &DistanceField);

		EXPECT_TRUE(DistanceField.bHasHeights);
		EXPECT_TRUE(DistanceField.bHasDistances);
		const FVoxelIntBox Box(FIntVector(14, 14, 6), FIntVector(23, 23, 15));
		EXPECT_EQ(DistanceField.DistancesRange, Box);

		TSet<FIntVector> Seen;
		int32 NumInBox = 0;
		int32 NumOutside = 0;
		for (const FReportedCell& Cell : Sink.Cells)
		{
			bool bAlreadyInSet = false;
			Seen.Add(Cell.Cell, &bAlreadyInSet);
			EXPECT_FALSE(bAlreadyInSet) << TCHAR_TO_UTF8(*Cell.Cell.ToString());
			const bool bInBox =
				Cell.Cell.X >= Box.Min.X && Cell.Cell.X < Box.Max.X - 1 &&
				Cell.Cell.Y >= Box.Min.Y && Cell.Cell.Y < Box.Max.Y - 1 &&
				Cell.Cell.Z >= Box.Min.Z && Cell.Cell.Z < Box.Max.Z - 1;
			(bInBox ? NumInBox : NumOutside)++;
		}
		EXPECT_GT(NumInBox, 0);
		EXPECT_GT(NumOutside, 35 * 35 - 8 * 8 - 1);
	}

	TEST_F(VoxelCellGeneratorTest, CachedHeightsCopyTheOverlapAndFillTheRestWithNaN)
	{
		AddPlane(450);
		const TSharedRef<FVoxelCellGenerator> First = MakeGenerator(Height, FIntVector(8));
		FCellSink Sink;
		FVoxelDependencyCollector Collector("Test");
		First->Run(Collector, &FCellSink::Callback, &Sink, nullptr);
		ASSERT_TRUE(First->HeightsCache);
		for (int32 Index = 0; Index < First->HeightsCache->Heights.Num(); Index++)
		{
			First->HeightsCache->Heights[Index] = float(Index);
		}

		// No cache: nothing written.
		const TSharedRef<FVoxelCellGenerator> Empty = MakeGenerator(Height, FIntVector(8));
		TArray<float> Out;
		Out.Init(-1.f, 4);
		EXPECT_FALSE(FVoxelCellGenerator::CopyCachedHeights(&*Empty, Out, FVoxelIntBox2D(FIntPoint(0, 0), FIntPoint(2, 2))));
		EXPECT_EQ(Out[0], -1.f);

		const TSharedRef<FVoxelCellGenerator> Second = MakeGenerator(Height, FIntVector(8), FVector3d(0, 0, 800), First->HeightsCache);
		Second->VolumeMin = FIntVector(6, 6, 0);
		EXPECT_TRUE(FVoxelCellGenerator::CopyCachedHeights(&*Second, Out, FVoxelIntBox2D(FIntPoint(0, 1), FIntPoint(2, 3))));
		// Requested samples x 6, 7 and y 7, 8 of a cache over 8 x 8: row y 8 is outside.
		EXPECT_EQ(Out[0], float(6 + 7 * 8));
		EXPECT_EQ(Out[1], float(7 + 7 * 8));
		EXPECT_TRUE(FMath::IsNaN(Out[2]));
		EXPECT_TRUE(FMath::IsNaN(Out[3]));

		// The next generator of the column takes the cache as it is, without a height query.
		FCellSink SecondSink;
		Second->Run(Collector, &FCellSink::Callback, &SecondSink, nullptr);
		EXPECT_EQ(Second->HeightsCache, First->HeightsCache);
	}

	TEST_F(VoxelCellGeneratorTest, TheVolumePathReportsEachSurfaceCellOfItsSamplesByColumn)
	{
		// Boxes of one value meeting between samples, with NaN past x = 6850 and in a gap at
		// z = 5050 ... 5550: surfaces along all three axes, 69 cells in X and 66 in Z, so that
		// rows end inside a group of cells and columns take more than one word.
		const struct
		{
			FVector Min;
			FVector Max;
			float Value;
		} Boxes[] = {
			{FVector(-1000, -1000, -1000), FVector(2050, 1000, 7000), -1.f},
			{FVector(2050, -1000, -1000), FVector(4050, 1000, 3050), 2.f},
			{FVector(2050, -1000, 3050), FVector(4050, 1000, 7000), -3.f},
			{FVector(4050, -1000, -1000), FVector(6850, 350, 5050), 5.f},
			{FVector(4050, 350, -1000), FVector(6850, 1000, 5050), -5.f},
			{FVector(4050, -1000, 5550), FVector(6850, 350, 7000), 5.f},
			{FVector(4050, 350, 5550), FVector(6850, 1000, 7000), -5.f},
		};
		for (const auto& Box : Boxes)
		{
			Register(FTestConstantStampRuntime::Make(Volume, FVoxelBox(Box.Min, Box.Max), Box.Value));
		}
		const TSharedRef<FVoxelCellGenerator> Generator = MakeGenerator(Volume, FIntVector(70, 7, 67));
		FCellSink Sink;
		FVoxelDependencyCollector Collector("Test");
		FVoxelChunkDistanceFieldInput DistanceField;
		Generator->Run(Collector, &FCellSink::Callback, &Sink, &DistanceField);
		ASSERT_TRUE(DistanceField.bHasDistances);
		const FVoxelIntBox& Range = DistanceField.DistancesRange;
		ASSERT_EQ(Range, FVoxelIntBox(FIntVector(0), FIntVector(70, 7, 67)));

		// Every cell of the samples, X outermost, then Y, Z innermost.
		const FIntVector Size = Range.Max - Range.Min;
		const auto Sample = [&](const int32 X, const int32 Y, const int32 Z)
		{
			return DistanceField.Distances[X + Size.X * (Y + Size.Y * Z)];
		};
		TArray<FReportedCell> Expected;
		bool bTailX = false;
		bool bTailZ = false;
		for (int32 X = 0; X + 1 < Size.X; X++)
		{
			for (int32 Y = 0; Y + 1 < Size.Y; Y++)
			{
				for (int32 Z = 0; Z + 1 < Size.Z; Z++)
				{
					FReportedCell Cell;
					Cell.Cell = Range.Min + FIntVector(X, Y, Z);
					int32 NumInside = 0;
					bool bNaN = false;
					for (int32 Corner = 0; Corner < 8; Corner++)
					{
						Cell.Values[Corner] = Sample(X + (Corner & 1), Y + ((Corner >> 1) & 1), Z + (Corner >> 2));
						NumInside += Cell.Values[Corner] < 0.f;
						bNaN |= FMath::IsNaN(Cell.Values[Corner]);
					}
					if (!bNaN && NumInside > 0 && NumInside < 8)
					{
						Expected.Add(Cell);
						bTailX |= X >= 64;
						bTailZ |= Z >= 64;
					}
				}
			}
		}
		EXPECT_TRUE(bTailX);
		EXPECT_TRUE(bTailZ);
		ASSERT_EQ(Sink.Cells.Num(), Expected.Num());
		for (int32 Index = 0; Index < Expected.Num(); Index++)
		{
			ASSERT_EQ(Sink.Cells[Index].Cell, Expected[Index].Cell) << Index;
			EXPECT_EQ(FMemory::Memcmp(Sink.Cells[Index].Values, Expected[Index].Values, sizeof(Expected[Index].Values)), 0) << Index;
		}
	}

	TEST_F(VoxelCellGeneratorTest, SignChecksAndTheRingReachAcrossSixtyFourBlocksInX)
	{
		// Stamps near x = 0 and x = 27000 make the box samples 0 ... 271, blocks -1 ... 68; a
		// third holds the probe of block 62 (x = 24950, the last bit of the first word of a
		// probe row) or of block 63 (x = 25350, the first bit of the second). Every other probe
		// is NaN, which counts as outside. Sign changes mark the inside block and its two
		// neighbours, the ring one more block on each side.
		const struct
		{
			double MinX;
			double MaxX;
			bool bCheckSigns;
			bool bPropagate;
			int64 NumDensePoints;
		} Cases[] = {
			// Blocks 60 ... 64 are samples 240 ... 259, blocks 61 ... 63 samples 244 ... 255.
			{24800, 25100, true, true, 20 * 8 * 8},
			{24800, 25100, true, false, 12 * 8 * 8},
			// Blocks 61 ... 65 are samples 244 ... 263, blocks 62 ... 64 samples 248 ... 259.
			{25200, 25500, true, true, 20 * 8 * 8},
			{25200, 25500, true, false, 12 * 8 * 8},
			// No probe is within the distance test.
			{25200, 25500, false, true, 0},
		};
		for (const auto& Case : Cases)
		{
			const FVoxelStampId Left = Manager().Register(FTestConstantStampRuntime::Make(Volume, FVoxelBox(FVector(-50, -1000, -1000), FVector(120, 2000, 2000)), 5000.f));
			const FVoxelStampId Right = Manager().Register(FTestConstantStampRuntime::Make(Volume, FVoxelBox(FVector(26980, -1000, -1000), FVector(27100, 2000, 2000)), 5000.f));
			const FVoxelStampId Near = Manager().Register(FTestConstantStampRuntime::Make(Volume, FVoxelBox(FVector(Case.MinX, -1000, -1000), FVector(Case.MaxX, 2000, 2000)), -5000.f));
			const FScopedConsoleVariable CheckSigns(TEXT("voxel.CellGenerator.CheckSigns"), Case.bCheckSigns ? TEXT("1") : TEXT("0"));
			const FScopedConsoleVariable Propagate(TEXT("voxel.CellGenerator.Propagate"), Case.bPropagate ? TEXT("1") : TEXT("0"));
			const TSharedRef<FVoxelCellGenerator> Generator = MakeGenerator(Volume, FIntVector(300, 8, 8));
			FCellSink Sink;
			FVoxelDependencyCollector Collector("Test");
			Generator->Run(Collector, &FCellSink::Callback, &Sink, nullptr);
			EXPECT_EQ(Generator->NumProbePoints, 70 * 4 * 4) << Case.MinX;
			EXPECT_EQ(Generator->NumDensePoints, Case.NumDensePoints) << Case.MinX << Case.bCheckSigns << Case.bPropagate;
			Manager().Unregister(Left);
			Manager().Unregister(Right);
			Manager().Unregister(Near);
		}
	}

	TEST(VoxelCellGeneratorSettings, ChangingASettingRefreshesAllOncePerChange)
	{
		// Meshes made with the old settings would otherwise stay until their chunks change.
		IConsoleManager::Get().CallAllConsoleVariableSinks();
		int32 NumRefreshes = 0;
		const FDelegateHandle Handle = GVoxelOnRefreshAll.AddLambda([&] { ++NumRefreshes; });
		const struct
		{
			const TCHAR* Name;
			const TCHAR* Changed;
			const TCHAR* Default;
		} Cases[] = {
			{TEXT("voxel.CellGenerator.Tolerance"), TEXT("0.5"), TEXT("0.1")},
			{TEXT("voxel.CellGenerator.Propagate"), TEXT("0"), TEXT("1")},
			{TEXT("voxel.CellGenerator.CheckSigns"), TEXT("0"), TEXT("1")},
			{TEXT("voxel.CellGenerator.Debug"), TEXT("1"), TEXT("0")},
		};
		for (const auto& Case : Cases)
		{
			IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(Case.Name);
			// Not an assertion: returning would leave the handler bound to the count.
			if (!Variable)
			{
				ADD_FAILURE() << TCHAR_TO_UTF8(Case.Name) << " is not registered";
				continue;
			}
			NumRefreshes = 0;
			Variable->Set(Case.Changed);
			IConsoleManager::Get().CallAllConsoleVariableSinks();
			// Nothing changed since: no second refresh.
			IConsoleManager::Get().CallAllConsoleVariableSinks();
			EXPECT_EQ(NumRefreshes, 1) << TCHAR_TO_UTF8(Case.Name);
			Variable->Set(Case.Default);
			IConsoleManager::Get().CallAllConsoleVariableSinks();
			EXPECT_EQ(NumRefreshes, 2) << TCHAR_TO_UTF8(Case.Name);
		}
		GVoxelOnRefreshAll.Remove(Handle);
	}
}
