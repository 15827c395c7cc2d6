/*
 * Applies transforms to buffers of positions, in float or double, through the same compute-node
 * frame as the math kernels. The forward direction scales, then rotates, then translates; the
 * inverse undoes these steps in reverse order. With one transform for the whole call, its
 * components are broadcast to lanes before the loop and an identity rotation or 2D matrix takes a
 * shorter loop. With a transform for each element, its components are inputs of the frame like the
 * positions. The exported functions only choose the types and the direction of the templates above
 * them.
 */
#include "Kernels/VoxelComputeNodeFrame.h"
#include "Kernels/VoxelKernelRotation.h"
#include "Kernels/VoxelBufferTransformUtilitiesKernels.h"

#include <tuple>
#include <type_traits>

using VoxelKernels::double3;
using VoxelKernels::double4;
using VoxelKernels::float3;
using VoxelKernels::float4;
using VoxelKernels::FTransform2d;
using VoxelKernels::FTransform2f;

namespace VOXEL_KERNEL_NAMESPACE
{
namespace
{
	// The lane type for a position component: double lanes for an 8-byte T, float lanes otherwise.
	// The choice goes by size alone, so T is meant to be float or double.
	template <typename T>
	using TPositionLanes = std::conditional_t<sizeof(T) == 8, FDoubleH, FFloatV>;

	// V stands first so that a caller names the lane type and lets T be deduced from the scalar.
	template <typename V, typename T>
	VOXEL_LANE_INLINE V SplatOf(const T Value)
	{
		return Broadcast<V>(Value);
	}

	// Three position components in, three out, through the compute-node frame: calls without a constant
	// component run a loop that tests no flag. Op returns the three output vectors as a tuple.
	template <typename T, typename FOp>
	VOXEL_LANE_INLINE void RunPositions(const T* X, const uint8 bConstantX, const T* Y, const uint8 bConstantY, const T* Z, const uint8 bConstantZ, const int32 Num, T* OutX, T* OutY, T* OutZ, FOp&& Op)
	{
		// The outputs have the same type T as the inputs, so double positions are not narrowed on
		// the way.
		const FVoxelInputBuffer Inputs[] = {{X, bConstantX}, {Y, bConstantY}, {Z, bConstantZ}};
		void* const Outputs[] = {OutX, OutY, OutZ};
		RunComputeNode<TNodeOutputs<T, T, T>, TNodeInputs<T, T, T>>(Inputs, Outputs, Num, Op);
	}

	// An exact comparison without tolerance: a negative zero still passes, but a rotation that is
	// off by one bit, or (0, 0, 0, -1), which turns nothing either, takes the full path.
	template <typename T, typename T3, typename T4>
	VOXEL_LANE_INLINE bool IsIdentityRotation(const T4& Rotation)
	{
		return Rotation.X == T(0) && Rotation.Y == T(0) && Rotation.Z == T(0) && Rotation.W == T(1);
	}

	template <typename T, typename T3, typename T4>
	VOXEL_LANE_INLINE void ApplyTransform(const T* X, const uint8 bConstantX, const T* Y, const uint8 bConstantY, const T* Z, const uint8 bConstantZ, const int32 Num, const T3& Translation, const T4& Rotation, const T3& Scale, T* OutX, T* OutY, T* OutZ)
	{
		typedef TPositionLanes<T> V;
		// Broadcast once for the whole call; the lambdas capture these lanes by reference, which
		// works because RunPositions finishes before they go out of scope.
		const V TX = SplatOf<V>(Translation.X), TY = SplatOf<V>(Translation.Y), TZ = SplatOf<V>(Translation.Z);
		const V SX = SplatOf<V>(Scale.X), SY = SplatOf<V>(Scale.Y), SZ = SplatOf<V>(Scale.Z);
		// Tested once per call, not per element. It saves the quaternion arithmetic and keeps the
		// axes apart, so a non-finite component cannot spread to the other two.
		if (IsIdentityRotation<T, T3>(Rotation))
		{
			RunPositions(X, bConstantX, Y, bConstantY, Z, bConstantZ, Num, OutX, OutY, OutZ, [&](const V PX, const V PY, const V PZ) VOXEL_LANE_LAMBDA
			{
				// Scale and translation in one multiply-add: 3 with scale 2 and translation 10
				// gives 16. The full path rounds these steps separately, so the two can differ in
				// the last bit.
				return std::tuple(MulAdd(PX, SX, TX), MulAdd(PY, SY, TY), MulAdd(PZ, SZ, TZ));
			});
			// Without this return the full loop would run as well and write the outputs a second
			// time.
			return;
		}
		const V QX = SplatOf<V>(Rotation.X), QY = SplatOf<V>(Rotation.Y), QZ = SplatOf<V>(Rotation.Z), QW = SplatOf<V>(Rotation.W);
		RunPositions(X, bConstantX, Y, bConstantY, Z, bConstantZ, Num, OutX, OutY, OutZ, [&](const V PX, const V PY, const V PZ) VOXEL_LANE_LAMBDA
		{
			V RX, RY, RZ;
			// The scale is applied along the unrotated axes, so it has to come first. With scale
			// 2, a quarter turn about Z and translation (10, 0, 0), the point (1, 0, 0) goes to
			// (2, 0, 0), then (0, 2, 0), then (10, 2, 0).
			RotateByQuaternion<false>(QX, QY, QZ, QW, PX * SX, PY * SY, PZ * SZ, RX, RY, RZ);
			return std::tuple(RX + TX, RY + TY, RZ + TZ);
		});
	}

