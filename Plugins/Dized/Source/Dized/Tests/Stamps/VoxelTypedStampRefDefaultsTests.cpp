// The default value of every typed stamp reference, made in C++ and through the reflected
// structure: a reference of a concrete stamp structure holds a default stamp of it, a reference of
// a stamp family holds none, and what was saved empty loads empty into either.

#include "Stamps/VoxelStampRef.h"
#include "Stamps/Graphs/VoxelHeightGraphStamp.h"
#include "Stamps/Splines/VoxelHeightSplineStamp.h"
#include "Stamps/Heightmaps/VoxelHeightmapStamp.h"
#include "Stamps/Meshes/VoxelMeshStamp.h"
#include "Stamps/Shapes/VoxelShapeStamp.h"
#include "Stamps/Graphs/VoxelVolumeGraphStamp.h"
#include "Stamps/Splines/VoxelVolumeSplineStamp.h"
#include "Sculpt/Height/VoxelHeightSculptStamp.h"
#include "Sculpt/Volume/VoxelVolumeSculptStamp.h"
#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"
#include "Serialization/ObjectAndNameAsStringProxyArchive.h"

#include <gtest/gtest.h>

namespace
{
	// One row per reference type. Both tests walk the same rows, and StampStruct is the expected
	// result for the C++ default as well as for the reflected one.
	struct FTypedRefCase
	{
		const TCHAR* Name;
		UScriptStruct* RefStruct;
		// Null for a family reference, which starts empty.
		UScriptStruct* StampStruct;
		// A C++ default-constructed reference's stamp structure, null when it has none.
		UScriptStruct* (*MakeInCpp)();
	};

	// The reference dies on return, but the result stays valid: it points to the reflected type of
	// the stamp, not into the stamp.
	template <typename RefType>
	UScriptStruct* StampStructOfDefault()
	{
		const RefType Ref;
		const FVoxelStamp* Stamp = Ref.GetStamp();
		return Stamp ? Stamp->GetStruct() : nullptr;
	}

	// The expected stamp structure comes from the reference's own StampType, so a row cannot name
	// a mismatched pair.
	template <typename RefType>
	FTypedRefCase Concrete(const TCHAR* Name)
	{
		return {Name, RefType::StaticStruct(), RefType::StampType::StaticStruct(), &StampStructOfDefault<RefType>};
	}
	template <typename RefType>
	FTypedRefCase Family(const TCHAR* Name)
	{
		return {Name, RefType::StaticStruct(), nullptr, &StampStructOfDefault<RefType>};
	}

	// The list is kept by hand: a new typed reference is covered by neither test until it has a
	// row here.
	TArray<FTypedRefCase> AllTypedRefs()
	{
		return {
			Family<FVoxelHeightStampRef>(TEXT("Height")),
			Family<FVoxelVolumeStampRef>(TEXT("Volume")),
			Family<FVoxelHeightInstancedStampRef>(TEXT("HeightInstanced")),
			Family<FVoxelVolumeInstancedStampRef>(TEXT("VolumeInstanced")),
			Concrete<FVoxelShapeStampRef>(TEXT("Shape")),
			Concrete<FVoxelShapeInstancedStampRef>(TEXT("ShapeInstanced")),
			Concrete<FVoxelMeshStampRef>(TEXT("Mesh")),
			Concrete<FVoxelMeshInstancedStampRef>(TEXT("MeshInstanced")),
			Concrete<FVoxelHeightmapStampRef>(TEXT("Heightmap")),
			Concrete<FVoxelHeightmapInstancedStampRef>(TEXT("HeightmapInstanced")),
			Concrete<FVoxelHeightGraphStampRef>(TEXT("HeightGraph")),
			Concrete<FVoxelHeightGraphInstancedStampRef>(TEXT("HeightGraphInstanced")),
			Concrete<FVoxelVolumeGraphStampRef>(TEXT("VolumeGraph")),
			Concrete<FVoxelVolumeGraphInstancedStampRef>(TEXT("VolumeGraphInstanced")),
			Concrete<FVoxelHeightSplineStampRef>(TEXT("HeightSpline")),
			Concrete<FVoxelHeightSplineInstancedStampRef>(TEXT("HeightSplineInstanced")),
			Concrete<FVoxelVolumeSplineStampRef>(TEXT("VolumeSpline")),
			Concrete<FVoxelVolumeSplineInstancedStampRef>(TEXT("VolumeSplineInstanced")),
			Concrete<FVoxelHeightSculptStampRef>(TEXT("HeightSculpt")),
			Concrete<FVoxelHeightSculptInstancedStampRef>(TEXT("HeightSculptInstanced")),
			Concrete<FVoxelVolumeSculptStampRef>(TEXT("VolumeSculpt")),
			Concrete<FVoxelVolumeSculptInstancedStampRef>(TEXT("VolumeSculptInstanced")),
		};
	}

