/*
 * Checks the compute-node kernels on each instantiated target by holding them against scalar
 * references written in this unit. Most tests pair a reference with a random input generator
 * through NodeCase or NodeCases and hand the result to CheckElementwiseKernel, then pin
 * hand-worked values through Call or CallMany, so that an error shared by kernel and reference
 * still shows up. A reference has to repeat the kernel's order of operations, not just its
 * mathematics, because results are compared to the last bit; bFused selects between the fused and
 * the separately rounded multiply-add. Cases whose NaN payloads are not fixed turn bExactNaN off
 * before they run. GetParam() supplies the target, and the tests share no mutable state.
 */
#include "Kernels/VoxelComputeNodeClampKernels.h"
#include "Kernels/VoxelComputeNodeComparisonKernels.h"
#include "Kernels/VoxelComputeNodeLerpKernels.h"
#include "Kernels/VoxelComputeNodeLogicKernels.h"
#include "Kernels/VoxelComputeNodeRoundingKernels.h"
#include "Kernels/VoxelComputeNodeMiscellaneousKernels.h"
#include "Kernels/VoxelComputeNodeInterpolateKernels.h"
#include "VoxelComputeNodeKernelTest.h"
#include "References/VoxelKernelReference.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
	// The operand order fixes the NaN and signed-zero results, so neither comparison can be
	// swapped or replaced by std::min or std::max. A failed comparison picks the bound: a NaN
	// Value fails Value > Lo and becomes Lo, and a NaN Low fails Low < Hi and becomes Hi. With Lo
	// above Hi the answer is Hi: Value 3 in [5, 1] gives Low 5, then 1. Clamps inside other
	// references reuse this, so they send NaN to 0 for the range [0, 1].
	template <typename T>
	T ClampReference(const T Value, const T Lo, const T Hi)
	{
		const T Low = Value > Lo ? Value : Lo;
		return Low < Hi ? Low : Hi;
	}
}

// ---------------------------------------------------------------------------------------------------------------
// The frame, seen through the simplest kernels

TEST_P(FComputeNodeKernelTest, FlagAndBoolBytesReadOnlyBitZero)
{
	// AND shows which elements were read, since its other operand is all ones. With flag 0x02 a
	// kernel testing the whole byte for non-zero would repeat element 0 and return 1, 1, 1 instead
	// of 1, 0, 1. With flag 0x03 the input holds a single element, so reading index 1 would leave
	// the array.
	const auto And = VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_BooleanAND);
	// OR separates bit 0 from plain non-zero tests: the last pair, 0xFE and 2, has bits set in
	// both bytes but bit 0 in neither, so the result is 0.
	const auto Or = VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_BooleanOR);
	// A flag of 0x02 is not constant: all three elements are read.
	EXPECT_EQ((Call<uint8>(And, 3, Varying<uint8>({1, 1, 1}), std::pair<std::vector<uint8>, uint8>({1, 0, 1}, 0x02))), (std::vector<uint8>{1, 0, 1}));
	// A flag of 0x03 is constant: element 0 stands for every index.
	EXPECT_EQ((Call<uint8>(And, 3, Varying<uint8>({1, 1, 1}), Constant<uint8>(0, 0x03))), (std::vector<uint8>{0, 0, 0}));
	// Bool bytes 2 read false, 3 and 255 true; results are exactly 0 or 1.
	EXPECT_EQ((Call<uint8>(Or, 4, Varying<uint8>({2, 3, 255, 0xFE}), Varying<uint8>({0, 0, 255, 2}))), (std::vector<uint8>{0, 1, 1, 0}));
}

// Builds the FVoxelInputBuffer records by hand instead of using Call, because the output must be
// longer than Num for the canary to exist. The sizes lie on both sides of one step and in the tail
// after two full ones. Should Lanes() be 1, the second size is 0 and the expectations still hold,
// with nothing counted and the canary intact.
TEST_P(FComputeNodeKernelTest, PartialStepWritesOnlyItsActiveElements)
{
	// Outputs one element longer than Num, each with a canary byte the kernel must leave alone.
	for (const int32 Num : {1, Lanes() - 1, Lanes() + 1, 2 * Lanes() + 5})
	{
		std::vector<uint8> Out(size_t(Num) + 1, 0xAA);
		// A constant input needs just one readable element, so the address of a single byte serves
		// for every Num.
		const uint8 A = 1;
		const std::vector<uint8> B(size_t(Num), 0xFF);
		const FVoxelInputBuffer Inputs[] = {{&A, 1}, {B.data(), 0}};
		void* const Outputs[] = {Out.data()};
		VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_BooleanOR).Get(GetParam())(Inputs, Outputs, Num);
		// Counts bytes equal to exactly 1. A kernel that passed the 0xFF input through, or wrote
		// an all-ones mask for true, would count 0 here. The canary is left out of the range and
		// checked by itself.
		EXPECT_EQ(std::count(Out.begin(), Out.end() - 1, 1), Num);
		EXPECT_EQ(Out.back(), 0xAA) << Num;
	}
	// Num <= 0 touches neither array: null pointers would fault.
	for (const int32 Num : {0, -5})
	{
		// Null for both the record array and the output array means the kernel has to test Num
		// before it loads even the first record. The negative count also catches a loop that
		// treats Num as unsigned.
		VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_BooleanAND).Get(GetParam())(nullptr, nullptr, Num);
	}
}

// ---------------------------------------------------------------------------------------------------------------
// Boolean and bit kernels

TEST_P(FComputeNodeKernelTest, BooleanKernelsMatchTheirTruthTables)
{
	struct FCase
	{
		const char* Name;
		TVoxelKernel<FComputeNodeKernel> Kernel;
		int32 NumIn;
		// Both operands arrive already reduced to bool. The one-input row keeps the same signature
		// and ignores B, so that all rows fit one table.
		uint8 (*Reference)(bool A, bool B);
	};
	const FCase Cases[] = {
		{"AND", VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_BooleanAND), 2, [](bool A, bool B) { return uint8(A && B); }},
		{"NAND", VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_BooleanNAND), 2, [](bool A, bool B) { return uint8(!(A && B)); }},
		{"OR", VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_BooleanOR), 2, [](bool A, bool B) { return uint8(A || B); }},
		{"NOR", VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_BooleanNOR), 2, [](bool A, bool B) { return uint8(!(A || B)); }},
		{"XOR", VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_BooleanXOR), 2, [](bool A, bool B) { return uint8(A != B); }},
		{"NOT", VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_BooleanNOT), 1, [](bool A, bool) { return uint8(!A); }},
	};
	for (const FCase& Case : Cases)
	{
		// Masks with 1 before the conversion to bool, because converting the byte itself would
		// make 2 true where the kernels read it as false. The NumIn test comes first so that In[1]
		// is not touched for NOT, whose case has a single input.
		const auto Reference = [Case](bool, const uint8* In) { return Case.Reference(In[0] & 1, Case.NumIn > 1 && (In[1] & 1)); };
		const auto Generate = [](std::mt19937& Random, int32) { return BoolByte(Random); };
		// NumIn is a run-time value in the table but a template argument of NodeCase, hence one
		// branch for each input count. A kernel with three inputs would need its own branch.
		if (Case.NumIn == 1)
		{
			CheckElementwiseKernel(NodeCase<uint8, uint8, 1>(Case.Name, Case.Kernel, Reference, Generate), GetParam());
		}
		else
		{
			CheckElementwiseKernel(NodeCase<uint8, uint8, 2>(Case.Name, Case.Kernel, Reference, Generate), GetParam());
		}
	}
}

