// Scattered points' surface types: a smart type the terrain writes is resolved to the plain type
// its graph gives when resolution is asked for, and kept as it is otherwise, on height and volume
// layers alike.

#include "Query/QueryTestFixture.h"
#include "Scatter/VoxelHeightPointGeneration.h"
#include "Scatter/VoxelPointSet.h"
#include "Scatter/VoxelVolumePointGeneration.h"
#include "Startup/DizedNames.h"
#include "Graph/VoxelSerializedGraphBuilder.h"
#include "Graph/VoxelTerminalGraph.h"
#include "Runtime/VoxelTerminalGraphRuntime.h"
#include "Surface/VoxelOutputNode_OutputSurface.h"
#include "Surface/VoxelSmartSurfaceType.h"
#include "Surface/VoxelSurfaceTypeBlendBuffer.h"
#include "Surface/VoxelSurfaceTypeInterface.h"
#include "Surface/VoxelSurfaceTypeTable.h"
#include "UObject/Package.h"

namespace
{
	// The plane and the sphere of the query tests, writing Type at full weight where asked.
	class FSurfacePlaneStampRuntime : public FTestPlaneStampRuntime
	{
	public:
		using FTestPlaneStampRuntime::FTestPlaneStampRuntime;
		// Set by the test after registration and read at each query, so it has to be in place
		// before points are generated.
		FVoxelSurfaceType Type;

		void ApplySparse(const FVoxelHeightSparseQuery& Query, const FVoxelHeightTransform& Transform) const override
		{
			FTestPlaneStampRuntime::ApplySparse(Query, Transform);
			// The conditions on the query sit in the loop header: a query that asks for no surface
			// types, or brings no array for them, runs the loop zero times and keeps just the
			// heights written above.
			for (int32 Index = 0; Index < Query.Num && Query.bQuerySurfaceTypes && Query.SurfaceTypes.Num() > 0; Index++)
			{
				// The blend is written at the output index, which need not equal the position in
				// the query.
				FVoxelSurfaceTypeBlend& Blend = Query.SurfaceTypes[Query.GetOutputIndex(Index)];
				// Drops whatever the blend held before, so that Type ends up as its single layer,
				// which OnlyType insists on.
				Blend.Reset();
				Blend.AddLayer(Type, 65535);
			}
		}
	};
	class FSurfaceSphereStampRuntime : public FTestSphereStampRuntime
	{
	public:
		using FTestSphereStampRuntime::FTestSphereStampRuntime;
		FVoxelSurfaceType Type;

		// Same scheme as the plane: the base writes the distances first, then each queried blend
		// is replaced by Type alone.
		void ApplySparse(const FVoxelVolumeSparseQuery& Query, const FVoxelVolumeTransform& Transform) const override
		{
			FTestSphereStampRuntime::ApplySparse(Query, Transform);
			for (int32 Index = 0; Index < Query.Num && Query.bQuerySurfaceTypes && Query.SurfaceTypes.Num() > 0; Index++)
			{
				FVoxelSurfaceTypeBlend& Blend = Query.SurfaceTypes[Query.GetOutputIndex(Index)];
				Blend.Reset();
				Blend.AddLayer(Type, 65535);
			}
		}
	};

	class VoxelScatterSurfaceTypeTest : public FQueryTest
	{
	protected:
		UVoxelSurfaceTypeAsset* Plain = nullptr;
		UVoxelSmartSurfaceType* Smart = nullptr;
		// Given to the query in place of a table from the world. It holds one entry, which leads
		// from Smart to the evaluator of its graph.
		TSharedPtr<FVoxelSurfaceTypeTable> SmartTable;

		void SetUp() override
		{
			// Has to run first, as the objects and the world used by the tests come from the base
			// fixture.
			FQueryTest::SetUp();
			Plain = New<UVoxelSurfaceTypeAsset>();
			Plain->Guid = FGuid::NewGuid();
			Smart = New<UVoxelSmartSurfaceType>();
			Smart->Guid = FGuid::NewGuid();

			// Output <- Plain, wherever it is evaluated.
			FVoxelSerializedGraphBuilder Builder;
			Builder.AddNode<FVoxelOutputNode_OutputSurface>("Output");
			FVoxelSerializedPin& Pin = Builder.Input("Output", "SurfaceType");
			// A pin's default is stored in its default value type, not in the pin's own type,
			// which is why the value takes the asset object and not an FVoxelSurfaceType.
			FVoxelPinValue Value(Pin.Type.GetPinDefaultValueType());
			Value.SetObject(Plain);
			Pin.DefaultValue = Value;
			UVoxelSmartSurfaceTypeGraph* Graph = NewObject<UVoxelSmartSurfaceTypeGraph>(GetTransientPackage());
			Graph->GetMainTerminalGraph().GetRuntime().GetSerializedGraph() = Builder.Graph;
			// The graph has to be filled and assigned before CreateEvaluator below, which works
			// from it.
			Smart->Graph = Graph;

			SmartTable = MakeShared<FVoxelSurfaceTypeTable>();
			const TSharedRef<FVoxelSmartSurfaceTypeData> Data = MakeShared<FVoxelSmartSurfaceTypeData>();
			Data->Name = Smart->GetFName();
			Data->Dependency = Smart->GetDependency();
			Data->Evaluator = Smart->CreateEvaluator(FVoxelDependencyCollector::Null);
			// A failure here leaves SetUp before the table entry is added, and gtest then skips
			// the test body.
			ASSERT_TRUE(Data->Evaluator.IsValid());
			SmartTable->SmartSurfaceTypeToData.Add(FVoxelSurfaceType(Smart), Data);
		}

