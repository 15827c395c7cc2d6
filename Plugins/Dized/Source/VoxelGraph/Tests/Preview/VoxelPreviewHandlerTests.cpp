/*
 * Exercises preview handlers apart from the images they paint: mapping the mouse to a pixel,
 * matching handlers to pin types, sharing one handler list, and giving statistics. Handlers come
 * either from MakeHandler, as objects of the test's own, or from GetAllPreviewHandlers, as shared
 * ones. GetStats collects a handler's statistics, whose texts are worked out from the handler's
 * fields when asked for. Tests can therefore change a field and read the same statistic again. A
 * statistic does not keep its handler alive, and its texts become empty once the handler is gone.
 */
#include "VoxelPreviewTestUtilities.h"
#include "VoxelPinValueTestTypes.h"
#include "Buffers/VoxelDoubleTypes.h"
#include "Preview/VoxelBoolPreviewHandler.h"
#include "Preview/VoxelDistanceFieldPreviewHandlers.h"
#include "Preview/VoxelDoublePreviewHandlers.h"
#include "Preview/VoxelEnumPreviewHandler.h"
#include "Preview/VoxelFloatPreviewHandlers.h"
#include "Preview/VoxelGenericPreviewHandler.h"
#include "Preview/VoxelIntegerPreviewHandlers.h"
#include "Nodes/VoxelPreviewDataNode.h"

#include <gtest/gtest.h>

using namespace VoxelPreviewTest;

TEST(VoxelPreviewHandler, MouseIndexFloorsAndClampsIntoTheImage)
{
	// The expected index is x + y * Resolution, after each coordinate is rounded down and clamped
	// to 0..Resolution - 1. For (-3.7, 2.9) at 8, x becomes 0 and y becomes 2, giving 16. For
	// (7.99, 8.5) both become 7, giving 63.
	struct FCase
	{
		FVector2D Mouse;
		int32 Resolution;
		int32 Index;
	};
	// Positions like 1e12 do not fit an int32, so the clamp has to come before the narrowing.
	// Resolution 0 leaves no valid pixel, and the answer is then 0, not a negative index.
	const FCase Cases[] = {
		{{-3.7, 2.9}, 8, 16},
		{{7.99, 8.5}, 8, 63},
		{{2.5, 0}, 8, 2},
		{{2.5, 1}, 8, 10},
		{{1e12, -1e12}, 8, 7},
		{{-3.7, 2.9}, 0, 0},
		{{5, 5}, 0, 0},
		{{1e12, 1e12}, 0, 0},
		{{0.5, 0.5}, 1, 0},
	};
	const TSharedRef<FVoxelPreviewHandler> Handler = MakeHandler<FVoxelPreviewHandler>();
	for (const FCase& Case : Cases)
	{
		Handler->MousePosition = Case.Mouse;
		Handler->Resolution = Case.Resolution;
		EXPECT_EQ(Handler->GetMouseIndex(), Case.Index) << Case.Mouse.X << ", " << Case.Mouse.Y << " at " << Case.Resolution;
	}

	// A position that is no number still names a pixel of the image.
	Handler->MousePosition = FVector2D(NAN, NAN);
	Handler->Resolution = 8;
	// The exact pixel for NaN is left open. What callers need is an index within the 8 * 8 = 64
	// pixels, so only that range is checked.
	EXPECT_GE(Handler->GetMouseIndex(), 0);
	EXPECT_LT(Handler->GetMouseIndex(), 64);
}

namespace
{
	// The handlers that would preview Type, by structure name.
	TArray<FString> FindHandlers(const FVoxelPinType& Type)
	{
		TArray<FString> Names;
		for (const TSharedRef<FVoxelPreviewHandler>& Handler : FVoxelPreviewHandler::GetAllPreviewHandlers())
		{
			if (Handler->CanPreview(Type))
			{
				Names.Add(Handler->GetStruct()->GetName());
			}
		}
		// Sorting takes the order of the handler list out of the comparison; the expected names
		// are sorted the same way.
		Names.Sort();
		return Names;
	}
}