TEST_P(FComputeNodeKernelTest, BitwiseAndShiftKernels)
{
	struct FCase
	{
		const char* Name;
		TVoxelKernel<FComputeNodeKernel> Kernel;
		int32 NumIn;
		int32 (*Reference)(int32 A, int32 B);
	};
	// Both shift references clamp the count to 0..31 before shifting, because C++ leaves a count
	// outside that range undefined: a count of 40 becomes 31 and -3 becomes 0. LeftShift works on
	// the uint32 bits and converts back, while RightShift stays signed so that the sign bit is
	// copied in.
	const FCase Cases[] = {
		{"And", VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Bitwise_And), 2, [](int32 A, int32 B) { return A & B; }},
		{"Or", VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Bitwise_Or), 2, [](int32 A, int32 B) { return A | B; }},
		{"Xor", VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Bitwise_Xor), 2, [](int32 A, int32 B) { return A ^ B; }},
		{"Not", VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Bitwise_Not), 1, [](int32 A, int32) { return ~A; }},
		{"LeftShift", VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_LeftShift), 2, [](int32 V, int32 S) { return int32(uint32(V) << (S < 0 ? 0 : S > 31 ? 31 : S)); }},
		{"RightShift", VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_RightShift), 2, [](int32 V, int32 S) { return V >> (S < 0 ? 0 : S > 31 ? 31 : S); }},
	};
	for (const FCase& Case : Cases)
	{
		// Passes 0 for the absent second operand of Not instead of reading past its single input.
		// Input 1 is the shift count in the shift rows, and half of its draws lie in -20..59,
		// which covers counts below, inside and just above the clamp range; the bitwise rows draw
		// from the same generator.
		const auto Reference = [Case](bool, const int32* In) { return Case.Reference(In[0], Case.NumIn > 1 ? In[1] : 0); };
		// Shift counts around and far beyond the clamp.
		const auto Generate = [](std::mt19937& Random, const int32 Input) { return Input == 1 && Random() % 2 ? int32(Random() % 80) - 20 : Number<int32>(Random); };
		if (Case.NumIn == 1)
		{
			CheckElementwiseKernel(NodeCase<int32, int32, 1>(Case.Name, Case.Kernel, Reference, Generate), GetParam());
		}
		else
		{
			CheckElementwiseKernel(NodeCase<int32, int32, 2>(Case.Name, Case.Kernel, Reference, Generate), GetParam());
		}
	}

	struct FShift
	{
		bool bLeft;
		int32 Value;
		int32 Shift;
		int32 Expected;
	};
	// Each row separates the wanted rule from a likely wrong one. 6 shifted left by 31 gives 0
	// because only bit 0 could survive such a shift and 6 has it clear, while 3 shifted by 40
	// keeps its bit 0 and gives the sign bit. -7 shifted right by 1 gives -4, rounding down, where
	// a division by 2 would give -3.
	const FShift Shifts[] = {
		{true, 1, 32, int32(0x80000000u)}, // counts above 31 clamp to 31, never wrap to 0
		{true, 3, 40, int32(0x80000000u)},
		{true, 7, -3, 7},                  // negative counts clamp to 0
		{true, 1073741824, 1, int32(0x80000000u)},
		{true, 6, 31, 0},
		{false, -5, 100, -1},              // arithmetic, not logical
		{false, 5, 100, 0},
		{false, -7, 1, -4},
		{false, int32(0x80000000u), 31, -1},
	};
	for (const FShift& Shift : Shifts)
	{
		const auto Kernel = Shift.bLeft ? VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_LeftShift) : VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_RightShift);
		EXPECT_EQ((Call<int32>(Kernel, 1, Constant<int32>(Shift.Value), Constant<int32>(Shift.Shift))), (std::vector<int32>{Shift.Expected}))
			<< Shift.Value << (Shift.bLeft ? " << " : " >> ") << Shift.Shift;
	}
}

TEST_P(FComputeNodeKernelTest, VoidAndFinitenessTests)
{
	// The same generator feeds all three kernels, and the modulus 9 must stay equal to the number
	// of entries in the table. FromBits builds the values from their bits, so that particular
	// patterns can be chosen. None of the three cases turns bExactNaN off, which is what makes
	// ReplaceVoid answer for the payload of the NaN it returns when both inputs are NaN.
	const auto Float = [](std::mt19937& Random, int32)
	{
		static const uint32 Bits[] = {0x7FC00000, 0xFFC00001, 0x7F800001, 0xFFFFFFFF, 0x7F800000, 0xFF800000, 0x80000000, 0x00000001, 0x7F7FFFFF};
		return Random() % 2 ? VoxelKernelReference::FromBits(Bits[Random() % 9]) : SpecialOrUniform(Random, 10.0f);
	};
	CheckElementwiseKernel(NodeCase<float, uint8, 1>("IsVoid", VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_IsVoid),
		[](bool, const float* In) { return uint8(std::isnan(In[0])); }, Float), GetParam());
	// A float is infinite or NaN exactly when its eight exponent bits are all set, so the
	// reference tests those bits and ignores sign and mantissa.
	CheckElementwiseKernel(NodeCase<float, uint8, 1>("IsFinite", VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_IsFinite),
		[](bool, const float* In) { return uint8((BitsOf(In[0]) & 0x7F800000) != 0x7F800000); }, Float), GetParam());
	// The chosen operand is copied bit for bit: -0, infinities and NaN payloads included.
	CheckElementwiseKernel(NodeCase<float, float, 2>("ReplaceVoid", VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_ReplaceVoid),
		[](bool, const float* In) { return std::isnan(In[0]) ? In[1] : In[0]; }, Float), GetParam());
}

// ---------------------------------------------------------------------------------------------------------------
// Clamp, mapped range and comparisons

TEST_P(FComputeNodeKernelTest, ClampAppliesTheLowerBoundFirst)
{
	// One template serves as reference for all four element types. bExactNaN stays on for the
	// floating-point cases because a clamp hands back one of its three inputs rather than
	// computing a new value, so a NaN result must be the very NaN that went in as Max.
	CheckElementwiseKernel(NodeCase<float, float, 3>("Clamp_Float", VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Clamp_Float),
		[](bool, const float* In) { return ClampReference(In[0], In[1], In[2]); }, [](std::mt19937& R, int32) { return Number<float>(R); }), GetParam());
	CheckElementwiseKernel(NodeCase<double, double, 3>("Clamp_Double", VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Clamp_Double),
		[](bool, const double* In) { return ClampReference(In[0], In[1], In[2]); }, [](std::mt19937& R, int32) { return Number<double>(R); }), GetParam());
	CheckElementwiseKernel(NodeCase<int32, int32, 3>("Clamp_Int32", VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Clamp_Int32),
		[](bool, const int32* In) { return ClampReference(In[0], In[1], In[2]); }, [](std::mt19937& R, int32) { return Number<int32>(R); }), GetParam());
	CheckElementwiseKernel(NodeCase<int64, int64, 3>("Clamp_Int64", VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Clamp_Int64),
		[](bool, const int64* In) { return ClampReference(In[0], In[1], In[2]); }, [](std::mt19937& R, int32) { return Number<int64>(R); }), GetParam());

	const float NaN = std::numeric_limits<float>::quiet_NaN();
	const auto Clamp = VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Clamp_Float);
	struct FRow
	{
		float Value;
		float Min;
		float Max;
		float Expected;
	};
	// Traced through ClampReference: NaN in [1, 0] first becomes 1, then 1 < 0 fails and Max 0 is
	// returned. For -0 in [0, 1], -0 > 0 is false, so the result is the bound's +0. For 0 in [-1,
	// -0], 0 > -1 keeps the value, then 0 < -0 is false and the result is Max's -0.
	const FRow Rows[] = {
		{NaN, 0.0f, 1.0f, 0.0f},  // a NaN Value becomes the lower bound
		{NaN, 1.0f, 0.0f, 0.0f},  // ... and then Max when Min > Max
		{5.0f, NaN, 1.0f, 1.0f},  // a NaN Min gives Max for every Value
		{NaN, NaN, 1.0f, 1.0f},
		{-0.0f, 0.0f, 1.0f, 0.0f}, // equal values take the bound's sign
		{0.0f, -1.0f, -0.0f, -0.0f},
	};
	for (const FRow& Row : Rows)
	{
		const std::vector<float> Result = Call<float>(Clamp, 1, Constant(Row.Value), Constant(Row.Min), Constant(Row.Max));
		// Compares bits because -0 and +0 are equal under ==, which would let the last two rows
		// pass with the wrong sign.
		EXPECT_EQ(BitsOf(Result[0]), BitsOf(Row.Expected)) << Row.Value << " in [" << Row.Min << ", " << Row.Max << "]";
	}
	// The smallest int32 tells signed from unsigned comparison: read as unsigned, -5 would not be
	// below 5 and the second step would return 5.
	EXPECT_EQ((Call<int32>(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Clamp_Int32), 1, Constant<int32>(std::numeric_limits<int32>::min()), Constant<int32>(-5), Constant<int32>(5))),
		(std::vector<int32>{-5}));
}

