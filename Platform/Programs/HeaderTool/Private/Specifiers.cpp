/*
 * Translates the specifier lists of reflection markup into flag names, metadata and booleans on
 * the declaration they belong to, with one function per kind of markup. Each function walks the
 * specifiers in order and then merges the list's own metadata, so an explicit metadata entry
 * replaces what a specifier stored under the same key. Except for enum entries, keys are matched
 * without regard to case, and the first unknown one ends the work with a reason. The declaration
 * is then left partly filled and must not be used. The only shared state is constant lookup
 * tables.
 */
#include "Specifiers.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

namespace
{
	std::string Lower(const std::string& Text)
	{
		std::string Result = Text;
		// The lambda takes unsigned char because std::tolower is undefined for negative values,
		// which a plain char can hold for non-ASCII bytes.
		std::transform(Result.begin(), Result.end(), Result.begin(), [](unsigned char Char) { return static_cast<char>(std::tolower(Char)); });
		return Result;
	}

	// Adds each name once and keeps the order of first appearance, so specifiers with overlapping
	// flags can be combined: EditAnywhere with Interp yields a single CPF_Edit.
	void AddFlags(std::vector<std::string>& Flags, std::initializer_list<const char*> Names)
	{
		for (const char* Name : Names)
		{
			if (std::find(Flags.begin(), Flags.end(), Name) == Flags.end())
			{
				Flags.push_back(Name);
			}
		}
	}

	// Keeps keys unique: a repeated key takes the new value but stays at its old position. Keys
	// are compared with case, unlike specifier names, so "category" and "Category" would be two
	// entries.
	void SetMeta(FMetaData& Meta, const std::string& Key, const std::string& Value)
	{
		for (auto& Pair : Meta)
		{
			if (Pair.first == Key)
			{
				Pair.second = Value;
				return;
			}
		}
		Meta.emplace_back(Key, Value);
	}

	// On a shared key the value from Extra wins, which is why callers merge the explicit metadata
	// after the specifiers.
	void MergeMeta(FMetaData& Meta, const FMetaData& Extra)
	{
		for (const auto& Pair : Extra)
		{
			SetMeta(Meta, Pair.first, Pair.second);
		}
	}

	// Gives one string for both forms of a specifier: Category=(A, B) becomes "A B", while
	// Category=A has no list and returns its single value.
	std::string JoinValues(const FSpecifier& Specifier)
	{
		if (Specifier.Values.empty())
		{
			return Specifier.Value;
		}
		std::string Result;
		for (const std::string& Value : Specifier.Values)
		{
			Result += (Result.empty() ? "" : " ") + Value;
		}
		return Result;
	}

	// Specifiers accepted for their editor or Blueprint meaning only; they carry no run-time
	// behaviour here but are kept as metadata where the engine keeps them.
	bool IsIgnoredSpecifier(const std::string& Key, const std::set<std::string>& Ignored)
	{
		// The set must hold lower-case names, since the key is lowered before the lookup and a
		// capital letter in an entry would never match.
		return Ignored.count(Lower(Key)) != 0;
	}
}