TEST(VoxelPreviewHandler, EveryPinTypeHasItsHandler)
{
	const UEnum* Enum = StaticEnum<EVoxelPinValueTestEnum>();
	// Handlers is the complete set for a type, so the test fails on an unexpected extra handler as
	// well as on a missing one.
	struct FCase
	{
		FVoxelPinType Type;
		TArray<FString> Handlers;
	};
	const TArray<FCase> Cases = {
		{FVoxelPinType::Make<bool>(), {TEXT("VoxelPreviewHandler_Bool")}},
		{FVoxelPinType::Make<bool>().GetBufferType(), {TEXT("VoxelPreviewHandler_Bool")}},
		{FVoxelPinType::Make<uint8>(), {TEXT("VoxelPreviewHandler_Byte")}},
		{FVoxelPinType::Make<uint8>().GetBufferType(), {TEXT("VoxelPreviewHandler_Byte")}},
		{FVoxelPinType::MakeEnum(Enum), {TEXT("VoxelPreviewHandler_Enum")}},
		{FVoxelPinType::MakeEnum(Enum).GetBufferType(), {TEXT("VoxelPreviewHandler_Enum")}},
		{FVoxelPinType::Make<int32>(), {TEXT("VoxelPreviewHandler_Integer")}},
		{FVoxelPinType::Make<int64>().GetBufferType(), {TEXT("VoxelPreviewHandler_Integer")}},
		// A uniform float is no distance field; a float buffer may be shown either way.
		{FVoxelPinType::Make<float>(), {TEXT("VoxelPreviewHandler_Grayscale_Float")}},
		{FVoxelPinType::Make<float>().GetBufferType(), {TEXT("VoxelPreviewHandler_DistanceField_Float"), TEXT("VoxelPreviewHandler_Grayscale_Float")}},
		{FVoxelPinType::Make<double>(), {TEXT("VoxelPreviewHandler_Grayscale_Double")}},
		{FVoxelPinType::Make<double>().GetBufferType(), {TEXT("VoxelPreviewHandler_DistanceField_Double"), TEXT("VoxelPreviewHandler_Grayscale_Double")}},
		{FVoxelPinType::Make<FIntPoint>(), {TEXT("VoxelPreviewHandler_IntPoint")}},
		{FVoxelPinType::Make<FInt64Point>().GetBufferType(), {TEXT("VoxelPreviewHandler_IntPoint")}},
		{FVoxelPinType::Make<FIntVector>().GetBufferType(), {TEXT("VoxelPreviewHandler_IntVector")}},
		{FVoxelPinType::Make<FInt64Vector>(), {TEXT("VoxelPreviewHandler_IntVector")}},
		{FVoxelPinType::Make<FIntVector4>(), {TEXT("VoxelPreviewHandler_IntVector4")}},
		{FVoxelPinType::Make<FInt64Vector4>().GetBufferType(), {TEXT("VoxelPreviewHandler_IntVector4")}},
		{FVoxelPinType::Make<FVector2D>().GetBufferType(), {TEXT("VoxelPreviewHandler_Vector2D")}},
		{FVoxelPinType::Make<FVoxelDoubleVector2D>(), {TEXT("VoxelPreviewHandler_DoubleVector2D")}},
		{FVoxelPinType::Make<FVector>(), {TEXT("VoxelPreviewHandler_Vector")}},
		{FVoxelPinType::Make<FVoxelDoubleVector>().GetBufferType(), {TEXT("VoxelPreviewHandler_DoubleVector")}},
		{FVoxelPinType::Make<FLinearColor>().GetBufferType(), {TEXT("VoxelPreviewHandler_Color")}},
		{FVoxelPinType::Make<FVoxelDoubleLinearColor>(), {TEXT("VoxelPreviewHandler_DoubleColor")}},
		// Everything else is shown as text.
		{FVoxelPinType::Make<FName>(), {TEXT("VoxelGenericPreviewHandler")}},
		{FVoxelPinType::Make<FQuat>().GetBufferType(), {TEXT("VoxelGenericPreviewHandler")}},
		{FVoxelPinType::Make<FColor>(), {TEXT("VoxelGenericPreviewHandler")}},
	};
	for (const FCase& Case : Cases)
	{
		// The case is const and Sort works in place, hence the copy.
		TArray<FString> Expected = Case.Handlers;
		Expected.Sort();
		EXPECT_EQ(FindHandlers(Case.Type), Expected) << TCHAR_TO_UTF8(*Case.Type.ToString());
	}
}