TEST_P(FComputeNodeKernelTest, MappedRangeMatchesItsFormula)
{
	using VoxelKernelReference::Fma;
	// The inputs are Value, InMin, InMax, OutMin and OutMax in that order. The lambda is a
	// template so that the float and double cases each compute in their own precision throughout.
	const auto Mapped = []<typename T>(const bool bClamped, const bool bFused, const T* In)
	{
		T Alpha = (In[0] - In[1]) / (In[2] - In[1]);
		if (bClamped)
		{
			// Also settles the undefined ratio: 0 / 0 is NaN, ClampReference turns it into 0, and
			// the result is OutMin. The unclamped form lets the NaN through.
			Alpha = ClampReference(Alpha, T(0), T(1));
		}
		const T Rest = T(1) - Alpha;
		if (!bFused)
		{
			return In[3] * Rest + Alpha * In[4];
		}
		// The two forms fuse different products. The clamped one rounds In[3] * Rest first and
		// fuses Alpha * In[4]; the unclamped one rounds Alpha * In[4] and fuses Rest * In[3].
		// Merging them into one expression would change the last bit of some results and fail the
		// comparison on fused targets.
		return bClamped ? Fma(true, Alpha, In[4], In[3] * Rest) : Fma(true, Rest, In[3], Alpha * In[4]);
	};
	const auto FloatInput = [](std::mt19937& R, int32) { return Number<float>(R); };
	const auto DoubleInput = [](std::mt19937& R, int32) { return Number<double>(R); };
	// Results are NaN in many rows: any NaN matches there, the harness compares the others bit for bit.
	auto ClampedFloat = NodeCase<float, float, 5>("MappedRangeValueClamped_Float", VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_MappedRangeValueClamped_Float),
		[Mapped](bool bFused, const float* In) { return Mapped(true, bFused, In); }, FloatInput);
	auto UnclampedFloat = NodeCase<float, float, 5>("MappedRangeValueUnclamped_Float", VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_MappedRangeValueUnclamped_Float),
		[Mapped](bool bFused, const float* In) { return Mapped(false, bFused, In); }, FloatInput);
	auto ClampedDouble = NodeCase<double, double, 5>("MappedRangeValueClamped_Double", VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_MappedRangeValueClamped_Double),
		[Mapped](bool bFused, const double* In) { return Mapped(true, bFused, In); }, DoubleInput);
	auto UnclampedDouble = NodeCase<double, double, 5>("MappedRangeValueUnclamped_Double", VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_MappedRangeValueUnclamped_Double),
		[Mapped](bool bFused, const double* In) { return Mapped(false, bFused, In); }, DoubleInput);
	// The float and double cases are different types, so their pointers cannot share one
	// initializer list and the loop is written twice. The flag has to be cleared before the check,
	// as the check reads it from the case.
	for (auto* Case : {&ClampedFloat, &UnclampedFloat})
	{
		Case->bExactNaN = false;
		CheckElementwiseKernel(*Case, GetParam());
	}
	for (auto* Case : {&ClampedDouble, &UnclampedDouble})
	{
		Case->bExactNaN = false;
		CheckElementwiseKernel(*Case, GetParam());
	}

	// Double precision throughout: 1 in [0, 3] maps to the double nearest one third.
	const auto Third = Call<double>(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_MappedRangeValueClamped_Double), 1,
		Constant(1.0), Constant(0.0), Constant(3.0), Constant(0.0), Constant(1.0));
	EXPECT_EQ(Third[0], 1.0 / 3.0);
	// Equal input bounds: a zero range gives an infinite t, clamped to OutMax above and OutMin at or below.
	const auto Equal = Call<float>(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_MappedRangeValueClamped_Float), 3,
		Varying<float>({6.0f, 5.0f, 4.0f}), Constant(5.0f), Constant(5.0f), Constant(-1.0f), Constant(1.0f));
	// Element by element: 1 / 0 is +infinity and clamps to 1, giving OutMax; 0 / 0 is NaN and
	// becomes 0; -1 / 0 is -infinity and clamps to 0. The last two therefore give OutMin.
	EXPECT_EQ(Equal, (std::vector<float>{1.0f, -1.0f, -1.0f}));
}

TEST_P(FComputeNodeKernelTest, ComparisonsAreOrderedAndSigned)
{
	struct FRelation
	{
		const char* Name;
		// Ordered Double, Float, Int32, Int64. The checks below index the array by these
		// positions, so a new row has to keep the order.
		TVoxelKernel<FComputeNodeKernel> Kernels[4];
		// A mask of 1 for less, 2 for equal and 4 for greater. GreaterEqual is 4 + 2 = 6 and
		// LessEqual is 1 + 2 = 3.
		int32 Bits; // which of <, ==, > makes the relation true
	};
	const FRelation Relations[] = {
		{"Greater", {VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Greater_Double), VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Greater_Float), VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Greater_Int32), VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Greater_Int64)}, 4},
		{"GreaterEqual", {VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_GreaterEqual_Double), VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_GreaterEqual_Float), VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_GreaterEqual_Int32), VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_GreaterEqual_Int64)}, 6},
		{"Less", {VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Less_Double), VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Less_Float), VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Less_Int32), VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Less_Int64)}, 1},
		{"LessEqual", {VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_LessEqual_Double), VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_LessEqual_Float), VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_LessEqual_Int32), VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_LessEqual_Int64)}, 3},
	};
	for (const FRelation& Relation : Relations)
	{
		const int32 Bits = Relation.Bits;
		// The reference never uses a relational operator: NaN is unordered, so none of the three bits holds.
		const auto Reference = [Bits]<typename T>(bool, const T* In)
		{
			// At most one of the three outcomes holds for a pair, so Order is a single bit or 0.
			// For 2 and 2 it is 2, which the masks 6 and 3 accept and the masks 4 and 1 reject.
			// With a NaN on either side it is 0, and no mask accepts that.
			const int32 Order = In[0] < In[1] ? 1 : In[0] == In[1] ? 2 : In[0] > In[1] ? 4 : 0;
			return uint8((Order & Bits) != 0);
		};
		const std::string Name = Relation.Name;
		CheckElementwiseKernel(NodeCase<double, uint8, 2>(Name + "_Double", Relation.Kernels[0], Reference, [](std::mt19937& R, int32) { return Number<double>(R); }), GetParam());
		CheckElementwiseKernel(NodeCase<float, uint8, 2>(Name + "_Float", Relation.Kernels[1], Reference, [](std::mt19937& R, int32) { return Number<float>(R); }), GetParam());
		CheckElementwiseKernel(NodeCase<int32, uint8, 2>(Name + "_Int32", Relation.Kernels[2], Reference, [](std::mt19937& R, int32) { return Number<int32>(R); }), GetParam());
		CheckElementwiseKernel(NodeCase<int64, uint8, 2>(Name + "_Int64", Relation.Kernels[3], Reference, [](std::mt19937& R, int32) { return Number<int64>(R); }), GetParam());
	}
	// Int64 values a double cannot tell apart.
	EXPECT_EQ((Call<uint8>(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Greater_Int64), 1, Constant<int64>(9007199254740993), Constant<int64>(9007199254740992))),
		(std::vector<uint8>{1}));
}

// ---------------------------------------------------------------------------------------------------------------
// Rounding

namespace
{
	// The enumerators are spelled exactly like the operation part of the kernel names, because
	// VOXEL_CHECK_ROUNDINGS pastes one token into both.
	enum class ERounding
	{
		Ceil,
		Floor,
		Round,
	};

	// Rounds within the floating type; a conversion to an integer is a separate, later step in
	// IntegerReference. nearbyint follows the thread's current rounding mode, so the Round cases
	// rely on nobody having changed it: under the default, 2.5 gives 2 and 1.5 gives 2.
	template <typename T>
	T RoundReference(const ERounding Rounding, const T Value)
	{
		switch (Rounding)
		{
		case ERounding::Ceil: return std::ceil(Value);
		case ERounding::Floor: return std::floor(Value);
		default: return std::nearbyint(Value); // the default mode: ties to even
		}
	}

	// The most negative value for NaN and for everything outside the type, positive overflow included.
	template <typename TOut, typename T>
	TOut IntegerReference(const T Integral)
	{
		// Two to the number of value bits: 2^31 for int32 and 2^63 for int64. A power of two is
		// exact in both float and double, whereas the largest int32 is not representable in float
		// and would round up to 2^31.
		const T Limit = std::ldexp(T(1), std::numeric_limits<TOut>::digits);
		// Written as a negated range test so that NaN, which fails both comparisons, takes this
		// branch too. The lower end is included and the upper excluded: -2147483648 converts
		// normally and 2147483648 does not. Converting an out-of-range value with a cast would be
		// undefined, so the test must come before the cast.
		if (!(Integral >= -Limit && Integral < Limit))
		{
			return std::numeric_limits<TOut>::min();
		}
		return TOut(Integral);
	}

