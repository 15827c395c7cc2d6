/*
 * Turns the token list of one C++ header into a description of its reflected types, enumerations
 * and dynamic delegates, without parsing C++ in full. A loop walks one shared cursor over the
 * tokens, hands markup macros to a parse method for that construct, and tracks open braces on a
 * scope stack so that markup can be tied to the type enclosing it. Parse methods take over with
 * the cursor at or just past their keyword and leave it after what they consumed, so their order
 * of reading matters. The first error stops the parse: it is stored with a line number and false
 * is passed up through the callers.
 */
#include "HeaderParser.h"

#include "Specifiers.h"

#include <algorithm>
#include <set>

namespace
{
	// Class covers reflected and plain classes alike; FScope::TypeIndex tells them apart. Other
	// stands for braces that declare neither a class nor a namespace, such as function bodies and
	// enumerations.
	enum class EScopeKind
	{
		Namespace,
		Class,
		Other,
	};

	// One open brace. Whoever consumes a '{' without also consuming its '}' must push one of
	// these, because Run pops one for each '}' it meets.
	struct FScope
	{
		EScopeKind Kind = EScopeKind::Other;
		std::string Name;
		// Position in FHeaderDecl::Types, or -1 for a scope that is not a reflected type. An index
		// stays valid when that vector grows and reallocates, which a pointer would not.
		int TypeIndex = -1;
	};

	// "GENERATED_" has 10 characters and "_BODY" has 5, so a length above 15 demands at least one
	// character between them. GENERATED_BODY itself has 14 and is matched through the set instead.
	bool IsMarkup(const std::string& Text)
	{
		static const std::set<std::string> Markup = {"UCLASS", "USTRUCT", "UENUM", "UINTERFACE", "UPROPERTY", "UFUNCTION",
			"GENERATED_BODY", "GENERATED_USTRUCT_BODY", "GENERATED_UCLASS_BODY", "GENERATED_IINTERFACE_BODY",
			"GENERATED_UINTERFACE_BODY", "UMETA", "UPARAM", "UDELEGATE"};
		// Kits declare their own body macros ("GENERATED_VIRTUAL_STRUCT_BODY") that expand the
		// generated body and add to it.
		const bool bKitBody = Text.size() > 15 && Text.rfind("GENERATED_", 0) == 0 && Text.compare(Text.size() - 5, 5, "_BODY") == 0;
		return bKitBody || Markup.count(Text) != 0;
	}

	// Rebuilds source text from the half-open range [Begin, End) with uniform spacing, so the
	// original whitespace does not matter. The tokens const, TArray, <, FName, >, & become "const
	// TArray<FName>&", and a comma inside a template list is followed by one space: "TMap<FName,
	// int32>". Token texts must not be empty, since their first character is read.
	std::string JoinTokens(const std::vector<FToken>& Tokens, size_t Begin, size_t End)
	{
		std::string Result;
		for (size_t Index = Begin; Index < End; ++Index)
		{
			const std::string& Text = Tokens[Index].Text;
			if (!Result.empty())
			{
				const char Last = Result.back();
				const bool bLastWord = std::isalnum(static_cast<unsigned char>(Last)) || Last == '_';
				const bool bNextWord = std::isalnum(static_cast<unsigned char>(Text[0])) || Text[0] == '_';
				if (bLastWord && bNextWord)
				{
					// Two adjacent words need the space, or "const FName" would fuse into a single
					// identifier.
					Result += ' ';
				}
				else if (Text == "*" || Text == "&" || Text == "<" || Text == ">" || Text == "::" || Last == '<' || Last == ':' || Text == ",")
				{
				}
				else if (Last == ',' || Last == '>' || Last == '*' || Last == '&')
				{
					// This branch is reached only when the next token is not one of the tight
					// symbols tested above, so "TArray<int32>" followed by a word gets a space
					// while "UFoo*" followed by '&' does not.
					Result += ' ';
				}
			}
			Result += Text;
		}
		return Result;
	}

	// Single-use parser for one header. It borrows the tokens, the result and the error by
	// reference, so all three must outlive it.
	class FParser
	{
	public:
		FParser(const std::vector<FToken>& InTokens, FHeaderDecl& InHeader, FHeaderError& InError)
			: Tokens(InTokens)
			, Header(InHeader)
			, Error(InError)
		{
		}

		// Main loop. Branches that consume tokens themselves end in continue; the others fall
		// through to the single ++Index at the bottom. A new branch has to do one or the other, or
		// the loop either stalls or skips a token.
		bool Run()
		{
			while (Index < Tokens.size())
			{
				const FToken& Token = Tokens[Index];
				// Tested by prefix because the macro family has many spellings, with and without a
				// return type or parameters. These names are not covered by IsMarkup, so the flag
				// is set here separately.
				if (Token.IsIdentifier() && Token.Text.rfind("DECLARE_DYNAMIC_", 0) == 0)
				{
					Header.bHasMarkup = true;
					if (!ParseDynamicDelegate())
					{
						return false;
					}
					continue;
				}
				if (Token.IsIdentifier() && IsMarkup(Token.Text))
				{
					// Set before parsing, so the header counts as marked even when the macro turns
					// out to be malformed.
					Header.bHasMarkup = true;
					if (!ParseMarkup())
					{
						return false;
					}
					continue;
				}
				if (Token.IsIdentifier())
				{
					if (Token.Text == "namespace")
					{
						if (!ParseNamespace())
						{
							return false;
						}
						continue;
					}
					if (Token.Text == "enum")
					{
						// Handles an unmarked enumeration whole up to its brace. This also
						// swallows the second keyword of "enum class", which would otherwise be
						// taken for a class declaration by the test below.
						SkipToBodyOrEnd(EScopeKind::Other, "");
						continue;
					}
					if (Token.Text == "class" || Token.Text == "struct" || Token.Text == "union")
					{
						TryEnterPlainClass();
						continue;
					}
					// Only the innermost scope is examined, so tokens inside an inline method
					// body, which sits in an Other scope, are never mistaken for constructor
					// declarations. NoteConstructor does not move the cursor.
					if (!Scopes.empty() && Scopes.back().Kind == EScopeKind::Class && Scopes.back().TypeIndex >= 0)
					{
						NoteConstructor();
					}
				}
				else if (Token.Is("{"))
				{
					// Braces that no other branch claimed still need an entry, otherwise their '}'
					// would pop the enclosing class or namespace.
					Scopes.push_back({EScopeKind::Other, "", -1});
				}
				else if (Token.Is("}"))
				{
					if (Scopes.empty())
					{
						return Fail(Token.Line, "unbalanced '}'");
					}
					Scopes.pop_back();
				}
				++Index;
			}
			if (!Scopes.empty())
			{
				return Fail(Tokens.empty() ? 1 : Tokens.back().Line, "unbalanced '{' at end of file");
			}
			// This can only be checked once everything is read, because the body macro may stand
			// anywhere inside the class. Types flagged bNoExport are exempt, and native interface
			// entries pass because they are created with the line already filled in.
			for (const FTypeDecl& Type : Header.Types)
			{
				if (Type.GeneratedBodyLine == 0 && !Type.bNoExport)
				{
					return Fail(Type.Line, "reflected type " + Type.CppName + " has no GENERATED_BODY()");
				}
			}
			return true;
		}

	private:
		const std::vector<FToken>& Tokens;
		FHeaderDecl& Header;
		FHeaderError& Error;
		// Shared cursor of all parse methods. It may run one past the end of the tokens, so it has
		// to be compared with < or >=, never with equality.
		size_t Index = 0;
		// Open scopes, outermost first. Several methods push, but only the '}' branch of Run pops.
		std::vector<FScope> Scopes;

		// Returns false so that callers can report and leave in one statement. A later call
		// overwrites the earlier message, so a caller whose callee has already failed should just
		// return false.
		bool Fail(int Line, const std::string& Message)
		{
			Error.Line = Line;
			Error.Message = Message;
			return false;
		}