TEST(VoxelPreviewHandler, TheListHoldsOneSharedInstanceOfEveryHandlerStructure)
{
	// Kept as a reference, not a copy, because the identity checks at the end compare its address.
	const TArray<TSharedRef<FVoxelPreviewHandler>>& Handlers = FVoxelPreviewHandler::GetAllPreviewHandlers();

	TArray<FString> Names;
	for (const TSharedRef<FVoxelPreviewHandler>& Handler : Handlers)
	{
		Names.Add(Handler->GetStruct()->GetName());
		// Their statistics may be asked for: each knows its owner.
		EXPECT_EQ(Handler->AsShared().Get(), &Handler.Get());
	}
	Names.Sort();
	// Intermediate structures such as VoxelScalarPreviewHandler and
	// VoxelPreviewHandler_DistanceField_Base are listed too, though no type in the test above
	// selects them. The root VoxelPreviewHandler is not in the list. A new handler structure has
	// to be added here.
	TArray<FString> Expected = {
		TEXT("VoxelGenericPreviewHandler"),
		TEXT("VoxelGrayscalePreviewHandler"),
		TEXT("VoxelPreviewHandler_Bool"),
		TEXT("VoxelPreviewHandler_Byte"),
		TEXT("VoxelPreviewHandler_Color"),
		TEXT("VoxelPreviewHandler_DistanceField_Base"),
		TEXT("VoxelPreviewHandler_DistanceField_Double"),
		TEXT("VoxelPreviewHandler_DistanceField_Float"),
		TEXT("VoxelPreviewHandler_DoubleColor"),
		TEXT("VoxelPreviewHandler_DoubleVector"),
		TEXT("VoxelPreviewHandler_DoubleVector2D"),
		TEXT("VoxelPreviewHandler_Enum"),
		TEXT("VoxelPreviewHandler_Grayscale_Double"),
		TEXT("VoxelPreviewHandler_Grayscale_Float"),
		TEXT("VoxelPreviewHandler_IntPoint"),
		TEXT("VoxelPreviewHandler_IntVector"),
		TEXT("VoxelPreviewHandler_IntVector4"),
		TEXT("VoxelPreviewHandler_Integer"),
		TEXT("VoxelPreviewHandler_Vector"),
		TEXT("VoxelPreviewHandler_Vector2D"),
		TEXT("VoxelScalarPreviewHandler"),
	};
	Expected.Sort();
	EXPECT_EQ(Names, Expected);

	// Built once.
	EXPECT_EQ(&FVoxelPreviewHandler::GetAllPreviewHandlers(), &Handlers);
	// Comparing addresses tells a cached list from one rebuilt with equal names.
	EXPECT_EQ(&FVoxelPreviewHandler::GetAllPreviewHandlers()[0].Get(), &Handlers[0].Get());
}

TEST(VoxelPreviewHandler, PositionIsTheLastStatisticOfEveryHandler)
{
	// Copies the array but shares the handlers, so the root handler can be added below without
	// changing the common list.
	TArray<TSharedRef<FVoxelPreviewHandler>> Handlers = FVoxelPreviewHandler::GetAllPreviewHandlers();
	Handlers.Add(MakeHandler<FVoxelPreviewHandler>());
	for (const TSharedRef<FVoxelPreviewHandler>& Handler : Handlers)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(*Handler->GetStruct()->GetName()));
		const TArray<FStat> Stats = GetStats(*Handler);
		// Guards the call to Last, which needs at least one entry.
		ASSERT_FALSE(Stats.IsEmpty());
		EXPECT_EQ(Stats.Last().Name, TEXT("Position"));
		for (const FStat& Stat : Stats)
		{
			EXPECT_EQ(Stat.bIsValueStat, Stat.Name != TEXT("Position")) << TCHAR_TO_UTF8(*Stat.Name);
		}
	}
	// The root handler has no value to describe, so Position is all that remains.
	EXPECT_EQ(GetStatNames(*MakeHandler<FVoxelPreviewHandler>()), TArray<FString>{TEXT("Position")});
}

