/*
 * Lets a graph sample other stamp layers while a layer query is running, read settings of the
 * stamp being evaluated, and blend or weigh surface types. The logic sits in free functions that
 * take the call context as Caller; the library methods and the native registrations further down
 * both lead to those same bodies. Context travels as parameters on Caller.Query, and a getter
 * whose parameter is absent falls back to a fixed default. Layer samplers first pass a shared gate
 * and set their outputs and bIsValid only once it lets them through. A redirect table at the end
 * maps stored function names to the functions here.
 */
#include "Stamps/Graphs/VoxelStampFunctionLibrary.h"
#include "FunctionLibraries/VoxelFunctionCallArguments.h"
#include "FunctionLibraries/VoxelFunctionRedirects.h"
#include "FunctionLibraries/VoxelNativeFunctionRegistration.h"
#include "Layers/VoxelLayers.h"
#include "Query/VoxelQuery.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Stamps/Graphs/VoxelStampGraphParameters.h"
#include "Stamps/VoxelStampGroups.h"
#include "Stamps/VoxelStampTree.h"

// One body per function, reached by the reflected call on the library object and by the native
// implementation on the call context.
namespace VoxelStampFunctions
{
	// Gives null both when the call has no query and when the query carries no T, so callers need
	// just one null test.
	template <typename T>
	const T* FindParameter(const FVoxelFunctionCallBase& Caller)
	{
		return Caller.Query ? Caller.Query->FindParameter<T>() : nullptr;
	}

	// Dereferences Caller.Query without a test. Call it only after FindParameter has returned
	// something, which proves that the query exists.
	FVoxelDependencyCollector& GetCollector(const FVoxelFunctionCallBase& Caller)
	{
		return Caller.Query->Context.DependencyCollector;
	}

	// The layer query the graph answers part of, when Layer may be sampled from it: not outside a
	// layer query (reported), not a layer being evaluated up the stack (the query reports), not a
	// layer the world does not have (silent; the collector still hears of the layers).
	const FVoxelQuery* CheckQuery(const FVoxelFunctionCallBase& Caller, const FVoxelWeakStackLayer& Layer)
	{
		// Two pointers can be null here: the parameter itself and the layer query it refers to.
		// Either one means that the graph is running outside a layer query.
		const FVoxelGraphParameters::FQuery* Parameter = FindParameter<FVoxelGraphParameters::FQuery>(Caller);
		if (!Parameter || !Parameter->Query)
		{
			Caller.RaiseError(TEXT("{0}: Cannot call here"));
			return nullptr;
		}
		const FVoxelQuery& Query = *Parameter->Query;
		// The order matters: a layer refused by CheckCanQuery short-circuits the test, so HasLayer
		// is not called and records nothing in the collector for it.
		if (!Query.CheckCanQuery(Layer) || !Query.Layers.HasLayer(Layer, GetCollector(Caller)))
		{
			return nullptr;
		}
		return &Query;
	}

	// On refusal neither Height nor bIsValid is written, so both keep what the caller put in them.
	// Positions go to the sampler as they are, without the expansion that the surface type and
	// metadata variants need.
	void QueryHeight(const FVoxelFunctionCallBase& Caller, const FVoxelDoubleVector2DBuffer& Position, const FVoxelWeakStackHeightLayer& Layer, FVoxelFloatBuffer& Height, bool& bIsValid)
	{
		if (const FVoxelQuery* Query = CheckQuery(Caller, Layer))
		{
			Height = Query->SampleHeightLayer(Layer, Position);
			bIsValid = true;
		}
	}

	// Volume counterpart of QueryHeight, with 3D positions and a volume layer, and the same rule
	// that a refused query leaves both outputs untouched.
	void QueryDistance(const FVoxelFunctionCallBase& Caller, const FVoxelDoubleVectorBuffer& Position, const FVoxelWeakStackVolumeLayer& Layer, FVoxelFloatBuffer& Distance, bool& bIsValid)
	{
		if (const FVoxelQuery* Query = CheckQuery(Caller, Layer))
		{
			Distance = Query->SampleVolumeLayer(Layer, Position);
			bIsValid = true;
		}
	}