	// An axis of zero scale is left unscaled: its factor is 1.
	template <typename T, typename T3, typename T4>
	VOXEL_LANE_INLINE void ApplyInverseTransform(const T* X, const uint8 bConstantX, const T* Y, const uint8 bConstantY, const T* Z, const uint8 bConstantZ, const int32 Num, const T3& Translation, const T4& Rotation, const T3& Scale, T* OutX, T* OutY, T* OutZ)
	{
		typedef TPositionLanes<T> V;
		// Works on scalars before the loop, so the division happens once per axis and the lanes
		// only multiply: a scale of 4 gives 0.25 and a scale of 0 gives 1.
		const auto Factor = [](const T Value) VOXEL_LANE_LAMBDA
		{
			return Value == T(0) ? T(1) : T(1) / Value;
		};
		const V TX = SplatOf<V>(Translation.X), TY = SplatOf<V>(Translation.Y), TZ = SplatOf<V>(Translation.Z);
		// RX, RY and RZ are the reciprocal scales here, whereas in ApplyTransform the same names
		// hold the rotated position.
		const V RX = SplatOf<V>(Factor(Scale.X)), RY = SplatOf<V>(Factor(Scale.Y)), RZ = SplatOf<V>(Factor(Scale.Z));
		if (IsIdentityRotation<T, T3>(Rotation))
		{
			RunPositions(X, bConstantX, Y, bConstantY, Z, bConstantZ, Num, OutX, OutY, OutZ, [&](const V PX, const V PY, const V PZ) VOXEL_LANE_LAMBDA
			{
				// The reverse of the forward shortcut: 16 with translation 10 and scale 2 gives
				// (16 - 10) * 0.5 = 3. The translation must go first, since it was added after
				// scaling.
				return std::tuple((PX - TX) * RX, (PY - TY) * RY, (PZ - TZ) * RZ);
			});
			return;
		}
		const V QX = SplatOf<V>(Rotation.X), QY = SplatOf<V>(Rotation.Y), QZ = SplatOf<V>(Rotation.Z), QW = SplatOf<V>(Rotation.W);
		RunPositions(X, bConstantX, Y, bConstantY, Z, bConstantZ, Num, OutX, OutY, OutZ, [&](const V PX, const V PY, const V PZ) VOXEL_LANE_LAMBDA
		{
			V AX, AY, AZ;
			// The inverse rotation sits between the two other steps: the translation is already
			// removed, and the scale is undone only once the point is back on the unrotated axes.
			RotateByQuaternion<true>(QX, QY, QZ, QW, PX - TX, PY - TY, PZ - TZ, AX, AY, AZ);
			return std::tuple(AX * RX, AY * RY, AZ * RZ);
		});
	}