// Flags come from a table, so a new specifier that needs only flags takes one more row. Specifiers
// that also store a value are handled ahead of the lookup.
bool ApplyPropertySpecifiers(const FSpecifierList& List, FPropertyDecl& Property, std::string& OutError)
{
	// Keys must be lower case to be found. A row with an empty flag list makes the specifier known
	// without setting a flag.
	static const std::map<std::string, std::vector<const char*>> FlagTable = {
		{"editanywhere", {"CPF_Edit"}},
		{"editdefaultsonly", {"CPF_Edit", "CPF_DisableEditOnInstance"}},
		{"editinstanceonly", {"CPF_Edit", "CPF_DisableEditOnTemplate"}},
		{"visibleanywhere", {"CPF_Edit", "CPF_EditConst"}},
		{"visibledefaultsonly", {"CPF_Edit", "CPF_EditConst", "CPF_DisableEditOnInstance"}},
		{"visibleinstanceonly", {"CPF_Edit", "CPF_EditConst", "CPF_DisableEditOnTemplate"}},
		{"blueprintreadwrite", {"CPF_BlueprintVisible"}},
		{"blueprintreadonly", {"CPF_BlueprintVisible", "CPF_BlueprintReadOnly"}},
		{"blueprintassignable", {"CPF_BlueprintAssignable"}},
		{"blueprintcallable", {"CPF_BlueprintCallable"}},
		{"blueprintauthorityonly", {"CPF_BlueprintAuthorityOnly"}},
		{"config", {"CPF_Config"}},
		{"globalconfig", {"CPF_GlobalConfig", "CPF_Config"}},
		{"transient", {"CPF_Transient"}},
		{"duplicatetransient", {"CPF_DuplicateTransient"}},
		{"nonpieduplicatetransient", {"CPF_NonPIEDuplicateTransient"}},
		{"textexporttransient", {"CPF_TextExportTransient"}},
		{"nontransactional", {"CPF_NonTransactional"}},
		{"savegame", {"CPF_SaveGame"}},
		{"replicated", {"CPF_Net"}},
		{"replicatedusing", {"CPF_Net", "CPF_RepNotify"}},
		{"notreplicated", {"CPF_RepSkip"}},
		{"instanced", {"CPF_PersistentInstance", "CPF_ExportObject", "CPF_InstancedReference"}},
		{"export", {"CPF_ExportObject"}},
		{"editfixedsize", {"CPF_EditFixedSize"}},
		{"advanceddisplay", {"CPF_AdvancedDisplay"}},
		{"simpledisplay", {"CPF_SimpleDisplay"}},
		{"interp", {"CPF_Edit", "CPF_BlueprintVisible", "CPF_Interp"}},
		{"noclear", {"CPF_NoClear"}},
		{"skipserialization", {"CPF_SkipSerialization"}},
		{"assetregistrysearchable", {"CPF_AssetRegistrySearchable"}},
		{"edittemplate", {}},
		{"getter", {}},
		{"setter", {}},
		{"blueprintgetter", {}},
		{"blueprintsetter", {}},
		{"fieldnotify", {}},
	};
	for (const FSpecifier& Specifier : List.Specifiers)
	{
		const std::string Key = Lower(Specifier.Key);
		if (Key == "category")
		{
			// Category has no row in the table, so it must skip the lookup below or it would be
			// rejected as unknown.
			SetMeta(Property.Meta, "Category", JoinValues(Specifier));
			continue;
		}
		if (Key == "replicatedusing")
		{
			// Goes on to the table on purpose, to pick up the flags too:
			// ReplicatedUsing=OnRep_Health stores RepNotifyFunc as OnRep_Health and adds CPF_Net
			// and CPF_RepNotify.
			SetMeta(Property.Meta, "RepNotifyFunc", Specifier.Value);
		}
		if (Key == "blueprintsetter" || Key == "blueprintgetter" || Key == "getter" || Key == "setter")
		{
			// The metadata key keeps the spelling used in the header, so code that looks it up by
			// exact name depends on that spelling.
			SetMeta(Property.Meta, Specifier.Key, Specifier.Value);
		}
		const auto Found = FlagTable.find(Key);
		if (Found == FlagTable.end())
		{
			OutError = "unknown UPROPERTY specifier '" + Specifier.Key + "'";
			return false;
		}
		for (const char* Flag : Found->second)
		{
			AddFlags(Property.Flags, {Flag});
		}
	}
	// Has to follow the loop: with Category=A and a metadata entry Category of "B", the property
	// ends up with "B".
	MergeMeta(Property.Meta, List.Meta);
	return true;
}

