/*
 * Checks how a rich curve becomes an FVoxelRuntimeCurve and how SampleCurve reads it. MakeCurve
 * builds a two-key curve, MakeRef wraps it in a runtime curve, and the last argument of
 * SampleCurve picks the fast keys (true) or exact evaluation (false). The fast way refuses
 * cycling, oscillating and weighted curves with an error text stored beside the keys, while the
 * exact way samples them. Further tests cover null and asset curves, agreement of the two call
 * paths, and the dependency that lets a changed curve invalidate its readers.
 */
#include "FunctionLibraries/VoxelCurveFunctionLibrary.h"
#include "FunctionLibraries/VoxelFunctionLibraryTestUtilities.h"
#include "Curves/CurveFloat.h"
#include "Dependencies/VoxelDependency.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "PinTypes/VoxelRuntimeCurve.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Runtime/VoxelRuntimeTestGraph.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

using namespace VoxelFunctionLibraryTests;

namespace
{
	// One rooted object serves the tests that need no query. Its Node gives reports the "Test
	// Node" prefix. Its Query is not set here, so the dependency test makes an object of its own.
	UVoxelCurveFunctionLibrary& GetLibrary()
	{
		static UVoxelCurveFunctionLibrary* Library = []
		{
			UVoxelCurveFunctionLibrary* NewLibrary = NewObject<UVoxelCurveFunctionLibrary>();
			NewLibrary->AddToRoot();
			NewLibrary->Node = &GetTestNode();
			return NewLibrary;
		}();
		return *Library;
	}

	// Gives keys (0, 0) and (1, 1), a line of slope 1 when linear. Key 0 keeps its default time
	// and value, and tangents stay at zero, so a cubic test that needs a slope sets it afterwards.
	FRichCurve MakeCurve(const ERichCurveInterpMode Mode, const ERichCurveExtrapolation Pre, const ERichCurveExtrapolation Post)
	{
		FRichCurve Curve;
		// The keys are written straight into the array instead of through AddKey, so nothing sorts
		// them: times must be set in ascending order.
		Curve.Keys.SetNum(2);
		Curve.Keys[1].Time = 1.f;
		Curve.Keys[1].Value = 1.f;
		Curve.Keys[0].InterpMode = Mode;
		Curve.Keys[1].InterpMode = Mode;
		Curve.PreInfinityExtrap = Pre;
		Curve.PostInfinityExtrap = Post;
		return Curve;
	}

	FVoxelRuntimeCurveRef MakeRef(const FRichCurve& Curve)
	{
		const TSharedRef<FVoxelRuntimeCurve> Runtime = MakeShared<FVoxelRuntimeCurve>(TEXT("Inline Curve"));
		// Nothing depends on the new runtime curve yet, so no invalidation is asked for.
		Runtime->SetCurve(Curve, false);
		FVoxelRuntimeCurveRef Ref;
		Ref.Curve = Runtime;
		return Ref;
	}

	FVoxelFloatBuffer Floats(const std::vector<float>& Values)
	{
		return MakeBuffer<FVoxelFloatBuffer>(Values);
	}

	// Keeps the buffer's own length. A one-element constant result therefore stays distinct from
	// one value per time, and the comparisons below rely on that.
	std::vector<float> ToVector(const FVoxelFloatBuffer& Buffer)
	{
		std::vector<float> Result;
		for (int32 Index = 0; Index < Buffer.Num(); Index++)
		{
			Result.push_back(Buffer[Index]);
		}
		return Result;
	}
}

