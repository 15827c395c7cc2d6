/*
 * Checks the arithmetic and nearly-equal node kernels, and how they and a vector kernel pick their
 * variant. Random inputs are run against the scalar references below, and rows of worked values
 * pin down wrapping, zero divisors, signed zeros and NaNs. These tests choose a variant explicitly
 * through the target parameter. The dispatch tests at the end call the plain kernel functions
 * instead, which choose by a level variable that each kernel source keeps; those tests overwrite
 * the variables, so they hold scoped guards around them.
 */
#include "Kernels/VoxelComputeNodeArithmeticKernels.h"
#include "Kernels/VoxelComputeNodeNearlyEqualKernels.h"
#include "Kernels/VoxelComputeNodeVectorKernels.h"
#include "VoxelComputeNodeKernelTest.h"
#include "Kernels/VoxelKernelDispatch.h"
#include "References/VoxelKernelReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <type_traits>

// Makes the level variables of the three kernel sources visible here, so that the dispatch tests
// can load and store them.
VOXEL_DECLARE_KERNEL_FILE_LEVEL(VoxelComputeNodeArithmetic)
VOXEL_DECLARE_KERNEL_FILE_LEVEL(VoxelComputeNodeNearlyEqual)
VOXEL_DECLARE_KERNEL_FILE_LEVEL(VoxelComputeNodeVector)

using VoxelKernelReference::FromBits;

namespace
{
	class FArithmeticKernelTest : public FComputeNodeKernelTest
	{
	};

	// What a float division by zero gives in place of infinity. It is finite, a little below the
	// largest float, and the worked values spell it as bits 0x7F7FC99E.
	constexpr float BigNumber = 3.3999999521443642e+38f;

	template <typename T>
	using TUnsigned = std::make_unsigned_t<T>;

	// Copying the bytes keeps the exact pattern, signalling NaNs included, and avoids reading an
	// integer through a double pointer, which the language does not allow.
	double DoubleFromBits(const uint64 Bits)
	{
		double Value;
		std::memcpy(&Value, &Bits, 8);
		return Value;
	}

	// The scalar definitions, one element at a time; integers wrap through their unsigned form.
	enum class EOperation
	{
		Add,
		Subtract,
		Multiply,
		Divide,
		Modulus,
		Min,
		Max,
	};

	// The type picks the rules at compile time. Floating-point types follow IEEE arithmetic apart
	// from the cases spelled out, and only the modulus depends on bFused. Integers wrap on
	// overflow and give 0 for a zero divisor.
	template <typename T>
	T BinaryReference(const EOperation Operation, const bool bFused, const T A, const T B)
	{
		if constexpr (std::is_floating_point_v<T>)
		{
			switch (Operation)
			{
			case EOperation::Add: return A + B;
			case EOperation::Subtract: return A - B;
			case EOperation::Multiply: return A * B;
			case EOperation::Divide:
				if constexpr (std::is_same_v<T, float>)
				{
					// Both zeros match, so the sign of the divisor is ignored and only A's sign
					// counts: 1 / -0 gives +BigNumber. A NaN fails both comparisons and gives 1,
					// as 0 / 0 does. Doubles skip this and keep the IEEE result.
					if (B == 0.0f)
					{
						return A > 0.0f ? BigNumber : A < 0.0f ? -BigNumber : 1.0f;
					}
				}
				return A / B;
			case EOperation::Modulus:
				// A floored modulus, A - floor(A / B) * B, so the result leans to the sign of B:
				// for -7 and 3 the floor is -3 and the result is 9 - 7 = 2. Rounding can bring it
				// up to B itself: -1 and 1e30 give 1e30. The zero test comes first, so even a NaN
				// in A gives 0 there.
				return B == T(0) ? T(0) : VoxelKernelReference::Fma(bFused, -std::floor(A / B), B, A);
			// The form of the comparison matters. B is returned when the values are equal or
			// either is NaN, whereas std::min would return A in those cases.
			case EOperation::Min: return A < B ? A : B;
			default: return A > B ? A : B;
			}
		}
		else
		{
			// Signed overflow is undefined, while unsigned arithmetic wraps, so sums, differences
			// and products are formed unsigned and converted back. For int32, 2147483647 + 1
			// becomes -2147483648.
			const TUnsigned<T> UA = TUnsigned<T>(A);
			const TUnsigned<T> UB = TUnsigned<T>(B);
			switch (Operation)
			{
			case EOperation::Add: return T(UA + UB);
			case EOperation::Subtract: return T(UA - UB);
			case EOperation::Multiply: return T(UA * UB);
			// The quotient that does not fit (most negative over -1) wraps; its remainder is 0.
			case EOperation::Divide: return B == 0 ? T(0) : B == T(-1) ? T(TUnsigned<T>(0) - UA) : T(A / B);
			// A divisor of -1 is answered before the % operator, because the most negative value %
			// -1 is undefined and can trap. The remainder takes the sign of A: -7 % 3 is -1, where
			// the floating-point modulus gives 2.
			case EOperation::Modulus: return B == 0 || B == T(-1) ? T(0) : T(A % B);
			case EOperation::Min: return A < B ? A : B;
			default: return A > B ? A : B;
			}
		}
	}

	enum class EUnary
	{
		Abs,
		Sign,
		OneMinus,
	};

