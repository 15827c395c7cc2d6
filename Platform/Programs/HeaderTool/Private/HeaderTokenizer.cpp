#include "HeaderTokenizer.h"

#include <cctype>

namespace
{
	struct FConditionalState
	{
		bool bParentActive = true;
		bool bActive = true;
		bool bBranchTaken = false;
	};

	std::string Trim(const std::string& Text)
	{
		size_t Begin = 0;
		size_t End = Text.size();
		while (Begin < End && std::isspace(static_cast<unsigned char>(Text[Begin])))
		{
			++Begin;
		}
		while (End > Begin && std::isspace(static_cast<unsigned char>(Text[End - 1])))
		{
			--End;
		}
		return Text.substr(Begin, End - Begin);
	}

	std::string StripSpaces(const std::string& Text)
	{
		std::string Result;
		for (char Char : Text)
		{
			if (!std::isspace(static_cast<unsigned char>(Char)))
			{
				Result += Char;
			}
		}
		return Result;
	}

	// Conditions this build knows to be off. Anything else is taken as on: the header is also
	// compiled, so a wrong guess shows up as a compile error, never as silently lost members.
	bool EvaluateCondition(const std::string& RawCondition)
	{
		const std::string Condition = StripSpaces(RawCondition);
		if (Condition == "0" || Condition == "WITH_EDITOR" || Condition == "WITH_EDITORONLY_DATA" || Condition == "CPP"
			|| Condition == "defined(WITH_EDITOR)&&WITH_EDITOR" || Condition == "WITH_EDITOR&&WITH_EDITORONLY_DATA")
		{
			return false;
		}
		return true;
	}

	// Handles one directive line; returns false on a malformed conditional.
	bool HandleDirective(const std::string& Directive, int Line, std::vector<FConditionalState>& Stack, FHeaderError& OutError)
	{
		std::string Body = Trim(Directive.substr(1));
		size_t NameEnd = 0;
		while (NameEnd < Body.size() && std::isalpha(static_cast<unsigned char>(Body[NameEnd])))
		{
			++NameEnd;
		}
		const std::string Name = Body.substr(0, NameEnd);
		const std::string Argument = Trim(Body.substr(NameEnd));
		const bool bParentActive = Stack.empty() || Stack.back().bActive;

		if (Name == "if" || Name == "ifdef" || Name == "ifndef")
		{
			FConditionalState State;
			State.bParentActive = bParentActive;
			const bool bCondition = Name == "if" ? EvaluateCondition(Argument) : true;
			State.bActive = bParentActive && bCondition;
			State.bBranchTaken = bCondition;
			Stack.push_back(State);
		}
		else if (Name == "elif")
		{
			if (Stack.empty())
			{
				OutError = {Line, "#elif without #if"};
				return false;
			}
			FConditionalState& State = Stack.back();
			const bool bCondition = !State.bBranchTaken && EvaluateCondition(Argument);
			State.bActive = State.bParentActive && bCondition;
			State.bBranchTaken = State.bBranchTaken || bCondition;
		}
		else if (Name == "else")
		{
			if (Stack.empty())
			{
				OutError = {Line, "#else without #if"};
				return false;
			}
			FConditionalState& State = Stack.back();
			State.bActive = State.bParentActive && !State.bBranchTaken;
			State.bBranchTaken = true;
		}
		else if (Name == "endif")
		{
			if (Stack.empty())
			{
				OutError = {Line, "#endif without #if"};
				return false;
			}
			Stack.pop_back();
		}
		return true;
	}
}