		// Line for error messages. At the end of input it falls back to the last token's line, or
		// to 1 when there are no tokens at all.
		int CurrentLine() const
		{
			if (Index < Tokens.size())
			{
				return Tokens[Index].Line;
			}
			return Tokens.empty() ? 1 : Tokens.back().Line;
		}

		bool AtEnd() const
		{
			return Index >= Tokens.size();
		}

		// Steps over one required token. On a mismatch the cursor stays where it is and the error
		// names what was found instead.
		bool Expect(const char* Text)
		{
			if (AtEnd() || !Tokens[Index].Is(Text))
			{
				return Fail(CurrentLine(), std::string("expected '") + Text + "'" + (AtEnd() ? " before end of file" : ", found '" + Tokens[Index].Text + "'"));
			}
			++Index;
			return true;
		}

		// Searches outward for the reflected type that markup at the cursor belongs to. Other
		// scopes are looked through, but the nearest class decides: inside a plain struct nested
		// in a reflected class the result is null, not the outer class. The pointer refers into
		// Header.Types and is invalidated when a type is added.
		FTypeDecl* CurrentType()
		{
			for (auto It = Scopes.rbegin(); It != Scopes.rend(); ++It)
			{
				if (It->Kind == EScopeKind::Class)
				{
					return It->TypeIndex >= 0 ? &Header.Types[It->TypeIndex] : nullptr;
				}
				if (It->Kind == EScopeKind::Namespace)
				{
					return nullptr;
				}
			}
			return nullptr;
		}

		// Unlike CurrentType this also returns plain classes, which is how the native half of an
		// interface is recognised before it has an entry of its own.
		const FScope* CurrentClassScope() const
		{
			for (auto It = Scopes.rbegin(); It != Scopes.rend(); ++It)
			{
				if (It->Kind == EScopeKind::Class)
				{
					return &*It;
				}
			}
			return nullptr;
		}

		// True only if at least one scope is open and every open scope is a namespace. At global
		// scope the result is false, so callers test for an empty stack separately.
		bool InNamespace() const
		{
			for (const FScope& Scope : Scopes)
			{
				if (Scope.Kind != EScopeKind::Namespace)
				{
					return false;
				}
			}
			return !Scopes.empty();
		}

		// Reads `( ... )` after a markup macro into a specifier list.
		bool ParseSpecifierList(FSpecifierList& OutList)
		{
			if (!Expect("("))
			{
				return false;
			}
			// A trailing comma is accepted, because after ',' the loop condition sees the ')' and
			// ends. For (EditAnywhere, Category="Stats", meta=(ClampMin=0)) two entries go into
			// Specifiers, the second with the value Stats, and ClampMin goes into Meta.
			while (!AtEnd() && !Tokens[Index].Is(")"))
			{
				const FToken& KeyToken = Tokens[Index];
				if (!KeyToken.IsIdentifier())
				{
					return Fail(KeyToken.Line, "expected a specifier name, found '" + KeyToken.Text + "'");
				}
				++Index;
				// Metadata is kept apart from ordinary specifiers. Several meta lists in one macro
				// are merged into the same OutList.Meta.
				if (KeyToken.Text == "meta" || KeyToken.Text == "Meta")
				{
					if (!Expect("=") || !ParseMetaList(OutList.Meta))
					{
						return false;
					}
				}
				else
				{
					FSpecifier Specifier;
					Specifier.Key = KeyToken.Text;
					Specifier.Line = KeyToken.Line;
					if (!AtEnd() && Tokens[Index].Is("="))
					{
						++Index;
						if (!ParseSpecifierValue(Specifier))
						{
							return false;
						}
					}
					OutList.Specifiers.push_back(Specifier);
				}
				if (!AtEnd() && Tokens[Index].Is(","))
				{
					++Index;
				}
				else if (AtEnd() || !Tokens[Index].Is(")"))
				{
					return Fail(CurrentLine(), "expected ',' or ')' in specifier list" + (AtEnd() ? std::string() : ", found '" + Tokens[Index].Text + "'"));
				}
			}
			return Expect(")");
		}

		// Removes the surrounding quotes and the backslash of an escape, keeping the character
		// after it, so \" inside a literal yields a plain quote. Tokens that are not strings, and
		// string tokens that do not begin with a quote, are returned as they stand.
		static std::string Unquote(const FToken& Token)
		{
			if (Token.Kind == ETokenKind::String && Token.Text.size() >= 2 && Token.Text.front() == '"')
			{
				std::string Result;
				for (size_t Char = 1; Char + 1 < Token.Text.size(); ++Char)
				{
					if (Token.Text[Char] == '\\' && Char + 2 < Token.Text.size())
					{
						++Char;
					}
					Result += Token.Text[Char];
				}
				return Result;
			}
			return Token.Text;
		}

		// A value: a string, a (possibly scoped or dotted) name, a number, or a parenthesised list.
		bool ParseSpecifierValue(FSpecifier& Specifier)
		{
			if (AtEnd())
			{
				return Fail(CurrentLine(), "expected a specifier value before end of file");
			}
			// The parenthesised form fills Values, the plain form further down fills Value. The
			// pieces of one element are joined without spaces, an element missing between two
			// commas becomes an empty entry, and () yields no entries.
			if (Tokens[Index].Is("("))
			{
				++Index;
				while (!AtEnd() && !Tokens[Index].Is(")"))
				{
					std::string Value;
					while (!AtEnd() && !Tokens[Index].Is(",") && !Tokens[Index].Is(")"))
					{
						Value += Unquote(Tokens[Index]);
						++Index;
					}
					Specifier.Values.push_back(Value);
					if (!AtEnd() && Tokens[Index].Is(","))
					{
						++Index;
					}
				}
				return Expect(")");
			}
			std::string Value;
			// Stops in front of ',' or ')' without consuming it, since ParseSpecifierList needs
			// that token to decide whether the list goes on. Scoped and dotted names arrive as
			// several tokens and are glued back together here.
			while (!AtEnd() && !Tokens[Index].Is(",") && !Tokens[Index].Is(")"))
			{
				if (Tokens[Index].Is("("))
				{
					return Fail(Tokens[Index].Line, "unexpected '(' in the value of '" + Specifier.Key + "'");
				}
				Value += Unquote(Tokens[Index]);
				++Index;
			}
			if (Value.empty())
			{
				return Fail(CurrentLine(), "missing value for '" + Specifier.Key + "'");
			}
			Specifier.Value = Value;
			return true;
		}

		// meta=(Key, Key=Value, Key="Value with spaces")
		bool ParseMetaList(FMetaData& OutMeta)
		{
			if (!Expect("("))
			{
				return false;
			}
			while (!AtEnd() && !Tokens[Index].Is(")"))
			{
				const FToken& KeyToken = Tokens[Index];
				if (!KeyToken.IsIdentifier())
				{
					return Fail(KeyToken.Line, "expected a metadata key, found '" + KeyToken.Text + "'");
				}
				++Index;
				// Stays empty for a key written without '=', so such a flag is stored with an
				// empty value.
				std::string Value;
				if (!AtEnd() && Tokens[Index].Is("="))
				{
					++Index;
					// Counts parentheses inside the value so that a comma or ')' belonging to a
					// nested call does not end it. In Key=Make(1, 2) the value runs to the second
					// ')'.
					int Depth = 0;
					while (!AtEnd() && !(Depth == 0 && (Tokens[Index].Is(",") || Tokens[Index].Is(")"))))
					{
						if (Tokens[Index].Is("("))
						{
							++Depth;
						}
						else if (Tokens[Index].Is(")"))
						{
							--Depth;
						}
						// An unquoted value may consist of several words. Without this space the
						// two identifiers in Key=Some Words would be stored as one.
						if (!Value.empty() && Tokens[Index].IsIdentifier() && (std::isalnum(static_cast<unsigned char>(Value.back())) || Value.back() == '_'))
						{
							Value += ' ';
						}
						Value += Unquote(Tokens[Index]);
						++Index;
					}
				}
				// Keys stay unique: a repeated key takes the later value but keeps its first
				// position in the list.
				bool bReplaced = false;
				for (auto& Pair : OutMeta)
				{
					if (Pair.first == KeyToken.Text)
					{
						Pair.second = Value;
						bReplaced = true;
					}
				}
				if (!bReplaced)
				{
					OutMeta.emplace_back(KeyToken.Text, Value);
				}
				if (!AtEnd() && Tokens[Index].Is(","))
				{
					++Index;
				}
				else if (AtEnd() || !Tokens[Index].Is(")"))
				{
					return Fail(CurrentLine(), "expected ',' or ')' in metadata list");
				}
			}
			return Expect(")");
		}