	// Runs one kernel against the chosen rounding mode. TIn and TOut select the reference: a
	// floating output is compared with the rounded value itself, an integer output with that value
	// after IntegerReference.
	template <typename TIn, typename TOut>
	void CheckRounding(const char* Name, const ERounding Rounding, const TVoxelKernel<FComputeNodeKernel>& Kernel, const EVoxelKernelTarget Target)
	{
		const auto Generate = [](std::mt19937& Random, int32) -> TIn
		{
			// Ties, values next to a tie and values around the integer limits. The cast to TIn
			// matters: 2147483646.5 is exact as a double and fits int32 after rounding, but as a
			// float it becomes 2147483648 and tests the out-of-range path instead. The modulus 14
			// below must match the number of entries.
			static const TIn Specials[] = {TIn(0.5), TIn(1.5), TIn(2.5), TIn(-0.5), TIn(-2.5), TIn(0.49999997f), TIn(8388609.0f), TIn(2147483646.5),
				TIn(2147483647.25), TIn(-2147483648.5), TIn(2147483648.0), TIn(9.3e18), TIn(-9.3e18), TIn(1e30)};
			if (Random() % 3 == 0)
			{
				return Specials[Random() % 14];
			}
			if (Random() % 2)
			{
				// Quarter steps from -8 to 7.75, so that exact halves turn up often, with even and
				// odd neighbours and both signs.
				return TIn(int32(Random() % 64) - 32) * TIn(0.25);
			}
			return TIn(SpecialOrUniform(Random, 3e9f));
		};
		auto Case = NodeCase<TIn, TOut, 1>(Name, Kernel, [Rounding](bool, const TIn* In)
		{
			const TIn Integral = RoundReference(Rounding, In[0]);
			if constexpr (std::is_floating_point_v<TOut>)
			{
				return Integral;
			}
			else
			{
				return IntegerReference<TOut>(Integral);
			}
		}, Generate);
		Case.bExactNaN = false;
		CheckElementwiseKernel(Case, Target);
	}
}

TEST_P(FComputeNodeKernelTest, RoundingKernelsGiveTheirIntegralValues)
{
// One token yields the case name, the enumerator and the kernel name, for all six pairs of input
// and output type. The macro is undefined again right after its three uses.
#define VOXEL_CHECK_ROUNDINGS(Operation) \
	CheckRounding<double, double>(#Operation "_DoubleToDouble", ERounding::Operation, VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_##Operation##_DoubleToDouble), GetParam()); \
	CheckRounding<double, int32>(#Operation "_DoubleToInt32", ERounding::Operation, VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_##Operation##_DoubleToInt32), GetParam()); \
	CheckRounding<double, int64>(#Operation "_DoubleToInt64", ERounding::Operation, VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_##Operation##_DoubleToInt64), GetParam()); \
	CheckRounding<float, float>(#Operation "_FloatToFloat", ERounding::Operation, VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_##Operation##_FloatToFloat), GetParam()); \
	CheckRounding<float, int32>(#Operation "_FloatToInt32", ERounding::Operation, VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_##Operation##_FloatToInt32), GetParam()); \
	CheckRounding<float, int64>(#Operation "_FloatToInt64", ERounding::Operation, VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_##Operation##_FloatToInt64), GetParam());
	VOXEL_CHECK_ROUNDINGS(Ceil)
	VOXEL_CHECK_ROUNDINGS(Floor)
	VOXEL_CHECK_ROUNDINGS(Round)
#undef VOXEL_CHECK_ROUNDINGS

	// The worked values, independent of the reference above.
	const auto RoundF = VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Round_FloatToFloat);
	// Values that break the shortcut floor(x + 0.5). For 0.49999997 the float sum already rounds
	// up to 1, so the shortcut gives 1 instead of 0. For 8388609, where neighbouring floats are 1
	// apart, the sum rounds to 8388610 although the input was already integral.
	const std::vector<float> Rounded = Call<float>(RoundF, 5, Varying<float>({2.5f, -0.5f, 1.5f, 0.49999997f, 8388609.0f}));
	EXPECT_EQ(Rounded, (std::vector<float>{2.0f, -0.0f, 2.0f, 0.0f, 8388609.0f}));
	// The vector comparison above treats -0 and +0 as equal, so the sign of the rounded -0.5 needs
	// this separate check.
	EXPECT_TRUE(std::signbit(Rounded[1]));
	EXPECT_EQ(Call<int32>(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Round_DoubleToInt32), 1, Constant(2147483646.5)), std::vector<int32>{2147483646});
	// Ceil gives 2147483648, one above the largest int32, so the result is the most negative value
	// rather than a saturated maximum.
	EXPECT_EQ(Call<int32>(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Ceil_DoubleToInt32), 1, Constant(2147483647.25)), std::vector<int32>{std::numeric_limits<int32>::min()});
	EXPECT_EQ(Call<int64>(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Floor_FloatToInt64), 2, Varying<float>({std::numeric_limits<float>::infinity(), 1e19f})),
		(std::vector<int64>{std::numeric_limits<int64>::min(), std::numeric_limits<int64>::min()}));
}

// ---------------------------------------------------------------------------------------------------------------
// Lerp and SmoothStep

namespace
{
	// The inputs are A, B, T and the clamp flag. A NaN end is replaced by the other end before any
	// arithmetic, so T has no influence there; two NaN ends return B, which is NaN. A NaN T is not
	// replaced: it becomes 0 when the clamp bit is set and otherwise makes the result NaN.
	float LerpReference(const bool bFused, const float* In)
	{
		float T = In[2];
		if (int32(In[3]) & 1)
		{
			T = ClampReference(T, 0.0f, 1.0f);
		}
		if (std::isnan(In[0]))
		{
			return In[1];
		}
		if (std::isnan(In[1]))
		{
			return In[0];
		}
		// This product is rounded on its own for both kinds of target. The fused form then rounds
		// once more, while the other form rounds B * T before the addition, which is where the
		// last-bit difference comes from.
		const float P = In[0] * (1.0f - T);
		return bFused ? std::fma(T, In[1], P) : In[1] * T + P;
	}

	// Here A and B are the edges of the ramp, not output values, and the result stays between 0
	// and 1. The arithmetic has no fused variant, so the first parameter is ignored.
	float SmoothStepReference(bool, const float* In)
	{
		const float A = In[0];
		const float B = In[1];
		float T = In[2];
		if (int32(In[3]) & 1)
		{
			T = ClampReference(T, 0.0f, 1.0f);
		}
		if (std::isnan(A))
		{
			return B;
		}
		if (std::isnan(B))
		{
			return A;
		}
		// Both edge tests must precede the division. With A equal to B every ordered T is caught
		// by one of them, so the zero width is not divided by. A NaN T passes both and gives NaN.
		if (T < A)
		{
			return 0.0f;
		}
		if (B <= T)
		{
			return 1.0f;
		}
		const float U = (T - A) / (B - A);
		return (U * U) * (3.0f - 2.0f * U);
	}
}

TEST_P(FComputeNodeKernelTest, LerpAndSmoothStepMatchTheirFormulas)
{
	// Input 3 is the Clamp byte, per element or constant; 2 reads as not set.
	const auto Generate = [](std::mt19937& Random, const int32 Input) { return Input == 3 ? float(Random() % 4) : Number<float>(Random); };
	// The 3 names the input that NodeCases converts from float to bytes for the kernel. The
	// reference still sees the float and takes bit 0 of its integer value, so the generator must
	// produce whole numbers, here 0 to 3.
	auto Lerp = NodeCase<float, float, 4>("Lerp", VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Lerp), LerpReference, Generate, 3);
	auto SmoothStep = NodeCase<float, float, 4>("SmoothStep", VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_SmoothStep), SmoothStepReference, Generate, 3);
	Lerp.bExactNaN = false;
	SmoothStep.bExactNaN = false;
	CheckElementwiseKernel(Lerp, GetParam());
	CheckElementwiseKernel(SmoothStep, GetParam());

	// The worked last-bit difference between the two groups of targets.
	const std::vector<float> Tenth = Call<float>(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Lerp), 1, Constant(1.0f), Constant(3.0f), Constant(0.1f), Constant<uint8>(0));
	EXPECT_EQ(BitsOf(Tenth[0]), BitsOf(IsFused() ? std::nextafter(1.2f, 0.0f) : 1.2f));
	const float NaN = std::numeric_limits<float>::quiet_NaN();
	// The third element has a NaN T with the clamp bit set: T becomes 0 and the result is A, which
	// is 0. The first two take the end that is not NaN.
	EXPECT_EQ((Call<float>(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Lerp), 3, Varying<float>({NaN, 2.0f, 0.0f}), Varying<float>({5.0f, NaN, 10.0f}),
		Varying<float>({0.5f, 0.5f, NaN}), Constant<uint8>(1))), (std::vector<float>{5.0f, 2.0f, 0.0f}));
	// At 0.25 the polynomial gives 0.0625 * (3 - 0.5) = 0.15625. At 1 the upper edge test answers
	// before the polynomial is reached.
	EXPECT_EQ((Call<float>(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_SmoothStep), 3, Constant(0.0f), Constant(1.0f), Varying<float>({0.25f, 0.5f, 1.0f}), Constant<uint8>(0))),
		(std::vector<float>{0.15625f, 0.5f, 1.0f}));
}