bool TokenizeHeader(const std::string& Source, std::vector<FToken>& OutTokens, FHeaderError& OutError)
{
	std::vector<FConditionalState> Stack;
	const size_t Length = Source.size();
	size_t Index = 0;
	int Line = 1;
	bool bAtLineStart = true;

	auto IsActive = [&Stack]()
	{
		return Stack.empty() || Stack.back().bActive;
	};

	while (Index < Length)
	{
		const char Char = Source[Index];
		if (Char == '\n')
		{
			++Line;
			++Index;
			bAtLineStart = true;
			continue;
		}
		if (std::isspace(static_cast<unsigned char>(Char)))
		{
			++Index;
			continue;
		}
		if (Char == '/' && Index + 1 < Length && Source[Index + 1] == '/')
		{
			while (Index < Length && Source[Index] != '\n')
			{
				++Index;
			}
			continue;
		}
		if (Char == '/' && Index + 1 < Length && Source[Index + 1] == '*')
		{
			const int StartLine = Line;
			Index += 2;
			while (Index + 1 < Length && !(Source[Index] == '*' && Source[Index + 1] == '/'))
			{
				if (Source[Index] == '\n')
				{
					++Line;
				}
				++Index;
			}
			if (Index + 1 >= Length)
			{
				OutError = {StartLine, "unterminated comment"};
				return false;
			}
			Index += 2;
			continue;
		}
		if (Char == '#' && bAtLineStart)
		{
			// A directive runs to the end of the line, continued lines included; comments inside
			// it are cut off before the condition is read.
			const int DirectiveLine = Line;
			std::string Directive;
			while (Index < Length && Source[Index] != '\n')
			{
				if (Source[Index] == '\\' && Index + 1 < Length && Source[Index + 1] == '\n')
				{
					Index += 2;
					++Line;
					continue;
				}
				if (Source[Index] == '/' && Index + 1 < Length && (Source[Index + 1] == '/' || Source[Index + 1] == '*'))
				{
					if (Source[Index + 1] == '/')
					{
						while (Index < Length && Source[Index] != '\n')
						{
							++Index;
						}
						break;
					}
					Index += 2;
					while (Index + 1 < Length && !(Source[Index] == '*' && Source[Index + 1] == '/'))
					{
						if (Source[Index] == '\n')
						{
							++Line;
						}
						++Index;
					}
					Index += 2;
					continue;
				}
				Directive += Source[Index];
				++Index;
			}
			if (!HandleDirective(Directive, DirectiveLine, Stack, OutError))
			{
				return false;
			}
			continue;
		}
		bAtLineStart = false;

		FToken Token;
		Token.Line = Line;
		if (std::isalpha(static_cast<unsigned char>(Char)) || Char == '_')
		{
			size_t End = Index;
			while (End < Length && (std::isalnum(static_cast<unsigned char>(Source[End])) || Source[End] == '_'))
			{
				++End;
			}
			Token.Kind = ETokenKind::Identifier;
			Token.Text = Source.substr(Index, End - Index);
			Index = End;
			// String prefixes: TEXT-less literals such as u"x", u8"x", L"x", R"(x)".
			if (Index < Length && (Source[Index] == '"' || Source[Index] == '\'')
				&& (Token.Text == "u" || Token.Text == "u8" || Token.Text == "U" || Token.Text == "L" || Token.Text == "R"
					|| Token.Text == "uR" || Token.Text == "u8R" || Token.Text == "LR"))
			{
				const bool bRaw = Token.Text.back() == 'R';
				const std::string Prefix = Token.Text;
				if (bRaw)
				{
					const size_t OpenParen = Source.find('(', Index);
					if (OpenParen == std::string::npos)
					{
						OutError = {Line, "malformed raw string literal"};
						return false;
					}
					const std::string Delimiter = ")" + Source.substr(Index + 1, OpenParen - Index - 1) + "\"";
					const size_t Close = Source.find(Delimiter, OpenParen);
					if (Close == std::string::npos)
					{
						OutError = {Line, "unterminated raw string literal"};
						return false;
					}
					for (size_t Scan = Index; Scan < Close; ++Scan)
					{
						if (Source[Scan] == '\n')
						{
							++Line;
						}
					}
					Token.Kind = ETokenKind::String;
					Token.Text = Prefix + Source.substr(Index, Close + Delimiter.size() - Index);
					Index = Close + Delimiter.size();
					if (IsActive())
					{
						OutTokens.push_back(Token);
					}
					continue;
				}
				// Fall through to the quoted literal below with the prefix kept.
				const char Quote = Source[Index];
				size_t End2 = Index + 1;
				while (End2 < Length && Source[End2] != Quote)
				{
					if (Source[End2] == '\\')
					{
						++End2;
					}
					if (End2 < Length && Source[End2] == '\n')
					{
						OutError = {Line, "unterminated string literal"};
						return false;
					}
					++End2;
				}
				if (End2 >= Length)
				{
					OutError = {Line, "unterminated string literal"};
					return false;
				}
				Token.Kind = Quote == '"' ? ETokenKind::String : ETokenKind::Char;
				Token.Text = Prefix + Source.substr(Index, End2 + 1 - Index);
				Index = End2 + 1;
			}
		}
		else if (std::isdigit(static_cast<unsigned char>(Char)) || (Char == '.' && Index + 1 < Length && std::isdigit(static_cast<unsigned char>(Source[Index + 1]))))
		{
			size_t End = Index;
			while (End < Length && (std::isalnum(static_cast<unsigned char>(Source[End])) || Source[End] == '.' || Source[End] == '\''
				|| ((Source[End] == '+' || Source[End] == '-') && (Source[End - 1] == 'e' || Source[End - 1] == 'E') && !(Source[Index] == '0' && Index + 1 < Length && (Source[Index + 1] == 'x' || Source[Index + 1] == 'X')))))
			{
				++End;
			}
			Token.Kind = ETokenKind::Number;
			Token.Text = Source.substr(Index, End - Index);
			Index = End;
		}
		else if (Char == '"' || Char == '\'')
		{
			size_t End = Index + 1;
			while (End < Length && Source[End] != Char)
			{
				if (Source[End] == '\\')
				{
					++End;
				}
				if (End < Length && Source[End] == '\n')
				{
					OutError = {Line, "unterminated string literal"};
					return false;
				}
				++End;
			}
			if (End >= Length)
			{
				OutError = {Line, "unterminated string literal"};
				return false;
			}
			Token.Kind = Char == '"' ? ETokenKind::String : ETokenKind::Char;
			Token.Text = Source.substr(Index, End + 1 - Index);
			Index = End + 1;
		}
		else if (Char == ':' && Index + 1 < Length && Source[Index + 1] == ':')
		{
			Token.Text = "::";
			Index += 2;
		}
		else
		{
			Token.Text = std::string(1, Char);
			++Index;
		}
		if (IsActive())
		{
			OutTokens.push_back(Token);
		}
	}
	if (!Stack.empty())
	{
		OutError = {Line, "#if without #endif"};
		return false;
	}
	return true;
}