// Uses a chain of branches in place of a table, because several specifiers set booleans as well as
// flags. The final branch rejects what no branch or ignored name accepts.
bool ApplyFunctionSpecifiers(const FSpecifierList& List, FFunctionDecl& Function, std::string& OutError)
{
	// These names pass without setting a flag. Unreliable is one of them: it shows only in the
	// absence of FUNC_NetReliable.
	static const std::set<std::string> Ignored = {"calable", "callineditor", "unreliable", "sealedevent", "serviceresponse", "servicerequest", "blueprintinternaluseonly", "withvalidation", "blueprintsetter", "blueprintgetter", "fieldnotify"};
	for (const FSpecifier& Specifier : List.Specifiers)
	{
		const std::string Key = Lower(Specifier.Key);
		if (Key == "category")
		{
			SetMeta(Function.Meta, "Category", JoinValues(Specifier));
		}
		else if (Key == "blueprintcallable")
		{
			AddFlags(Function.Flags, {"FUNC_BlueprintCallable"});
		}
		else if (Key == "blueprintpure")
		{
			// Pure implies callable, so the header need not name both.
			AddFlags(Function.Flags, {"FUNC_BlueprintCallable", "FUNC_BlueprintPure"});
		}
		else if (Key == "blueprintimplementableevent")
		{
			AddFlags(Function.Flags, {"FUNC_Event", "FUNC_BlueprintEvent"});
			// Both kinds of event get the same flags; only this boolean and bNativeEvent tell them
			// apart.
			Function.bImplementableEvent = true;
		}
		else if (Key == "blueprintnativeevent")
		{
			AddFlags(Function.Flags, {"FUNC_Event", "FUNC_BlueprintEvent"});
			Function.bNativeEvent = true;
		}
		else if (Key == "blueprintauthorityonly")
		{
			AddFlags(Function.Flags, {"FUNC_BlueprintAuthorityOnly"});
		}
		else if (Key == "blueprintcosmetic")
		{
			AddFlags(Function.Flags, {"FUNC_BlueprintCosmetic"});
		}
		else if (Key == "exec")
		{
			AddFlags(Function.Flags, {"FUNC_Exec"});
		}
		else if (Key == "server")
		{
			// Server, Client and NetMulticast share FUNC_Net and differ in the second flag.
			// "Server, Reliable" gives FUNC_Net, FUNC_NetServer and FUNC_NetReliable, in that
			// order.
			AddFlags(Function.Flags, {"FUNC_Net", "FUNC_NetServer"});
		}
		else if (Key == "client")
		{
			AddFlags(Function.Flags, {"FUNC_Net", "FUNC_NetClient"});
		}
		else if (Key == "netmulticast")
		{
			AddFlags(Function.Flags, {"FUNC_Net", "FUNC_NetMulticast"});
		}
		else if (Key == "reliable")
		{
			AddFlags(Function.Flags, {"FUNC_NetReliable"});
		}
		else if (Key == "customthunk")
		{
			Function.bCustomThunk = true;
		}
		else if (IsIgnoredSpecifier(Key, Ignored))
		{
			// CallInEditor is in the ignored set because it has no flag, yet it is still kept as
			// metadata.
			if (Key == "callineditor")
			{
				SetMeta(Function.Meta, "CallInEditor", "true");
			}
		}
		else
		{
			OutError = "unknown UFUNCTION specifier '" + Specifier.Key + "'";
			return false;
		}
	}
	MergeMeta(Function.Meta, List.Meta);
	return true;
}