	// A reference built and destroyed by its reflected structure, as a property of an asset is.
	class FReflectedRef
	{
	public:
		// The block is raw memory until InitializeStruct builds the value in it. Alignment is at
		// least 16 and grows with the structure: 8 gives 16, 32 gives 32.
		explicit FReflectedRef(UScriptStruct& InStruct)
			: Struct(InStruct)
			, Memory(FMemory::Malloc(SIZE_T(Struct.GetStructureSize()), uint32(FMath::Max(Struct.GetMinAlignment(), 16))))
		{
			Struct.InitializeStruct(Memory);
		}
		// The value must be destroyed before its memory is freed, because DestroyStruct still
		// works on that block.
		~FReflectedRef()
		{
			Struct.DestroyStruct(Memory);
			FMemory::Free(Memory);
		}
		// A copy would share Memory, and both destructors would then destroy and free the same
		// block.
		FReflectedRef(const FReflectedRef&) = delete;
		FReflectedRef& operator=(const FReflectedRef&) = delete;
		FVoxelStampRef& Get()
		{
			// The cast relies on the structure being a kind of FVoxelStampRef, so build this class
			// from reference structures only.
			return *static_cast<FVoxelStampRef*>(Memory);
		}

	private:
		// Struct must stay declared before Memory: members initialize in declaration order, and
		// the size and alignment for Memory are read through Struct.
		UScriptStruct& Struct;
		void* Memory;
	};
}

TEST(VoxelTypedStampRefDefaults, ConcreteTypesStartWithTheirStampFamiliesEmpty)
{
	for (const FTypedRefCase& Case : AllTypedRefs())
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(Case.Name));
		// Families compare null with null here, so a family that starts with a stamp fails too.
		EXPECT_EQ(Case.MakeInCpp(), Case.StampStruct) << "in C++";

		FReflectedRef Reflected(*Case.RefStruct);
		const FVoxelStamp* Stamp = Reflected.Get().GetStamp();
		EXPECT_EQ(Stamp ? Stamp->GetStruct() : nullptr, Case.StampStruct) << "through reflection";
		if (Stamp)
		{
			// The stamp's weak link must lead back to the very holder that this reference owns,
			// not to another one.
			EXPECT_EQ(Stamp->WeakHolder.Pin(), Reflected.Get().Holder);
		}
	}
}

TEST(VoxelTypedStampRefDefaults, ASavedEmptyReferenceLoadsEmptyIntoEveryType)
{
	// Saved once from an untyped empty reference; the same bytes are then loaded into every type.
	TArray<uint8> Bytes;
	{
		FVoxelStampRef Empty;
		FMemoryWriter Memory(Bytes);
		FObjectAndNameAsStringProxyArchive Writer(Memory, false);
		Empty.Serialize(Writer);
	}
	for (const FTypedRefCase& Case : AllTypedRefs())
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(Case.Name));
		// A concrete type already holds its default stamp at this point, so loading has to clear
		// it; leaving the value untouched would fail the check below.
		FReflectedRef Loaded(*Case.RefStruct);
		// A new reader for each type starts again at the first byte.
		FMemoryReader Memory(Bytes);
		FObjectAndNameAsStringProxyArchive Reader(Memory, false);
		Loaded.Get().Serialize(Reader);
		EXPECT_FALSE(Reader.IsError());
		EXPECT_FALSE(Loaded.Get().IsValid());
	}
}