	// Positions whose every member holds all Num elements, for the outputs of one element per
	// position.
	template <typename PositionType>
	PositionType ExpandPositions(const PositionType& Position)
	{
		// Works on a copy because the caller's buffer is const. With X holding 4 values and Y a
		// single constant, the copy ends up with 4 values in each, so an output slot can be paired
		// with its position by index.
		PositionType Expanded = Position;
		Expanded.ExpandConstants();
		return Expanded;
	}

	// Shared by the height and volume variants. Sample is a pointer to the FVoxelQuery member to
	// call, and PositionType follows from it: 2D for height, 3D for volume. When the layer is
	// refused, all three outputs are left untouched.
	template <typename PositionType, typename SampleType>
	void QuerySurfaceType(const FVoxelFunctionCallBase& Caller, const PositionType& Position, const FVoxelWeakStackLayer& Layer, FVoxelFloatBuffer& Values, FVoxelSurfaceTypeBlendBuffer& SurfaceType, bool& bIsValid, SampleType Sample)
	{
		const FVoxelQuery* Query = CheckQuery(Caller, Layer);
		if (!Query)
		{
			return;
		}
		const PositionType Expanded = ExpandPositions(Position);
		FVoxelSurfaceTypeBlendBuffer Blends;
		// Zeroed up front, so a slot that the sampler does not write reads as zeroes rather than
		// uninitialized memory.
		Blends.AllocateZeroed(Expanded.Num());
		// Slots is a view onto the storage of Blends, not a copy. The sampler writes through it,
		// so Blends must not be resized or moved until the call below has returned.
		TArrayView<FVoxelSurfaceTypeBlend> Slots(static_cast<FVoxelSurfaceTypeBlend*>(Blends.GetRawData()), Blends.Num());
		// One call yields both results: the returned buffer holds the heights or distances, and
		// the blends arrive through Slots. The null last argument means that no metadata is
		// requested.
		Values = (Query->*Sample)(Layer, Expanded, Slots, nullptr);
		SurfaceType = MoveTemp(Blends);
		bIsValid = true;
	}

	// Same scheme as QuerySurfaceType, but it asks for one metadata instead of surface types.
	// Values receives the height or distance and Value the metadata.
	template <typename PositionType, typename SampleType>
	void QueryMetadata(const FVoxelFunctionCallBase& Caller, const PositionType& Position, const FVoxelWeakStackLayer& Layer, const FVoxelFloatMetadataRef& Metadata, FVoxelFloatBuffer& Values, FVoxelFloatBuffer& Value, bool& bIsValid, SampleType Sample)
	{
		// Tested before the layer, so a null metadata is reported even where the layer itself
		// would have been refused silently.
		if (!Metadata.IsValid())
		{
			Caller.RaiseError(TEXT("{0}: Metadata is null"));
			return;
		}
		const FVoxelQuery* Query = CheckQuery(Caller, Layer);
		if (!Query)
		{
			return;
		}
		const PositionType Expanded = ExpandPositions(Position);
		FVoxelFloatBuffer Metadatas;
		Metadatas.AllocateZeroed(Expanded.Num());
		FVoxelMetadataOutputs Outputs;
		// Outputs keeps a pointer to Metadatas, which therefore has to stay in place until
		// sampling is over; it is moved into Value only afterwards.
		Outputs.Add(Metadata, &Metadatas);
		// The empty view in third place is where QuerySurfaceType passes its slots: no surface
		// types are requested here.
		Values = (Query->*Sample)(Layer, Expanded, {}, &Outputs);
		Value = MoveTemp(Metadatas);
		bIsValid = true;
	}

	// Has no template parameters of its own, so that the registration macro below can take its
	// address by name. The same goes for the three functions that follow.
	void QueryHeightSurfaceType(const FVoxelFunctionCallBase& Caller, const FVoxelDoubleVector2DBuffer& Position, const FVoxelWeakStackHeightLayer& Layer, FVoxelFloatBuffer& Height, FVoxelSurfaceTypeBlendBuffer& SurfaceType, bool& bIsValid)
	{
		QuerySurfaceType(Caller, Position, Layer, Height, SurfaceType, bIsValid, &FVoxelQuery::SampleHeightLayerWithAttributes);
	}