		// Called with the cursor on the keyword. An unnamed namespace is pushed with an empty
		// name, and "A::B" becomes one scope rather than two, because it has a single pair of
		// braces to match.
		bool ParseNamespace()
		{
			++Index;
			std::string Name;
			while (!AtEnd() && (Tokens[Index].IsIdentifier() || Tokens[Index].Is("::")))
			{
				Name += Tokens[Index].Text;
				++Index;
			}
			if (!AtEnd() && Tokens[Index].Is("{"))
			{
				Scopes.push_back({EScopeKind::Namespace, Name, -1});
				++Index;
				return true;
			}
			// namespace alias or using-directive remnants: skip to ';'
			while (!AtEnd() && !Tokens[Index].Is(";"))
			{
				++Index;
			}
			// Steps over the ';'. When none was found this moves one past the end, which AtEnd and
			// the main loop both tolerate.
			++Index;
			return true;
		}

		// Skips a declaration head up to its '{' (pushing a scope) or ';'.
		void SkipToBodyOrEnd(EScopeKind Kind, const std::string& Name)
		{
			// Brackets are counted so that a ';' or '{' inside an argument or attribute list is
			// not taken for the end of the head.
			int Depth = 0;
			while (!AtEnd())
			{
				const FToken& Token = Tokens[Index];
				if (Token.Is("(") || Token.Is("["))
				{
					++Depth;
				}
				else if (Token.Is(")") || Token.Is("]"))
				{
					--Depth;
				}
				else if (Depth == 0 && Token.Is(";"))
				{
					++Index;
					return;
				}
				else if (Depth == 0 && Token.Is("{"))
				{
					Scopes.push_back({Kind, Name, -1});
					++Index;
					return;
				}
				else if (Depth == 0 && Token.Is("}"))
				{
					// A '}' here closes the enclosing scope, not this declaration, so it is left
					// for Run to pop.
					return;
				}
				++Index;
			}
		}

		// `class X ... {` outside markup: remembered as a plain class scope so that markup inside
		// it is reported. Anything else (template parameters, elaborated type names) is left alone.
		void TryEnterPlainClass()
		{
			// Looks ahead with its own index and commits only when a '{' turns up. In every other
			// case the cursor moves past the keyword alone, and Run reads the following tokens
			// normally.
			size_t Scan = Index + 1;
			int Angle = 0;
			int Paren = 0;
			std::string Name;
			while (Scan < Tokens.size())
			{
				const FToken& Token = Tokens[Scan];
				if (Token.Is("<"))
				{
					++Angle;
				}
				else if (Token.Is(">"))
				{
					// In "template <class T>" the scan starts after the opening '<', so the '>'
					// takes the count to -1. That shows the keyword was a template parameter, not
					// a declaration. The parenthesis count below does the same for a keyword
					// inside a parameter list.
					if (--Angle < 0)
					{
						break;
					}
				}
				else if (Token.Is("("))
				{
					++Paren;
				}
				else if (Token.Is(")"))
				{
					if (--Paren < 0)
					{
						break;
					}
				}
				else if (Angle == 0 && Paren == 0 && (Token.Is(",") || Token.Is(";") || Token.Is("=") || Token.Is("}")))
				{
					break;
				}
				else if (Angle == 0 && Paren == 0 && Token.Is("{"))
				{
					// The '{' is consumed here, so Run does not push a second scope for it. The
					// recorded name is what later lets ParseGeneratedBody pair a class IFoo with
					// UFoo.
					Scopes.push_back({EScopeKind::Class, Name, -1});
					Index = Scan + 1;
					return;
				}
				else if (Token.IsIdentifier() && IsMarkup(Token.Text))
				{
					break;
				}
				else if (Angle == 0 && Paren == 0 && Token.IsIdentifier() && Name.empty() && Token.Text.find("_API") == std::string::npos && Token.Text != "alignas")
				{
					// The first suitable identifier wins, since those that follow are words such
					// as final or the names of bases. Export macros and alignas come before the
					// name and are therefore excluded.
					Name = Token.Text;
				}
				++Scan;
			}
			++Index;
		}

		// Checks whether the identifier at the cursor begins a constructor of the enclosing
		// reflected type, meaning its own name followed by '('. It only records facts about the
		// type and has no error case.
		void NoteConstructor()
		{
			FTypeDecl* Type = CurrentType();
			const FScope* Scope = CurrentClassScope();
			if (!Type || !Scope || Tokens[Index].Text != Type->CppName || Index + 1 >= Tokens.size() || !Tokens[Index + 1].Is("("))
			{
				return;
			}
			// Rules out the destructor and qualified uses of the name such as Outer::UFoo(.
			if (Index > 0 && (Tokens[Index - 1].Is("~") || Tokens[Index - 1].Is("::")))
			{
				return;
			}
			// Begins just after the '(', hence the depth of 1. The scan ends when the matching ')'
			// brings it back to 0.
			size_t Scan = Index + 2;
			int Depth = 1;
			bool bObjectInitializer = false;
			// Only a literally empty parameter list counts; a constructor whose parameters all
			// have default values does not set the flag.
			bool bEmpty = Scan < Tokens.size() && Tokens[Scan].Is(")");
			while (Scan < Tokens.size() && Depth > 0)
			{
				if (Tokens[Scan].Is("("))
				{
					++Depth;
				}
				else if (Tokens[Scan].Is(")"))
				{
					--Depth;
				}
				else if (Tokens[Scan].Is("FObjectInitializer"))
				{
					bObjectInitializer = true;
				}
				++Scan;
			}
			// Flags are combined with those already found, because a class may declare several
			// constructors and each is noted on its own.
			Type->bHasObjectInitializerConstructor = Type->bHasObjectInitializerConstructor || bObjectInitializer;
			Type->bHasDefaultConstructor = Type->bHasDefaultConstructor || bEmpty;
		}