	template <typename T>
	T UnaryReference(const EUnary Operation, const T Value)
	{
		if constexpr (std::is_floating_point_v<T>)
		{
			switch (Operation)
			{
			case EUnary::Abs: return std::fabs(Value);
			// A NaN fails both comparisons and gives 0. Negative zero gives +0.
			case EUnary::Sign: return Value < T(0) ? T(-1) : Value > T(0) ? T(1) : T(0);
			default: return T(1) - Value;
			}
		}
		else
		{
			// Only Abs and Sign exist for integers. OneMinus would land in the default and return
			// the sign, so it must not be asked for with an integer type.
			switch (Operation)
			{
			// Negating through the unsigned type makes the most negative value return itself,
			// since its positive counterpart does not fit.
			case EUnary::Abs: return Value < 0 ? T(TUnsigned<T>(0) - TUnsigned<T>(Value)) : Value;
			default: return Value < 0 ? T(-1) : Value > 0 ? T(1) : T(0);
			}
		}
	}

	// Serves as the generator of a case, which also passes the index of the input; every input is
	// drawn the same way, so the index has no name.
	template <typename T>
	T ArithmeticInput(std::mt19937& Random, const int32)
	{
		// Small integers often enough for zero divisors, -1 and exact quotients.
		if constexpr (std::is_floating_point_v<T>)
		{
			// About one floating-point draw in six is a whole number from -4 to 4 or half of one.
			// Integer types go straight to Number.
			if (Random() % 6 == 0)
			{
				return T(int32(Random() % 9) - 4) * T(Random() % 2 ? 1 : 0.5);
			}
		}
		return Number<T>(Random);
	}

	// One operation with its kernel for each element type. Operation selects the scalar reference,
	// and Name only labels the cases.
	struct FBinaryKernels
	{
		EOperation Operation;
		const char* Name;
		TVoxelKernel<FComputeNodeKernel> Double;
		TVoxelKernel<FComputeNodeKernel> Float;
		TVoxelKernel<FComputeNodeKernel> Int32;
		TVoxelKernel<FComputeNodeKernel> Int64;
	};

// The argument is pasted into the enum value, the label and the four kernel names, so an
// EOperation entry has to be spelled just like the kernels it stands for.
#define VOXEL_BINARY_KERNELS(Operation) \
	FBinaryKernels{EOperation::Operation, #Operation, VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_##Operation##_Double), \
		VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_##Operation##_Float), VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_##Operation##_Int32), \
		VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_##Operation##_Int64)}

	// T has to match the element type of the kernel passed in. The kernel handle has one type
	// whatever it computes on, so the compiler cannot notice a mismatch.
	template <typename T>
	void CheckBinary(const FBinaryKernels& Kernels, const TVoxelKernel<FComputeNodeKernel>& Kernel, const char* Type, const EVoxelKernelTarget Target)
	{
		const EOperation Operation = Kernels.Operation;
		auto Case = NodeCase<T, T, 2>(std::string(Kernels.Name) + "_" + Type, Kernel,
			[Operation](const bool bFused, const T* In) { return BinaryReference(Operation, bFused, In[0], In[1]); }, ArithmeticInput<T>);
		// Which of two NaNs an addition or product passes on is free, and a modulus only has to be NaN; every other
		// kernel keeps the exact NaN.
		Case.bExactNaN = Operation != EOperation::Add && Operation != EOperation::Multiply && Operation != EOperation::Modulus;
		CheckElementwiseKernel(Case, Target);
	}

	// One row of worked values: A, B and the result, the same in every target.
	template <typename T>
	struct TIntRow
	{
		T A;
		T B;
		T Expected;
	};

	// The result of the unfused targets, then that of the fused ones.
	template <typename T>
	struct TRow
	{
		T A;
		T B;
		T Expected;
		T ExpectedFused;
	};

	// An expected NaN accepts any NaN. Everything else is compared by bits, so +0 and -0 count as
	// different.
	template <typename T>
	bool SameValue(const T Actual, const T Expected)
	{
		if constexpr (std::is_floating_point_v<T>)
		{
			if (std::isnan(Expected))
			{
				return std::isnan(Actual);
			}
		}
		return BitsOf(Actual) == BitsOf(Expected);
	}
}

// ---------------------------------------------------------------------------------------------------------------
// Every kernel against its scalar definition: every count, every constant-flag mix, guarded memory

TEST_P(FArithmeticKernelTest, BinaryKernelsMatchTheirDefinitions)
{
	// Seven operations times four element types make 28 cases.
	for (const FBinaryKernels& Kernels : {VOXEL_BINARY_KERNELS(Add), VOXEL_BINARY_KERNELS(Subtract), VOXEL_BINARY_KERNELS(Multiply),
		VOXEL_BINARY_KERNELS(Divide), VOXEL_BINARY_KERNELS(Modulus), VOXEL_BINARY_KERNELS(Min), VOXEL_BINARY_KERNELS(Max)})
	{
		CheckBinary<double>(Kernels, Kernels.Double, "Double", GetParam());
		CheckBinary<float>(Kernels, Kernels.Float, "Float", GetParam());
		CheckBinary<int32>(Kernels, Kernels.Int32, "Int32", GetParam());
		CheckBinary<int64>(Kernels, Kernels.Int64, "Int64", GetParam());
	}
}

TEST_P(FArithmeticKernelTest, UnaryKernelsMatchTheirDefinitions)
{
	// The unnamed last argument only carries the element type: passing 0.0f makes T float without
	// spelling out template arguments on a lambda.
	const auto Check = []<typename T>(const EUnary Operation, const char* Name, const TVoxelKernel<FComputeNodeKernel>& Kernel, T)
	{
		const auto Generate = [](std::mt19937& Random, const int32 Input) -> T
		{
			if constexpr (std::is_same_v<T, float>)
			{
				// Signed NaNs with payloads: Abs keeps every bit but the sign.
				if (Random() % 10 == 0)
				{
					// The first pattern is a negative quiet NaN and the second a positive
					// signalling one. Abs turns 0xFFC12345 into 0x7FC12345.
					return FromBits(Random() % 2 ? 0xFFC12345u : 0x7FA00001u);
				}
			}
			return ArithmeticInput<T>(Random, Input);
		};
		auto Case = NodeCase<T, T, 1>(Name, Kernel, [Operation](bool, const T* In) { return UnaryReference(Operation, In[0]); }, Generate);
		// One-minus makes a signalling NaN quiet, as the reference does.
		CheckElementwiseKernel(Case, GetParam());
	};
	Check(EUnary::Abs, "Abs_Double", VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Abs_Double), 0.0);
	Check(EUnary::Abs, "Abs_Float", VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Abs_Float), 0.0f);
	Check(EUnary::Abs, "Abs_Int32", VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Abs_Int32), int32(0));
	Check(EUnary::Abs, "Abs_Int64", VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Abs_Int64), int64(0));
	Check(EUnary::Sign, "Sign_Double", VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Sign_Double), 0.0);
	Check(EUnary::Sign, "Sign_Float", VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Sign_Float), 0.0f);
	Check(EUnary::Sign, "Sign_Int32", VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Sign_Int32), int32(0));
	Check(EUnary::Sign, "Sign_Int64", VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Sign_Int64), int64(0));
	Check(EUnary::OneMinus, "OneMinus_Double", VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_OneMinus_Double), 0.0);
	Check(EUnary::OneMinus, "OneMinus_Float", VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_OneMinus_Float), 0.0f);
}