TEST(VoxelPreviewHandler, PositionTextsOfTheWorldPositionUnderTheMouse)
{
	const TSharedRef<FVoxelPreviewHandler> Handler = MakeHandler<FVoxelPreviewHandler>();
	Handler->Resolution = 512;
	Handler->MousePosition = FVector2D(150, -2.5);
	// Copied out of the temporary array, so the statistic can be read again after the fields below
	// change.
	const FStat Position = GetStats(*Handler).Last();

	// Metres, centimetres and millimetres; a space stands where a minus would.
	EXPECT_EQ(Position.GetText(), TEXT("X=150.000 Y=-2.500 Z=0.000"));
	// One unit is a centimetre: 150 shows as 1.500m and -2.5 stays in centimetres. GetText above
	// gives the plain units instead.
	EXPECT_EQ(Position.GetComponentTexts(), (TArray<FString>{TEXT("X= 1.500m"), TEXT("Y=-2.500cm"), TEXT("Z= 0.0000mm")}));

	// Read when asked for: scale, then rotation, then translation.
	Handler->MousePosition = FVector2D(1, 0);
	// The local point (1, 0, 0) is scaled to (2, 0, 0), turned by the yaw of 90 degrees to (0, 2,
	// 0), then moved to (10, 2, 0). Another order would give another point. Position was fetched
	// before this change, yet it shows the new place.
	Handler->LocalToWorld = FTransform(FRotator(0, 90, 0), FVector(10, 0, 0), FVector(2, 2, 2));
	EXPECT_EQ(Position.GetText(), TEXT("X=10.000 Y=2.000 Z=0.000"));
	Handler->bShowFullDistance = true;
	// The full-distance flag drops the metric suffixes and prints the raw units.
	EXPECT_EQ(Position.GetComponentTexts(), (TArray<FString>{TEXT("X= 10.0"), TEXT("Y= 2.0"), TEXT("Z= 0.0")}));
}

TEST(VoxelPreviewHandler, StatisticsOfAHandlerThatIsGoneAreEmpty)
{
	// A nullable pointer, because the test has to release the handler later by calling Reset.
	TSharedPtr<FVoxelPreviewHandler_Grayscale_Float> Handler = MakeHandler<FVoxelPreviewHandler_Grayscale_Float>();
	Handler->SetValue(FVoxelRuntimePinValue::Make(2.5f));
	const TArray<FStat> Stats = GetStats(*Handler);
	// A uniform value has no minimum or maximum statistic, so Value and Position are the two
	// entries.
	ASSERT_EQ(Stats.Num(), 2);
	EXPECT_EQ(Stats[0].GetText(), TEXT(" 2.5"));

	// A copy is another handler: it does not keep the statistics of the original alive.
	const TSharedRef<FVoxelVirtualStruct> Copy = Handler->MakeSharedCopy();
	// Drops the last strong reference to the original: Stats holds none, and the copy is an object
	// of its own.
	Handler.Reset();
	for (const FStat& Stat : Stats)
	{
		EXPECT_EQ(Stat.GetText(), FString()) << TCHAR_TO_UTF8(*Stat.Name);
		EXPECT_TRUE(Stat.GetComponentTexts().IsEmpty()) << TCHAR_TO_UTF8(*Stat.Name);
	}
	// The copy carried the computed range over and still has it after the original is gone.
	EXPECT_EQ(static_cast<FVoxelPreviewHandler_Grayscale_Float&>(*Copy).MaxValue, 2.5f);
}

TEST(VoxelPreviewHandler, PreviewDataNodesAreQueryable)
{
	const FVoxelPreviewDataNode Node;
	EXPECT_TRUE(Node.IsQueryable());
	EXPECT_EQ(Node.GetStruct(), FVoxelPreviewDataNode::StaticStruct());
}
