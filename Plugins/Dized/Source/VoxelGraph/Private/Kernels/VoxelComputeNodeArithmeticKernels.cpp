/*
 * Computes element-wise arithmetic for graph nodes, from templates over the element type that are
 * exported as extern "C" functions. An exported function calls its template, which hands
 * RunComputeNode a lambda for one step; the frame loads one vector per input, calls the lambda and
 * stores the vector it returns. The lambdas keep no state between steps. A partial step fills the
 * unused lanes of varying inputs with zeros and still computes them, so a formula must tolerate
 * zeros there, also as divisors.
 */
#include "Kernels/VoxelComputeNodeFrame.h"
#include "Kernels/VoxelKernelLanes.h"
#include "Kernels/VoxelComputeNodeArithmeticKernels.h"

namespace VOXEL_KERNEL_NAMESPACE
{
namespace
{
	// Compile-time tags: Arithmetic compares their values in if constexpr, so the choice costs
	// nothing per step. Its last branch takes whatever is neither add nor subtract, so a fourth
	// tag would multiply unless it gets a branch of its own.
	typedef std::integral_constant<int32, 0> FAdd;
	typedef std::integral_constant<int32, 1> FSubtract;
	typedef std::integral_constant<int32, 2> FMultiply;

	template <typename T, typename FOperation>
	VOXEL_LANE_INLINE void Arithmetic(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
	{
		RunComputeNode<TNodeOutputs<T>, TNodeInputs<T, T>>(Inputs, Outputs, Num, [](const auto A, const auto B) VOXEL_LANE_LAMBDA
		{
			typedef std::remove_const_t<decltype(A)> V;
			if constexpr (std::is_floating_point_v<T>)
			{
				if constexpr (FOperation::value == FAdd::value)
				{
					// The ordered helper fixes which NaN comes out when both operands are NaN; a
					// plain A + B could be commuted differently in each unrolled copy. Subtraction
					// does not commute, so it needs no helper.
					return AddInOrder(A, B);
				}
				else if constexpr (FOperation::value == FSubtract::value)
				{
					return A - B;
				}
				else
				{
					return MulInOrder(A, B);
				}
			}
			else
			{
				// Signed overflow is undefined in C++, so the integer work is done on unsigned
				// lanes and cast back: for int32, 2147483647 + 1 gives -2147483648.
				typedef TBitsOf<V> U;
				if constexpr (FOperation::value == FAdd::value)
				{
					return V(U(A) + U(B));
				}
				else if constexpr (FOperation::value == FSubtract::value)
				{
					return V(U(A) - U(B));
				}
				else
				{
					return V(U(A) * U(B));
				}
			}
		});
	}

	template <typename T>
	VOXEL_LANE_INLINE void OneMinus(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
	{
		RunComputeNode<TNodeOutputs<T>, TNodeInputs<T>>(Inputs, Outputs, Num, [](const auto Value) VOXEL_LANE_LAMBDA
		{
			// The 1 is spread over the lanes in the element type, so float lanes are never widened
			// to double.
			return Broadcast<std::remove_const_t<decltype(Value)>>(T(1)) - Value;
		});
	}

	// Zero divisors are replaced, never divided by; the most negative dividend over -1 is a wrapping negation.
	template <typename T, bool bModulus>
	VOXEL_LANE_INLINE void IntegerDivide(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
	{
		RunComputeNode<TNodeOutputs<T>, TNodeInputs<T, T>>(Inputs, Outputs, Num, [](const auto A, const auto B) VOXEL_LANE_LAMBDA
		{
			typedef std::remove_const_t<decltype(A)> V;
			typedef std::make_unsigned_t<T> FUnsigned;
			V Result;
			// Divides lane by lane, since the x86 vector instruction sets have no integer
			// division.
			for (int32 Lane = 0; Lane < LaneCountOf<V>; Lane++)
			{
				const T Dividend = A[Lane];
				const T Divisor = B[Lane];
				if constexpr (bModulus)
				{
					// Any value modulo -1 is 0, so answering directly also keeps the most negative
					// dividend away from %, where it would overflow and trap on x86. Otherwise the
					// sign follows the dividend: -7 % 3 is -1, whereas FloatModulus gives 2.
					Result[Lane] = Divisor == 0 || Divisor == T(-1) ? T(0) : T(Dividend % Divisor);
				}
				else
				{
					// Division by -1 is done as an unsigned subtraction from 0: 7 gives -7, and
					// -2147483648 gives itself. Other quotients truncate toward zero, so -7 / 2 is
					// -3.
					Result[Lane] = Divisor == 0 ? T(0) : Divisor == T(-1) ? T(FUnsigned(0) - FUnsigned(Dividend)) : T(Dividend / Divisor);
				}
			}
			return Result;
		});
	}

	// IEEE throughout: a zero divisor gives an infinity or NaN.
	VOXEL_LANE_INLINE void DivideDouble(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
	{
		RunComputeNode<TNodeOutputs<double>, TNodeInputs<double, double>>(Inputs, Outputs, Num, [](const auto A, const auto B) VOXEL_LANE_LAMBDA
		{
			return A / B;
		});
	}

	// Unlike DivideDouble, this replaces the quotient wherever the divisor is zero, so the float
	// and double nodes differ there on purpose of the code and cannot share one template as they
	// stand.
	VOXEL_LANE_INLINE void DivideFloat(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
	{
		RunComputeNode<TNodeOutputs<float>, TNodeInputs<float, float>>(Inputs, Outputs, Num, [](const FFloatV A, const FFloatV B) VOXEL_LANE_LAMBDA
		{
			const FFloatV Zero = {};
			const FFloatV Quotient = A / B;
			const FIntV ZeroDivisor = B == Zero;
			// The usual step has no zero divisor and skips the selects. Zero-filled lanes of a
			// partial step count as zero divisors and take the longer path, with the same results
			// for the real elements.
			if (!AnyBits(ZeroDivisor))
			{
				return Quotient;
			}
			// The sign of the zero divisor plays no part; a zero or NaN dividend gives 1.
			const FFloatV Big = FloatFromBits(0x7F7FC99E);
			// Chosen by the dividend's sign: -3 / 0 gives -Big and 3 / 0 gives Big. A NaN divisor
			// is not equal to zero, so its lane keeps the NaN quotient.
			const FFloatV Substitute = Select(A > Zero, Big, Select(A < Zero, -Big, Splat(1.0f)));
			return Select(ZeroDivisor, Substitute, Quotient);
		});
	}

	// Floored: A - floor(A / B) * B, fused into one rounding where the target fuses; +0 for a zero divisor.
	template <typename T>
	VOXEL_LANE_INLINE void FloatModulus(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
	{
		RunComputeNode<TNodeOutputs<T>, TNodeInputs<T, T>>(Inputs, Outputs, Num, [](const auto A, const auto B) VOXEL_LANE_LAMBDA
		{
			typedef std::remove_const_t<decltype(A)> V;
			const V Zero = {};
			const auto ZeroDivisor = B == Zero;
			// A step of zero divisors only (a constant zero divisor, say) divides nothing.
			if (!AnyBits(~ZeroDivisor))
			{
				return Zero;
			}
			// Rounding toward negative infinity makes the result take the divisor's sign: for -7
			// and 3 the quotient -2.33 floors to -3, and 3 * 3 - 7 is 2. For 7 and -3 it gives -2.
			const V Floored = RoundLanes<_MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC>(A / B);
			const V Remainder = MulAddLanes(-Floored, B, A);
			// In a step with mixed divisors the zero lanes have been divided as well and hold NaN,
			// so they must be overwritten here.
			return ZeroDivisor ? Zero : Remainder;
		});
	}

	// B unless A < B (A > B for Max): the operand order of the processor's own minimum and maximum.
	template <typename T, bool bMax>
	VOXEL_LANE_INLINE void MinMax(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
	{
		// The operands must not be swapped. A comparison with NaN is false, so B comes out: the
		// minimum of NaN and 3 is 3, but that of 3 and NaN is NaN. Zeros of opposite sign compare
		// equal and also give B.
		RunComputeNode<TNodeOutputs<T>, TNodeInputs<T, T>>(Inputs, Outputs, Num, [](const auto A, const auto B) VOXEL_LANE_LAMBDA
		{
			if constexpr (bMax)
			{
				return Max(A, B);
			}
			else
			{
				return Min(A, B);
			}
		});
	}

	template <typename T>
	VOXEL_LANE_INLINE void AbsNode(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
	{
		RunComputeNode<TNodeOutputs<T>, TNodeInputs<T>>(Inputs, Outputs, Num, [](const auto Value) VOXEL_LANE_LAMBDA
		{
			typedef std::remove_const_t<decltype(Value)> V;
			typedef TBitsOf<V> U;
			if constexpr (std::is_floating_point_v<T>)
			{
				// Only the sign bit changes: NaN payloads and denormals keep their bits.
				return V(U(Value) & (~U{} >> 1));
			}
			else
			{
				// The most negative value negates to itself.
				const V Negated = V(U{} - U(Value));
				// Zero takes the negated side, which is still zero; -5 gives 5.
				return Value > V{} ? Value : Negated;
			}
		});
	}

	template <typename T>
	VOXEL_LANE_INLINE void SignNode(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
	{
		RunComputeNode<TNodeOutputs<T>, TNodeInputs<T>>(Inputs, Outputs, Num, [](const auto Value) VOXEL_LANE_LAMBDA
		{
			typedef std::remove_const_t<decltype(Value)> V;
			typedef TBitsOf<V> U;
			const V Zero = {};
			if constexpr (std::is_floating_point_v<T>)
			{
				// Ordered comparisons: NaN and both zeros give +0.
				const V One = Broadcast<V>(T(1));
				// The comparison yields all ones or all zeros per lane, so masking the bits of 1.0
				// with it leaves 1.0 or +0 without a second select.
				const V Positive = V(U(Zero < Value) & U(One));
				return Value < Zero ? -One : Positive;
			}
			else
			{
				// The arithmetic shift spreads the sign bit, giving -1 for negative lanes and 0
				// otherwise; the masked comparison adds 1 for positive ones. At most one side is
				// nonzero: -7 gives -1 | 0, 7 gives 0 | 1, and 0 stays 0.
				return V((Value >> (sizeof(T) * 8 - 1)) | (V(Value > Zero) & 1));
			}
		});
	}
}
}

using namespace VOXEL_KERNEL_NAMESPACE;

// Variadic because the preprocessor splits Arithmetic<double, FAdd> at its comma; __VA_ARGS__ puts
// the pieces back together.
#define VOXEL_ARITHMETIC_KERNEL(Node, ...) \
	extern "C" void VOXEL_KERNEL_VARIANT(VoxelNode_VoxelComputeNode_##Node)(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num) \
	{ \
		__VA_ARGS__(Inputs, Outputs, Num); \
	}
// Takes the bare template name and appends the element type, so it suits only templates callable
// with that one argument; MinMax, with its extra flag, is spelled out per type below.
#define VOXEL_ARITHMETIC_KERNELS(Operation, ...) \
	VOXEL_ARITHMETIC_KERNEL(Operation##_Double, __VA_ARGS__<double>) \
	VOXEL_ARITHMETIC_KERNEL(Operation##_Float, __VA_ARGS__<float>) \
	VOXEL_ARITHMETIC_KERNEL(Operation##_Int32, __VA_ARGS__<int32>) \
	VOXEL_ARITHMETIC_KERNEL(Operation##_Int64, __VA_ARGS__<int64>)

VOXEL_ARITHMETIC_KERNEL(Add_Double, Arithmetic<double, FAdd>)
VOXEL_ARITHMETIC_KERNEL(Add_Float, Arithmetic<float, FAdd>)
VOXEL_ARITHMETIC_KERNEL(Add_Int32, Arithmetic<int32, FAdd>)
VOXEL_ARITHMETIC_KERNEL(Add_Int64, Arithmetic<int64, FAdd>)
VOXEL_ARITHMETIC_KERNEL(Subtract_Double, Arithmetic<double, FSubtract>)
VOXEL_ARITHMETIC_KERNEL(Subtract_Float, Arithmetic<float, FSubtract>)
VOXEL_ARITHMETIC_KERNEL(Subtract_Int32, Arithmetic<int32, FSubtract>)
VOXEL_ARITHMETIC_KERNEL(Subtract_Int64, Arithmetic<int64, FSubtract>)
VOXEL_ARITHMETIC_KERNEL(Multiply_Double, Arithmetic<double, FMultiply>)
VOXEL_ARITHMETIC_KERNEL(Multiply_Float, Arithmetic<float, FMultiply>)
VOXEL_ARITHMETIC_KERNEL(Multiply_Int32, Arithmetic<int32, FMultiply>)
VOXEL_ARITHMETIC_KERNEL(Multiply_Int64, Arithmetic<int64, FMultiply>)
VOXEL_ARITHMETIC_KERNEL(OneMinus_Double, OneMinus<double>)
VOXEL_ARITHMETIC_KERNEL(OneMinus_Float, OneMinus<float>)

VOXEL_ARITHMETIC_KERNEL(Divide_Double, DivideDouble)
VOXEL_ARITHMETIC_KERNEL(Divide_Float, DivideFloat)
VOXEL_ARITHMETIC_KERNEL(Divide_Int32, IntegerDivide<int32, false>)
VOXEL_ARITHMETIC_KERNEL(Divide_Int64, IntegerDivide<int64, false>)
VOXEL_ARITHMETIC_KERNEL(Modulus_Double, FloatModulus<double>)
VOXEL_ARITHMETIC_KERNEL(Modulus_Float, FloatModulus<float>)
VOXEL_ARITHMETIC_KERNEL(Modulus_Int32, IntegerDivide<int32, true>)
VOXEL_ARITHMETIC_KERNEL(Modulus_Int64, IntegerDivide<int64, true>)

VOXEL_ARITHMETIC_KERNEL(Min_Double, MinMax<double, false>)
VOXEL_ARITHMETIC_KERNEL(Min_Float, MinMax<float, false>)
VOXEL_ARITHMETIC_KERNEL(Min_Int32, MinMax<int32, false>)
VOXEL_ARITHMETIC_KERNEL(Min_Int64, MinMax<int64, false>)
VOXEL_ARITHMETIC_KERNEL(Max_Double, MinMax<double, true>)
VOXEL_ARITHMETIC_KERNEL(Max_Float, MinMax<float, true>)
VOXEL_ARITHMETIC_KERNEL(Max_Int32, MinMax<int32, true>)
VOXEL_ARITHMETIC_KERNEL(Max_Int64, MinMax<int64, true>)

VOXEL_ARITHMETIC_KERNELS(Abs, AbsNode)
VOXEL_ARITHMETIC_KERNELS(Sign, SignNode)