TEST(VoxelRuntimeCurve, FastKeysCarryTheExtrapolations)
{
	using ERCE = ERichCurveExtrapolation;
	const TSharedRef<FVoxelRuntimeCurve> Curve = MakeShared<FVoxelRuntimeCurve>(TEXT("Inline Curve"));
	// Until the first SetCurve there is no data at all, not an empty key list.
	EXPECT_FALSE(Curve->GetData().IsValid());

	Curve->SetCurve(MakeCurve(ERichCurveInterpMode::RCIM_Linear, ERCE::RCCE_Constant, ERCE::RCCE_Constant), false);
	// This pointer is held across the next SetCurve, to show that new data replaces the old object
	// instead of being written into it.
	const TSharedPtr<const FVoxelRuntimeCurve::FData> Constant = Curve->GetData();
	ASSERT_TRUE(Constant.IsValid());
	EXPECT_TRUE(Constant->Error.IsEmpty());
	// The two curve keys plus one added at each end, which stand for the extrapolations.
	ASSERT_EQ(Constant->Keys.Num(), 4);
	// Columns are time, value and mode. Mode 0 holds the value and 1 is linear; cubic keys below
	// have 2. The key at time 1 keeps mode 1, yet the stretch after it is flat because the end key
	// has the same value, 1.
	const float Expected[4][3] = {{-1000.f, 0.f, 0}, {0.f, 0.f, 1}, {1.f, 1.f, 1}, {1000.f, 1.f, 0}};
	for (int32 Index = 0; Index < 4; Index++)
	{
		EXPECT_EQ(Constant->Keys[Index].Time, Expected[Index][0]);
		EXPECT_EQ(Constant->Keys[Index].Value, Expected[Index][1]);
		EXPECT_EQ(Constant->Keys[Index].Mode, int32(Expected[Index][2]));
	}

	Curve->SetCurve(MakeCurve(ERichCurveInterpMode::RCIM_Cubic, ERCE::RCCE_Linear, ERCE::RCCE_Linear), false);
	const TSharedPtr<const FVoxelRuntimeCurve::FData> Linear = Curve->GetData();
	ASSERT_EQ(Linear->Keys.Num(), 4);
	// Linear extrapolation follows the line through the two keys, slope 1, for 1000 units: 0 -
	// 1000 = -1000. The cubic tangents are zero here and do not supply that slope.
	EXPECT_EQ(Linear->Keys[0].Value, -1000.f);
	EXPECT_EQ(Linear->Keys[0].Mode, 1);
	EXPECT_EQ(Linear->Keys[1].Mode, 2);
	EXPECT_EQ(Linear->Keys[3].Value, 1000.f);
	// The data read before stays as it was.
	EXPECT_EQ(Constant->Keys[0].Value, 0.f);

	FRichCurve Far = MakeCurve(ERichCurveInterpMode::RCIM_Constant, ERCE::RCCE_Constant, ERCE::RCCE_Constant);
	// A key beyond 1000 pushes the end keys further out, so the first one moves from -1000 to
	// -5000.
	Far.Keys[1].Time = 5000.f;
	Curve->SetCurve(Far, false);
	EXPECT_EQ(Curve->GetData()->Keys[0].Time, -5000.f);
	EXPECT_EQ(Curve->GetData()->Keys[1].Mode, 0);

	FRichCurve Unsupported = MakeCurve(ERichCurveInterpMode::RCIM_Cubic, ERCE::RCCE_Cycle, ERCE::RCCE_Oscillate);
	Unsupported.Keys[0].TangentWeightMode = ERichCurveTangentWeightMode::RCTWM_WeightedBoth;
	Curve->SetCurve(Unsupported, false);
	// Problems are gathered, not cut off at the first: one line each, in the order tangents,
	// before the curve, after the curve.
	EXPECT_EQ(Curve->GetData()->Error, TEXT(
		"Weighted tangents are not supported - please disable Fast Curve\n"
		"Unsupported PreInfinityExtrap: RCCE_Cycle - please disable Fast Curve\n"
		"Unsupported PostInfinityExtrap: RCCE_Oscillate - please disable Fast Curve"));
	// With unsupported extrapolations no end keys are added, so just the curve's own two remain.
	EXPECT_EQ(Curve->GetData()->Keys.Num(), 2);
}

