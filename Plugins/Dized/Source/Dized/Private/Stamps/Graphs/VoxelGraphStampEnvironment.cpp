/*
 * Builds the environment in which a stamp's graph is evaluated. The height and volume versions run
 * the same steps: create the environment for the stamp's owner, then add the blend mode and
 * smoothness in a parameter of their own kind, then the seed. Graph nodes can thus read settings
 * of the stamp they run in.
 */
#include "Stamps/Graphs/VoxelGraphStampEnvironment.h"
#include "Stamps/Graphs/VoxelStampGraphParameters.h"
#include "Stamps/VoxelStampRuntime.h"

namespace
{
	// The runtime supplies the transform, and the collector is passed through to the environment's
	// creation. The result may be null, which both callers test for.
	TSharedPtr<FVoxelGraphEnvironment> CreateEnvironment(const FVoxelStamp& Stamp, IVoxelParameterOverridesOwner& Owner, const FVoxelStampRuntime& Runtime, FVoxelDependencyCollector& DependencyCollector)
	{
		// The component owns the stamp when there is one; a stamp placed by script only has its world.
		const FVoxelObjectPtr& OwnerObject = Runtime.GetComponent().IsNull() ? Runtime.GetWorld() : Runtime.GetComponent();
		return FVoxelGraphEnvironment::CreateForOwner(OwnerObject, Owner, Runtime.GetTransform(), DependencyCollector);
	}

	void AddStampSeed(FVoxelGraphEnvironment& Environment, const FVoxelStamp& Stamp)
	{
		// The string CRC of the text, 0 for an empty one.
		Environment.AddParameter<FVoxelGraphParameters::FStampSeed>().Seed = Stamp.StampSeed.ToSeed().Seed;
	}
}

// Returns null when no environment could be created, so callers have to check before evaluating.
TSharedPtr<FVoxelGraphEnvironment> CreateHeightStampEnvironment(const FVoxelHeightStamp& Stamp, IVoxelParameterOverridesOwner& Owner, const FVoxelStampRuntime& Runtime, FVoxelDependencyCollector& DependencyCollector)
{
	const TSharedPtr<FVoxelGraphEnvironment> Environment = CreateEnvironment(Stamp, Owner, Runtime, DependencyCollector);
	if (Environment)
	{
		// The values are copied at this moment; a later change of the stamp needs a new
		// environment.
		FVoxelGraphParameters::FHeightStamp& Parameter = Environment->AddParameter<FVoxelGraphParameters::FHeightStamp>();
		Parameter.BlendMode = Stamp.BlendMode;
		Parameter.Smoothness = Stamp.Smoothness;
		AddStampSeed(*Environment, Stamp);
	}
	return Environment;
}

TSharedPtr<FVoxelGraphEnvironment> CreateVolumeStampEnvironment(const FVoxelVolumeStamp& Stamp, IVoxelParameterOverridesOwner& Owner, const FVoxelStampRuntime& Runtime, FVoxelDependencyCollector& DependencyCollector)
{
	const TSharedPtr<FVoxelGraphEnvironment> Environment = CreateEnvironment(Stamp, Owner, Runtime, DependencyCollector);
	if (Environment)
	{
		// A separate parameter type from the height one, so a lookup for one kind does not name
		// the other.
		FVoxelGraphParameters::FVolumeStamp& Parameter = Environment->AddParameter<FVoxelGraphParameters::FVolumeStamp>();
		Parameter.BlendMode = Stamp.BlendMode;
		Parameter.Smoothness = Stamp.Smoothness;
		AddStampSeed(*Environment, Stamp);
	}
	return Environment;
}
