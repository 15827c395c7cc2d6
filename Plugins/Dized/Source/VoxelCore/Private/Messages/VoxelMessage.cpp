/*
 * Builds messages from a format string and tokens, then delivers them to a consumer or the log.
 * Make feeds text and arguments through AddToken, which flattens groups and merges neighbours
 * where it can, and then runs the decorators on the result. Report passes the message to the
 * newest handler on the calling thread, or logs its text by severity if there is none.
 */
#include "Messages/VoxelMessage.h"
#include "Messages/VoxelMessageDecorators.h"
#include "Startup/VoxelCoreGlobals.h"
#include "Utilities/VoxelHashUtilities.h"
#include "Utilities/VoxelObjectUtilities.h"
#include "EdGraph/EdGraphNode.h"

namespace
{
	// One stack per thread, so a consumer receives only what is reported on the thread that
	// created it.
	TArray<FVoxelScopedMessageConsumer::FHandler>& GetHandlerStack()
	{
		thread_local TArray<FVoxelScopedMessageConsumer::FHandler> Stack;
		return Stack;
	}

	TSharedRef<FVoxelMessageToken> MakeTextToken(const FString& Text)
	{
		const TSharedRef<FVoxelMessageToken_Text> Token = FVoxelUtilities::MakeToken<FVoxelMessageToken_Text>();
		Token->Text = Text;
		return Token;
	}
}

uint32 FVoxelMessageToken_Text::GetHash() const
{
	return GetTypeHash(Text);
}

// Only text joins text; false tells AddToken to keep the other token as an entry of its own.
bool FVoxelMessageToken_Text::TryMerge(const FVoxelMessageToken& Other)
{
	const FVoxelMessageToken_Text* OtherText = Other.As<FVoxelMessageToken_Text>();
	if (!OtherText)
	{
		return false;
	}
	Text += OtherText->Text;
	return true;
}

void FVoxelMessageToken_Object::AddObjects(TSet<const UObject*>& Objects) const
{
	if (const UObject* Resolved = Object.Resolve())
	{
		Objects.Add(Resolved);
	}
}

uint32 FVoxelMessageToken_Pin::GetHash() const
{
	return FVoxelUtilities::HashPointer(PinReference.Get());
}

// Yields the node name, a dot and the pin name. A pin that cannot be found gives the null
// placeholder alone, and a missing node replaces just the first half.
FString FVoxelMessageToken_Pin::ToString() const
{
	const UEdGraphPin* Pin = PinReference.Get();
	if (!Pin)
	{
		return TEXT("<null>");
	}
	const UEdGraphNode* Node = Pin->GetOwningNode();
	return (Node ? Node->GetName() : FString(TEXT("<null>"))) + TEXT(".") + Pin->PinName.ToString();
}

// A pin is not a UObject, so its owning node stands in for it.
void FVoxelMessageToken_Pin::AddObjects(TSet<const UObject*>& Objects) const
{
	if (const UEdGraphPin* Pin = PinReference.Get())
	{
		if (const UEdGraphNode* Node = Pin->GetOwningNode())
		{
			Objects.Add(Node);
		}
	}
}

FVoxelMessageArg::FVoxelMessageArg(const TCHAR* Text)
	: Token(MakeTextToken(Text))
{
}

FVoxelMessageArg::FVoxelMessageArg(const FString& Text)
	: Token(MakeTextToken(Text))
{
}

FVoxelMessageArg::FVoxelMessageArg(const FText& Text)
	: Token(MakeTextToken(Text.ToString()))
{
}

FVoxelMessageArg::FVoxelMessageArg(const UObject* Object)
	: Token(FVoxelUtilities::MakeToken<FVoxelMessageToken_Object>())
{
	StaticCastSharedRef<FVoxelMessageToken_Object>(Token)->Object = FVoxelObjectPtr(Object);
}

FVoxelMessageArg::FVoxelMessageArg(const UEdGraphPin* Pin)
	: Token(FVoxelUtilities::MakeToken<FVoxelMessageToken_Pin>())
{
	StaticCastSharedRef<FVoxelMessageToken_Pin>(Token)->PinReference.SetPin(Pin);
}

void FVoxelMessage::AddToken(const TSharedRef<FVoxelMessageToken>& Token)
{
	// Groups are unpacked recursively and never stored themselves, so their inner tokens can merge
	// with what came before.
	if (const FVoxelMessageToken_Group* Group = Token->As<FVoxelMessageToken_Group>())
	{
		for (const TSharedRef<FVoxelMessageToken>& Inner : Group->Tokens)
		{
			AddToken(Inner);
		}
		return;
	}
	if (Tokens.Num() > 0 && Tokens.Last()->TryMerge(*Token))
	{
		return;
	}
	Tokens.Add(Token);
}