TEST(VoxelRuntimeCurve, SetCurveInvalidatesWhenAsked)
{
	const TSharedRef<FVoxelRuntimeCurve> Curve = MakeShared<FVoxelRuntimeCurve>(TEXT("Inline Curve"));
	FVoxelDependencyCollector Collector(TEXT("Test"));
	Collector.AddDependency(*Curve->Dependency);
	// The tracker has to exist before SetCurve is called, since it is what shows whether the
	// dependency was invalidated.
	const TSharedRef<FVoxelDependencyTracker> Tracker = Collector.Finalize(nullptr, {});
	Curve->SetCurve(FRichCurve(), false);
	EXPECT_FALSE(Tracker->IsInvalidated());
	Curve->SetCurve(FRichCurve(), true);
	EXPECT_TRUE(Tracker->IsInvalidated());
}

TEST(VoxelCurveFunctionLibrary, SampleFastAndExact)
{
	using ERCE = ERichCurveExtrapolation;
	const UVoxelCurveFunctionLibrary& Library = GetLibrary();
	// One time before the first key, one between the keys and one after the last.
	const FVoxelFloatBuffer Times = Floats({-5.f, 0.25f, 2.f});
	FMessageLog Log;

	const FVoxelRuntimeCurveRef Constant = MakeRef(MakeCurve(ERichCurveInterpMode::RCIM_Linear, ERCE::RCCE_Constant, ERCE::RCCE_Constant));
	EXPECT_EQ(ToVector(Library.SampleCurve(Times, Constant, true)), (std::vector<float>{0.f, 0.25f, 1.f}));
	EXPECT_EQ(ToVector(Library.SampleCurve(Times, Constant, false)), (std::vector<float>{0.f, 0.25f, 1.f}));
	// Above the last fast key the kernel takes the last pair.
	EXPECT_EQ(ToVector(Library.SampleCurve(Floats({5000.f}), Constant, true)), (std::vector<float>{1.f}));

	const FVoxelRuntimeCurveRef Linear = MakeRef(MakeCurve(ERichCurveInterpMode::RCIM_Linear, ERCE::RCCE_Linear, ERCE::RCCE_Linear));
	// With linear extrapolation -5 is interpolated between the far end key and key 0 on the fast
	// path, so a small tolerance allows for rounding.
	for (const bool bFast : {true, false})
	{
		const std::vector<float> Values = ToVector(Library.SampleCurve(Times, Linear, bFast));
		ASSERT_EQ(Values.size(), 3u);
		EXPECT_NEAR(Values[0], -5.f, 1e-5);
		EXPECT_NEAR(Values[1], 0.25f, 1e-6);
		EXPECT_NEAR(Values[2], 2.f, 1e-5);
	}

	FRichCurve Cubic = MakeCurve(ERichCurveInterpMode::RCIM_Cubic, ERCE::RCCE_Constant, ERCE::RCCE_Constant);
	// Unequal tangents bend the curve away from a straight line, so agreement below really tests
	// the cubic formula.
	Cubic.Keys[0].LeaveTangent = 2.f;
	Cubic.Keys[1].ArriveTangent = -1.f;
	const FVoxelRuntimeCurveRef CubicRef = MakeRef(Cubic);
	const FVoxelFloatBuffer Inside = Floats({0.1f, 0.5f, 0.9f});
	const std::vector<float> Fast = ToVector(Library.SampleCurve(Inside, CubicRef, true));
	const std::vector<float> Exact = ToVector(Library.SampleCurve(Inside, CubicRef, false));
	for (int32 Index = 0; Index < 3; Index++)
	{
		EXPECT_NEAR(Fast[Index], Exact[Index], 1e-5);
	}
	// Nothing has been reported so far, so the error read below at index 0 belongs to the cycling
	// curve.
	EXPECT_TRUE(Log.Errors.IsEmpty());

	const FVoxelRuntimeCurveRef Cycle = MakeRef(MakeCurve(ERichCurveInterpMode::RCIM_Linear, ERCE::RCCE_Cycle, ERCE::RCCE_Constant));
	// A refused curve gives a single 0 whatever the number of times, here three.
	EXPECT_EQ(ToVector(Library.SampleCurve(Times, Cycle, true)), (std::vector<float>{0.f}));
	ASSERT_EQ(Log.Errors.Num(), 1);
	EXPECT_TRUE(Log.Errors[0].StartsWith(TEXT("Test Node: Unsupported PreInfinityExtrap: ")));
	// -5 cycles to 0, -0.75 to 0.25.
	EXPECT_EQ(ToVector(Library.SampleCurve(Floats({-5.f, -0.75f}), Cycle, false)), (std::vector<float>{0.f, 0.25f}));
	// Exact evaluation of the same curve adds no error.
	EXPECT_EQ(Log.Errors.Num(), 1);
}

