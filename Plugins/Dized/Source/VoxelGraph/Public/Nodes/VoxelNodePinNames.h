#pragma once

#include "CoreMinimal.h"
#include <initializer_list>

// The names a node type gives its pins, as constants of that type, made once during static
// initialisation and never changed afterwards.
//
//     struct FVoxelNode_ArrayLength : public FVoxelNode
//     {
//         GENERATED_VIRTUAL_STRUCT_BODY()
//         VOXEL_PIN_NAMES(FVoxelNode_ArrayLength, Values, Result)
//     };
//
//     FVoxelNode_ArrayLength::ValuesPinName;          // FName "Values"
//     FVoxelNode_ArrayLength::OwnPinNames.GetNames(); // {"Values", "Result"}, in declaration order
//
// Each constant is `<Text>PinName` (`<Text>Pin` is left to the node's pin reference members) and
// belongs to the type that lists it: two node types with a pin of the same text each have their
// own constant. A derived type reaches its base's constants, but `OwnPinNames` of a type that
// lists none is its base's list: compare `GetOwnerName`. Every list registers itself in
// `FVoxelPinNameList::GetAll` before `main`; reading the constants or the lists is safe from any
// thread once static initialisation is over.

class VOXELGRAPH_API FVoxelPinNameList
{
public:
	FVoxelPinNameList(const ANSICHAR* OwnerName, std::initializer_list<const FName*> PinNames);
	FVoxelPinNameList(const FVoxelPinNameList&) = delete;
	FVoxelPinNameList& operator=(const FVoxelPinNameList&) = delete;

	FName GetOwnerName() const
	{
		return OwnerName;
	}
	TConstArrayView<FName> GetNames() const
	{
		return Names;
	}

	// Every list of the executable, in the order static initialisation made them.
	static TConstArrayView<const FVoxelPinNameList*> GetAll();
	static const FVoxelPinNameList* Find(FName OwnerName);

private:
	FName OwnerName;
	TArray<FName> Names;
};

#define VOXEL_PIN_NAMES_COUNT_IMPL(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, N, ...) N
#define VOXEL_PIN_NAMES_COUNT(...) VOXEL_PIN_NAMES_COUNT_IMPL(__VA_ARGS__, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0)

#define VOXEL_PIN_NAMES_EACH_1(M, A) M(A)
#define VOXEL_PIN_NAMES_EACH_2(M, A, ...) M(A) VOXEL_PIN_NAMES_EACH_1(M, __VA_ARGS__)
#define VOXEL_PIN_NAMES_EACH_3(M, A, ...) M(A) VOXEL_PIN_NAMES_EACH_2(M, __VA_ARGS__)
#define VOXEL_PIN_NAMES_EACH_4(M, A, ...) M(A) VOXEL_PIN_NAMES_EACH_3(M, __VA_ARGS__)
#define VOXEL_PIN_NAMES_EACH_5(M, A, ...) M(A) VOXEL_PIN_NAMES_EACH_4(M, __VA_ARGS__)
#define VOXEL_PIN_NAMES_EACH_6(M, A, ...) M(A) VOXEL_PIN_NAMES_EACH_5(M, __VA_ARGS__)
#define VOXEL_PIN_NAMES_EACH_7(M, A, ...) M(A) VOXEL_PIN_NAMES_EACH_6(M, __VA_ARGS__)
#define VOXEL_PIN_NAMES_EACH_8(M, A, ...) M(A) VOXEL_PIN_NAMES_EACH_7(M, __VA_ARGS__)
#define VOXEL_PIN_NAMES_EACH_9(M, A, ...) M(A) VOXEL_PIN_NAMES_EACH_8(M, __VA_ARGS__)
#define VOXEL_PIN_NAMES_EACH_10(M, A, ...) M(A) VOXEL_PIN_NAMES_EACH_9(M, __VA_ARGS__)
#define VOXEL_PIN_NAMES_EACH_11(M, A, ...) M(A) VOXEL_PIN_NAMES_EACH_10(M, __VA_ARGS__)
#define VOXEL_PIN_NAMES_EACH_12(M, A, ...) M(A) VOXEL_PIN_NAMES_EACH_11(M, __VA_ARGS__)
#define VOXEL_PIN_NAMES_EACH_13(M, A, ...) M(A) VOXEL_PIN_NAMES_EACH_12(M, __VA_ARGS__)
#define VOXEL_PIN_NAMES_EACH_14(M, A, ...) M(A) VOXEL_PIN_NAMES_EACH_13(M, __VA_ARGS__)
#define VOXEL_PIN_NAMES_EACH_15(M, A, ...) M(A) VOXEL_PIN_NAMES_EACH_14(M, __VA_ARGS__)
#define VOXEL_PIN_NAMES_EACH_16(M, A, ...) M(A) VOXEL_PIN_NAMES_EACH_15(M, __VA_ARGS__)
#define VOXEL_PIN_NAMES_EACH(M, ...) PREPROCESSOR_JOIN(VOXEL_PIN_NAMES_EACH_, VOXEL_PIN_NAMES_COUNT(__VA_ARGS__))(M, __VA_ARGS__)

#define VOXEL_PIN_NAME_DECLARE(Text) static inline const FName Text##PinName = FName(#Text);
#define VOXEL_PIN_NAME_ADDRESS(Text) &Text##PinName,

// Declares one constant per listed text, in order, and the type's ordered list of them. Put it
// in the public part of the node structure.
#define VOXEL_PIN_NAMES(Owner, ...) \
	VOXEL_PIN_NAMES_EACH(VOXEL_PIN_NAME_DECLARE, __VA_ARGS__) \
	static inline const FVoxelPinNameList OwnPinNames{#Owner, {VOXEL_PIN_NAMES_EACH(VOXEL_PIN_NAME_ADDRESS, __VA_ARGS__)}};