// Checks each key against one list of accepted names before acting on it, so the chain of branches
// needs no final error case.
bool ApplyClassSpecifiers(const FSpecifierList& List, FTypeDecl& Type, std::string& OutError)
{
	// Despite its name, this holds all accepted class specifiers, including those with a branch
	// below. A new one must be added here even if it has a branch, or it is rejected first. A name
	// without a branch is accepted and changes nothing.
	static const std::set<std::string> Ignored = {
		"blueprintable", "notblueprintable", "blueprinttype", "notblueprinttype", "placeable", "notplaceable",
		"editinlinenew", "noteditinlinenew", "collapsecategories", "dontcollapsecategories", "classgroup",
		"hidecategories", "showcategories", "autoexpandcategories", "autocollapsecategories", "hidefunctions",
		"showfunctions", "conversionroot", "advancedclassdisplay", "componentwrapperclass", "hidedropdown",
		"hidden", "sparseclassdatatype", "experimental", "early_access_preview", "deprecated", "optional",
		"customconstructor", "prioritizecategories", "showcategories", "displayname", "category", "interface",
		"noexport", "intrinsic", "dependson", "customfieldnotify", "abstract", "config", "defaultconfig",
		"globaluserconfig", "projectuserconfig", "perobjectconfig", "transient", "nontransient", "minimalapi",
		"defaulttoinstanced", "within", "const", "configdonotcheckdefaults",
	};
	for (const FSpecifier& Specifier : List.Specifiers)
	{
		const std::string Key = Lower(Specifier.Key);
		if (!IsIgnoredSpecifier(Key, Ignored))
		{
			OutError = "unknown UCLASS specifier '" + Specifier.Key + "'";
			return false;
		}
		if (Key == "abstract")
		{
			AddFlags(Type.Flags, {"CLASS_Abstract"});
		}
		else if (Key == "config")
		{
			// For config=Game the name "Game" is kept for the declaration, while the flag records
			// only that the class has a config.
			Type.ConfigName = Specifier.Value;
			AddFlags(Type.Flags, {"CLASS_Config"});
		}
		else if (Key == "defaultconfig")
		{
			AddFlags(Type.Flags, {"CLASS_DefaultConfig"});
		}
		else if (Key == "globaluserconfig")
		{
			AddFlags(Type.Flags, {"CLASS_GlobalUserConfig"});
		}
		else if (Key == "projectuserconfig")
		{
			AddFlags(Type.Flags, {"CLASS_ProjectUserConfig"});
		}
		else if (Key == "perobjectconfig")
		{
			AddFlags(Type.Flags, {"CLASS_PerObjectConfig"});
		}
		else if (Key == "transient")
		{
			AddFlags(Type.Flags, {"CLASS_Transient"});
		}
		else if (Key == "minimalapi")
		{
			AddFlags(Type.Flags, {"CLASS_MinimalAPI"});
		}
		else if (Key == "defaulttoinstanced")
		{
			AddFlags(Type.Flags, {"CLASS_DefaultToInstanced"});
		}
		else if (Key == "editinlinenew")
		{
			AddFlags(Type.Flags, {"CLASS_EditInlineNew"});
		}
		else if (Key == "notplaceable")
		{
			AddFlags(Type.Flags, {"CLASS_NotPlaceable"});
		}
		else if (Key == "const")
		{
			AddFlags(Type.Flags, {"CLASS_Const"});
		}
		else if (Key == "deprecated")
		{
			AddFlags(Type.Flags, {"CLASS_Deprecated"});
		}
		else if (Key == "hidden")
		{
			AddFlags(Type.Flags, {"CLASS_Hidden"});
		}
		else if (Key == "configdonotcheckdefaults")
		{
			AddFlags(Type.Flags, {"CLASS_ConfigDoNotCheckDefaults"});
		}
		else if (Key == "within")
		{
			Type.WithinName = Specifier.Value;
		}
		else if (Key == "noexport")
		{
			// Sets only the boolean; the structure version adds a flag as well.
			Type.bNoExport = true;
		}
		else if (Key == "displayname")
		{
			SetMeta(Type.Meta, "DisplayName", Specifier.Value);
		}
		else if (Key == "blueprinttype")
		{
			SetMeta(Type.Meta, "BlueprintType", "true");
		}
		else if (Key == "blueprintable")
		{
			SetMeta(Type.Meta, "IsBlueprintBase", "true");
		}
		else if (Key == "notblueprintable")
		{
			// Shares its key with Blueprintable, so if both are given the later one decides.
			SetMeta(Type.Meta, "IsBlueprintBase", "false");
		}
	}
	MergeMeta(Type.Meta, List.Meta);
	return true;
}