TEST_P(FArithmeticKernelTest, NearlyEqualMatchesItsDefinition)
{
	// The test is <=, so a difference equal to the tolerance passes. Any NaN makes the comparison
	// false and gives 0, and that includes the difference of two equal infinities.
	const auto Reference = []<typename T>(bool, const T* In) { return uint8(std::fabs(In[0] - In[1]) <= In[2]); };
	// Tolerances around the differences the inputs make, negative ones and -0 included.
	const auto Double = [](std::mt19937& Random, const int32 Input) { return Input == 2 && Random() % 2 ? double(int32(Random() % 9) - 2) * 0.5 : ArithmeticInput<double>(Random, Input); };
	// Half of the tolerances are multiples of 0.5 from -1 to 3; the rest come from the general
	// generator, like the values being compared.
	const auto Float = [](std::mt19937& Random, const int32 Input) { return Input == 2 && Random() % 2 ? float(int32(Random() % 9) - 2) * 0.5f : ArithmeticInput<float>(Random, Input); };
	CheckElementwiseKernel(NodeCase<double, uint8, 3>("NearlyEqual_Double", VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_NearlyEqual_Double), Reference, Double), GetParam());
	CheckElementwiseKernel(NodeCase<float, uint8, 3>("NearlyEqual_Float", VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_NearlyEqual_Float), Reference, Float), GetParam());

	const double Inf = std::numeric_limits<double>::infinity();
	const double NaN = std::numeric_limits<double>::quiet_NaN();
	// In the rows below, a difference of 1e-9 passes a tolerance of 1e-8 but not 1e-10. Inf
	// against Inf fails even with an infinite tolerance, because Inf - Inf is NaN, while 1e308
	// against -1e308 passes because the difference overflows to Inf, which is <= Inf.
	const auto Near = VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_NearlyEqual_Double);
	// A, B, tolerance: expected byte.
	EXPECT_EQ((Call<uint8>(Near, 9, Varying<double>({1.0, 1.0, 0.0, Inf, NaN, 1.0, 1.0, 1e308, 2.0}), Varying<double>({1.0 + 1e-9, 1.0 + 1e-9, -0.0, Inf, 1.0, 1.0, 1.0, -1e308, 2.0}),
		Varying<double>({1e-8, 1e-10, 0.0, Inf, Inf, NaN, -1.0, Inf, -0.0}))), (std::vector<uint8>{1, 0, 1, 0, 0, 0, 0, 1, 1}));
	// Single precision throughout: one unit in the last place above 1.
	const float Up = FromBits(0x3F800001);
	// Up is 1 + 2^-23, so the difference is exactly 2^-23: it equals the first tolerance and
	// exceeds the second.
	EXPECT_EQ((Call<uint8>(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_NearlyEqual_Float), 2, Constant(1.0f), Constant(Up), Varying<float>({std::ldexp(1.0f, -23), std::ldexp(1.0f, -24)}))),
		(std::vector<uint8>{1, 0}));
}

// ---------------------------------------------------------------------------------------------------------------
// Worked values