		// Dispatches on the macro at the cursor. The name and line are copied first so that errors
		// point at the macro even after the cursor has moved on.
		bool ParseMarkup()
		{
			const FToken& Token = Tokens[Index];
			const std::string Macro = Token.Text;
			const int Line = Token.Line;
			++Index;
			if (Macro == "USTRUCT" || Macro == "UCLASS" || Macro == "UINTERFACE")
			{
				FSpecifierList List;
				if (!ParseSpecifierList(List))
				{
					return false;
				}
				return ParseTypeDeclaration(Macro, List, Line);
			}
			if (Macro == "UENUM")
			{
				FSpecifierList List;
				if (!ParseSpecifierList(List))
				{
					return false;
				}
				return ParseEnum(List, Line);
			}
			if (Macro == "UPROPERTY")
			{
				// The enclosing type is looked up before the specifiers are read, so misplaced
				// markup is reported as misplaced rather than as a specifier error.
				FTypeDecl* Type = CurrentType();
				if (!Type)
				{
					return Fail(Line, "UPROPERTY outside a reflected class or structure");
				}
				if (Type->Kind == ETypeKind::NativeInterface)
				{
					return Fail(Line, "UPROPERTY is not allowed in an interface");
				}
				FSpecifierList List;
				if (!ParseSpecifierList(List))
				{
					return false;
				}
				return ParseProperty(*Type, List, Line);
			}
			if (Macro == "UFUNCTION")
			{
				FTypeDecl* Type = CurrentType();
				// Structures can hold reflected properties but not reflected functions, so they
				// are rejected together with the case of no enclosing type.
				if (!Type || Type->Kind == ETypeKind::Struct)
				{
					return Fail(Line, "UFUNCTION outside a reflected class");
				}
				if (Type->Kind == ETypeKind::NativeInterface)
				{
					return Fail(Line, "UFUNCTION in an interface's native class is not supported; declare it on the implementing classes");
				}
				FSpecifierList List;
				if (!ParseSpecifierList(List))
				{
					return false;
				}
				return ParseFunction(*Type, List, Line);
			}
			// Matching by prefix also catches body macros declared by kits, which IsMarkup accepts
			// by pattern rather than by name.
			if (Macro.rfind("GENERATED_", 0) == 0)
			{
				return ParseGeneratedBody(Macro, Line);
			}
			if (Macro == "UDELEGATE")
			{
				FSpecifierList List;
				// The list is checked for syntax and then dropped. The delegate macro that follows
				// is picked up by Run as a separate declaration.
				return ParseSpecifierList(List);
			}
			// The markup names left at this point are UMETA and UPARAM, which ParseEnum and
			// ParseParam consume themselves when they are in the right place.
			return Fail(Line, Macro + " is only allowed inside an enumeration or a function's parameter list");
		}

		// Marks the enclosing type as having its generated body, or creates the entry for the
		// native half of an interface. The recorded line satisfies the final check in Run.
		bool ParseGeneratedBody(const std::string& Macro, int Line)
		{
			if (!Expect("(") || !Expect(")"))
			{
				return false;
			}
			if (!AtEnd() && Tokens[Index].Is(";"))
			{
				++Index;
			}
			FTypeDecl* Type = CurrentType();
			if (!Type)
			{
				const FScope* Scope = CurrentClassScope();
				// The I-side of an interface: class IFoo { GENERATED_BODY() ... } next to UINTERFACE UFoo.
				if (Scope && Scope->Name.size() > 1 && Scope->Name[0] == 'I')
				{
					// For a class IFoo the name looked up is UFoo. The UINTERFACE must stand
					// earlier in the header, since only types already collected are searched.
					const std::string UName = "U" + Scope->Name.substr(1);
					for (size_t TypeIndex = 0; TypeIndex < Header.Types.size(); ++TypeIndex)
					{
						if (Header.Types[TypeIndex].Kind == ETypeKind::Interface && Header.Types[TypeIndex].CppName == UName)
						{
							FTypeDecl Native;
							Native.Kind = ETypeKind::NativeInterface;
							Native.CppName = Scope->Name;
							Native.Name = Header.Types[TypeIndex].Name;
							Native.SuperName = UName;
							Native.Line = Line;
							Native.GeneratedBodyLine = Line;
							Native.GeneratedBodyMacro = Macro;
							// Growing the vector may move its elements. Everything needed from the
							// matching interface was copied into Native beforehand, and the loop
							// is left right after.
							Header.Types.push_back(Native);
							// Turns the plain scope into a reflected one, so that later markup in
							// this class finds the native entry. A second body macro or a
							// UPROPERTY then gets its specific error. The search by address is
							// needed because CurrentClassScope returns a const pointer.
							for (FScope& Each : Scopes)
							{
								if (&Each == Scope)
								{
									Each.TypeIndex = static_cast<int>(Header.Types.size() - 1);
								}
							}
							return true;
						}
					}
				}
				return Fail(Line, Macro + " outside a reflected type");
			}
			// Zero means that no body macro has been seen yet.
			if (Type->GeneratedBodyLine != 0)
			{
				return Fail(Line, "second " + Macro + " in " + Type->CppName);
			}
			Type->GeneratedBodyLine = Line;
			Type->GeneratedBodyMacro = Macro;
			return true;
		}

		// Drops the prefix letter only when an uppercase letter follows: UFoo becomes Foo, while
		// Frame stays whole because its second letter is lowercase.
		static std::string StripPrefix(const std::string& CppName)
		{
			if (CppName.size() > 1 && (CppName[0] == 'F' || CppName[0] == 'U' || CppName[0] == 'A' || CppName[0] == 'I')
				&& std::isupper(static_cast<unsigned char>(CppName[1])))
			{
				return CppName.substr(1);
			}
			return CppName;
		}

		bool ParseTypeDeclaration(const std::string& Macro, const FSpecifierList& List, int Line)
		{
			// Together with the next test this requires an empty scope stack. The two are kept
			// apart to give different messages for a type nested in a class or function and a type
			// inside a namespace.
			if (!InNamespace() && !Scopes.empty())
			{
				return Fail(Line, Macro + " must be at namespace scope");
			}
			if (!Scopes.empty())
			{
				return Fail(Line, "reflected types inside a namespace are not supported");
			}
			if (AtEnd() || !(Tokens[Index].Is("class") || Tokens[Index].Is("struct")))
			{
				return Fail(CurrentLine(), Macro + " must be followed by a class or struct definition");
			}
			const bool bStructKeyword = Tokens[Index].Is("struct");
			++Index;
			FTypeDecl Type;
			Type.Kind = Macro == "USTRUCT" ? ETypeKind::Struct : Macro == "UCLASS" ? ETypeKind::Class : ETypeKind::Interface;
			Type.Line = Line;
			bool bExported = false;
			// The last identifier before ':' or '{' is taken as the name, so other macros in front
			// of it do no harm. For "class GAME_API UFoo final : public UObject" the result is
			// UFoo, with bExported set.
			while (!AtEnd() && !Tokens[Index].Is(":") && !Tokens[Index].Is("{") && !Tokens[Index].Is(";"))
			{
				const FToken& Token = Tokens[Index];
				if (Token.IsIdentifier() && Token.Text.size() > 4 && Token.Text.compare(Token.Text.size() - 4, 4, "_API") == 0)
				{
					bExported = true;
				}
				if (Token.Is("alignas") || Token.Is("DEPRECATED") || Token.Is("UE_DEPRECATED"))
				{
					// These take arguments in parentheses. They are skipped as a unit so that a
					// name inside them cannot be read as the type's name.
					++Index;
					if (!SkipBalanced())
					{
						return false;
					}
					continue;
				}
				if (Token.IsIdentifier() && Token.Text != "final" && Token.Text.find("_API") == std::string::npos)
				{
					Type.CppName = Token.Text;
				}
				++Index;
			}
			if (AtEnd() || Tokens[Index].Is(";"))
			{
				return Fail(Line, Macro + " must be followed by a definition, not a declaration");
			}
			if (Type.CppName.empty())
			{
				return Fail(Line, "missing type name after " + Macro);
			}
			if (Tokens[Index].Is(":"))
			{
				++Index;
				std::vector<std::string> Bases;
				if (!ParseBaseList(Bases))
				{
					return false;
				}
				if (!Bases.empty())
				{
					// The first listed base is treated as the reflected parent; the rest,
					// typically native interfaces, are kept separately in order.
					Type.SuperName = Bases[0];
					Type.OtherBases.assign(Bases.begin() + 1, Bases.end());
				}
			}
			if (!Expect("{"))
			{
				return false;
			}
			Type.Name = StripPrefix(Type.CppName);
			std::string SpecifierError;
			if (Type.Kind == ETypeKind::Struct)
			{
				// CppName was checked above to be non-empty, so reading its first character is
				// valid here and in the class branch.
				if (Type.CppName[0] != 'F')
				{
					return Fail(Line, "reflected structure " + Type.CppName + " must start with 'F'");
				}
				if (!ApplyStructSpecifiers(List, Type, SpecifierError))
				{
					return Fail(Line, SpecifierError);
				}
			}
			else
			{
				if (Type.CppName[0] != 'U' && Type.CppName[0] != 'A')
				{
					return Fail(Line, "reflected class " + Type.CppName + " must start with 'U' or 'A'");
				}
				if (Type.SuperName.empty())
				{
					return Fail(Line, "reflected class " + Type.CppName + " needs a base class (UObject at least)");
				}
				if (!ApplyClassSpecifiers(List, Type, SpecifierError))
				{
					return Fail(Line, SpecifierError);
				}
				if (Type.Kind == ETypeKind::Interface)
				{
					// An interface declaration goes through the class rules first, including the
					// need for a base class, and then receives these two flags in addition to its
					// specifiers.
					Type.Flags.push_back("CLASS_Interface");
					Type.Flags.push_back("CLASS_Abstract");
				}
			}
			if (bExported)
			{
				Type.Flags.push_back(Type.Kind == ETypeKind::Struct ? "STRUCT_RequiredAPI" : "CLASS_RequiredAPI");
			}
			(void)bStructKeyword;
			for (const FTypeDecl& Existing : Header.Types)
			{
				if (Existing.CppName == Type.CppName)
				{
					return Fail(Line, "type " + Type.CppName + " is declared twice");
				}
			}
			// The type must be added before its scope is pushed, because the scope stores the
			// index of the new last element. The '{' was already consumed by Expect, so the '}'
			// that Run meets later pops exactly this scope.
			Header.Types.push_back(Type);
			Scopes.push_back({EScopeKind::Class, Type.CppName, static_cast<int>(Header.Types.size() - 1)});
			return true;
		}

