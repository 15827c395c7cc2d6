#pragma once

#include "Kernels/VoxelGraphKernelTypes.h"

// What the compiler makes of an element-wise kernel's operation written as a plain loop, and the floor of
// what the kernel moves: both built like a kernel file, once per target with that target's flags only
// (at -O3), so a kernel variant is held against the best code its own target allows.
//
//	VOXEL_KERNEL_PLAIN_LOOP_BENCHMARKS(RunNode, VoxelNode_VoxelComputeNode_Add_Float, AddFloatNode, Arg(1 << 16));
//
// registers AddFloatNode as ..._Add_Float_plain_<target> and AddFloatNodeFloor as ..._Add_Float_floor_<target>.
// A plain loop takes its kernel's arguments and computes the same values, all inputs varying (the constant
// flags are not looked at), and stores as the compiler does, through the cache, at every size. A floor takes
// them too, reads every input and writes every output with the target's widest loads and stores (256-bit
// for the AVX-512 target, whose kernels keep to 256-bit registers) and computes nothing. It stores as the
// kernels do: through the cache, but when a call's outputs together outgrow GKernelStreamingStoreBytes, past
// the caches from the first aligned element on, then one fence (several outputs of 16-byte vectors keep
// ordinary stores there, as the kernels' do). A streamed store skips the read of its line that an ordinary
// one makes first, so only a floor that streams when the kernel does bounds it from memory: as it is, no
// kernel can be faster than its floor at any size, and from memory the plain loop pays that read.

// Compute-node kernels: (const FVoxelInputBuffer* Inputs, void* const* Outputs, int32 Num).
#define KAVRI_PLAIN_LOOP_NODES(X) \
	X(AddFloatNode) \
	X(MultiplyDoubleNode) \
	X(MinInt32Node) \
	X(Length3DFloatNode) \
	X(ClampFloatNode) \
	X(LessFloatNode) \
	X(LerpNode) \
	X(RoundFloatToInt32Node)

#define KAVRI_DECLARE_PLAIN_LOOP_NODE(Name) \
	void Name(const VoxelKernels::FVoxelInputBuffer* Inputs, void* const* Outputs, int32 Num); \
	void Name##Floor(const VoxelKernels::FVoxelInputBuffer* Inputs, void* const* Outputs, int32 Num);

// Float inputs each followed by its (unread) constant flag, as the buffer-math kernels take them.
#define KAVRI_PLAIN_STREAM(Name) const float* Name, uint8 bConstant##Name
#define KAVRI_PLAIN_STREAMS(...) KAVRI_PLAIN_FOR_EACH(KAVRI_PLAIN_STREAM, __VA_ARGS__)
#define KAVRI_PLAIN_FOR_EACH(M, A, ...) M(A) __VA_OPT__(, KAVRI_PLAIN_FOR_EACH_AGAIN(M, __VA_ARGS__))
#define KAVRI_PLAIN_FOR_EACH_AGAIN(M, A, ...) M(A) __VA_OPT__(, KAVRI_PLAIN_FOR_EACH_THIRD(M, __VA_ARGS__))
#define KAVRI_PLAIN_FOR_EACH_THIRD(M, A, ...) M(A) __VA_OPT__(, M(__VA_ARGS__))
#define KAVRI_DECLARE_PLAIN_EIGHT(Name) \
	void Name(KAVRI_PLAIN_STREAMS(A0, A1, A2, A3), KAVRI_PLAIN_STREAMS(A4, A5, A6, A7), float* OutValues, int32 Num);