TEST_P(FArithmeticKernelTest, IntegersWrapAndNeverTrap)
{
	constexpr int32 Min32 = std::numeric_limits<int32>::min();
	constexpr int32 Max32 = std::numeric_limits<int32>::max();
	constexpr int64 Min64 = std::numeric_limits<int64>::min();
	constexpr int64 Max64 = std::numeric_limits<int64>::max();
	const int64 P32 = int64(1) << 32;
	// Turns the rows into one array per input and runs them in a single call, so neighbouring rows
	// share a step and a zero divisor must not disturb the elements beside it.
	const auto Rows32 = [&](const TVoxelKernel<FComputeNodeKernel>& Kernel, const std::vector<TIntRow<int32>>& Rows)
	{
		std::vector<int32> A, B, Expected;
		for (const TIntRow<int32>& Row : Rows)
		{
			A.push_back(Row.A);
			B.push_back(Row.B);
			Expected.push_back(Row.Expected);
		}
		EXPECT_EQ(Call<int32>(Kernel, int32(Rows.size()), Varying(A), Varying(B)), Expected) << Kernel.Name;
	};
	const auto Rows64 = [&](const TVoxelKernel<FComputeNodeKernel>& Kernel, const std::vector<TIntRow<int64>>& Rows)
	{
		std::vector<int64> A, B, Expected;
		for (const TIntRow<int64>& Row : Rows)
		{
			A.push_back(Row.A);
			B.push_back(Row.B);
			Expected.push_back(Row.Expected);
		}
		EXPECT_EQ(Call<int64>(Kernel, int32(Rows.size()), Varying(A), Varying(B)), Expected) << Kernel.Name;
	};
	Rows32(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Add_Int32), {{Max32, 1, Min32}});
	Rows32(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Subtract_Int32), {{Min32, 1, Max32}, {0, Min32, Min32}, {3, 5, -2}});
	// 65536 * 65536 is 2^32, whose low 32 bits are 0. Max32 squared is 2^62 - 2^32 + 1, which
	// leaves 1.
	Rows32(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Multiply_Int32), {{65536, 65536, 0}, {Max32, Max32, 1}, {Min32, -1, Min32}});
	// Quotients are cut towards zero, so -7 / 2 is -3 and not -4. Min32 / -1 would be 2^31, which
	// does not fit and wraps back to Min32.
	Rows32(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Divide_Int32), {{5, 0, 0}, {-7, 2, -3}, {7, 2, 3}, {7, -2, -3}, {-7, -2, 3}, {0, 0, 0},
		{Max32, -1, -Max32}, {Min32, 1, Min32}, {Min32, -1, Min32}, {7, 0, 0}, {7, -3, -2}});
	// The remainder has the sign of A. 2^31 is 3 * 715827882 + 2, hence -2 for Min32 and 3.
	Rows32(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Modulus_Int32), {{-7, 3, -1}, {7, 3, 1}, {7, -3, 1}, {-7, -3, -1}, {5, 0, 0},
		{Min32, 3, -2}, {Min32, 2, 0}, {Min32, -1, 0}, {7, 2, 1}, {7, 0, 0}});
	Rows32(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Min_Int32), {{Min32, Max32, Min32}, {-1, 1, -1}});
	// Abs and Sign work on A alone; the zeros in the B column are there only because the row type
	// has one.
	Rows32(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Abs_Int32), {{Min32, 0, Min32}, {-5, 0, 5}, {0, 0, 0}});
	Rows32(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Sign_Int32), {{Min32, 0, -1}, {Max32, 0, 1}, {0, 0, 0}});
	Rows64(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Add_Int64), {{Max64, 1, Min64}});
	// These products need carries between the 32-bit halves: (2^32 + 1)^2 is 2^64 + 2^33 + 1, and
	// dropping 2^64 leaves 2 * P32 + 1. Likewise (2^32 - 1)^2 leaves 1 - 2 * P32.
	Rows64(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Multiply_Int64), {{P32, P32, 0}, {P32 + 1, P32 + 1, 2 * P32 + 1}, {P32 - 1, P32 - 1, 1 - 2 * P32},
		{Max64, Max64, 1}, {Min64, -1, Min64}, {-3, 5, -15}});
	Rows64(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Divide_Int64), {{Min64, 2, Min64 / 2}, {Min64, -1, Min64}, {-7, 2, -3}, {5, 0, 0}});
	Rows64(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Modulus_Int64), {{Min64, -1, 0}, {-7, 3, -1}, {Min64, 3, -2}, {5, 0, 0}});
	Rows64(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Max_Int64), {{-1, 1, 1}, {Max64, Min64, Max64}});
	Rows64(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Min_Int64), {{Min64, Max64, Min64}});
	Rows64(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Abs_Int64), {{Min64, 0, Min64}, {-5, 0, 5}, {0, 0, 0}});
	Rows64(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Sign_Int64), {{Max64, 0, 1}, {-7, 0, -1}, {0, 0, 0}});

	// Zero divisors anywhere in a call, the partial step included, and a constant zero divisor.
	const auto Divide = VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Divide_Int32);
	const auto Modulus = VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Modulus_Int32);
	EXPECT_EQ(Call<int32>(Divide, 4, Constant<int32>(7), Varying<int32>({2, 0, -3, 0})), (std::vector<int32>{3, 0, -2, 0}));
	EXPECT_EQ(Call<int32>(Modulus, 4, Constant<int32>(7), Varying<int32>({2, 0, -3, 0})), (std::vector<int32>{1, 0, 1, 0}));
	std::vector<int32> Divisors(11, 2);
	// With steps of 4, 8 or 16 elements, index 9 of 11 falls in the final partial step. Only that
	// quotient becomes 0, while its neighbours stay 10 / 2 = 5.
	Divisors[9] = 0;
	std::vector<int32> Quotients(11, 5);
	Quotients[9] = 0;
	EXPECT_EQ(Call<int32>(Divide, 11, Varying(std::vector<int32>(11, 10)), Varying(Divisors)), Quotients);
	EXPECT_EQ(Call<int64>(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Modulus_Int64), 11, Varying(std::vector<int64>(11, Min64)), Constant<int64>(0)),
		std::vector<int64>(11, 0));
	// A constant divisor of -1 with the most negative value in each element: every quotient wraps
	// to Min64 and none may trap.
	EXPECT_EQ(Call<int64>(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Divide_Int64), 11, Varying(std::vector<int64>(11, Min64)), Constant<int64>(-1)),
		std::vector<int64>(11, Min64));
}