TEST(VoxelCurveFunctionLibrary, ConstantCurvesAndNull)
{
	const UVoxelCurveFunctionLibrary& Library = GetLibrary();
	const FVoxelFloatBuffer Times = Floats({-5.f, 0.25f, 2.f});
	FMessageLog Log;

	FRichCurve Empty;
	Empty.DefaultValue = 3.f;
	// An empty curve is its DefaultValue everywhere. The fast path returns that as one element,
	// the exact path as one element per time.
	EXPECT_EQ(ToVector(Library.SampleCurve(Times, MakeRef(Empty), true)), (std::vector<float>{3.f}));
	EXPECT_EQ(ToVector(Library.SampleCurve(Times, MakeRef(Empty), false)), (std::vector<float>{3.f, 3.f, 3.f}));
	// With DefaultValue left unset, an empty curve samples as 0.
	EXPECT_EQ(ToVector(Library.SampleCurve(Times, MakeRef(FRichCurve()), false)), (std::vector<float>{0.f, 0.f, 0.f}));

	FRichCurve One;
	// A single key makes the curve constant, so its time, 4, has no effect on the result.
	One.AddKey(4.f, 7.f);
	EXPECT_EQ(ToVector(Library.SampleCurve(Times, MakeRef(One), true)), (std::vector<float>{7.f}));
	EXPECT_TRUE(Log.Errors.IsEmpty());

	// A null curve is reported and sampled as a single 0. MakeCurveFromAsset reports the same text
	// and returns a null reference, hence two errors.
	EXPECT_EQ(ToVector(Library.SampleCurve(Times, FVoxelRuntimeCurveRef(), true)), (std::vector<float>{0.f}));
	EXPECT_FALSE(Library.MakeCurveFromAsset(FVoxelCurveRef()).Curve.IsValid());
	ASSERT_EQ(Log.Errors.Num(), 2);
	EXPECT_EQ(Log.Errors[0], TEXT("Test Node: Curve is null"));
	EXPECT_EQ(Log.Errors[1], TEXT("Test Node: Curve is null"));
}

TEST(VoxelCurveFunctionLibrary, AssetCurvesAreSharedAndBuilt)
{
	UCurveFloat* Asset = NewObject<UCurveFloat>(GetTransientPackage(), FName(TEXT("LibraryCurve")));
	Asset->FloatCurve.AddKey(0.f, 2.f);
	Asset->FloatCurve.AddKey(10.f, 4.f);
	// Converting the same asset twice must give the same runtime curve, so that its readers share
	// one dependency.
	FVoxelCurveRefPinType PinType;
	const FVoxelCurveRef First = PinType.MakeStructValue(Asset).Get<FVoxelCurveRef>();
	const FVoxelCurveRef Second = PinType.MakeStructValue(Asset).Get<FVoxelCurveRef>();
	EXPECT_EQ(First.Curve, Second.Curve);
	ASSERT_TRUE(First.Curve.IsValid());
	EXPECT_EQ(First.Curve->Dependency->GetName(), TEXT("Curve LibraryCurve"));

	const FVoxelRuntimeCurveRef Ref = GetLibrary().MakeCurveFromAsset(First);
	EXPECT_EQ(Ref.Curve, First.Curve);
	// Halfway between (0, 2) and (10, 4) the line is at 3. The asset's keys were therefore built
	// during the conversion, with no SetCurve call here.
	EXPECT_EQ(ToVector(GetLibrary().SampleCurve(Floats({5.f}), Ref, true)), (std::vector<float>{3.f}));
}

