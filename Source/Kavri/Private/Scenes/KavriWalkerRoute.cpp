#include "Scenes/KavriWalkerRoute.h"

#include "GameFramework/Actor.h"

namespace
{
	// Walked once, corner to corner; its last corner is the loop's first.
	const FVector2D LeadIn[] = {{0.0, 0.0}, {1200.0, 0.0}, {1200.0, 1500.0}};
	// Walked again and again, back to its first corner after the last.
	const FVector2D Loop[] = {{1200.0, 1500.0}, {3500.0, 1500.0}, {3500.0, -1500.0}, {-3500.0, -1500.0}, {-3500.0, 1500.0}};

	double GDistance = 0.0;

	// Walks Distance along the corners (closed when bClosed); returns false, with Distance less
	// the path's length, when the path is shorter.
	bool WalkAlong(TConstArrayView<FVector2D> Corners, const bool bClosed, double& Distance, FVector2D& OutLocation)
	{
		const int32 NumSegments = bClosed ? Corners.Num() : Corners.Num() - 1;
		for (int32 Index = 0; Index < NumSegments; ++Index)
		{
			const FVector2D& From = Corners[Index];
			const FVector2D& To = Corners[(Index + 1) % Corners.Num()];
			const double Length = FVector2D::Distance(From, To);
			if (Distance <= Length)
			{
				OutLocation = From + (To - From) * (Distance / Length);
				return true;
			}
			Distance -= Length;
		}
		return false;
	}

	double GetLoopLength()
	{
		const TConstArrayView<FVector2D> Corners(Loop);
		double Length = 0.0;
		for (int32 Index = 0; Index < Corners.Num(); ++Index)
		{
			Length += FVector2D::Distance(Corners[Index], Corners[(Index + 1) % Corners.Num()]);
		}
		return Length;
	}
}

FVector2D FKavriWalkerRoute::GetLocation(const double Distance)
{
	double Left = FMath::Max(Distance, 0.0);
	FVector2D Location = LeadIn[0];
	if (WalkAlong(LeadIn, false, Left, Location))
	{
		return Location;
	}
	// Whole laps taken off first: the walker is on the loop however long the run.
	Left = FMath::Fmod(Left, GetLoopLength());
	verify(WalkAlong(Loop, true, Left, Location));
	return Location;
}

void FKavriWalkerRoute::Advance(AActor& Walker, const float DeltaSeconds)
{
	GDistance += Speed * DeltaSeconds;
	const FVector2D Location = GetLocation(GDistance);
	Walker.SetActorLocation(FVector(Location.X, Location.Y, Walker.GetActorLocation().Z));
}

double FKavriWalkerRoute::GetDistance()
{
	return GDistance;
}

void FKavriWalkerRoute::Reset()
{
	GDistance = 0.0;
}