// ---------------------------------------------------------------------------------------------------------------
// Interpolate

namespace
{
	using namespace VoxelKernelReference;

	// Scalar model of the Interpolate kernel for one element, holding the two end values and the
	// rounding kind. Evaluate picks the curve; Weight and InOut compute how far along it Alpha is,
	// and Lerp turns that into a value between A and B.
	struct FInterpolateReference
	{
		bool bFused;
		float A;
		float B;

		float Lerp(const float T) const
		{
			return Fma(bFused, B, T, A * (1.0f - T));
		}
		// Goes through Log and Exp instead of std::pow, since the kernel's special cases differ:
		// std::pow(0, 0) is 1, while the worked values further down require 0. Exp returns 0 for a
		// NaN argument, so a NaN exponent also gives 0.
		float Pow(const float C, const float E) const
		{
			return Exp(bFused, E * Log(bFused, C));
		}
		float SinusoidalArgument(const float Alpha) const
		{
			return (Alpha * 3.14159274f) * 0.5f;
		}
		// The types come in pairs, an ease-in curve followed by its ease-out partner: 3 and 4, 6
		// and 7, 9 and 10, 12 and 13. InOut depends on this adjacency. Only 6 and 7 use the
		// clamped C; the others take Alpha as it is, so 12 and 13 give NaN once the value under
		// the root turns negative.
		float Weight(const int32 Type, const float Alpha, const float E) const
		{
			const float C = Min(Max(Alpha, 0.0f), 1.0f);
			float S, Co;
			SinCos(bFused, SinusoidalArgument(Alpha), S, Co);
			switch (Type)
			{
			case 3: return 1.0f - Co;
			case 4: return S;
			case 6: return Pow(C, E);
			// The third argument of Exp asks for 1 - exp(x). For Alpha 0.25 and E 2 this is 1 -
			// 0.75^2 = 0.4375, matching the worked table.
			case 7: return Exp(bFused, E * Log(bFused, 1.0f - C), true);
			// 2^(10 * (Alpha - 1)). At Alpha 0 the formula alone would leave 2^-10, so that end is
			// set to exactly 0; type 10 does the same for its end at 1.
			case 9: return Alpha == 0.0f ? 0.0f : Exp(bFused, ((Alpha - 1.0f) * 10.0f) * 0.693147182f);
			case 10: return Alpha == 1.0f ? 1.0f : Exp(bFused, (Alpha * -10.0f) * 0.693147182f, true);
			case 12: return 1.0f - std::sqrt(Fma(bFused, -Alpha, Alpha, 1.0f));
			case 13: return std::sqrt(Fma(bFused, -(Alpha - 1.0f), Alpha - 1.0f, 1.0f));
			default: return NAN;
			}
		}
		// Joins two curves at Alpha 0.5: the lower half runs the ease-in curve at twice Alpha and
		// scales it to 0..0.5, the upper half runs its partner at 2 * Alpha - 1 and scales it to
		// 0.5..1. For InType 3 and Alpha 0.75 the partner at 0.5 gives 0.7071, and 0.5 * 0.7071 +
		// 0.5 = 0.8536. A NaN Alpha goes to the upper half.
		float InOut(const int32 InType, const float Alpha, const float E) const
		{
			if (Alpha < 0.5f)
			{
				const float W = Weight(InType, Alpha + Alpha, E);
				// The Fma with factor 0 looks like a no-op but is not: for an infinite W it
				// computes 0 times infinity, and the result becomes NaN. Reducing it to W would
				// alter those rows.
				return Lerp(0.5f * Fma(bFused, 0.0f, 1.0f - W, W));
			}
			const float W = Weight(InType + 1, Fma(bFused, 2.0f, Alpha, -1.0f), E);
			return Lerp(Fma(bFused, 0.5f, Fma(bFused, 0.0f, 1.0f - W, W), 0.5f));
		}
		float Evaluate(const int32 Type, const float Alpha, const float E, const int32 Steps) const
		{
			switch (Type)
			{
			case 0: return Lerp(Alpha);
			// SmoothStep treats A and B as edges for Alpha and returns a value in 0..1 that is not
			// interpolated between them, unlike the other valid types.
			case 1:
				if (Alpha < A)
				{
					return 0.0f;
				}
				if (B <= Alpha)
				{
					return 1.0f;
				}
				{
					const float X = (Alpha - A) / (B - A);
					return (X * X) * (3.0f - 2.0f * X);
				}
			case 2:
				// Fewer than two steps would make the divisor 0 or negative.
				if (Steps < 2 || Alpha <= 0.0f)
				{
					return A;
				}
				// Without this, Alpha 1 with 4 steps would give floor(4) / 3 and overshoot B.
				// Inside the range, Alpha 0.5 gives floor(2) / 3, two thirds of the way.
				if (Alpha >= 1.0f)
				{
					return B;
				}
				return Lerp(std::floor(Alpha * float(Steps)) / (float(Steps) - 1.0f));
			case 5: case 8: case 11: case 14: return InOut(Type - 2, Alpha, E);
			// Computes 1 - sqrt(1 - Alpha^2) as -D and weights A by D + 1. This equals
			// Lerp(Weight(12)) on paper but rounds differently. InOut for type 14 still uses the
			// Weight version.
			case 12:
			{
				const float D = std::sqrt(Fma(bFused, -Alpha, Alpha, 1.0f)) - 1.0f;
				return Fma(bFused, A, D + 1.0f, B * -D);
			}
			default: return Type < 15 ? Lerp(Weight(Type, Alpha, E)) : 0.0f;
			}
		}
	};

	// Input order is type, A, B, Alpha, exponent, step count. The type and the step count travel
	// as floats through the harness and are converted back here, matching the bytes and int32
	// words that NodeCases builds for the kernel.
	float InterpolateReference(const bool bFused, const float* In)
	{
		return FInterpolateReference{bFused, In[1], In[2]}.Evaluate(int32(In[0]), In[3], In[4], int32(In[5]));
	}

	// Inputs 0 and 5 must be whole numbers that fit a byte and an int32, because they are
	// converted for the kernel. One type in eight is outside 0..14, Alpha extends past both ends
	// of 0..1, and step counts run from -1 to 6 to reach the below-two rule.
	float InterpolateInput(std::mt19937& Random, const int32 Input)
	{
		switch (Input)
		{
		case 0:
		{
			static const float Invalid[] = {15.0f, 200.0f, 255.0f};
			return Random() % 8 == 0 ? Invalid[Random() % 3] : float(Random() % 15);
		}
		case 3:
			return Random() % 4 == 0 ? SpecialOrUniform(Random, 2.0f) : std::uniform_real_distribution<float>(-0.7f, 1.7f)(Random);
		case 4:
		{
			static const float Exponents[] = {2.0f, 0.0f, -1.0f, 0.5f, 3.0f, NAN, INFINITY};
			return Random() % 2 ? Exponents[Random() % 7] : SpecialOrUniform(Random, 4.0f);
		}
		case 5:
			return float(int32(Random() % 8) - 1);
		default:
			return Random() % 4 == 0 ? SpecialOrUniform(Random, 50.0f) : std::uniform_real_distribution<float>(-50.0f, 50.0f)(Random);
		}
	}
}

TEST_P(FComputeNodeKernelTest, InterpolateFollowsEachElementsCurve)
{
	auto Case = NodeCase<float, float, 6>("Interpolate", VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Interpolate), InterpolateReference, InterpolateInput, 0, 5);
	Case.bExactNaN = false;
	CheckElementwiseKernel(Case, GetParam());
	CheckElementwiseKernel(Case, GetParam(), 7);
}