TEST(VoxelCurveFunctionLibrary, BothPathsAgree)
{
	FMessageLog Log;
	UVoxelCurveFunctionLibrary& Library = GetLibrary();
	UFunction* Sample = UVoxelCurveFunctionLibrary::StaticClass()->FindFunctionByName(TEXT("SampleCurve"));
	UFunction* MakeFromAsset = UVoxelCurveFunctionLibrary::StaticClass()->FindFunctionByName(TEXT("MakeCurveFromAsset"));
	ASSERT_NE(Sample, nullptr);
	ASSERT_NE(MakeFromAsset, nullptr);

	FRichCurve Cubic = MakeCurve(ERichCurveInterpMode::RCIM_Cubic, ERichCurveExtrapolation::RCCE_Linear, ERichCurveExtrapolation::RCCE_Cycle);
	Cubic.Keys[0].LeaveTangent = 1.5f;
	FRichCurve One;
	One.AddKey(1.f, 5.f);
	// Covers a supported curve, one the fast path refuses because it cycles, a single key, no keys
	// and null.
	const FVoxelRuntimeCurveRef Curves[] = {
		MakeRef(MakeCurve(ERichCurveInterpMode::RCIM_Linear, ERichCurveExtrapolation::RCCE_Constant, ERichCurveExtrapolation::RCCE_Linear)),
		MakeRef(Cubic), MakeRef(One), MakeRef(FRichCurve()), FVoxelRuntimeCurveRef()};
	// Several times, a single time and a default-constructed buffer.
	const FVoxelFloatBuffer Values[] = {Floats({-3.f, 0.f, 0.4f, 1.f, 7.f}), Floats({0.5f}), FVoxelFloatBuffer()};
	for (const FVoxelRuntimeCurveRef& Curve : Curves)
	{
		for (const FVoxelFloatBuffer& Value : Values)
		{
			for (const bool bFast : {false, true})
			{
				// Make is given an rvalue, while Value is const and needed again for the next
				// round, so a copy is moved in.
				FVoxelFloatBuffer Copy = Value;
				ExpectBothPathsAgree(Library, *Sample, &GetTestNode(),
					{FVoxelRuntimePinValue::Make(MoveTemp(Copy)), FVoxelRuntimePinValue::Make(Curve), FVoxelRuntimePinValue::Make(bFast)});
			}
		}
	}
	// Compared first with a null curve, then with a real one.
	FVoxelCurveRef Asset;
	ExpectBothPathsAgree(Library, *MakeFromAsset, &GetTestNode(), {FVoxelRuntimePinValue::Make(Asset)});
	Asset.Curve = Curves[0].Curve;
	ExpectBothPathsAgree(Library, *MakeFromAsset, &GetTestNode(), {FVoxelRuntimePinValue::Make(Asset)});
}