	void QueryVolumeSurfaceType(const FVoxelFunctionCallBase& Caller, const FVoxelDoubleVectorBuffer& Position, const FVoxelWeakStackVolumeLayer& Layer, FVoxelFloatBuffer& Distance, FVoxelSurfaceTypeBlendBuffer& SurfaceType, bool& bIsValid)
	{
		QuerySurfaceType(Caller, Position, Layer, Distance, SurfaceType, bIsValid, &FVoxelQuery::SampleVolumeLayerWithAttributes);
	}

	void QueryHeightMetadata(const FVoxelFunctionCallBase& Caller, const FVoxelDoubleVector2DBuffer& Position, const FVoxelWeakStackHeightLayer& Layer, const FVoxelFloatMetadataRef& Metadata, FVoxelFloatBuffer& Height, FVoxelFloatBuffer& Value, bool& bIsValid)
	{
		QueryMetadata(Caller, Position, Layer, Metadata, Height, Value, bIsValid, &FVoxelQuery::SampleHeightLayerWithAttributes);
	}

	void QueryVolumeMetadata(const FVoxelFunctionCallBase& Caller, const FVoxelDoubleVectorBuffer& Position, const FVoxelWeakStackVolumeLayer& Layer, const FVoxelFloatMetadataRef& Metadata, FVoxelFloatBuffer& Distance, FVoxelFloatBuffer& Value, bool& bIsValid)
	{
		QueryMetadata(Caller, Position, Layer, Metadata, Distance, Value, bIsValid, &FVoxelQuery::SampleVolumeLayerWithAttributes);
	}

	// The view points into the buffer's own memory, so the buffer must outlive it. A constant axis
	// gives a view of one element.
	TConstArrayView<double> GetValues(const FVoxelDoubleBuffer& Buffer)
	{
		return TConstArrayView<double>(static_cast<const double*>(Buffer.GetRawData()), Buffer.Num());
	}

	// Gives one answer for the whole batch of positions, not one per position: it boxes them all
	// and looks for a stamp in that box whose behavior shares a bit with BehaviorMask. True means
	// that a stamp may matter somewhere in the box, not that it touches a given position.
	bool HasStampsInBounds(const FVoxelFunctionCallBase& Caller, const FVoxelDoubleVectorBuffer& Position, const FVoxelWeakStackLayer& Layer, const EVoxelStampBehavior BehaviorMask)
	{
		const FVoxelGraphParameters::FQuery* Parameter = FindParameter<FVoxelGraphParameters::FQuery>(Caller);
		if (!Parameter || !Parameter->Query)
		{
			// Outside a layer query nothing can be ruled out.
			Caller.RaiseError(TEXT("{0}: Cannot call here"));
			return true;
		}
		const FVoxelQuery& Query = *Parameter->Query;
		FVoxelDependencyCollector& Collector = GetCollector(Caller);
		// Unlike the samplers, this does not go through CheckCanQuery: it reads the layer's stamp
		// tree and samples no layer.
		if (!Query.Layers.HasLayer(Layer, Collector))
		{
			return false;
		}

		const TConstArrayView<double> X = GetValues(Position.X);
		const TConstArrayView<double> Y = GetValues(Position.Y);
		const TConstArrayView<double> Z = GetValues(Position.Z);
		for (const TConstArrayView<double>& Axis : {X, Y, Z})
		{
			// A single NaN or infinity on any axis makes the answer false for the whole batch,
			// before a box is built from it.
			for (const double Value : Axis)
			{
				if (!FMath::IsFinite(Value))
				{
					return false;
				}
			}
		}
		// The three axes may differ in length, since a constant axis has one value. They are
		// handed over separately and are not expanded first.
		const FVoxelBox Bounds = FVoxelBox::FromPositions(X, Y, Z);

		TSharedPtr<const FVoxelStampTree> Tree;
		// Height and volume layers have separate runtime types and lookups, but both yield the
		// same kind of tree. After this branch the layer type no longer matters.
		if (Layer.Type == EVoxelLayerType::Height)
		{
			const TSharedPtr<const FVoxelHeightLayerRuntime> Runtime = Query.Layers.FindHeightLayer(Layer, Collector);
			// The tree is picked for the LOD of the running query. A missing runtime leaves Tree
			// null, which is handled below as having no stamps.
			Tree = Runtime ? Runtime->GetStampTree(Query.LOD) : nullptr;
		}
		else
		{
			const TSharedPtr<const FVoxelVolumeLayerRuntime> Runtime = Query.Layers.FindVolumeLayer(Layer, Collector);
			Tree = Runtime ? Runtime->GetStampTree(Query.LOD) : nullptr;
		}
		if (!Tree)
		{
			return false;
		}
		bool bFound = false;
		// The collector goes along with the walk as well as with the lookups above, so the tree
		// walk can record what the answer depends on.
		ForEachStampTreeEntry(*Tree, Collector, Bounds, [&](const int32 EntryIndex)
		{
			// One shared bit is enough: an entry mask of 3 against a requested mask of 2 gives 2,
			// which counts as found. The callback cannot stop the walk, but once bFound is set the
			// remaining entries skip the mask test.
			bFound = bFound || (Tree->GetEntryRuntime(EntryIndex).GetBehaviorMask() & uint8(BehaviorMask)) != 0;
		});
		return bFound;
	}