		// Moves past a balanced (...) group. If the cursor is not on '(' it succeeds without
		// moving, so arguments are optional for the caller.
		bool SkipBalanced()
		{
			if (AtEnd() || !Tokens[Index].Is("("))
			{
				return true;
			}
			int Depth = 0;
			while (!AtEnd())
			{
				if (Tokens[Index].Is("("))
				{
					++Depth;
				}
				else if (Tokens[Index].Is(")") && --Depth == 0)
				{
					++Index;
					return true;
				}
				++Index;
			}
			return Fail(CurrentLine(), "unbalanced parentheses");
		}

		// Reads bases up to the '{', which it leaves for the caller. "public UObject, public IFoo"
		// yields UObject and IFoo.
		bool ParseBaseList(std::vector<std::string>& OutBases)
		{
			while (!AtEnd() && !Tokens[Index].Is("{"))
			{
				size_t Begin = Index;
				// Commas inside template arguments do not separate bases: TBase<A, B> stays one
				// entry.
				int Angle = 0;
				while (!AtEnd() && !(Angle == 0 && (Tokens[Index].Is(",") || Tokens[Index].Is("{"))))
				{
					if (Tokens[Index].Is("<"))
					{
						++Angle;
					}
					else if (Tokens[Index].Is(">"))
					{
						--Angle;
					}
					++Index;
				}
				while (Begin < Index && (Tokens[Begin].Is("public") || Tokens[Begin].Is("protected") || Tokens[Begin].Is("private") || Tokens[Begin].Is("virtual")))
				{
					++Begin;
				}
				if (Begin == Index)
				{
					return Fail(CurrentLine(), "empty base class");
				}
				OutBases.push_back(JoinTokens(Tokens, Begin, Index));
				if (!AtEnd() && Tokens[Index].Is(","))
				{
					++Index;
				}
			}
			return true;
		}

		// Names of the classes an object-like type refers to: TObjectPtr<UFoo>, UFoo*, TSubclassOf<UFoo>...
		static void CollectReferencedClasses(const std::vector<FToken>& TypeTokens, std::vector<std::string>& OutClasses)
		{
			// Templates whose first argument names a class. Inside them any identifier is
			// accepted, so TScriptInterface<IFoo> reports IFoo, although the raw pointer rule
			// below would not.
			static const std::set<std::string> Wrappers = {"TObjectPtr", "TSubclassOf", "TSoftObjectPtr", "TSoftClassPtr", "TWeakObjectPtr", "TLazyObjectPtr", "TScriptInterface"};
			auto Add = [&OutClasses](const std::string& Name)
			{
				// Keeps the list free of duplicates, in order of first appearance.
				if (!Name.empty() && std::find(OutClasses.begin(), OutClasses.end(), Name) == OutClasses.end())
				{
					OutClasses.push_back(Name);
				}
			};
			// Every token is visited, so nested types are found too: in TMap<UFoo*,
			// TObjectPtr<UBar>> both UFoo and UBar are collected.
			for (size_t Scan = 0; Scan < TypeTokens.size(); ++Scan)
			{
				const FToken& Token = TypeTokens[Scan];
				if (Wrappers.count(Token.Text) && Scan + 1 < TypeTokens.size() && TypeTokens[Scan + 1].Is("<"))
				{
					size_t Inner = Scan + 2;
					while (Inner < TypeTokens.size() && (TypeTokens[Inner].Is("class") || TypeTokens[Inner].Is("const")))
					{
						++Inner;
					}
					if (Inner < TypeTokens.size() && TypeTokens[Inner].IsIdentifier())
					{
						Add(TypeTokens[Inner].Text);
					}
				}
				else if (Token.Is("*") && Scan > 0 && TypeTokens[Scan - 1].IsIdentifier())
				{
					const std::string& Name = TypeTokens[Scan - 1].Text;
					// A raw pointer counts only if its name starts with U or A and then an
					// uppercase letter. Pointers to plain structures or to built-in types such as
					// uint8* are left out.
					if (Name.size() > 1 && (Name[0] == 'U' || Name[0] == 'A') && std::isupper(static_cast<unsigned char>(Name[1])))
					{
						Add(Name);
					}
				}
			}
		}