TEST(VoxelCurveFunctionLibrary, ExactPathExtrapolatesAndWeighsTangents)
{
	using ERCE = ERichCurveExtrapolation;
	const UVoxelCurveFunctionLibrary& Library = GetLibrary();
	// Traced by row: 2.25 cycles to 0.25; with offset, two passes each add 1, giving 2.25. When
	// oscillating, the second pass runs backwards, so 1.25 gives 1 - 0.25 = 0.75, and the third
	// runs forwards, so 2.25 gives 0.25.
	struct FCase
	{
		const char* Name;
		ERCE Post;
		float Time;
		float Value;
	};
	// Keys (0, 0) and (1, 1), linear.
	const FCase Cases[] = {
		{"cycle", ERCE::RCCE_Cycle, 2.25f, 0.25f},
		{"cycle with offset", ERCE::RCCE_CycleWithOffset, 2.25f, 2.25f},
		{"oscillate", ERCE::RCCE_Oscillate, 1.25f, 0.75f},
		{"oscillate even", ERCE::RCCE_Oscillate, 2.25f, 0.25f},
		{"none holds the last value", ERCE::RCCE_None, 3.f, 1.f},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		const FVoxelRuntimeCurveRef Curve = MakeRef(MakeCurve(ERichCurveInterpMode::RCIM_Linear, ERCE::RCCE_Constant, Case.Post));
		// The exact path is required, since the fast one refuses cycling and oscillating curves.
		const FVoxelFloatBuffer Result = Library.SampleCurve(Floats({Case.Time}), Curve, false);
		ASSERT_EQ(Result.Num(), 1);
		EXPECT_NEAR(Result[0], Case.Value, 1e-5);
	}

	// Weights equal to the handle lengths of unweighted tangents give the same curve; a longer
	// leave handle pulls the curve towards its tangent.
	FRichCurve Cubic = MakeCurve(ERichCurveInterpMode::RCIM_Cubic, ERCE::RCCE_Constant, ERCE::RCCE_Constant);
	Cubic.Keys[0].LeaveTangent = 2.f;
	Cubic.Keys[1].ArriveTangent = 0.5f;
	FRichCurve Weighted = Cubic;
	Weighted.Keys[0].TangentWeightMode = ERichCurveTangentWeightMode::RCTWM_WeightedLeave;
	// The leave tangent is 2 over a key distance of 1, so the handle is a third of the vector (1,
	// 2): sqrt(5) / 3, about 0.745. Changing the tangent means changing this weight too.
	Weighted.Keys[0].LeaveTangentWeight = std::sqrt(1.f + 4.f) / 3.f;
	const FVoxelFloatBuffer Times = Floats({0.2f, 0.5f, 0.8f});
	const std::vector<float> Plain = ToVector(Library.SampleCurve(Times, MakeRef(Cubic), false));
	const std::vector<float> Same = ToVector(Library.SampleCurve(Times, MakeRef(Weighted), false));
	// Only the handle's length doubles, to about 1.49; its direction stays.
	Weighted.Keys[0].LeaveTangentWeight *= 2.f;
	const std::vector<float> Pulled = ToVector(Library.SampleCurve(Times, MakeRef(Weighted), false));
	for (int32 Index = 0; Index < 3; Index++)
	{
		SCOPED_TRACE(Index);
		EXPECT_NEAR(Same[Index], Plain[Index], 1e-5);
		EXPECT_GT(Pulled[Index], Plain[Index]);
	}
}

// Both paths record the curve in the query's dependency collector, so that a changed curve
// evaluates the graph again.
TEST(VoxelCurveFunctionLibrary, SamplingRecordsTheCurvesDependency)
{
	const FVoxelRuntimeCurveRef Ref = MakeRef(MakeCurve(ERichCurveInterpMode::RCIM_Linear, ERichCurveExtrapolation::RCCE_Constant, ERichCurveExtrapolation::RCCE_Constant));
	for (const bool bFast : {true, false})
	{
		VoxelRuntimeTest::FEmptyEnvironment Empty;
		// A new collector for each pass, so a dependency recorded by the fast path cannot satisfy
		// the check on the exact path.
		FVoxelDependencyCollector Collector(TEXT("SampleCurve"));
		FVoxelGraphContext Context(*Empty.Environment, Empty.CompiledTerminalGraph, Collector);
		// Query points into this pass's Context, which ends with the pass. Setting it on the
		// shared object of GetLibrary would leave a dangling pointer there for other tests.
		UVoxelCurveFunctionLibrary* Library = NewObject<UVoxelCurveFunctionLibrary>();
		Library->Query = &Context.MakeQuery();
		EXPECT_EQ(ToVector(Library->SampleCurve(Floats({-5.f, 0.25f, 2.f}), Ref, bFast)), (std::vector<float>{0.f, 0.25f, 1.f}));
		EXPECT_EQ(Collector.NumDependencies(), 1) << bFast;
	}
}