TEST_P(FArithmeticKernelTest, FloatingPointWorkedValues)
{
	const float Inf = std::numeric_limits<float>::infinity();
	const float NaN = std::numeric_limits<float>::quiet_NaN();
	const float Big = FromBits(0x7F7FC99E);
	// As a float, 0.1 is slightly too large: ten times it is exactly 1 + 2^-26. 1 / Tenth rounds
	// to 10, so the modulus is 0 when 10 * Tenth is rounded to 1 first, and -2^-26 when the last
	// step is fused.
	const float Tenth = 0.1f;
	const auto Check = [&]<typename T>(const TVoxelKernel<FComputeNodeKernel>& Kernel, const std::vector<TRow<T>>& Rows)
	{
		std::vector<T> A, B;
		for (const TRow<T>& Row : Rows)
		{
			A.push_back(Row.A);
			B.push_back(Row.B);
		}
		const std::vector<T> Result = Call<T>(Kernel, int32(Rows.size()), Varying(A), Varying(B));
		for (size_t Index = 0; Index < Rows.size(); Index++)
		{
			const T Expected = IsFused() ? Rows[Index].ExpectedFused : Rows[Index].Expected;
			// The bits are printed beside the values because the two zeros can differ here while
			// looking much alike as numbers.
			EXPECT_TRUE(SameValue(Result[Index], Expected)) << Kernel.Name << "(" << Rows[Index].A << ", " << Rows[Index].B << ") gave " << Result[Index]
				<< " (0x" << std::hex << BitsOf(Result[Index]) << "), expected " << Expected << " (0x" << BitsOf(Expected) << ")";
		}
	};
	// For rows whose result does not depend on fusing, so one expected value fills both columns.
	const auto Same = [](const float A, const float B, const float Expected) { return TRow<float>{A, B, Expected, Expected}; };
	const auto SameD = [](const double A, const double B, const double Expected) { return TRow<double>{A, B, Expected, Expected}; };

	// The zero-divisor rule is no general clamp: 3e38 / 0.5 has a non-zero divisor and still
	// overflows to Inf. Inf / 0, on the other hand, comes down to Big.
	Check(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Divide_Float), std::vector<TRow<float>>{Same(6, 3, 2), Same(1, 0, Big), Same(-1, 0, -Big), Same(Inf, 0, Big),
		Same(-Inf, 0, -Big), Same(0, 0, 1), Same(-0.0f, 0, 1), Same(NaN, 0, 1), Same(1, -0.0f, Big), Same(-1, -0.0f, -Big), Same(1, NaN, NaN), Same(1, Inf, 0),
		Same(3e38f, 0.5f, Inf)});
	// Doubles have no zero-divisor rule, so the sign of a zero divisor does count here: 1 / -0 is
	// -Inf, and 0 / 0 is NaN.
	Check(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Divide_Double), std::vector<TRow<double>>{SameD(7, 2, 3.5), SameD(1, 0, Inf), SameD(-1, 0, -Inf),
		SameD(1, -0.0, -Inf), SameD(0, 0, NaN)});
	// Floored: the sign of B. Where the quotient rounds, the fused targets' single rounding shows.
	Check(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Modulus_Float), std::vector<TRow<float>>{Same(7, 3, 1), Same(-7, 3, 2), Same(7, -3, -2), Same(-7, -3, -1),
		Same(5.5f, 2, 1.5f), Same(5, 0, 0), Same(-5, -0.0f, 0), Same(NaN, 0, 0), Same(1, NaN, NaN), Same(NaN, 1, NaN), Same(Inf, 2, NaN), Same(1, Inf, NaN),
		{1, Tenth, 0.0f, -std::ldexp(1.0f, -26)}, Same(-1, 1e30f, 1e30f), Same(3e38f, 1e-30f, -Inf)});
	// The double form of the last row uses the same effect at a finer scale: ten times the double
	// 0.1 is 1 + 2^-54, which only the fused step sees.
	Check(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Modulus_Double), std::vector<TRow<double>>{SameD(7, 3, 1), SameD(-7, 3, 2), SameD(7, -3, -2), SameD(-7, -3, -1),
		SameD(5.5, 2, 1.5), SameD(3, 0, 0), {1, 0.1, 0.0, -std::ldexp(1.0, -54)}});
	// B unless A < B: a NaN in A gives B, a NaN in B gives that NaN, equal zeros give B.
	Check(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Min_Float), std::vector<TRow<float>>{Same(NaN, 3, 3), Same(3, NaN, NaN), Same(-Inf, NaN, NaN),
		Same(-0.0f, 0.0f, 0.0f), Same(0.0f, -0.0f, -0.0f)});
	Check(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Max_Float), std::vector<TRow<float>>{Same(NaN, 3, 3), Same(3, NaN, NaN), Same(Inf, 5, Inf), Same(0.0f, -0.0f, -0.0f)});
	Check(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Min_Double), std::vector<TRow<double>>{SameD(-0.0, 0.0, 0.0), SameD(0.0, -0.0, -0.0)});
	Check(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Max_Double), std::vector<TRow<double>>{SameD(0.0, -0.0, -0.0), SameD(-0.0, 0.0, 0.0)});
	// 16777216 is 2^24, where floats become 2 apart. Adding 1 lands halfway between two floats and
	// rounds to the even one, so the sum does not move. Two negative zeros keep their sign, while
	// mixed zeros give +0.
	Check(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Add_Float), std::vector<TRow<float>>{Same(16777216, 1, 16777216), Same(-0.0f, -0.0f, -0.0f), Same(0.0f, -0.0f, 0.0f),
		Same(NaN, 3, NaN)});
	Check(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Add_Double), std::vector<TRow<double>>{SameD(Inf, -Inf, NaN)});
	Check(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Multiply_Float), std::vector<TRow<float>>{Same(0, Inf, NaN), Same(1e20f, 1e20f, Inf), Same(-0.0f, 5, -0.0f)});
	Check(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Subtract_Float), std::vector<TRow<float>>{Same(1.5f, 1.5f, 0.0f), Same(Inf, Inf, NaN)});

	const auto Unary = [&]<typename T>(const TVoxelKernel<FComputeNodeKernel>& Kernel, const std::vector<T>& Values, const std::vector<T>& Expected)
	{
		const std::vector<T> Result = Call<T>(Kernel, int32(Values.size()), Varying(Values));
		for (size_t Index = 0; Index < Values.size(); Index++)
		{
			EXPECT_TRUE(SameValue(Result[Index], Expected[Index])) << Kernel.Name << "(" << Values[Index] << ") gave " << Result[Index];
		}
	};
	// 1 - 1e-8 rounds back to 1, because 1e-8 is less than half the gap to the next float below 1.
	Unary(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_OneMinus_Float), std::vector<float>{1e-8f, 1.0f, Inf, -Inf, -0.0f}, std::vector<float>{1.0f, 0.0f, -Inf, Inf, 1.0f});
	Unary(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_OneMinus_Double), std::vector<double>{1e-17}, std::vector<double>{1.0});
	Unary(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Abs_Float), std::vector<float>{-0.0f, FromBits(0xFFC12345)}, std::vector<float>{0.0f, FromBits(0x7FC12345)});
	Unary(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Abs_Double), std::vector<double>{-Inf}, std::vector<double>{Inf});
	Unary(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Sign_Float), std::vector<float>{NaN, 0.0f, -0.0f, 1e-30f, -Inf}, std::vector<float>{0.0f, 0.0f, 0.0f, 1.0f, -1.0f});
	Unary(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Sign_Double), std::vector<double>{-Inf, -0.0}, std::vector<double>{-1.0, 0.0});
}