	// Without a stamp seed parameter the seed is 0, so such calls all get the same seed.
	FVoxelSeed GetStampSeed(const FVoxelFunctionCallBase& Caller)
	{
		const FVoxelGraphParameters::FStampSeed* Parameter = FindParameter<FVoxelGraphParameters::FStampSeed>(Caller);
		return FVoxelSeed(Parameter ? Parameter->Seed : 0);
	}

	// Falls back to Max outside a height stamp, and IsHeightOverrideBlendMode builds on this.
	// Changing the fallback to Override would make that function answer true where there is no
	// stamp at all.
	EVoxelHeightBlendMode GetHeightBlendMode(const FVoxelFunctionCallBase& Caller)
	{
		const FVoxelGraphParameters::FHeightStamp* Parameter = FindParameter<FVoxelGraphParameters::FHeightStamp>(Caller);
		return Parameter ? Parameter->BlendMode : EVoxelHeightBlendMode::Max;
	}

	// A graph evaluated without a height stamp parameter sees a smoothness of 0.
	float GetHeightSmoothness(const FVoxelFunctionCallBase& Caller)
	{
		const FVoxelGraphParameters::FHeightStamp* Parameter = FindParameter<FVoxelGraphParameters::FHeightStamp>(Caller);
		return Parameter ? Parameter->Smoothness : 0.f;
	}

	bool IsHeightOverrideBlendMode(const FVoxelFunctionCallBase& Caller)
	{
		return GetHeightBlendMode(Caller) == EVoxelHeightBlendMode::Override;
	}

	// The fallback is Additive here, not Max as for heights. IsVolumeOverrideBlendMode is
	// therefore false when no volume stamp parameter is present.
	EVoxelVolumeBlendMode GetVolumeBlendMode(const FVoxelFunctionCallBase& Caller)
	{
		const FVoxelGraphParameters::FVolumeStamp* Parameter = FindParameter<FVoxelGraphParameters::FVolumeStamp>(Caller);
		return Parameter ? Parameter->BlendMode : EVoxelVolumeBlendMode::Additive;
	}

	float GetVolumeSmoothness(const FVoxelFunctionCallBase& Caller)
	{
		const FVoxelGraphParameters::FVolumeStamp* Parameter = FindParameter<FVoxelGraphParameters::FVolumeStamp>(Caller);
		return Parameter ? Parameter->Smoothness : 0.f;
	}