		// Works in two passes: the first finds the closing ';', the second splits the declaration
		// into type, name and initialiser. Type refers into Header.Types, so no type may be added
		// while this runs.
		bool ParseProperty(FTypeDecl& Type, const FSpecifierList& List, int Line)
		{
			const size_t Begin = Index;
			int Depth = 0;
			while (!AtEnd() && !(Depth == 0 && Tokens[Index].Is(";")))
			{
				const FToken& Token = Tokens[Index];
				if (Token.Is("(") || Token.Is("{") || Token.Is("["))
				{
					++Depth;
				}
				else if (Token.Is(")") || Token.Is("}") || Token.Is("]"))
				{
					// A closing bracket without an opening one means that the class itself ends
					// before any ';' was seen.
					if (--Depth < 0)
					{
						return Fail(Token.Line, "unterminated UPROPERTY declaration");
					}
				}
				else if (Token.IsIdentifier() && IsMarkup(Token.Text))
				{
					// Meeting the next macro first means the ';' was forgotten. Reporting it here
					// avoids merging two declarations into one.
					return Fail(Token.Line, "missing ';' after UPROPERTY declaration");
				}
				++Index;
			}
			if (AtEnd())
			{
				return Fail(Line, "unterminated UPROPERTY declaration");
			}
			const size_t End = Index;
			++Index;

			// The declarator ends at the first top-level '=', '{', '[' or bitfield ':'.
			size_t DeclEnd = End;
			// Angle brackets are tracked so that the comma in TMap<FName, int32> is not mistaken
			// for a second declarator.
			int Angle = 0;
			bool bBitfield = false;
			for (size_t Scan = Begin; Scan < End; ++Scan)
			{
				const FToken& Token = Tokens[Scan];
				if (Token.Is("<"))
				{
					++Angle;
				}
				else if (Token.Is(">"))
				{
					--Angle;
				}
				else if (Angle == 0 && (Token.Is("=") || Token.Is("{") || Token.Is("[") || Token.Is(":")))
				{
					// For "uint8 bReady : 1" this lands on the ':', two tokens after the start, so
					// the name is bReady and the type uint8. Leaving the loop here also keeps
					// commas in an initialiser from being examined.
					DeclEnd = Scan;
					bBitfield = Token.Is(":");
					break;
				}
				else if (Angle == 0 && Token.Is(","))
				{
					return Fail(Token.Line, "one UPROPERTY declares one member");
				}
			}
			size_t TypeBegin = Begin;
			while (TypeBegin < DeclEnd && (Tokens[TypeBegin].Is("mutable") || Tokens[TypeBegin].Is("volatile")))
			{
				++TypeBegin;
			}
			if (TypeBegin < DeclEnd && Tokens[TypeBegin].Is("static"))
			{
				return Fail(Tokens[TypeBegin].Line, "a UPROPERTY cannot be static");
			}
			// At least one type token and the name are needed. The count is tested first, so the
			// token before DeclEnd is known to lie within the declaration.
			if (DeclEnd < TypeBegin + 2 || !Tokens[DeclEnd - 1].IsIdentifier())
			{
				return Fail(Line, "cannot read the UPROPERTY declaration (expected a type and a name)");
			}
			FPropertyDecl Property;
			Property.Line = Tokens[DeclEnd - 1].Line;
			Property.Name = Tokens[DeclEnd - 1].Text;
			Property.TypeText = JoinTokens(Tokens, TypeBegin, DeclEnd - 1);
			Property.bBitfield = bBitfield;
			if (bBitfield)
			{
				// The width must be the literal token 1 directly after the ':'; a named constant
				// is not accepted.
				if (DeclEnd + 1 >= End || !Tokens[DeclEnd + 1].Is("1"))
				{
					return Fail(Line, "only one-bit bitfields can be reflected (" + Property.Name + ")");
				}
				const std::string& TypeText = Property.TypeText;
				if (TypeText != "uint8" && TypeText != "uint16" && TypeText != "uint32" && TypeText != "bool")
				{
					return Fail(Line, "bitfield " + Property.Name + " must be uint8, uint16, uint32 or bool");
				}
			}
			// Type tokens only, without the name, because CollectReferencedClasses works on a list
			// of its own.
			const std::vector<FToken> TypeTokens(Tokens.begin() + TypeBegin, Tokens.begin() + DeclEnd - 1);
			CollectReferencedClasses(TypeTokens, Property.ReferencedClasses);
			std::string SpecifierError;
			if (!ApplyPropertySpecifiers(List, Property, SpecifierError))
			{
				return Fail(Line, SpecifierError);
			}
			for (const FPropertyDecl& Existing : Type.Properties)
			{
				if (Existing.Name == Property.Name)
				{
					return Fail(Line, "property " + Property.Name + " is declared twice");
				}
			}
			Type.Properties.push_back(Property);
			return true;
		}

		// Parses one parameter in Tokens[Begin, End) and appends it to Function. The range is set
		// by ParseFunction, which has already split the list at its top-level commas.
		bool ParseParam(size_t Begin, size_t End, FFunctionDecl& Function)
		{
			FParamDecl Param;
			if (Begin < End && Tokens[Begin].Is("UPARAM"))
			{
				// ParseSpecifierList reads from the shared cursor, so the cursor is moved here and
				// Begin is then taken from where it stopped. ParseFunction sets Index afresh after
				// the whole list, so nothing has to be restored.
				Index = Begin + 1;
				FSpecifierList List;
				if (!ParseSpecifierList(List))
				{
					return false;
				}
				std::string SpecifierError;
				if (!ApplyParamSpecifiers(List, Param, SpecifierError))
				{
					return Fail(Tokens[Begin].Line, SpecifierError);
				}
				Begin = Index;
			}
			size_t DeclEnd = End;
			int Angle = 0;
			for (size_t Scan = Begin; Scan < End; ++Scan)
			{
				if (Tokens[Scan].Is("<"))
				{
					++Angle;
				}
				else if (Tokens[Scan].Is(">"))
				{
					--Angle;
				}
				else if (Angle == 0 && Tokens[Scan].Is("="))
				{
					DeclEnd = Scan;
					break;
				}
			}
			if (DeclEnd < End)
			{
				// For "int32 Count = 5" the '=' is at DeclEnd, so the default is 5, the name is
				// the token before it and the type is what remains.
				Param.DefaultValue = JoinTokens(Tokens, DeclEnd + 1, End);
			}
			if (DeclEnd < Begin + 2 || !Tokens[DeclEnd - 1].IsIdentifier())
			{
				return Fail(Begin < Tokens.size() ? Tokens[Begin].Line : CurrentLine(), "every parameter of a UFUNCTION needs a type and a name");
			}
			Param.Name = Tokens[DeclEnd - 1].Text;
			if (!ParseParamType(Begin, DeclEnd - 1, Param))
			{
				return false;
			}
			Function.Params.push_back(Param);
			return true;
		}

		// The type of a parameter, Tokens[TypeBegin, TypeEnd): its declared form, its reference
		// and const qualifiers, and the type its parameter block holds.
		bool ParseParamType(size_t TypeBegin, size_t TypeEnd, FParamDecl& Param)
		{
			// The range must hold at least one token, as its last one is read straight away; both
			// callers check this. Begin keeps the original start for the error message after
			// TypeBegin has moved.
			const size_t Begin = TypeBegin;
			// Taken before anything is stripped. For "const FString&" DeclType keeps that full
			// text, while TypeText becomes FString with bConst and bReference set.
			Param.DeclType = JoinTokens(Tokens, TypeBegin, TypeEnd);
			if (Tokens[TypeEnd - 1].Is("&"))
			{
				Param.bReference = true;
				--TypeEnd;
				// After the first '&' is removed, another one at the end means an rvalue
				// reference.
				if (TypeEnd > TypeBegin && Tokens[TypeEnd - 1].Is("&"))
				{
					return Fail(Tokens[TypeEnd].Line, "rvalue reference parameters cannot be reflected");
				}
			}
			// Accepts const on either side of the type, so "const FString&" and "FString const&"
			// give the same TypeText. The '&' has to be removed first for the trailing form to be
			// seen.
			if (Tokens[TypeBegin].Is("const"))
			{
				Param.bConst = true;
				++TypeBegin;
			}
			else if (TypeEnd > TypeBegin && Tokens[TypeEnd - 1].Is("const"))
			{
				Param.bConst = true;
				--TypeEnd;
			}
			if (TypeEnd <= TypeBegin)
			{
				return Fail(Tokens[Begin].Line, "missing type for parameter " + Param.Name);
			}
			Param.TypeText = JoinTokens(Tokens, TypeBegin, TypeEnd);
			Param.StorageType = Param.TypeText;
			const bool bPointer = Tokens[TypeEnd - 1].Is("*");
			// Only the flag is cleared. DeclType still spells out the const, so the declared
			// signature is not lost.
			if (Param.bConst && bPointer)
			{
				// const UObject* X: the pointee is const, the parameter block holds a plain pointer.
				Param.bConst = false;
			}
			const std::vector<FToken> TypeTokens(Tokens.begin() + TypeBegin, Tokens.begin() + TypeEnd);
			CollectReferencedClasses(TypeTokens, Param.ReferencedClasses);
			return true;
		}