TEST_P(FArithmeticKernelTest, NaNsKeepTheirBits)
{
	// A signalling NaN with a payload comes out quiet with the same payload; Subtract passes on A's.
	const float SignallingA = FromBits(0x7FA00001);
	const float QuietB = FromBits(0xFFC00005);
	// Runs a single element with both inputs constant and returns the raw bits, since comparing
	// NaNs as floats fails even for identical ones.
	const auto Bits = [&](const TVoxelKernel<FComputeNodeKernel>& Kernel, const float A, const float B)
	{
		return BitsOf(Call<float>(Kernel, 1, Constant(A), Constant(B))[0]);
	};
	// Making a NaN quiet sets bit 0x00400000 and keeps the rest, so 0x7FA00001 becomes 0x7FE00001.
	// The payload shows which operand was passed on.
	EXPECT_EQ(Bits(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Subtract_Float), SignallingA, QuietB), 0x7FE00001u);
	EXPECT_EQ(Bits(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Subtract_Float), 2.0f, QuietB), 0xFFC00005u);
	// Add and Multiply are given just one NaN each, because which of two they pass on is left
	// open.
	EXPECT_EQ(Bits(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Add_Float), 1.0f, SignallingA), 0x7FE00001u);
	EXPECT_EQ(Bits(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Multiply_Float), QuietB, 3.0f), 0xFFC00005u);
	// Min and Max copy B's NaN untouched, never made quiet.
	EXPECT_EQ(Bits(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Min_Float), QuietB, SignallingA), 0x7FA00001u);
	// The comparison with a NaN is false, so B is selected as it stands. No arithmetic touches it,
	// which is why the signalling bit pattern survives.
	EXPECT_EQ(Bits(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Max_Float), 1.0f, SignallingA), 0x7FA00001u);
	// An invalid operation gives the default NaN.
	EXPECT_EQ(Bits(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Multiply_Float), 0.0f, std::numeric_limits<float>::infinity()), 0xFFC00000u);
	// In a double the quiet bit is 0x0008000000000000, which turns the leading 0x7FF4 into 0x7FFC.
	const double SignallingD = DoubleFromBits(0x7FF4000000000001);
	EXPECT_EQ(BitsOf(Call<double>(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_OneMinus_Double), 1, Constant(SignallingD))[0]), 0x7FFC000000000001u);
}