#define KAVRI_DECLARE_PLAIN_LOOPS(Namespace) \
	namespace Namespace \
	{ \
		KAVRI_PLAIN_LOOP_NODES(KAVRI_DECLARE_PLAIN_LOOP_NODE) \
		void FloatToDouble(const float* Values, double* OutValues, int32 Num); \
		void FloatToDoubleFloor(const float* Values, double* OutValues, int32 Num); \
		void AddFloat(const float* A, uint8 bConstantA, const float* B, uint8 bConstantB, float* OutValues, int32 Num); \
		void AddFloatFloor(const float* A, uint8 bConstantA, const float* B, uint8 bConstantB, float* OutValues, int32 Num); \
		void Alpha(const float* A, uint8 bConstantA, const float* B, uint8 bConstantB, const float* Alpha, uint8 bConstantAlpha, float* OutValues, int32 Num); \
		void AlphaFloor(const float* A, uint8 bConstantA, const float* B, uint8 bConstantB, const float* Alpha, uint8 bConstantAlpha, float* OutValues, int32 Num); \
		void Normalize(const float* X, uint8 bConstantX, const float* Y, uint8 bConstantY, const float* Z, uint8 bConstantZ, float* OutX, float* OutY, float* OutZ, int32 Num); \
		void NormalizeFloor(const float* X, uint8 bConstantX, const float* Y, uint8 bConstantY, const float* Z, uint8 bConstantZ, float* OutX, float* OutY, float* OutZ, int32 Num); \
		void ApplyTransform(const float* X, uint8 bConstantX, const float* Y, uint8 bConstantY, const float* Z, uint8 bConstantZ, int32 Num, const VoxelKernels::float3& Translation, const VoxelKernels::float4& Rotation, const VoxelKernels::float3& Scale, float* OutX, float* OutY, float* OutZ); \
		void ApplyTransformFloor(const float* X, uint8 bConstantX, const float* Y, uint8 bConstantY, const float* Z, uint8 bConstantZ, int32 Num, const VoxelKernels::float3& Translation, const VoxelKernels::float4& Rotation, const VoxelKernels::float3& Scale, float* OutX, float* OutY, float* OutZ); \
		void TransformDistance(const float* Distances, float* OutDistances, float Scale, int32 Num); \
		void TransformDistanceFloor(const float* Distances, float* OutDistances, float Scale, int32 Num); \
		void IsFinite(const float* Values, uint8* OutValues, int32 Num); \
		void IsFiniteFloor(const float* Values, uint8* OutValues, int32 Num); \
		KAVRI_DECLARE_PLAIN_EIGHT(Min8) \
		KAVRI_DECLARE_PLAIN_EIGHT(Max8) \
		KAVRI_DECLARE_PLAIN_EIGHT(Min8Floor) \
		KAVRI_DECLARE_PLAIN_EIGHT(Max8Floor) \
		void RotateVector(KAVRI_PLAIN_STREAMS(QX, QY, QZ, QW), KAVRI_PLAIN_STREAMS(VX, VY, VZ), float* OutX, float* OutY, float* OutZ, int32 Num); \
		void RotateVectorFloor(KAVRI_PLAIN_STREAMS(QX, QY, QZ, QW), KAVRI_PLAIN_STREAMS(VX, VY, VZ), float* OutX, float* OutY, float* OutZ, int32 Num); \
		void Combine(KAVRI_PLAIN_STREAMS(AX, AY, AZ, AW), KAVRI_PLAIN_STREAMS(BX, BY, BZ, BW), float* OutX, float* OutY, float* OutZ, float* OutW, int32 Num); \
		void CombineFloor(KAVRI_PLAIN_STREAMS(AX, AY, AZ, AW), KAVRI_PLAIN_STREAMS(BX, BY, BZ, BW), float* OutX, float* OutY, float* OutZ, float* OutW, int32 Num); \
		void MakeQuaternionFromEuler(KAVRI_PLAIN_STREAMS(Pitch, Yaw, Roll), float* OutX, float* OutY, float* OutZ, float* OutW, int32 Num); \
		void MakeQuaternionFromEulerFloor(KAVRI_PLAIN_STREAMS(Pitch, Yaw, Roll), float* OutX, float* OutY, float* OutZ, float* OutW, int32 Num); \
	}

KAVRI_DECLARE_PLAIN_LOOPS(KavriPlainLoops_sse4)
KAVRI_DECLARE_PLAIN_LOOPS(KavriPlainLoops_avx)
KAVRI_DECLARE_PLAIN_LOOPS(KavriPlainLoops_avx2)
KAVRI_DECLARE_PLAIN_LOOPS(KavriPlainLoops_avx512skx)