	// Every element its own transform, no shortcut; the inverse divides by the scale, unguarded.
	template <bool bInverse>
	VOXEL_LANE_INLINE void ApplyTransformBuffer(VOXEL_TRANSFORM_POSITIONS(float), const int32 Num, VOXEL_TRANSFORM_COMPONENTS, float* OutX, float* OutY, float* OutZ)
	{
		typedef float F;
		// Thirteen inputs in the order position, translation, rotation, scale. They are all floats
		// and matched by position with the lambda parameters, so a swapped pair would compile
		// unnoticed.
		const FVoxelInputBuffer Inputs[] = {
			{X, bConstantX}, {Y, bConstantY}, {Z, bConstantZ},
			{TranslationX, bConstantTranslationX}, {TranslationY, bConstantTranslationY}, {TranslationZ, bConstantTranslationZ},
			{RotationX, bConstantRotationX}, {RotationY, bConstantRotationY}, {RotationZ, bConstantRotationZ}, {RotationW, bConstantRotationW},
			{ScaleX, bConstantScaleX}, {ScaleY, bConstantScaleY}, {ScaleZ, bConstantScaleZ}};
		void* const Outputs[] = {OutX, OutY, OutZ};
		RunComputeNode<TNodeOutputs<F, F, F>, TNodeInputs<F, F, F, F, F, F, F, F, F, F, F, F, F>>(Inputs, Outputs, Num,
			[](const FFloatV PX, const FFloatV PY, const FFloatV PZ, const FFloatV TX, const FFloatV TY, const FFloatV TZ,
				const FFloatV QX, const FFloatV QY, const FFloatV QZ, const FFloatV QW, const FFloatV SX, const FFloatV SY, const FFloatV SZ) VOXEL_LANE_LAMBDA
			{
				FFloatV RX, RY, RZ;
				if constexpr (bInverse)
				{
					RotateByQuaternion<true>(QX, QY, QZ, QW, PX - TX, PY - TY, PZ - TZ, RX, RY, RZ);
					// The scale can change with the element, so the division is done in the lanes.
					// ApplyInverseTransform multiplies by a rounded reciprocal instead, and the
					// last bit may differ between the two.
					return std::tuple(RX / SX, RY / SY, RZ / SZ);
				}
				else
				{
					RotateByQuaternion<false>(QX, QY, QZ, QW, PX * SX, PY * SY, PZ * SZ, RX, RY, RZ);
					return std::tuple(RX + TX, RY + TY, RZ + TZ);
				}
			});
	}

	// Treats the position as a row vector times a 2x2 matrix, then adds the translation. Scale and
	// rotation are both contained in the matrix, so there is no separate step for them.
	template <typename T, typename FTransform>
	VOXEL_LANE_INLINE void ApplyTransform2D(const T* X, const uint8 bConstantX, const T* Y, const uint8 bConstantY, const int32 Num, const FTransform& Transform, T* OutX, T* OutY)
	{
		typedef TPositionLanes<T> V;
		const FVoxelInputBuffer Inputs[] = {{X, bConstantX}, {Y, bConstantY}};
		void* const Outputs[] = {OutX, OutY};
		const V TX = SplatOf<V>(Transform.Translation.X), TY = SplatOf<V>(Transform.Translation.Y);
		// An exact match, tested once per call; a matrix that is only close to the identity goes
		// through the full product.
		if (Transform.M00 == T(1) && Transform.M01 == T(0) && Transform.M10 == T(0) && Transform.M11 == T(1))
		{
			// The matrix takes no part, so a non-finite Y never reaches OutX.
			RunComputeNode<TNodeOutputs<T, T>, TNodeInputs<T, T>>(Inputs, Outputs, Num, [&](const V PX, const V PY) VOXEL_LANE_LAMBDA
			{
				return std::tuple(PX + TX, PY + TY);
			});
			return;
		}
		const V M00 = SplatOf<V>(Transform.M00), M01 = SplatOf<V>(Transform.M01), M10 = SplatOf<V>(Transform.M10), M11 = SplatOf<V>(Transform.M11);
		RunComputeNode<TNodeOutputs<T, T>, TNodeInputs<T, T>>(Inputs, Outputs, Num, [&](const V PX, const V PY) VOXEL_LANE_LAMBDA
		{
			// OutX uses the first column, M00 and M10, and OutY the second, M01 and M11. With M00
			// = 0, M01 = 1, M10 = -1 and M11 = 0 the point (1, 0) becomes (0, 1) before the
			// translation.
			return std::tuple(MulAdd(PX, M00, PY * M10) + TX, MulAdd(PX, M01, PY * M11) + TY);
		});
	}