TEST_P(FArithmeticKernelTest, OperandOrderHoldsForEveryConstantMix)
{
	// Subtraction shows swapped operands at once: 10 - 1 is 9, but 1 - 10 is -9. With two
	// constants the single result still has to fill the whole output.
	const auto Subtract = VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Subtract_Double);
	EXPECT_EQ(Call<double>(Subtract, 3, Constant(10.0), Varying<double>({1, 2, 3})), (std::vector<double>{9, 8, 7}));
	EXPECT_EQ(Call<double>(Subtract, 3, Varying<double>({1, 2, 3}), Constant(10.0)), (std::vector<double>{-9, -8, -7}));
	EXPECT_EQ(Call<double>(Subtract, 3, Constant(5.0), Constant(2.0)), (std::vector<double>{3, 3, 3}));
	// A constant NaN as A copies B; as B it fills the output.
	const float NaN = FromBits(0x7FC00123);
	const std::vector<float> B = {1, 2, 3, 4, 5, 6, 7, 8, 9};
	EXPECT_EQ(Call<float>(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Min_Float), 9, Constant(NaN), Varying(B)), B);
	for (const float Value : Call<float>(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Max_Float), 9, Varying(B), Constant(NaN)))
	{
		// Compared as bits because a NaN never equals itself as a float.
		EXPECT_EQ(BitsOf(Value), 0x7FC00123u);
	}
}

// Each step loads its inputs before it stores, so an output that is the very array of a varying input
// gives the results of a separate one.
TEST_P(FArithmeticKernelTest, OutputMayBeAVaryingInput)
{
	// Two times the lane count plus three makes a call of several steps with elements left over,
	// so writes from an early step could spoil inputs read by a later one.
	const int32 Num = 2 * Lanes() + 3;
	std::mt19937 Random(5);
	const auto Check = [&]<typename T>(const TVoxelKernel<FComputeNodeKernel>& Kernel, const T)
	{
		std::vector<T> A(Num), B(Num);
		for (int32 Index = 0; Index < Num; Index++)
		{
			A[Index] = ArithmeticInput<T>(Random, 0);
			B[Index] = ArithmeticInput<T>(Random, 1);
		}
		// The result with separate output has to be taken first, as what the in-place runs are
		// compared with.
		const std::vector<T> Separate = Call<T>(Kernel, Num, Varying(A), Varying(B));
		for (const int32 Aliased : {0, 1})
		{
			// Fresh copies for each round, because the kernel overwrites one of its inputs.
			std::vector<T> InA = A, InB = B;
			// Both flags are 0. A constant input could not double as the output, since its array
			// need only hold one element while the output holds Num.
			const FVoxelInputBuffer Inputs[] = {{InA.data(), 0}, {InB.data(), 0}};
			void* const Outputs[] = {Aliased == 0 ? InA.data() : InB.data()};
			Kernel.Get(GetParam())(Inputs, Outputs, Num);
			const std::vector<T>& InPlace = Aliased == 0 ? InA : InB;
			for (int32 Index = 0; Index < Num; Index++)
			{
				EXPECT_EQ(BitsOf(InPlace[Index]), BitsOf(Separate[Index])) << Kernel.Name << " in input " << Aliased << " at " << Index;
			}
		}
	};
	// One kernel for each element type, all of them sensitive to bits or wrapping: a subtraction,
	// a floored modulus, an integer division and a 64-bit product.
	Check(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Subtract_Float), 0.0f);
	Check(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Modulus_Double), 0.0);
	Check(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Divide_Int32), int32(0));
	Check(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Multiply_Int64), int64(0));
}

INSTANTIATE_TEST_SUITE_P(Targets, FArithmeticKernelTest, VOXEL_ALL_KERNEL_TARGETS, KernelTargetName);

// ---------------------------------------------------------------------------------------------------------------
// Dispatch: each kernel file (arithmetic, nearly-equal, vector) probes for itself, and a level runs its variant