		// DECLARE_DYNAMIC_[MULTICAST_]DELEGATE[_RetVal][_<N>Params](...): the macro's arguments are
		// [return type,] name, then a type and a name per parameter.
		bool ParseDynamicDelegate()
		{
			// Called with the cursor on the macro name. The arguments are first split into token
			// ranges and then interpreted, since the position of the name depends on whether a
			// return type comes first.
			const std::string Macro = Tokens[Index].Text;
			const int Line = Tokens[Index].Line;
			++Index;
			if (!Scopes.empty())
			{
				for (const FScope& Scope : Scopes)
				{
					if (Scope.Kind != EScopeKind::Namespace)
					{
						return Fail(Line, Macro + " is only supported at namespace scope");
					}
				}
			}
			if (AtEnd() || !Tokens[Index].Is("("))
			{
				return Fail(Line, "expected '(' after " + Macro);
			}
			++Index;
			// Half-open token ranges [first, second), one per macro argument, in source order.
			std::vector<std::pair<size_t, size_t>> Arguments;
			size_t ArgumentBegin = Index;
			int Depth = 0;
			while (true)
			{
				if (AtEnd())
				{
					return Fail(Line, "unterminated " + Macro);
				}
				const FToken& Token = Tokens[Index];
				// Angle brackets count as nesting, so a parameter type such as TMap<FName, int32>
				// stays a single argument.
				if (Token.Is("(") || Token.Is("<"))
				{
					++Depth;
				}
				else if ((Token.Is(")") || Token.Is(">")) && Depth > 0)
				{
					--Depth;
				}
				else if (Depth == 0 && (Token.Is(",") || Token.Is(")")))
				{
					Arguments.emplace_back(ArgumentBegin, Index);
					ArgumentBegin = Index + 1;
					// The closing ')' ends the last argument and the loop. The cursor is advanced
					// here because break skips the increment at the bottom.
					if (Token.Is(")"))
					{
						++Index;
						break;
					}
				}
				++Index;
			}
			if (!AtEnd() && Tokens[Index].Is(";"))
			{
				++Index;
			}

			FDelegateDecl Delegate;
			Delegate.Line = Line;
			Delegate.bMulticast = Macro.rfind("DECLARE_DYNAMIC_MULTICAST_", 0) == 0;
			size_t Next = 0;
			// With arguments (bool, FOnAsk, int32, Value) and _RetVal in the macro's name, bool is
			// the return type, FOnAsk the name, and the remaining two form one parameter. Without
			// _RetVal the name is expected at position 0.
			if (Macro.find("_RetVal") != std::string::npos)
			{
				if (Arguments.empty() || Arguments[0].first == Arguments[0].second)
				{
					return Fail(Line, Macro + " needs a return type");
				}
				Delegate.ReturnType = JoinTokens(Tokens, Arguments[0].first, Arguments[0].second);
				Next = 1;
			}
			// The name must be exactly one identifier token. This also rejects empty parentheses,
			// which produce one empty range.
			if (Next >= Arguments.size() || Arguments[Next].second != Arguments[Next].first + 1 || !Tokens[Arguments[Next].first].IsIdentifier())
			{
				return Fail(Line, Macro + " needs the delegate's name");
			}
			Delegate.CppName = Tokens[Arguments[Next].first].Text;
			if (Delegate.CppName.size() < 2 || Delegate.CppName[0] != 'F')
			{
				return Fail(Line, "a dynamic delegate's name starts with F: " + Delegate.CppName);
			}
			Delegate.Name = Delegate.CppName.substr(1);
			++Next;
			// Types and names alternate, so an odd remainder means one is missing. The number of
			// parameters comes from the arguments, not from the macro's name.
			if ((Arguments.size() - Next) % 2 != 0)
			{
				return Fail(Line, Macro + " needs a type and a name for every parameter");
			}
			for (; Next < Arguments.size(); Next += 2)
			{
				const auto [TypeBegin, TypeEnd] = Arguments[Next];
				const auto [NameBegin, NameEnd] = Arguments[Next + 1];
				if (TypeBegin == TypeEnd || NameEnd != NameBegin + 1 || !Tokens[NameBegin].IsIdentifier())
				{
					return Fail(Line, Macro + " needs a type and a name for every parameter");
				}
				FParamDecl Param;
				Param.Name = Tokens[NameBegin].Text;
				if (!ParseParamType(TypeBegin, TypeEnd, Param))
				{
					return false;
				}
				Delegate.Params.push_back(Param);
			}
			Header.Delegates.push_back(Delegate);
			return true;
		}

		// Reads head, parameters, trailing qualifiers and an optional inline body in that order.
		// The function is added to Type only after all checks pass.
		bool ParseFunction(FTypeDecl& Type, const FSpecifierList& List, int Line)
		{
			FFunctionDecl Function;
			Function.Line = Line;
			std::string SpecifierError;
			if (!ApplyFunctionSpecifiers(List, Function, SpecifierError))
			{
				return Fail(Line, SpecifierError);
			}
			// Head: qualifiers, return type and name up to the parameter list.
			std::vector<FToken> Head;
			while (!AtEnd() && !Tokens[Index].Is("("))
			{
				const FToken& Token = Tokens[Index];
				if (Token.Is(";") || Token.Is("{") || (Token.IsIdentifier() && IsMarkup(Token.Text)))
				{
					return Fail(Token.Line, "UFUNCTION must be followed by a function declaration");
				}
				if (Token.Is("static"))
				{
					Function.bStatic = true;
				}
				else if (Token.Is("virtual") || Token.Is("inline") || Token.Is("FORCEINLINE") || Token.Is("FORCENOINLINE")
					|| Token.Is("explicit") || Token.Is("constexpr") || Token.Text.find("_API") != std::string::npos)
				{
				}
				else if (Token.Is("[") )
				{
					while (!AtEnd() && !Tokens[Index].Is("]"))
					{
						++Index;
					}
					++Index;
					continue;
				}
				else
				{
					Head.push_back(Token);
				}
				++Index;
			}
			if (AtEnd() || Head.size() < 2 || !Head.back().IsIdentifier())
			{
				return Fail(Line, "cannot read the UFUNCTION declaration (expected a return type and a name)");
			}
			Function.Name = Head.back().Text;
			Head.pop_back();
			// A function returning void keeps ReturnType empty. Otherwise a trailing '&' and a
			// leading const are dropped, so "const TArray<int32>& GetItems()" records
			// TArray<int32>.
			if (!(Head.size() == 1 && Head[0].Is("void")))
			{
				std::vector<FToken> ReturnTokens = Head;
				if (!ReturnTokens.empty() && ReturnTokens.back().Is("&"))
				{
					ReturnTokens.pop_back();
				}
				if (!ReturnTokens.empty() && ReturnTokens.front().Is("const"))
				{
					ReturnTokens.erase(ReturnTokens.begin());
				}
				Function.ReturnType = JoinTokens(ReturnTokens, 0, ReturnTokens.size());
				CollectReferencedClasses(ReturnTokens, Function.ReturnReferencedClasses);
			}
			// Parameters.
			const size_t ParamsBegin = Index + 1;
			// The scan starts on the opening '(' itself, which raises the depth to 1, so the first
			// return to 0 marks the matching ')'.
			int Depth = 0;
			size_t ParamsEnd = Index;
			for (; ParamsEnd < Tokens.size(); ++ParamsEnd)
			{
				if (Tokens[ParamsEnd].Is("("))
				{
					++Depth;
				}
				else if (Tokens[ParamsEnd].Is(")") && --Depth == 0)
				{
					break;
				}
			}
			if (ParamsEnd >= Tokens.size())
			{
				return Fail(Line, "unterminated parameter list of " + Function.Name);
			}
			size_t ParamBegin = ParamsBegin;
			int Nesting = 0;
			// The range includes the closing ')', which acts as the separator for the last
			// parameter. That is why the nesting tests are limited to positions before ParamsEnd.
			for (size_t Scan = ParamsBegin; Scan <= ParamsEnd; ++Scan)
			{
				const FToken& Token = Tokens[Scan];
				if (Scan < ParamsEnd && (Token.Is("(") || Token.Is("<") || Token.Is("{") || Token.Is("[")))
				{
					++Nesting;
				}
				else if (Scan < ParamsEnd && (Token.Is(")") || Token.Is(">") || Token.Is("}") || Token.Is("]")))
				{
					--Nesting;
				}
				else if (Scan == ParamsEnd || (Nesting == 0 && Token.Is(",")))
				{
					// Skips an empty list and the C-style (void), neither of which declares a
					// parameter.
					if (Scan > ParamBegin && !(Scan == ParamBegin + 1 && Tokens[ParamBegin].Is("void")))
					{
						if (!ParseParam(ParamBegin, Scan, Function))
						{
							return false;
						}
					}
					ParamBegin = Scan + 1;
				}
			}
			// Set from ParamsEnd instead of relying on the cursor, which ParseParam moves when it
			// meets a UPARAM.
			Index = ParamsEnd + 1;
			// Trailing qualifiers, then a body or ';'.
			while (!AtEnd() && !Tokens[Index].Is(";") && !Tokens[Index].Is("{"))
			{
				if (Tokens[Index].Is("const"))
				{
					Function.bConst = true;
				}
				else if (Tokens[Index].Is("(") && !SkipBalanced())
				{
					return false;
				}
				else if (Tokens[Index].IsIdentifier() && IsMarkup(Tokens[Index].Text))
				{
					return Fail(Tokens[Index].Line, "missing ';' after UFUNCTION declaration");
				}
				if (!AtEnd() && !Tokens[Index].Is(";") && !Tokens[Index].Is("{"))
				{
					++Index;
				}
			}
			if (AtEnd())
			{
				return Fail(Line, "unterminated UFUNCTION declaration");
			}
			if (Tokens[Index].Is("{"))
			{
				// An inline body is skipped as a whole, so its braces never reach the scope stack
				// and its contents are not searched for markup.
				int BodyDepth = 0;
				while (!AtEnd())
				{
					if (Tokens[Index].Is("{"))
					{
						++BodyDepth;
					}
					else if (Tokens[Index].Is("}") && --BodyDepth == 0)
					{
						++Index;
						break;
					}
					++Index;
				}
			}
			else
			{
				++Index;
			}
			if (Function.bImplementableEvent && Function.bNativeEvent)
			{
				return Fail(Line, Function.Name + " cannot be both BlueprintImplementableEvent and BlueprintNativeEvent");
			}
			for (const FFunctionDecl& Existing : Type.Functions)
			{
				// Compares names only: a second function of the same name in this type is refused
				// even if its parameters differ.
				if (Existing.Name == Function.Name)
				{
					return Fail(Line, "reflected functions cannot be overloaded (" + Function.Name + ")");
				}
			}
			Type.Functions.push_back(Function);
			return true;
		}

