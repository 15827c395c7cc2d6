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

	// The position of a scan through the source: the next character and its line.
	struct FSourceCursor
	{
		const std::string& Source;
		size_t Index = 0;
		int Line = 1;

		size_t Length() const
		{
			return Source.size();
		}
		bool At(const size_t Offset, const char Char) const
		{
			return Index + Offset < Source.size() && Source[Index + Offset] == Char;
		}
	};

	void SkipLineComment(FSourceCursor& Cursor)
	{
		while (Cursor.Index < Cursor.Length() && Cursor.Source[Cursor.Index] != '\n')
		{
			++Cursor.Index;
		}
	}

	// From the "/*" at the cursor to past its "*/", counting lines; false when the source ends
	// first (the cursor then stands at its last character).
	bool SkipBlockComment(FSourceCursor& Cursor)
	{
		Cursor.Index += 2;
		while (Cursor.Index + 1 < Cursor.Length() && !(Cursor.Source[Cursor.Index] == '*' && Cursor.Source[Cursor.Index + 1] == '/'))
		{
			if (Cursor.Source[Cursor.Index] == '\n')
			{
				++Cursor.Line;
			}
			++Cursor.Index;
		}
		if (Cursor.Index + 1 >= Cursor.Length())
		{
			return false;
		}
		Cursor.Index += 2;
		return true;
	}

	// A directive runs to the end of the line, continued lines included; comments inside it are
	// cut off before the condition is read.
	std::string ReadDirective(FSourceCursor& Cursor)
	{
		const std::string& Source = Cursor.Source;
		std::string Directive;
		while (Cursor.Index < Cursor.Length() && Source[Cursor.Index] != '\n')
		{
			if (Cursor.At(0, '\\') && Cursor.At(1, '\n'))
			{
				Cursor.Index += 2;
				++Cursor.Line;
				continue;
			}
			if (Cursor.At(0, '/') && Cursor.At(1, '/'))
			{
				SkipLineComment(Cursor);
				break;
			}
			if (Cursor.At(0, '/') && Cursor.At(1, '*'))
			{
				if (!SkipBlockComment(Cursor))
				{
					// An unterminated comment ends the directive with the source.
					Cursor.Index += 2;
				}
				continue;
			}
			Directive += Source[Cursor.Index];
			++Cursor.Index;
		}
		return Directive;
	}

	// The prefixes of literals written without TEXT: u"x", u8"x", L"x", R"(x)".
	bool IsLiteralPrefix(const std::string& Text)
	{
		return Text == "u" || Text == "u8" || Text == "U" || Text == "L" || Text == "R" || Text == "uR" || Text == "u8R" || Text == "LR";
	}

	// The string or character literal whose quote is at the cursor, escapes included, with
	// Prefix before it.
	bool ReadQuotedLiteral(FSourceCursor& Cursor, const std::string& Prefix, FToken& Token, FHeaderError& OutError)
	{
		const std::string& Source = Cursor.Source;
		const char Quote = Source[Cursor.Index];
		size_t End = Cursor.Index + 1;
		while (End < Cursor.Length() && Source[End] != Quote)
		{
			if (Source[End] == '\\')
			{
				++End;
			}
			if (End < Cursor.Length() && Source[End] == '\n')
			{
				OutError = {Cursor.Line, "unterminated string literal"};
				return false;
			}
			++End;
		}
		if (End >= Cursor.Length())
		{
			OutError = {Cursor.Line, "unterminated string literal"};
			return false;
		}
		Token.Kind = Quote == '"' ? ETokenKind::String : ETokenKind::Char;
		Token.Text = Prefix + Source.substr(Cursor.Index, End + 1 - Cursor.Index);
		Cursor.Index = End + 1;
		return true;
	}

	// The raw string literal whose quote is at the cursor, to its closing delimiter, with Prefix
	// before it.
	bool ReadRawLiteral(FSourceCursor& Cursor, const std::string& Prefix, FToken& Token, FHeaderError& OutError)
	{
		const std::string& Source = Cursor.Source;
		const size_t OpenParen = Source.find('(', Cursor.Index);
		if (OpenParen == std::string::npos)
		{
			OutError = {Cursor.Line, "malformed raw string literal"};
			return false;
		}
		const std::string Delimiter = ")" + Source.substr(Cursor.Index + 1, OpenParen - Cursor.Index - 1) + "\"";
		const size_t Close = Source.find(Delimiter, OpenParen);
		if (Close == std::string::npos)
		{
			OutError = {Cursor.Line, "unterminated raw string literal"};
			return false;
		}
		for (size_t Scan = Cursor.Index; Scan < Close; ++Scan)
		{
			if (Source[Scan] == '\n')
			{
				++Cursor.Line;
			}
		}
		Token.Kind = ETokenKind::String;
		Token.Text = Prefix + Source.substr(Cursor.Index, Close + Delimiter.size() - Cursor.Index);
		Cursor.Index = Close + Delimiter.size();
		return true;
	}

	// An identifier, or a literal when the identifier is a literal prefix right before a quote.
	bool ReadIdentifierOrPrefixedLiteral(FSourceCursor& Cursor, FToken& Token, FHeaderError& OutError)
	{
		const std::string& Source = Cursor.Source;
		size_t End = Cursor.Index;
		while (End < Cursor.Length() && (std::isalnum(static_cast<unsigned char>(Source[End])) || Source[End] == '_'))
		{
			++End;
		}
		Token.Kind = ETokenKind::Identifier;
		Token.Text = Source.substr(Cursor.Index, End - Cursor.Index);
		Cursor.Index = End;
		if (!(Cursor.At(0, '"') || Cursor.At(0, '\'')) || !IsLiteralPrefix(Token.Text))
		{
			return true;
		}
		const std::string Prefix = Token.Text;
		return Prefix.back() == 'R' ? ReadRawLiteral(Cursor, Prefix, Token, OutError) : ReadQuotedLiteral(Cursor, Prefix, Token, OutError);
	}

	// Digits, letters, dots, digit separators and the sign of a decimal exponent.
	void ReadNumber(FSourceCursor& Cursor, FToken& Token)
	{
		const std::string& Source = Cursor.Source;
		const size_t Index = Cursor.Index;
		const bool bHex = Source[Index] == '0' && (Cursor.At(1, 'x') || Cursor.At(1, 'X'));
		size_t End = Index;
		while (End < Cursor.Length() && (std::isalnum(static_cast<unsigned char>(Source[End])) || Source[End] == '.' || Source[End] == '\''
			|| ((Source[End] == '+' || Source[End] == '-') && (Source[End - 1] == 'e' || Source[End - 1] == 'E') && !bHex)))
		{
			++End;
		}
		Token.Kind = ETokenKind::Number;
		Token.Text = Source.substr(Index, End - Index);
		Cursor.Index = End;
	}

	// The token that starts at the cursor, which is on neither space, comment nor directive.
	bool ReadToken(FSourceCursor& Cursor, FToken& Token, FHeaderError& OutError)
	{
		const std::string& Source = Cursor.Source;
		const char Char = Source[Cursor.Index];
		Token.Line = Cursor.Line;
		if (std::isalpha(static_cast<unsigned char>(Char)) || Char == '_')
		{
			return ReadIdentifierOrPrefixedLiteral(Cursor, Token, OutError);
		}
		if (std::isdigit(static_cast<unsigned char>(Char)) || (Char == '.' && Cursor.Index + 1 < Cursor.Length() && std::isdigit(static_cast<unsigned char>(Source[Cursor.Index + 1]))))
		{
			ReadNumber(Cursor, Token);
			return true;
		}
		if (Char == '"' || Char == '\'')
		{
			return ReadQuotedLiteral(Cursor, std::string(), Token, OutError);
		}
		if (Char == ':' && Cursor.At(1, ':'))
		{
			Token.Text = "::";
			Cursor.Index += 2;
			return true;
		}
		Token.Text = std::string(1, Char);
		++Cursor.Index;
		return true;
	}
}