TEST_P(FComputeNodeKernelTest, InterpolateWorkedValues)
{
	// A = 0, B = 1, Exp = 2, Steps = 4 at Alpha 0.25, 0.5 and 0.75, per curve.
	const float Expected[15][3] = {
		{0.25f, 0.5f, 0.75f},
		{0.15625f, 0.5f, 0.84375f},
		{1.0f / 3.0f, 2.0f / 3.0f, 1.0f},
		{0.07612050f, 0.29289323f, 0.61731660f},
		{0.38268343f, 0.70710677f, 0.92387956f},
		{0.14644662f, 0.5f, 0.85355341f},
		{0.0625f, 0.25f, 0.5625f},
		{0.4375f, 0.75f, 0.9375f},
		{0.125f, 0.5f, 0.875f},
		{0.00552427f, 0.03125f, 0.176776692f},
		{0.823223293f, 0.96875f, 0.994475722f},
		{0.015625f, 0.5f, 0.984375f},
		{0.03175414f, 0.13397461f, 0.33856219f},
		{0.66143781f, 0.86602539f, 0.96824586f},
		{0.06698731f, 0.5f, 0.93301272f},
	};
	const auto Kernel = VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Interpolate);
	// The row index of the table is the curve type, so a new curve has to be added at its own
	// position.
	for (uint8 Type = 0; Type < 15; Type++)
	{
		const std::vector<float> Result = Call<float>(Kernel, 3, Constant<uint8>(Type), Constant(0.0f), Constant(1.0f), Varying<float>({0.25f, 0.5f, 0.75f}), Constant(2.0f), Constant<int32>(4));
		for (int32 Index = 0; Index < 3; Index++)
		{
			EXPECT_NEAR(Result[Index], Expected[Type][Index], 3e-7f) << "type " << int32(Type) << " at " << Index;
		}
		// With A = 10, B = 20 every curve but SmoothStep ends exactly at A and B, and the in-out ones pass 15.
		if (Type != 1)
		{
			// Elements are in the order Alpha 0, 1, 0.5. The ends are compared exactly, which
			// depends on the explicit end cases in the step, exponential and similar curves.
			const std::vector<float> Ends = Call<float>(Kernel, 3, Constant<uint8>(Type), Constant(10.0f), Constant(20.0f), Varying<float>({0.0f, 1.0f, 0.5f}), Constant(2.0f), Constant<int32>(4));
			EXPECT_EQ(Ends[0], 10.0f) << int32(Type);
			EXPECT_EQ(Ends[1], 20.0f) << int32(Type);
			if (Type == 5 || Type == 8 || Type == 11 || Type == 14)
			{
				EXPECT_EQ(Ends[2], 15.0f) << int32(Type);
			}
		}
	}
	// Invalid types give +0 in the same step as valid ones, which keep their curves.
	const std::vector<float> Mixed = Call<float>(Kernel, 4, Varying<uint8>({15, 0, 200, 255}), Constant(3.0f), Constant(5.0f), Constant(0.5f), Constant(2.0f), Constant<int32>(4));
	EXPECT_EQ(Mixed, (std::vector<float>{0.0f, 4.0f, 0.0f, 0.0f}));
	// A result of -0 would have passed the comparison above.
	EXPECT_FALSE(std::signbit(Mixed[0]));
}

TEST_P(FComputeNodeKernelTest, LogarithmAndExponentialSpecialValues)
{
	const auto Kernel = VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Interpolate);
	// EaseIn with A = 0, B = 1 is pow(clamp01(Alpha), Exp): ln 1 = 0 exactly, 0 to any power is 0, a NaN power 0.
	const std::vector<float> Powers = Call<float>(Kernel, 6, Constant<uint8>(6), Constant(0.0f), Constant(1.0f),
		Varying<float>({1.0f, 0.0f, 0.0f, 0.0f, 0.25f, 0.5f}), Varying<float>({2.0f, 2.0f, 0.0f, -1.0f, -1.0f, NAN}), Constant<int32>(0));
	// The last three elements are 0 to the power -1, which is 0 and not infinity, 0.25 to the
	// power -1, which is 4, and a NaN exponent, which gives 0.
	EXPECT_EQ(Powers, (std::vector<float>{1.0f, 0.0f, 0.0f, 0.0f, 4.0f, 0.0f}));
	for (const bool bFused : {false, true})
	{
		// These lines test the reference itself, since the kernel's expected values rest on it.
		// Finite arguments past the largest float's logarithm overflow to infinity, yet an
		// infinite argument gives 0. exp(-87.4) is below the smallest normal float and gives 0
		// instead of a subnormal.
		EXPECT_EQ(Log(bFused, 1.0f), 0.0f);
		EXPECT_EQ(Exp(bFused, 88.73f), INFINITY);
		EXPECT_TRUE(std::isfinite(Exp(bFused, 88.72f)));
		EXPECT_EQ(Exp(bFused, INFINITY), 0.0f);
		EXPECT_EQ(Exp(bFused, NAN), 0.0f);
		EXPECT_EQ(Exp(bFused, -87.4f), 0.0f);
		EXPECT_EQ(Exp(bFused, 0.0f), 1.0f);
		EXPECT_EQ(Exp(bFused, 100.0f, true), -INFINITY);
	}
	// ExpoIn: exp((Alpha - 1) * 10 * ln 2) over A = 0, B = 1, so the exponential itself; +inf and NaN give 0.
	const std::vector<float> Expo = Call<float>(Kernel, 3, Constant<uint8>(9), Constant(0.0f), Constant(1.0f),
		Varying<float>({INFINITY, NAN, 1.0f}), Constant(2.0f), Constant<int32>(0));
	EXPECT_EQ(Expo, (std::vector<float>{0.0f, 0.0f, 1.0f}));
}

// ---------------------------------------------------------------------------------------------------------------
// Bilinear, distance to colour and rotations

TEST_P(FComputeNodeKernelTest, BilinearInterpolationAlongXThenY)
{
	auto Case = NodeCase<float, float, 6>("BilinearInterpolation", VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_BilinearInterpolation),
		[](const bool bFused, const float* In)
		{
			// Inputs 0 and 1 are the X and Y weights, 2 and 3 the corners of the first row, 4 and
			// 5 those of the second. Each row is blended along X before the two results are
			// blended along Y; the other order would round differently.
			const float SX = 1.0f - In[0];
			const float Y0 = Fma(bFused, In[2], SX, In[3] * In[0]);
			const float Y1 = Fma(bFused, In[4], SX, In[5] * In[0]);
			return Fma(bFused, Y0, 1.0f - In[1], Y1 * In[1]);
		},
		[](std::mt19937& R, int32) { return Number<float>(R); });
	Case.bExactNaN = false;
	CheckElementwiseKernel(Case, GetParam());

	const auto Kernel = VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_BilinearInterpolation);
	// The worked last-bit difference of the two groups of targets.
	const std::vector<float> Tenth = Call<float>(Kernel, 1, Constant(0.1f), Constant(0.0f), Constant(3.0f), Constant(1.0f), Constant(3.0f), Constant(1.0f));
	EXPECT_EQ(BitsOf(Tenth[0]), BitsOf(IsFused() ? 2.8f : std::nextafter(2.8f, 0.0f)));
	// No void rule: a NaN corner with weight 0 still gives NaN.
	EXPECT_TRUE(std::isnan(Call<float>(Kernel, 1, Constant(0.0f), Constant(0.0f), Constant(1.0f), Constant(2.0f), Constant(3.0f), Constant(NAN))[0]));
}

