/*
 * Checks how messages are assembled from tokens, how tokens hash and name what they point at,
 * which consumer receives a reported message, and when an object pointer stops resolving. The
 * nodes are created with nothing here to keep them alive, and DestroyNow removes them, either as
 * clean-up or to see how tokens and pointers behave once their target is gone. Consumers are
 * installed by scope, so nesting decides where a message goes.
 */
#include "Messages/VoxelMessage.h"
#include "Objects/VoxelObjectPtr.h"
#include "EdGraph/EdGraphNode.h"
#include "UObject/GCObject.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace
{
	TSharedRef<FVoxelMessageToken> Text(const TCHAR* Value)
	{
		return FVoxelMessageArg(Value).Token;
	}

	TSharedRef<FVoxelMessageToken> Group(TArray<TSharedRef<FVoxelMessageToken>> Tokens)
	{
		const TSharedRef<FVoxelMessageToken_Group> Result = FVoxelUtilities::MakeToken<FVoxelMessageToken_Group>();
		Result->Tokens = MoveTemp(Tokens);
		return Result;
	}

	// The message as kind:text pairs, so one comparison checks both.
	FString Describe(const FVoxelMessage& Message)
	{
		FString Result;
		for (const TSharedRef<FVoxelMessageToken>& Token : Message.Tokens)
		{
			// Whatever is not a text token prints as an object, so a group left unflattened would
			// also break the expected string.
			Result += Token->IsA<FVoxelMessageToken_Text>() ? TEXT("[text ") : TEXT("[object ");
			Result += Token->ToString() + TEXT("]");
		}
		return Result;
	}

	// Marking the object as garbage first lets the collection take it. The caller's raw pointer
	// dangles afterwards and may not be dereferenced.
	void DestroyNow(UObject* Object)
	{
		Object->MarkAsGarbage();
		CollectGarbage();
	}
}

TEST(VoxelMessage, TokensFlattenAndMerge)
{
	UEdGraphNode* Node = NewObject<UEdGraphNode>(nullptr, TEXT("MessageNode"));
	const TSharedRef<FVoxelMessageToken> Object = FVoxelMessageArg(Node).Token;

	struct FCase
	{
		const char* Rule;
		TArray<TSharedRef<FVoxelMessageToken>> Added;
		FString Expected;
	};
	// In the nested case x and y come from two group levels, yet they join w because the flattened
	// tokens arrive in sequence: w, wx, wxy, then the object.
	const FCase Cases[] = {
		{"consecutive texts merge", {Text(TEXT("a")), Text(TEXT("b")), Object}, TEXT("[text ab][object MessageNode]")},
		{"groups are flattened recursively", {Text(TEXT("w")), Group({Text(TEXT("x")), Group({Text(TEXT("y")), Object})})}, TEXT("[text wxy][object MessageNode]")},
		{"text after an object starts a new token", {Object, Text(TEXT("c")), Text(TEXT("d"))}, TEXT("[object MessageNode][text cd]")},
		{"an empty group adds nothing", {Group({}), Text(TEXT("e"))}, TEXT("[text e]")},
	};
	for (const FCase& Case : Cases)
	{
		FVoxelMessage Message(EVoxelMessageSeverity::Error);
		for (const TSharedRef<FVoxelMessageToken>& Token : Case.Added)
		{
			// Merging writes into the stored token: give each case fresh text tokens.
			Message.AddToken(Token->IsA<FVoxelMessageToken_Text>() ? Text(*Token->ToString()) : Token);
		}
		EXPECT_EQ(Describe(Message), Case.Expected) << Case.Rule;
	}
	DestroyNow(Node);
}