bool TokenizeHeader(const std::string& Source, std::vector<FToken>& OutTokens, FHeaderError& OutError)
{
	std::vector<FConditionalState> Stack;
	FSourceCursor Cursor{Source};
	bool bAtLineStart = true;
	while (Cursor.Index < Cursor.Length())
	{
		const char Char = Source[Cursor.Index];
		if (Char == '\n')
		{
			++Cursor.Line;
			++Cursor.Index;
			bAtLineStart = true;
			continue;
		}
		if (std::isspace(static_cast<unsigned char>(Char)))
		{
			++Cursor.Index;
			continue;
		}
		if (Char == '/' && Cursor.At(1, '/'))
		{
			SkipLineComment(Cursor);
			continue;
		}
		if (Char == '/' && Cursor.At(1, '*'))
		{
			const int StartLine = Cursor.Line;
			if (!SkipBlockComment(Cursor))
			{
				OutError = {StartLine, "unterminated comment"};
				return false;
			}
			continue;
		}
		if (Char == '#' && bAtLineStart)
		{
			const int DirectiveLine = Cursor.Line;
			const std::string Directive = ReadDirective(Cursor);
			if (!HandleDirective(Directive, DirectiveLine, Stack, OutError))
			{
				return false;
			}
			continue;
		}
		bAtLineStart = false;

		FToken Token;
		if (!ReadToken(Cursor, Token, OutError))
		{
			return false;
		}
		if (Stack.empty() || Stack.back().bActive)
		{
			OutTokens.push_back(Token);
		}
	}
	if (!Stack.empty())
	{
		OutError = {Cursor.Line, "#if without #endif"};
		return false;
	}
	return true;
}