	bool IsVolumeOverrideBlendMode(const FVoxelFunctionCallBase& Caller)
	{
		return GetVolumeBlendMode(Caller) == EVoxelVolumeBlendMode::Override;
	}

	FVoxelSurfaceTypeBlendBuffer BlendSurfaceTypes(const FVoxelFunctionCallBase& Caller, const FVoxelSurfaceTypeBlendBuffer& A, const FVoxelSurfaceTypeBlendBuffer& B, const FVoxelFloatBuffer& Alpha)
	{
		int32 Num = 1;
		// Num serves only as the output that TryGetCommonNum requires. What counts is whether the
		// three sizes can be combined; if not, the result is a single zeroed blend and Lerp never
		// sees the mismatched buffers.
		if (!Caller.TryGetCommonNum({A.Num(), B.Num(), Alpha.Num()}, Num))
		{
			FVoxelSurfaceTypeBlendBuffer Empty;
			Empty.AllocateZeroed(1);
			return Empty;
		}
		return FVoxelSurfaceTypeBlendBuffer::Lerp(A, B, Alpha);
	}

	// Gives, for each element, the share that Type has in Blend, as a fraction. A type that is not
	// among the blend's layers gets 0.
	FVoxelFloatBuffer GetSurfaceTypeWeight(const FVoxelFunctionCallBase& Caller, const FVoxelSurfaceTypeBlendBuffer& Blend, const FVoxelSurfaceTypeBuffer& Type)
	{
		int32 Num = 1;
		FVoxelFloatBuffer Result;
		// Incompatible sizes give a single 0 instead of an empty buffer, so the caller still has a
		// value to read.
		if (!Caller.TryGetCommonNum({Blend.Num(), Type.Num()}, Num))
		{
			Result.AllocateZeroed(1);
			return Result;
		}
		// Allocated without zeroing, which is fine because the loop writes every index from 0 to
		// Num - 1.
		Result.Allocate(Num);
		for (int32 Index = 0; Index < Num; Index++)
		{
			// Indexing a one-element buffer reads its constant.
			const FVoxelSurfaceType Wanted = Type[Index];
			float Weight = 0.f;
			for (const FVoxelSurfaceTypeBlendLayer& Layer : Blend[Index].GetLayers())
			{
				if (Layer.Type == Wanted)
				{
					// Weights are stored as integers with 65535 standing for the whole: 65535
					// gives 1 and 13107 gives 0.2. The search stops at the first layer of the
					// wanted type, so a second layer of that type would not be added.
					Weight = float(Layer.Weight / 65535.0);
					break;
				}
			}
			Result.Edit(Index) = Weight;
		}
		return Result;
	}
}

// Like the methods below, it only forwards, passing the library object itself as the call context.
// Behavior changes belong in the namespace function, or the reflected and native calls would no
// longer agree.
void UVoxelStampFunctionLibrary::QueryHeight(const FVoxelDoubleVector2DBuffer& Position, const FVoxelWeakStackHeightLayer& Layer, FVoxelFloatBuffer& Height, bool& bIsValid) const
{
	VoxelStampFunctions::QueryHeight(*this, Position, Layer, Height, bIsValid);
}

void UVoxelStampFunctionLibrary::QueryDistance(const FVoxelDoubleVectorBuffer& Position, const FVoxelWeakStackVolumeLayer& Layer, FVoxelFloatBuffer& Distance, bool& bIsValid) const
{
	VoxelStampFunctions::QueryDistance(*this, Position, Layer, Distance, bIsValid);
}

void UVoxelStampFunctionLibrary::QueryHeightSurfaceType(const FVoxelDoubleVector2DBuffer& Position, const FVoxelWeakStackHeightLayer& Layer, FVoxelFloatBuffer& Height, FVoxelSurfaceTypeBlendBuffer& SurfaceType, bool& bIsValid) const
{
	VoxelStampFunctions::QueryHeightSurfaceType(*this, Position, Layer, Height, SurfaceType, bIsValid);
}