TEST(VoxelMessage, TokenHashesAndNames)
{
	// Text hashes ignore case, so the two spellings of Height collide on purpose.
	EXPECT_EQ(Text(TEXT("Height"))->GetHash(), Text(TEXT("hEIGHT"))->GetHash());
	EXPECT_NE(Text(TEXT("Height"))->GetHash(), Text(TEXT("Width"))->GetHash());

	UEdGraphNode* Node = NewObject<UEdGraphNode>(nullptr, TEXT("N"));
	const UEdGraphPin* Pin = Node->CreatePin(TEXT("P"));
	const TSharedRef<FVoxelMessageToken> PinToken = FVoxelMessageArg(Pin).Token;
	const TSharedRef<FVoxelMessageToken> ObjectToken = FVoxelMessageArg(Node).Token;
	EXPECT_EQ(PinToken->ToString(), TEXT("N.P"));
	TSet<const UObject*> Objects;
	// A pin is not a UObject, so its token contributes the node that owns it.
	PinToken->AddObjects(Objects);
	EXPECT_TRUE(Objects.Contains(Node));
	EXPECT_EQ(ObjectToken->GetText().ToString(), TEXT("N"));

	DestroyNow(Node);
	// Tokens do not keep their target alive. Once the node is collected, both print the null name
	// and add no objects.
	EXPECT_EQ(PinToken->ToString(), TEXT("<null>"));
	EXPECT_EQ(ObjectToken->ToString(), TEXT("<null>"));
	TSet<const UObject*> After;
	PinToken->AddObjects(After);
	ObjectToken->AddObjects(After);
	EXPECT_EQ(After.Num(), 0);
}

TEST(VoxelMessage, ReportedMessagesReachTheInnermostConsumerOfTheirThread)
{
	TArray<FString> Outer;
	TArray<FString> Inner;
	{
		FVoxelScopedMessageConsumer OuterConsumer([&](const TSharedRef<FVoxelMessage>& Message) { Outer.Add(Message->ToString()); });
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("first {0}"), TEXT("x"));
		{
			FVoxelScopedMessageConsumer InnerConsumer([&](const TSharedRef<FVoxelMessage>& Message)
			{
				EXPECT_EQ(Message->Severity, EVoxelMessageSeverity::Warning);
				Inner.Add(Message->ToString());
			});
			// Placeholders are matched by index, not by order of appearance: {1} is b, {0} is a
			// and {2} is c.
			FVoxelMessage::Report(EVoxelMessageSeverity::Warning, TEXT("{1} then {0}, {2} and {9}"), TEXT("a"), TEXT("b"), 3 > 2 ? TEXT("c") : TEXT(""));
		}
		// The inner consumer has left its scope, so messages go to the outer one again.
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("last"));
	}
	// Asserted so that a missing message ends the test before the array is indexed.
	ASSERT_EQ(Outer.Num(), 2);
	EXPECT_EQ(Outer[0], TEXT("first x"));
	EXPECT_EQ(Outer[1], TEXT("last"));
	ASSERT_EQ(Inner.Num(), 1);
	// An argument that was not given stays as written.
	EXPECT_EQ(Inner[0], TEXT("b then a, c and {9}"));
}

TEST(VoxelObjectPtr, ResolvesOnlyTheObjectItWasMadeFrom)
{
	const FVoxelObjectPtr Null;
	EXPECT_EQ(Null.Resolve(), nullptr);
	EXPECT_EQ(Null.GetName(), TEXT("<null>"));
	EXPECT_EQ(FVoxelObjectPtr(nullptr).SerialNumber, 0);

	UEdGraphNode* Node = NewObject<UEdGraphNode>(nullptr, TEXT("Weak"));
	const FVoxelObjectPtr Ptr(Node);
	EXPECT_EQ(Ptr.Resolve(), Node);
	EXPECT_EQ(Ptr.Class, UEdGraphNode::StaticClass());
	// Serial number 0 belongs to the null pointer, so a live object must have another. The number
	// is what tells apart two objects that occupy the same slot one after the other.
	EXPECT_NE(Ptr.SerialNumber, 0);

	DestroyNow(Node);
	EXPECT_EQ(Ptr.Resolve(), nullptr);
	// The slot goes to a new object: the old pointer must not resolve to it.
	UEdGraphNode* Reuser = NewObject<UEdGraphNode>();
	EXPECT_EQ(Ptr.Resolve(), nullptr);
	EXPECT_EQ(FVoxelObjectPtr(Reuser).Resolve(), Reuser);
	DestroyNow(Reuser);
}