TEST(ComputeNodeArithmeticDispatchTest, EachKernelFileProbesOnceForItself)
{
	// The guards come before the first store, since a guard created afterwards could only see the
	// -1.
	FScopedKernelLevel RestoreArithmetic(VOXEL_KERNEL_FILE_LEVEL(VoxelComputeNodeArithmetic));
	FScopedKernelLevel RestoreNearlyEqual(VOXEL_KERNEL_FILE_LEVEL(VoxelComputeNodeNearlyEqual));
	FScopedKernelLevel RestoreVector(VOXEL_KERNEL_FILE_LEVEL(VoxelComputeNodeVector));
	// At -1 no level has been chosen yet. The first call through a plain kernel function replaces
	// it with the machine's level, as the checks below expect.
	VOXEL_KERNEL_FILE_LEVEL(VoxelComputeNodeArithmetic).store(-1);
	VOXEL_KERNEL_FILE_LEVEL(VoxelComputeNodeNearlyEqual).store(-1);
	VOXEL_KERNEL_FILE_LEVEL(VoxelComputeNodeVector).store(-1);

	const float X = 3.0f, Y = 4.0f;
	float Length = 0.0f;
	const FVoxelInputBuffer Vector[] = {{&X, 1}, {&Y, 1}};
	void* const LengthOut[] = {&Length};
	VoxelNode_VoxelComputeNode_Length_2D_Float(Vector, LengthOut, 1);
	EXPECT_EQ(Length, 5.0f);
	// The vector kernel has run, so its own level is set while the other two must still be -1. A
	// shared level would fail here.
	EXPECT_EQ(VOXEL_KERNEL_FILE_LEVEL(VoxelComputeNodeVector).load(), GetMachineKernelLevel());
	EXPECT_EQ(VOXEL_KERNEL_FILE_LEVEL(VoxelComputeNodeArithmetic).load(), -1);
	EXPECT_EQ(VOXEL_KERNEL_FILE_LEVEL(VoxelComputeNodeNearlyEqual).load(), -1);

	float Sum = 0.0f;
	void* const SumOut[] = {&Sum};
	// The same two inputs, 3 and 4, now act as the operands of an addition, giving 7 where the
	// length was 5.
	VoxelNode_VoxelComputeNode_Add_Float(Vector, SumOut, 1);
	EXPECT_EQ(Sum, 7.0f);
	EXPECT_EQ(VOXEL_KERNEL_FILE_LEVEL(VoxelComputeNodeArithmetic).load(), GetMachineKernelLevel());
	EXPECT_EQ(VOXEL_KERNEL_FILE_LEVEL(VoxelComputeNodeNearlyEqual).load(), -1);

	// Num <= 0 dispatches too, and touches nothing.
	VoxelNode_VoxelComputeNode_NearlyEqual_Float(nullptr, nullptr, 0);
	EXPECT_EQ(VOXEL_KERNEL_FILE_LEVEL(VoxelComputeNodeNearlyEqual).load(), GetMachineKernelLevel());
}

// Modulus_Float(1, 0.1) is -2^-26 where the last step is fused and +0 where it is not, so it shows which
// variant each level runs: 7 to 9 and 4 to 6 the fused ones, 3 and 2 the unfused ones.
TEST(ComputeNodeArithmeticDispatchTest, EachLevelRunsItsVariant)
{
	FScopedKernelLevel Restore(VOXEL_KERNEL_FILE_LEVEL(VoxelComputeNodeArithmetic));
	const float A = 1.0f, B = 0.1f;
	const FVoxelInputBuffer Inputs[] = {{&A, 1}, {&B, 1}};
	for (int32 Level = 2; Level <= 9; Level++)
	{
		// The lowest level that shares the variant: 8 and 9 go down to 7, 5 and 6 to 4, while 3
		// and 2 stand for themselves. A variant above the machine's level is skipped, as it could
		// use instructions the processor lacks.
		const int32 MinLevel = Level >= 7 ? 7 : Level >= 4 ? 4 : Level;
		if (MinLevel > GetMachineKernelLevel())
		{
			continue;
		}
		VOXEL_KERNEL_FILE_LEVEL(VoxelComputeNodeArithmetic).store(Level);
		// Starts at a value neither variant produces, so a call that wrote nothing would fail the
		// check.
		float Result = 1.0f;
		void* const Outputs[] = {&Result};
		VoxelNode_VoxelComputeNode_Modulus_Float(Inputs, Outputs, 1);
		// Comparing bits also rejects a -0 from the unfused variants, which have to give +0.
		EXPECT_EQ(BitsOf(Result), BitsOf(Level >= 4 ? -std::ldexp(1.0f, -26) : 0.0f)) << "level " << Level;
	}
}

TEST(ComputeNodeArithmeticDispatchDeathTest, ProcessorWithoutSse42EndsAtTheFirstCall)
{
	// In this style the death test runs the test program again for the child process instead of
	// continuing from a plain fork, which matters when other threads may exist.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	// Level 1 lies below 2, the lowest level with a variant in the test above. The store happens
	// in the child process, so the level seen by other tests is left alone. With null arrays and a
	// count of 0 there is no data to fail on, so the message has to come from the dispatch itself.
	EXPECT_DEATH(
		{
			VOXEL_KERNEL_FILE_LEVEL(VoxelComputeNodeVector).store(1);
			VoxelNode_VoxelComputeNode_Length_2D_Float(nullptr, nullptr, 0);
		},
		"cannot run the voxel kernels");
	// Repeated for the arithmetic kernels, because each kernel source checks its own level.
	EXPECT_DEATH(
		{
			VOXEL_KERNEL_FILE_LEVEL(VoxelComputeNodeArithmetic).store(1);
			VoxelNode_VoxelComputeNode_Add_Int32(nullptr, nullptr, 0);
		},
		"cannot run the voxel kernels");
}