// Here the chain itself is the list of accepted names, and its last branch reports the rest.
bool ApplyStructSpecifiers(const FSpecifierList& List, FTypeDecl& Type, std::string& OutError)
{
	for (const FSpecifier& Specifier : List.Specifiers)
	{
		const std::string Key = Lower(Specifier.Key);
		if (Key == "blueprinttype")
		{
			SetMeta(Type.Meta, "BlueprintType", "true");
		}
		else if (Key == "notblueprinttype" || Key == "blueprintinternaluseonly")
		{
			// The key is stored as spelled in the header, while BlueprintType above gets a fixed
			// spelling.
			SetMeta(Type.Meta, Specifier.Key, "true");
		}
		else if (Key == "atomic")
		{
			AddFlags(Type.Flags, {"STRUCT_Atomic"});
		}
		else if (Key == "immutable")
		{
			// Immutable implies atomic; naming both still gives each flag once, through AddFlags.
			AddFlags(Type.Flags, {"STRUCT_Atomic", "STRUCT_Immutable"});
		}
		else if (Key == "noexport")
		{
			Type.bNoExport = true;
			AddFlags(Type.Flags, {"STRUCT_NoExport"});
		}
		else if (Key == "minimalapi" || Key == "displayname")
		{
			// MinimalAPI is accepted for structures but, unlike for classes, leaves no flag.
			if (Key == "displayname")
			{
				SetMeta(Type.Meta, "DisplayName", Specifier.Value);
			}
		}
		else
		{
			OutError = "unknown USTRUCT specifier '" + Specifier.Key + "'";
			return false;
		}
	}
	MergeMeta(Type.Meta, List.Meta);
	return true;
}

// An enum can be marked as flags in two ways, by the Flags specifier or by a Bitflags metadata
// entry.
bool ApplyEnumSpecifiers(const FSpecifierList& List, FEnumDecl& Enum, std::string& OutError)
{
	for (const FSpecifier& Specifier : List.Specifiers)
	{
		const std::string Key = Lower(Specifier.Key);
		if (Key == "flags")
		{
			Enum.bFlags = true;
		}
		else if (Key == "blueprinttype")
		{
			SetMeta(Enum.Meta, "BlueprintType", "true");
		}
		else if (Key == "displayname")
		{
			SetMeta(Enum.Meta, "DisplayName", Specifier.Value);
		}
		else
		{
			OutError = "unknown UENUM specifier '" + Specifier.Key + "'";
			return false;
		}
	}
	MergeMeta(Enum.Meta, List.Meta);
	// Runs after the merge so that a Bitflags entry from the explicit metadata is seen. Only the
	// key counts, with exact case; its value is not read.
	for (const auto& Pair : Enum.Meta)
	{
		if (Pair.first == "Bitflags")
		{
			Enum.bFlags = true;
		}
	}
	return true;
}

// Ref becomes a boolean on the parameter, and the other accepted specifiers become metadata.
bool ApplyParamSpecifiers(const FSpecifierList& List, FParamDecl& Param, std::string& OutError)
{
	for (const FSpecifier& Specifier : List.Specifiers)
	{
		const std::string Key = Lower(Specifier.Key);
		if (Key == "ref")
		{
			Param.bUParamRef = true;
		}
		else if (Key == "displayname")
		{
			SetMeta(Param.Meta, "DisplayName", Specifier.Value);
		}
		else if (Key == "required" || Key == "notreplicated")
		{
			// Stored under the spelling used in the header, with "true" standing for its presence.
			SetMeta(Param.Meta, Specifier.Key, "true");
		}
		else
		{
			OutError = "unknown UPARAM specifier '" + Specifier.Key + "'";
			return false;
		}
	}
	MergeMeta(Param.Meta, List.Meta);
	return true;
}

// Accepts any key, so it always returns true and leaves OutError untouched.
bool ApplyEnumEntrySpecifiers(const FSpecifierList& List, FEnumEntry& Entry, std::string& OutError)
{
	// Every UMETA specifier is metadata: DisplayName="x", Hidden, ToolTip="y".
	for (const FSpecifier& Specifier : List.Specifiers)
	{
		// Keys keep their spelling and are not lowered, so DisplayName and displayname would be
		// separate entries.
		SetMeta(Entry.Meta, Specifier.Key, Specifier.Values.empty() ? Specifier.Value : JoinValues(Specifier));
	}
	MergeMeta(Entry.Meta, List.Meta);
	return true;
}