	// Origin first, then the three axes, one multiply-add each.
	template <typename T, typename T3>
	VOXEL_LANE_INLINE void ApplyTransformMatrix(const T* X, const uint8 bConstantX, const T* Y, const uint8 bConstantY, const T* Z, const uint8 bConstantZ, const int32 Num, const T3& Origin, const T3& AxisX, const T3& AxisY, const T3& AxisZ, T* OutX, T* OutY, T* OutZ)
	{
		typedef TPositionLanes<T> V;
		RunPositions(X, bConstantX, Y, bConstantY, Z, bConstantZ, Num, OutX, OutY, OutZ, [&](const V PX, const V PY, const V PZ) VOXEL_LANE_LAMBDA
		{
			// Computes one output coordinate from the same coordinate of the origin and of the
			// three axes. With O = 10, A = 2, B = 0, C = 1 and the point (3, 5, 4) it is 10 + 6 +
			// 0 + 4 = 20.
			const auto Component = [&](const T O, const T A, const T B, const T C) VOXEL_LANE_LAMBDA
			{
				return MulAdd(PZ, SplatOf<V>(C), MulAdd(PY, SplatOf<V>(B), MulAdd(PX, SplatOf<V>(A), SplatOf<V>(O))));
			};
			// Each call gathers a coordinate across the axes, not a whole axis. Any scale is
			// contained in the lengths of the axes, and there is no shortcut for an identity
			// matrix.
			return std::tuple(Component(Origin.X, AxisX.X, AxisY.X, AxisZ.X), Component(Origin.Y, AxisX.Y, AxisY.Y, AxisZ.Y), Component(Origin.Z, AxisX.Z, AxisY.Z, AxisZ.Z));
		});
	}
}
}

using namespace VOXEL_KERNEL_NAMESPACE;

extern "C" void VOXEL_KERNEL_VARIANT(VoxelBufferTransformUtilities_ApplyTransform)(VOXEL_TRANSFORM_POSITIONS(float), const int32 Num, const float3& Translation, const float4& Rotation, const float3& Scale, float* OutX, float* OutY, float* OutZ)
{
	ApplyTransform<float, float3, float4>(VOXEL_TRANSFORM_POSITION_ARGS, Num, Translation, Rotation, Scale, OutX, OutY, OutZ);
}

extern "C" void VOXEL_KERNEL_VARIANT(VoxelBufferTransformUtilities_ApplyInverseTransform)(VOXEL_TRANSFORM_POSITIONS(float), const int32 Num, const float3& Translation, const float4& Rotation, const float3& Scale, float* OutX, float* OutY, float* OutZ)
{
	ApplyInverseTransform<float, float3, float4>(VOXEL_TRANSFORM_POSITION_ARGS, Num, Translation, Rotation, Scale, OutX, OutY, OutZ);
}

// Transform and positions are double throughout, so large coordinates keep their precision.
extern "C" void VOXEL_KERNEL_VARIANT(VoxelBufferTransformUtilities_ApplyTransform_Double)(VOXEL_TRANSFORM_POSITIONS(double), const int32 Num, const double3& Translation, const double4& Rotation, const double3& Scale, double* OutX, double* OutY, double* OutZ)
{
	ApplyTransform<double, double3, double4>(VOXEL_TRANSFORM_POSITION_ARGS, Num, Translation, Rotation, Scale, OutX, OutY, OutZ);
}

extern "C" void VOXEL_KERNEL_VARIANT(VoxelBufferTransformUtilities_ApplyInverseTransform_Double)(VOXEL_TRANSFORM_POSITIONS(double), const int32 Num, const double3& Translation, const double4& Rotation, const double3& Scale, double* OutX, double* OutY, double* OutZ)
{
	ApplyInverseTransform<double, double3, double4>(VOXEL_TRANSFORM_POSITION_ARGS, Num, Translation, Rotation, Scale, OutX, OutY, OutZ);
}

// The position and component macros declare the parameters, and their ARGS counterparts pass them
// on by name in the order that ApplyTransformBuffer declares.
extern "C" void VOXEL_KERNEL_VARIANT(VoxelBufferTransformUtilities_ApplyTransform_Buffer)(VOXEL_TRANSFORM_POSITIONS(float), const int32 Num, VOXEL_TRANSFORM_COMPONENTS, float* OutX, float* OutY, float* OutZ)
{
	ApplyTransformBuffer<false>(VOXEL_TRANSFORM_POSITION_ARGS, Num, VOXEL_TRANSFORM_COMPONENT_ARGS, OutX, OutY, OutZ);
}