TEST_P(FComputeNodeKernelTest, DistanceToColorRamp)
{
	auto Case = NodeCases<float, float, 2, 4>("DistanceToColor", VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_DistanceToColor),
		[](const bool bFused, const float* In, float* Out)
		{
			const float X = In[0] / In[1];
			// Zero and NaN count as not positive and take -1. The factors of the three channels
			// are then 1.1, 1.4 and 1.7 instead of 0.9, 0.6 and 0.3, and nothing limits the colour
			// to 1.
			const float S = X > 0.0f ? 1.0f : -1.0f;
			const float F = 1.0f - Exp(bFused, std::abs(X) * -3.0f);
			float Sine, Cosine;
			SinCos(bFused, X * 150.0f, Sine, Cosine);
			// A NaN ratio reaches the colours through this term alone, because Exp turns NaN into
			// 0 and leaves F at 1.
			const float Bands = Fma(bFused, Cosine, 0.2f, 0.8f);
			const float Offsets[] = {0.1f, 0.4f, 0.7f};
			float Fade = 1.0f;
			if (std::abs(X) < 0.01f)
			{
				// Fades towards white near the zero line. At |X| 0.005, T and Fade are 0.5, so red
				// is half of about 0.0127 plus 0.5, or 0.5063. At exactly 0.01 the test above
				// fails and the unmixed colour remains.
				const float T = std::abs(X) / 0.01f;
				Fade = (3.0f - (T + T)) * (T * T);
			}
			const float M = 1.0f - Fade;
			for (int32 Channel = 0; Channel < 3; Channel++)
			{
				const float C = (Fma(bFused, S, -Offsets[Channel], 1.0f) * F) * Bands;
				Out[Channel] = Fade < 1.0f ? Fma(bFused, C, 1.0f - M, M) : C;
			}
			Out[3] = 1.0f;
		},
		[](std::mt19937& R, const int32 Input)
		{
			return Input == 1 ? (R() % 8 == 0 ? 0.0f : std::uniform_real_distribution<float>(0.5f, 4.0f)(R)) : R() % 4 == 0 ? SpecialOrUniform(R, 0.05f) : SpecialOrUniform(R, 40.0f);
		});
	Case.bExactNaN = false;
	CheckElementwiseKernel(Case, GetParam());

	struct FRow
	{
		float Distance;
		float Scale;
		float R, G, B;
		float Tolerance;
	};
	// The first row has tolerance 0: at distance 0 M is 1, the colour gets weight 0 and each
	// channel is exactly 1. The row 2 over -4 repeats the ratio -0.5, so the sign of Scale
	// matters.
	const FRow Rows[] = {
		{0.0f, 3.0f, 1.0f, 1.0f, 1.0f, 0.0f},
		{0.5f, 1.0f, 0.6882406f, 0.4588271f, 0.2294136f, 4e-6f},
		{-0.5f, 1.0f, 0.8411832f, 1.070597f, 1.30001f, 4e-6f},
		{2.0f, -4.0f, 0.8411832f, 1.070597f, 1.30001f, 4e-6f},
		{0.005f, 1.0f, 0.5063401f, 0.5042267f, 0.5021133f, 4e-6f},
		{0.01f, 1.0f, 0.02165549f, 0.014437f, 0.007218499f, 4e-6f},
		// The single reduction by pi/2 loses accuracy for the band angle 150 |x| far from 0.
		{100.0f, 1.0f, 0.6391519f, 0.4261013f, 0.2130507f, 2e-4f},
	};
	const auto Kernel = VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_DistanceToColor);
	for (const FRow& Row : Rows)
	{
		const auto Color = CallMany<float, 4>(Kernel, 1, Constant(Row.Distance), Constant(Row.Scale));
		EXPECT_NEAR(Color[0][0], Row.R, Row.Tolerance) << Row.Distance << " / " << Row.Scale;
		EXPECT_NEAR(Color[1][0], Row.G, Row.Tolerance) << Row.Distance << " / " << Row.Scale;
		EXPECT_NEAR(Color[2][0], Row.B, Row.Tolerance) << Row.Distance << " / " << Row.Scale;
		EXPECT_EQ(Color[3][0], 1.0f);
	}
	// Zero Scale and NaN give NaN colours, alpha 1; across a partial step every element is written.
	const int32 Num = Lanes() + 3;
	// Every element but index 1 has the same input, so its result must match element 0 bit for bit
	// whether a full or a partial step computed it. The NaN sits inside the run to show that it
	// does not spread to its neighbours.
	std::vector<float> Distances(size_t(Num), 0.25f);
	Distances[1] = NAN;
	const auto Color = CallMany<float, 4>(Kernel, Num, Varying(Distances), Constant(1.0f));
	for (int32 Index = 0; Index < Num; Index++)
	{
		EXPECT_EQ(std::isnan(Color[0][Index]), Index == 1) << Index;
		EXPECT_EQ(Color[3][Index], 1.0f);
		if (Index != 1)
		{
			EXPECT_EQ(BitsOf(Color[1][Index]), BitsOf(Color[1][0])) << Index;
		}
	}
	EXPECT_TRUE(std::isnan(CallMany<float, 4>(Kernel, 1, Constant(0.0f), Constant(0.0f))[2][0]));
}

TEST_P(FComputeNodeKernelTest, QuaternionFromEulerAndBack)
{
	// Pins Roll, Pitch, Yaw against the reference's Pitch, Yaw, Roll.
	auto Make = NodeCases<float, float, 3, 4>("MakeQuaternion", VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_MakeQuaternion),
		[](const bool bFused, const float* In, float* Out) { QuaternionFromEuler(bFused, In[1], In[2], In[0], Out); },
		[](std::mt19937& R, int32) { return R() % 8 == 0 ? SpecialOrUniform(R, 1000.0f) : std::uniform_real_distribution<float>(-720.0f, 720.0f)(R); });
	// The reference returns Pitch, Yaw, Roll and the pins expect Roll, Pitch, Yaw, hence the
	// reordering. The four components are drawn independently, so the input need not have unit
	// length, and kernel and reference must agree there too.
	auto Break = NodeCases<float, float, 4, 3>("BreakQuaternion", VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_BreakQuaternion),
		[](const bool bFused, const float* In, float* Out)
		{
			float Euler[3];
			EulerFromQuaternion(bFused, In[0], In[1], In[2], In[3], Euler);
			Out[0] = Euler[2];
			Out[1] = Euler[0];
			Out[2] = Euler[1];
		},
		[](std::mt19937& R, int32) { return R() % 8 == 0 ? SpecialOrUniform(R, 1.0f) : std::uniform_real_distribution<float>(-1.0f, 1.0f)(R); });
	Make.bExactNaN = false;
	Break.bExactNaN = false;
	CheckElementwiseKernel(Make, GetParam());
	CheckElementwiseKernel(Break, GetParam());

	const auto Q = CallMany<float, 4>(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_MakeQuaternion), 1, Constant(30.0f), Constant(45.0f), Constant(60.0f));
	const float Expected[] = {-0.0222600f, -0.4396797f, 0.3604234f, 0.8223632f};
	for (int32 Component = 0; Component < 4; Component++)
	{
		EXPECT_NEAR(Q[Component][0], Expected[Component], 1e-6f) << Component;
	}
	// Element 0 feeds the quaternion just built back in and must return the original angles;
	// element 1 is the degenerate orientation checked below.
	const auto Euler = CallMany<float, 3>(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_BreakQuaternion), 2,
		Varying<float>({Q[0][0], 0.5f}), Varying<float>({Q[1][0], 0.5f}), Varying<float>({Q[2][0], 0.5f}), Varying<float>({Q[3][0], -0.5f}));
	EXPECT_NEAR(Euler[0][0], 30.0f, 1e-4f);
	EXPECT_NEAR(Euler[1][0], 45.0f, 1e-4f);
	EXPECT_NEAR(Euler[2][0], 60.0f, 1e-4f);
	// (0.5, 0.5, 0.5, -0.5) meets atan2(0, 0) for Yaw and Roll: taken as 0, it gives Pitch 90, Yaw 0, Roll 90, the same rotation.
	EXPECT_EQ(Euler[0][1], 90.0f);
	EXPECT_EQ(Euler[1][1], 90.0f);
	EXPECT_EQ(Euler[2][1], 0.0f);
}

namespace
{
	struct FVector3
	{
		float X, Y, Z;
	};

	// A zero squared length stands for +Z, which also covers components so small that their
	// squares underflow. Finite components whose squares overflow give an infinite length, a
	// reciprocal of 0 and so a zero vector, not a unit one. NaN is not equal to 0 and carries
	// through.
	FVector3 NormalizeReference(const bool bFused, const FVector3 V)
	{
		const float L = Fma(bFused, V.Z, V.Z, Fma(bFused, V.X, V.X, V.Y * V.Y));
		if (L == 0.0f)
		{
			return {0.0f, 0.0f, 1.0f};
		}
		const float Inv = 1.0f / std::sqrt(L);
		return {V.X * Inv, V.Y * Inv, V.Z * Inv};
	}