		// Consumes the complete enumeration including its closing brace, so no scope is pushed for
		// it or for a namespace wrapped around it.
		bool ParseEnum(const FSpecifierList& List, int Line)
		{
			FEnumDecl Enum;
			Enum.Line = Line;
			std::string SpecifierError;
			if (!ApplyEnumSpecifiers(List, Enum, SpecifierError))
			{
				return Fail(Line, SpecifierError);
			}
			if (!Scopes.empty())
			{
				return Fail(Line, "UENUM must be at global scope");
			}
			bool bInNamespace = false;
			if (!AtEnd() && Tokens[Index].Is("namespace"))
			{
				++Index;
				if (AtEnd() || !Tokens[Index].IsIdentifier())
				{
					return Fail(Line, "expected a namespace name after UENUM");
				}
				// Older form, with the enumeration wrapped in a namespace. For "namespace EMode {
				// enum Type : int { ... }; }" Name is EMode and CppType becomes EMode::Type.
				Enum.Name = Tokens[Index].Text;
				Enum.bNamespaced = true;
				++Index;
				if (!Expect("{"))
				{
					return false;
				}
				bInNamespace = true;
			}
			if (!Expect("enum"))
			{
				return false;
			}
			if (!AtEnd() && (Tokens[Index].Is("class") || Tokens[Index].Is("struct")))
			{
				Enum.bScoped = true;
				++Index;
			}
			if (AtEnd() || !Tokens[Index].IsIdentifier())
			{
				return Fail(Line, "expected an enumeration name");
			}
			const std::string InnerName = Tokens[Index].Text;
			++Index;
			if (Enum.bNamespaced)
			{
				Enum.CppType = Enum.Name + "::" + InnerName;
			}
			else
			{
				Enum.Name = InnerName;
				Enum.CppType = InnerName;
			}
			if (!AtEnd() && Tokens[Index].Is(":"))
			{
				++Index;
				size_t Begin = Index;
				while (!AtEnd() && !Tokens[Index].Is("{") && !Tokens[Index].Is(";"))
				{
					++Index;
				}
				Enum.UnderlyingType = JoinTokens(Tokens, Begin, Index);
			}
			if (AtEnd() || !Tokens[Index].Is("{"))
			{
				return Fail(Line, "UENUM must be followed by an enumeration definition");
			}
			// Checked after the '{' test, so a declaration without a body gets the message about
			// the missing definition instead.
			if (Enum.UnderlyingType.empty())
			{
				return Fail(Line, "UENUM " + Enum.CppType + " needs a fixed underlying type (for example 'enum class " + InnerName + " : uint8')");
			}
			++Index;
			while (!AtEnd() && !Tokens[Index].Is("}"))
			{
				FEnumEntry Entry;
				if (!Tokens[Index].IsIdentifier())
				{
					return Fail(Tokens[Index].Line, "expected an enumerator, found '" + Tokens[Index].Text + "'");
				}
				Entry.Name = Tokens[Index].Text;
				++Index;
				// Parentheses are counted so that a comma inside a value expression does not end
				// the entry. The tokens of the expression are stepped over and not stored.
				int Depth = 0;
				while (!AtEnd() && !(Depth == 0 && (Tokens[Index].Is(",") || Tokens[Index].Is("}"))))
				{
					if (Tokens[Index].Is("UMETA"))
					{
						++Index;
						FSpecifierList EntryList;
						if (!ParseSpecifierList(EntryList) || !ApplyEnumEntrySpecifiers(EntryList, Entry, SpecifierError))
						{
							// An empty SpecifierError means ParseSpecifierList failed and has
							// already stored its own message, which a further Fail would
							// overwrite.
							return SpecifierError.empty() ? false : Fail(CurrentLine(), SpecifierError);
						}
						continue;
					}
					if (Tokens[Index].Is("("))
					{
						++Depth;
					}
					else if (Tokens[Index].Is(")"))
					{
						--Depth;
					}
					++Index;
				}
				Enum.Entries.push_back(Entry);
				if (!AtEnd() && Tokens[Index].Is(","))
				{
					++Index;
				}
			}
			if (!Expect("}"))
			{
				return false;
			}
			if (!AtEnd() && Tokens[Index].Is(";"))
			{
				++Index;
			}
			if (bInNamespace)
			{
				// The wrapping namespace was opened in this method, so its '}' must be consumed
				// here; Run would find no scope to pop for it.
				if (!Expect("}"))
				{
					return false;
				}
			}
			for (const FEnumDecl& Existing : Header.Enums)
			{
				if (Existing.Name == Enum.Name)
				{
					return Fail(Line, "enumeration " + Enum.Name + " is declared twice");
				}
			}
			Header.Enums.push_back(Enum);
			return true;
		}
	};
}

// Results are appended to OutHeader as they are found. When false is returned, OutError holds the
// first problem and OutHeader may contain the declarations read before it.
bool ParseHeader(const std::vector<FToken>& Tokens, FHeaderDecl& OutHeader, FHeaderError& OutError)
{
	FParser Parser(Tokens, OutHeader, OutError);
	return Parser.Run();
}