void UVoxelStampFunctionLibrary::QueryVolumeSurfaceType(const FVoxelDoubleVectorBuffer& Position, const FVoxelWeakStackVolumeLayer& Layer, FVoxelFloatBuffer& Distance, FVoxelSurfaceTypeBlendBuffer& SurfaceType, bool& bIsValid) const
{
	VoxelStampFunctions::QueryVolumeSurfaceType(*this, Position, Layer, Distance, SurfaceType, bIsValid);
}

void UVoxelStampFunctionLibrary::QueryHeightMetadata(const FVoxelDoubleVector2DBuffer& Position, const FVoxelWeakStackHeightLayer& Layer, const FVoxelFloatMetadataRef& Metadata, FVoxelFloatBuffer& Height, FVoxelFloatBuffer& Value, bool& bIsValid) const
{
	VoxelStampFunctions::QueryHeightMetadata(*this, Position, Layer, Metadata, Height, Value, bIsValid);
}

void UVoxelStampFunctionLibrary::QueryVolumeMetadata(const FVoxelDoubleVectorBuffer& Position, const FVoxelWeakStackVolumeLayer& Layer, const FVoxelFloatMetadataRef& Metadata, FVoxelFloatBuffer& Distance, FVoxelFloatBuffer& Value, bool& bIsValid) const
{
	VoxelStampFunctions::QueryVolumeMetadata(*this, Position, Layer, Metadata, Distance, Value, bIsValid);
}

// The result is a plain bool rather than a buffer, matching the single answer computed for the
// whole batch.
bool UVoxelStampFunctionLibrary::HasStampsInBounds(const FVoxelDoubleVectorBuffer& Position, const FVoxelWeakStackLayer& Layer, const EVoxelStampBehavior BehaviorMask) const
{
	return VoxelStampFunctions::HasStampsInBounds(*this, Position, Layer, BehaviorMask);
}

FVoxelSeed UVoxelStampFunctionLibrary::GetStampSeed() const
{
	return VoxelStampFunctions::GetStampSeed(*this);
}

EVoxelHeightBlendMode UVoxelStampFunctionLibrary::GetHeightBlendMode() const
{
	return VoxelStampFunctions::GetHeightBlendMode(*this);
}

float UVoxelStampFunctionLibrary::GetHeightSmoothness() const
{
	return VoxelStampFunctions::GetHeightSmoothness(*this);
}

bool UVoxelStampFunctionLibrary::IsHeightOverrideBlendMode() const
{
	return VoxelStampFunctions::IsHeightOverrideBlendMode(*this);
}

EVoxelVolumeBlendMode UVoxelStampFunctionLibrary::GetVolumeBlendMode() const
{
	return VoxelStampFunctions::GetVolumeBlendMode(*this);
}

float UVoxelStampFunctionLibrary::GetVolumeSmoothness() const
{
	return VoxelStampFunctions::GetVolumeSmoothness(*this);
}

bool UVoxelStampFunctionLibrary::IsVolumeOverrideBlendMode() const
{
	return VoxelStampFunctions::IsVolumeOverrideBlendMode(*this);
}

FVoxelSurfaceTypeBlendBuffer UVoxelStampFunctionLibrary::BlendSurfaceTypes(const FVoxelSurfaceTypeBlendBuffer& A, const FVoxelSurfaceTypeBlendBuffer& B, const FVoxelFloatBuffer& Alpha) const
{
	return VoxelStampFunctions::BlendSurfaceTypes(*this, A, B, Alpha);
}

FVoxelFloatBuffer UVoxelStampFunctionLibrary::GetSurfaceTypeWeight(const FVoxelSurfaceTypeBlendBuffer& Blend, const FVoxelSurfaceTypeBuffer& Type) const
{
	return VoxelStampFunctions::GetSurfaceTypeWeight(*this, Blend, Type);
}

// Name is used three ways: as the variable suffix, as the text under which the function is
// registered, and as the namespace function to run. The library method and the namespace function
// must therefore share one spelling. StaticClass is passed as an address, so the macro itself does
// not call it during static initialization.
#define VOXEL_STAMP_FUNCTION_REGISTRATION(Name) \
	static const FVoxelNativeFunctionRegistration GVoxelStampFunctionRegistration_##Name(&UVoxelStampFunctionLibrary::StaticClass, TEXT(#Name), &FVoxelFunctionCallArguments::CallBody<&VoxelStampFunctions::Name>);