extern "C" void VOXEL_KERNEL_VARIANT(VoxelBufferTransformUtilities_ApplyInverseTransform_Buffer)(VOXEL_TRANSFORM_POSITIONS(float), const int32 Num, VOXEL_TRANSFORM_COMPONENTS, float* OutX, float* OutY, float* OutZ)
{
	ApplyTransformBuffer<true>(VOXEL_TRANSFORM_POSITION_ARGS, Num, VOXEL_TRANSFORM_COMPONENT_ARGS, OutX, OutY, OutZ);
}

// The same computation as ApplyTransform_Buffer, but Num follows the transform components here. C
// linkage would not reveal a caller that uses the wrong order.
extern "C" void VOXEL_KERNEL_VARIANT(VoxelBufferTransformUtilities_ApplyTransform_Bulk)(VOXEL_TRANSFORM_POSITIONS(float), VOXEL_TRANSFORM_COMPONENTS, const int32 Num, float* OutX, float* OutY, float* OutZ)
{
	ApplyTransformBuffer<false>(VOXEL_TRANSFORM_POSITION_ARGS, Num, VOXEL_TRANSFORM_COMPONENT_ARGS, OutX, OutY, OutZ);
}

extern "C" void VOXEL_KERNEL_VARIANT(VoxelBufferTransformUtilities_ApplyTransform2D)(const float* X, const uint8 bConstantX, const float* Y, const uint8 bConstantY, const int32 Num, const FTransform2f& Transform, float* OutX, float* OutY)
{
	ApplyTransform2D<float>(X, bConstantX, Y, bConstantY, Num, Transform, OutX, OutY);
}

extern "C" void VOXEL_KERNEL_VARIANT(VoxelBufferTransformUtilities_ApplyTransform2D_Double)(const double* X, const uint8 bConstantX, const double* Y, const uint8 bConstantY, const int32 Num, const FTransform2d& Transform, double* OutX, double* OutY)
{
	ApplyTransform2D<double>(X, bConstantX, Y, bConstantY, Num, Transform, OutX, OutY);
}

// Origin and axes are single vectors for the whole call; only the positions vary by element.
extern "C" void VOXEL_KERNEL_VARIANT(VoxelBufferTransformUtilities_ApplyTransform_Matrix)(VOXEL_TRANSFORM_POSITIONS(float), const int32 Num, const float3& Origin, const float3& AxisX, const float3& AxisY, const float3& AxisZ, float* OutX, float* OutY, float* OutZ)
{
	ApplyTransformMatrix<float>(VOXEL_TRANSFORM_POSITION_ARGS, Num, Origin, AxisX, AxisY, AxisZ, OutX, OutY, OutZ);
}

extern "C" void VOXEL_KERNEL_VARIANT(VoxelBufferTransformUtilities_ApplyTransform_Matrix_Double)(VOXEL_TRANSFORM_POSITIONS(double), const int32 Num, const double3& Origin, const double3& AxisX, const double3& AxisY, const double3& AxisZ, double* OutX, double* OutY, double* OutZ)
{
	ApplyTransformMatrix<double>(VOXEL_TRANSFORM_POSITION_ARGS, Num, Origin, AxisX, AxisY, AxisZ, OutX, OutY, OutZ);
}

// A distance is unaffected by rotation and translation, so only one uniform scale is applied: 5
// with scale 2 gives 10. The sign of Scale is kept, so a negative one flips the distances.
extern "C" void VOXEL_KERNEL_VARIANT(VoxelBufferTransformUtilities_TransformDistance)(const float* Distances, float* OutDistances, const float Scale, const int32 Num)
{
	// The flag is fixed at 0 because Distances holds one value for each element.
	const FVoxelInputBuffer Inputs[] = {{Distances, 0}};
	void* const Outputs[] = {OutDistances};
	const FFloatV Factor = Splat(Scale);
	RunComputeNode<TNodeOutputs<float>, TNodeInputs<float>>(Inputs, Outputs, Num, [&](const FFloatV Distance) VOXEL_LANE_LAMBDA { return Distance * Factor; });
}