		// The single type of every point's blend, or none when the blends differ or are not single.
		static TOptional<FVoxelSurfaceType> OnlyType(const FVoxelPointSet& Points)
		{
			// The cast below relies on this attribute holding a blend buffer. A set without the
			// attribute, or without points, gives none.
			const TSharedRef<const FVoxelBuffer>* Buffer = Points.Attributes.Find(DizedNames::Point_SurfaceTypes);
			if (!Buffer || Points.Num == 0)
			{
				return {};
			}
			const FVoxelSurfaceTypeBlendBuffer& Blends = static_cast<const FVoxelSurfaceTypeBlendBuffer&>(**Buffer);
			TOptional<FVoxelSurfaceType> Result;
			for (int32 Index = 0; Index < Points.Num; Index++)
			{
				// The count is tested first, so layer 0 exists when it is read. The first point
				// has nothing to compare with; for types A, A, B the third point ends the loop
				// with none.
				if (Blends[Index].Num() != 1 || (Result && *Result != Blends[Index].GetLayers()[0].Type))
				{
					return {};
				}
				Result = Blends[Index].GetLayers()[0].Type;
			}
			return Result;
		}
	};
}

TEST_F(VoxelScatterSurfaceTypeTest, SmartTypesAreResolvedOnlyWhenAsked)
{
	const FVoxelSurfaceType SmartType(Smart);
	const FVoxelSurfaceType PlainType(Plain);
	// Without this difference between the two types, the cases below could not tell a resolved
	// blend from an untouched one.
	ASSERT_TRUE(SmartType.IsSmart());
	ASSERT_FALSE(PlainType.IsSmart());

	FVoxelHeightStamp HeightStamp;
	HeightStamp.Layer = Height;
	HeightStamp.BlendMode = EVoxelHeightBlendMode::Max;
	HeightStamp.LODRange = {0, 20};
	const TSharedRef<FSurfacePlaneStampRuntime> Plane = Register(MakeShared<FSurfacePlaneStampRuntime>(HeightStamp));
	// Both stamps write the same smart type, so a plain type in the output can only come from
	// resolution.
	Plane->Type = SmartType;
	FVoxelVolumeStamp VolumeStamp;
	VolumeStamp.Layer = Volume;
	VolumeStamp.LODRange = {0, 20};
	VolumeStamp.BoundsExtensionMultiplier = 0;
	const TSharedRef<FSurfaceSphereStampRuntime> Sphere = Register(MakeShared<FSurfaceSphereStampRuntime>(VolumeStamp));
	Sphere->Radius = 500;
	Sphere->Type = SmartType;

	// Taken after both stamps are registered, so that the query sees them.
	Layers = FVoxelLayers::Get(World);
	const FVoxelQuery Query(0, *Layers, *SmartTable, FVoxelDependencyCollector::Null);
	// The Z range reaches well past the sphere's radius of 500, while X and Y stop at 400.
	const FVoxelBox Bounds(FVector(-400, -400, -1000), FVector(400, 400, 1000));

	const struct
	{
		bool bVolume;
		bool bResolve;
		FVoxelSurfaceType Expected;
	} Cases[] = {
		{false, false, SmartType},
		{false, true, PlainType},
		{true, false, SmartType},
		{true, true, PlainType},
	};
	for (const auto& Case : Cases)
	{
		// The arguments are positional and the two lists differ: the volume one has a minimum cell
		// area of 0 after the looseness, the height one a scatter type before the spacing. In
		// both, the flag before bResolve asks for surface types and stays true, so only the
		// resolving varies.
		const TSharedRef<FVoxelPointSet> Points = Case.bVolume
			? FVoxelVolumePointGeneration::Generate({Query, Bounds, {}, 3, 100.0, 0.5f, 0.f, Key(Volume), true, Case.bResolve, {}})
			: FVoxelHeightPointGeneration::Generate({Query, Bounds, {}, 3, EVoxelHeightScatterType::Grid, 100.0, 0.5f, Key(Height), true, Case.bResolve, {}});
		// OnlyType also gives none for an empty set, so this check keeps missing points apart from
		// mixed types.
		ASSERT_GT(Points->Num, 0) << Case.bVolume;
		const TOptional<FVoxelSurfaceType> Type = OnlyType(*Points);
		ASSERT_TRUE(Type.IsSet()) << Case.bVolume << Case.bResolve;
		EXPECT_EQ(*Type, Case.Expected) << Case.bVolume << Case.bResolve;
	}
}