void FVoxelMessage::AddText(const FString& Text)
{
	AddToken(MakeTextToken(Text));
}

FString FVoxelMessage::ToString() const
{
	FString Result;
	for (const TSharedRef<FVoxelMessageToken>& Token : Tokens)
	{
		Result += Token->ToString();
	}
	return Result;
}

// Text gathers in Pending until a usable placeholder appears. With one argument, "a{0}b" adds a,
// argument 0 and b in turn, while "{1}" and "{x}" stay in the message as literal text.
TSharedRef<FVoxelMessage> FVoxelMessage::Make(const EVoxelMessageSeverity Severity, const TCHAR* Format, const TConstArrayView<FVoxelMessageArg> Args)
{
	const TSharedRef<FVoxelMessage> Message = MakeShared<FVoxelMessage>(Severity);
	FString Pending;
	for (const TCHAR* Char = Format; *Char; Char++)
	{
		if (*Char == TEXT('{'))
		{
			int32 Index = 0;
			const TCHAR* End = Char + 1;
			// Stopping once Index reaches 1000 keeps it below 10000, so a long run of digits
			// cannot overflow; "{12}" reads 1, then 1 * 10 + 2.
			while (*End >= TEXT('0') && *End <= TEXT('9') && Index < 1000)
			{
				Index = Index * 10 + int32(*End - TEXT('0'));
				End++;
			}
			// Requires at least one digit, a closing brace and an existing argument. Otherwise the
			// brace falls through to Pending like any other character.
			if (End != Char + 1 && *End == TEXT('}') && Args.IsValidIndex(Index))
			{
				// The text before the placeholder must go in first to keep the order of the
				// format.
				if (!Pending.IsEmpty())
				{
					Message->AddText(Pending);
					Pending.Reset();
				}
				Message->AddToken(Args[Index].Token);
				// This lands on the closing brace, and the loop's own increment steps past it.
				Char = End;
				continue;
			}
		}
		Pending.AppendChar(*Char);
	}
	if (!Pending.IsEmpty())
	{
		Message->AddText(Pending);
	}
	FVoxelMessageDecorators::Decorate(*Message);
	return Message;
}

namespace
{
	TArray<FVoxelMessageDecorators::FDecorator>& GetDecorators()
	{
		// Being local to the function, the array is built on first use, so decorators can be added
		// from static initialisers in other files.
		static TArray<FVoxelMessageDecorators::FDecorator> Decorators;
		return Decorators;
	}
}

void FVoxelMessageDecorators::Add(const FDecorator Decorator)
{
	// Adding the same decorator twice still runs it once per message.
	GetDecorators().AddUnique(Decorator);
}

void FVoxelMessageDecorators::Remove(const FDecorator Decorator)
{
	GetDecorators().Remove(Decorator);
}

void FVoxelMessageDecorators::Decorate(FVoxelMessage& Message)
{
	for (const FDecorator Decorator : GetDecorators())
	{
		Decorator(Message);
	}
}

void FVoxelMessage::Report(const TSharedRef<FVoxelMessage>& Message)
{
	TArray<FVoxelScopedMessageConsumer::FHandler>& Stack = GetHandlerStack();
	if (Stack.Num() > 0)
	{
		// A copy: the handler may report in turn, which must reach the same consumer.
		const FVoxelScopedMessageConsumer::FHandler Handler = Stack.Last();
		// A consumer takes the place of the log: a message handled here is not logged by this
		// function.
		Handler(Message);
		return;
	}
	switch (Message->Severity)
	{
	case EVoxelMessageSeverity::Error: UE_LOG(LogVoxel, Error, TEXT("%s"), *Message->ToString()); break;
	case EVoxelMessageSeverity::Warning: UE_LOG(LogVoxel, Warning, TEXT("%s"), *Message->ToString()); break;
	default: UE_LOG(LogVoxel, Log, TEXT("%s"), *Message->ToString()); break;
	}
}

FVoxelScopedMessageConsumer::FVoxelScopedMessageConsumer(FHandler Handler)
{
	// The destructor pops whatever is on top, so consumers must be destroyed on the thread that
	// created them and in reverse order of creation.
	GetHandlerStack().Add(MoveTemp(Handler));
}

FVoxelScopedMessageConsumer::~FVoxelScopedMessageConsumer()
{
	GetHandlerStack().Pop();
}