	// The frame's rows from the direction, then the matrix-to-quaternion cases in their order.
	void RotationFromAxisReference(const bool bFused, const int32 Axis, const float* In, float* Out)
	{
		const FVector3 N = NormalizeReference(bFused, {In[0], In[1], In[2]});
		// The helper axis must not be nearly parallel to N, or the cross product below would
		// shrink towards zero and lose its direction. Hence X replaces Z when N is close to
		// vertical; a NaN N.Z fails the comparison and takes X as well.
		const FVector3 U = std::abs(N.Z) < FromBits(0x3F7FF972) ? FVector3{0.0f, 0.0f, 1.0f} : FVector3{1.0f, 0.0f, 0.0f};
		// S is U cross N, normalized, and T is N cross S, which needs no normalizing when N and S
		// are perpendicular unit vectors.
		const FVector3 S = NormalizeReference(bFused, {U.Y * N.Z - U.Z * N.Y, U.Z * N.X - U.X * N.Z, U.X * N.Y - U.Y * N.X});
		const FVector3 T = {Fma(bFused, N.Y, S.Z, -(N.Z * S.Y)), Fma(bFused, N.Z, S.X, -(N.X * S.Z)), Fma(bFused, N.X, S.Y, -(N.Y * S.X))};
		// Row Axis holds N and the others follow in cyclic order. Cyclic shifts keep the
		// handedness; swapping two rows would turn the rotation into a mirror image.
		const FVector3 Rows[3][3] = {{N, S, T}, {T, N, S}, {S, T, N}};
		float M[3][3];
		for (int32 Row = 0; Row < 3; Row++)
		{
			M[Row][0] = Rows[Axis][Row].X;
			M[Row][1] = Rows[Axis][Row].Y;
			M[Row][2] = Rows[Axis][Row].Z;
		}
		const float Trace = (M[0][0] + M[1][1]) + M[2][2];
		// For the chosen component, Value is four times its square: D is that component and H the
		// factor for the other three. Identity has trace 3, so Value is 4, D is 1 and H 0.25. D
		// comes from 1 / Inv rather than from a second square root, which may differ in the last
		// bit.
		const auto Root = [](const float Value, float& H, float& D)
		{
			const float Inv = 1.0f / std::sqrt(Value);
			H = Inv * 0.5f;
			D = (1.0f / Inv) * 0.5f;
		};
		float H, D;
		// Takes the W case only for a strictly positive trace; otherwise the largest diagonal
		// entry decides, with ties going to X, then Y. For a proper rotation this keeps the value
		// under the root at 1 or more, so the division stays well conditioned. NaN fails every
		// comparison and ends in the last case.
		if (0.0f < Trace)
		{
			Root(Trace + 1.0f, H, D);
			Out[0] = (M[1][2] - M[2][1]) * H, Out[1] = (M[2][0] - M[0][2]) * H, Out[2] = (M[0][1] - M[1][0]) * H, Out[3] = D;
		}
		else if (M[2][2] <= M[0][0] && M[1][1] <= M[0][0])
		{
			Root(((M[0][0] - M[1][1]) - M[2][2]) + 1.0f, H, D);
			Out[0] = D, Out[1] = (M[0][1] + M[1][0]) * H, Out[2] = (M[0][2] + M[2][0]) * H, Out[3] = (M[1][2] - M[2][1]) * H;
		}
		else if (M[2][2] <= M[1][1])
		{
			Root(((M[1][1] - M[2][2]) - M[0][0]) + 1.0f, H, D);
			Out[0] = (M[0][1] + M[1][0]) * H, Out[1] = D, Out[2] = (M[1][2] + M[2][1]) * H, Out[3] = (M[2][0] - M[0][2]) * H;
		}
		else
		{
			Root(((M[2][2] - M[0][0]) - M[1][1]) + 1.0f, H, D);
			Out[0] = (M[0][2] + M[2][0]) * H, Out[1] = (M[1][2] + M[2][1]) * H, Out[2] = D, Out[3] = (M[0][1] - M[1][0]) * H;
		}
	}
}

TEST_P(FComputeNodeKernelTest, RotationFromAxis)
{
	const char* Names[] = {"MakeRotationFromX", "MakeRotationFromY", "MakeRotationFromZ"};
	const TVoxelKernel<FComputeNodeKernel> Kernels[] = {VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_MakeRotationFromX),
		VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_MakeRotationFromY), VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_MakeRotationFromZ)};
	for (int32 Axis = 0; Axis < 3; Axis++)
	{
		auto Case = NodeCases<float, float, 3, 4>(Names[Axis], Kernels[Axis],
			[Axis](const bool bFused, const float* In, float* Out) { RotationFromAxisReference(bFused, Axis, In, Out); },
			// Axis-aligned and near-vertical directions next to ordinary ones.
			[](std::mt19937& R, const int32 Input) { return R() % 4 == 0 ? float(int32(R() % 3) - 1) : R() % 8 == 0 ? SpecialOrUniform(R, 2.0f) : (Input == 2 && R() % 2 ? 50.0f : 1.0f) * std::uniform_real_distribution<float>(-1.0f, 1.0f)(R); });
		Case.bExactNaN = false;
		CheckElementwiseKernel(Case, GetParam());
	}

	const float H = 0.70710677f;
	struct FRow
	{
		int32 Axis;
		float X, Y, Z;
		float Expected[4];
	};
	// For the 1e20 row N becomes the zero vector, S then falls back to +Z and T is zero, so the
	// matrix has a single 1 at row 1, column 2. The trace is 0, the X case applies, and both D and
	// H are 0.5, which gives (0.5, 0, 0, 0.5).
	const FRow Rows[] = {
		{0, 3.0f, 0.0f, 0.0f, {0.0f, 0.0f, 0.0f, 1.0f}},
		{0, -1.0f, 0.0f, 0.0f, {0.0f, 0.0f, 1.0f, 0.0f}},
		{0, 0.0f, -1.0f, 0.0f, {-0.0f, 0.0f, -H, H}},
		{0, 0.0f, 0.0f, 1.0f, {H, 0.0f, H, 0.0f}},
		{1, 0.0f, 1.0f, 0.0f, {0.0f, -H, -0.0f, H}},
		{1, 1.0f, 0.0f, 0.0f, {0.5f, 0.5f, 0.5f, -0.5f}}, // W negative: the sign is never flipped
		{2, 0.0f, 0.0f, 1.0f, {-0.0f, 0.0f, -H, H}},      // the reference axis is X here: a quarter turn
		{2, 1.0f, 0.0f, 0.0f, {0.5f, 0.5f, 0.5f, 0.5f}},  // trace exactly 0 is not positive
		{2, 0.0f, 0.0f, 0.0f, {-0.0f, 0.0f, -H, H}},      // a zero direction stands for +Z
		{0, 1e20f, 0.0f, 0.0f, {0.5f, 0.0f, 0.0f, 0.5f}}, // an overflowing squared length normalizes to zero
	};
	for (const FRow& Row : Rows)
	{
		const auto Q = CallMany<float, 4>(Kernels[Row.Axis], 1, Constant(Row.X), Constant(Row.Y), Constant(Row.Z));
		for (int32 Component = 0; Component < 4; Component++)
		{
			// Bits are compared, so the signs of the zeros in the table are part of the
			// expectation.
			EXPECT_EQ(BitsOf(Q[Component][0]), BitsOf(Row.Expected[Component])) << "axis " << Row.Axis << " of (" << Row.X << ", " << Row.Y << ", " << Row.Z << ") component " << Component;
		}
	}
	// (3, 0, 4) through the three kernels, and NaN in every output for a NaN or infinite component.
	const float General[3][4] = {{0.0f, -0.44721362f, 0.0f, 0.89442718f}, {0.22360681f, 0.67082036f, 0.67082042f, -0.22360681f}, {0.22360681f, 0.22360681f, 0.67082042f, 0.67082036f}};
	for (int32 Axis = 0; Axis < 3; Axis++)
	{
		const auto Q = CallMany<float, 4>(Kernels[Axis], 3, Varying<float>({3.0f, NAN, 0.0f}), Constant(0.0f), Varying<float>({4.0f, 0.0f, INFINITY}));
		for (int32 Component = 0; Component < 4; Component++)
		{
			EXPECT_NEAR(Q[Component][0], General[Axis][Component], 2e-7f) << Axis << " " << Component;
			// An infinite component makes the squared length infinite and its reciprocal 0, and
			// infinity times 0 is NaN. That NaN then spreads through the cross products to all
			// four outputs.
			EXPECT_TRUE(std::isnan(Q[Component][1]) && std::isnan(Q[Component][2])) << Axis << " " << Component;
		}
	}
	// The reference axis switches exactly at |Nz| = 0.9999 (0x3F7FF972): the next float below keeps +Z.
	const float Threshold = FromBits(0x3F7FF972);
	const float Below = std::nextafter(Threshold, 0.0f);
	const auto AtAndBelow = CallMany<float, 4>(Kernels[2], 2, Varying<float>({std::sqrt(1.0f - Threshold * Threshold), std::sqrt(1.0f - Below * Below)}),
		Constant(0.0f), Varying<float>({Threshold, Below}));
	// These directions have unit length up to a rounding that the square root absorbs, so Nz is the input's z.
	// The side axis flips across the switch: the rotation jumps by half a turn about the direction.
	float Jump = 0.0f;
	for (int32 Component = 0; Component < 4; Component++)
	{
		Jump = std::max(Jump, std::abs(AtAndBelow[Component][0] - AtAndBelow[Component][1]));
	}
	// Two unit quaternions half a turn apart are perpendicular, so their difference has length
	// sqrt(2) and at least one component differs by 0.707 or more. Without the switch, two
	// neighbouring directions would give nearly equal results.
	EXPECT_GT(Jump, 0.5f);
}

// Runs each test above once per kernel target, with KernelTargetName supplying the suffix. Without
// it the TEST_P bodies would have no parameter to run with.
INSTANTIATE_TEST_SUITE_P(Targets, FComputeNodeKernelTest, VOXEL_ALL_KERNEL_TARGETS, KernelTargetName);