// Each row defines a static object whose constructor does the registering. A new library function
// needs a row here as well as its body and its forwarding method.
VOXEL_STAMP_FUNCTION_REGISTRATION(QueryHeight)
VOXEL_STAMP_FUNCTION_REGISTRATION(QueryDistance)
VOXEL_STAMP_FUNCTION_REGISTRATION(QueryHeightSurfaceType)
VOXEL_STAMP_FUNCTION_REGISTRATION(QueryVolumeSurfaceType)
VOXEL_STAMP_FUNCTION_REGISTRATION(QueryHeightMetadata)
VOXEL_STAMP_FUNCTION_REGISTRATION(QueryVolumeMetadata)
VOXEL_STAMP_FUNCTION_REGISTRATION(HasStampsInBounds)
VOXEL_STAMP_FUNCTION_REGISTRATION(GetStampSeed)
VOXEL_STAMP_FUNCTION_REGISTRATION(GetHeightBlendMode)
VOXEL_STAMP_FUNCTION_REGISTRATION(GetHeightSmoothness)
VOXEL_STAMP_FUNCTION_REGISTRATION(IsHeightOverrideBlendMode)
VOXEL_STAMP_FUNCTION_REGISTRATION(GetVolumeBlendMode)
VOXEL_STAMP_FUNCTION_REGISTRATION(GetVolumeSmoothness)
VOXEL_STAMP_FUNCTION_REGISTRATION(IsVolumeOverrideBlendMode)
VOXEL_STAMP_FUNCTION_REGISTRATION(BlendSurfaceTypes)
VOXEL_STAMP_FUNCTION_REGISTRATION(GetSurfaceTypeWeight)

#undef VOXEL_STAMP_FUNCTION_REGISTRATION

void RegisterVoxelStampFunctionRedirects()
{
	// The same-name rows let a call whose stored path no longer resolves find the function here.
	static const TCHAR* const Redirects[][2] = {
		{TEXT("BlendMaterials"), TEXT("BlendSurfaceTypes")},
		{TEXT("GetHeightSmoothness"), TEXT("GetHeightSmoothness")},
		{TEXT("GetHeightBlendMode"), TEXT("GetHeightBlendMode")},
		{TEXT("IsHeightOverrideBlendMode"), TEXT("IsHeightOverrideBlendMode")},
		{TEXT("GetVolumeSmoothness"), TEXT("GetVolumeSmoothness")},
		{TEXT("GetVolumeBlendMode"), TEXT("GetVolumeBlendMode")},
		{TEXT("IsVolumeOverrideBlendMode"), TEXT("IsVolumeOverrideBlendMode")},
		{TEXT("QueryHeight"), TEXT("QueryHeight")},
		{TEXT("QueryDistance"), TEXT("QueryDistance")},
		{TEXT("QueryHeightMaterial"), TEXT("QueryHeightSurfaceType")},
		{TEXT("QueryVolumeMaterial"), TEXT("QueryVolumeSurfaceType")},
		{TEXT("QueryHeightMetadata"), TEXT("QueryHeightMetadata")},
		{TEXT("QueryVolumeMetadata"), TEXT("QueryVolumeMetadata")},
	};
	// In the table above, the first column is the name to look for and the second the function
	// that answers to it: a call to BlendMaterials ends up at BlendSurfaceTypes.
	UClass* Class = UVoxelStampFunctionLibrary::StaticClass();
	for (const auto& Redirect : Redirects)
	{
		// FindFunctionByName returns null for a name the class does not have, so renaming a
		// library function means updating the second column too; the compiler will not notice a
		// stale string.
		GVoxelFunctionRedirects->AddRedirect({FName(Redirect[0]), Class->FindFunctionByName(FName(Redirect[1]), EIncludeSuperFlag::IncludeSuper), nullptr});
	}
}
