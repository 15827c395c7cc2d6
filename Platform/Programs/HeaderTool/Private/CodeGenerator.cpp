#include "CodeGenerator.h"

#include <algorithm>
#include <set>
#include <sstream>

namespace
{
	std::string Escape(const std::string& Text)
	{
		std::string Result;
		for (char Char : Text)
		{
			if (Char == '\\' || Char == '"')
			{
				Result += '\\';
			}
			Result += Char;
		}
		return Result;
	}

	std::string Literal(const std::string& Text)
	{
		return "TEXT(\"" + Escape(Text) + "\")";
	}

	std::string FlagExpression(const std::vector<std::string>& Flags, const char* None)
	{
		if (Flags.empty())
		{
			return None;
		}
		std::string Result;
		for (const std::string& Flag : Flags)
		{
			Result += (Result.empty() ? "" : " | ") + Flag;
		}
		return "(" + Result + ")";
	}

	std::string MetaList(const FMetaData& Meta)
	{
		std::string Result = "{";
		for (const auto& Pair : Meta)
		{
			Result += "{" + Literal(Pair.first) + ", " + Literal(Pair.second) + "}, ";
		}
		if (Result.size() > 1)
		{
			Result.resize(Result.size() - 2);
		}
		return Result + "}";
	}

	// Line-continued macro body.
	struct FMacroWriter
	{
		std::ostringstream Stream;

		void Line(const std::string& Text)
		{
			Stream << "\t" << Text << " \\\n";
		}
	};

	std::string ParamDeclaration(const FParamDecl& Param)
	{
		return Param.DeclType + " " + Param.Name;
	}

	std::string ParamList(const FFunctionDecl& Function)
	{
		std::string Result;
		for (const FParamDecl& Param : Function.Params)
		{
			Result += (Result.empty() ? "" : ", ") + ParamDeclaration(Param);
		}
		return Result;
	}

	std::string ArgumentList(const FFunctionDecl& Function, const std::string& Prefix)
	{
		std::string Result;
		for (const FParamDecl& Param : Function.Params)
		{
			Result += (Result.empty() ? "" : ", ") + Prefix + Param.Name;
		}
		return Result;
	}

	std::string ParmsName(const FTypeDecl& Type, const FFunctionDecl& Function)
	{
		return Type.CppName + "_event" + Function.Name + "_Parms";
	}

	bool HasParms(const FFunctionDecl& Function)
	{
		return !Function.Params.empty() || !Function.ReturnType.empty();
	}

	std::vector<std::string> ParamFlags(const FParamDecl& Param)
	{
		std::vector<std::string> Flags = {"CPF_Parm"};
		if (Param.bReference)
		{
			Flags.push_back("CPF_OutParm");
			if (Param.bConst || Param.bUParamRef)
			{
				Flags.push_back("CPF_ReferenceParm");
			}
		}
		if (Param.bConst)
		{
			Flags.push_back("CPF_ConstParm");
		}
		return Flags;
	}

	std::string StripTextMacro(const std::string& Value)
	{
		std::string Result = Value;
		for (const char* Prefix : {"TEXT(", "FName(", "FString(", "FText::FromString("})
		{
			const std::string P = Prefix;
			if (Result.rfind(P, 0) == 0 && !Result.empty() && Result.back() == ')')
			{
				Result = Result.substr(P.size(), Result.size() - P.size() - 1);
			}
		}
		if (Result.size() >= 2 && Result.front() == '"' && Result.back() == '"')
		{
			Result = Result.substr(1, Result.size() - 2);
		}
		return Result;
	}

	void CollectClasses(const FHeaderDecl& Header, std::set<std::string>& OutClasses)
	{
		for (const FTypeDecl& Type : Header.Types)
		{
			for (const FPropertyDecl& Property : Type.Properties)
			{
				OutClasses.insert(Property.ReferencedClasses.begin(), Property.ReferencedClasses.end());
			}
			for (const FFunctionDecl& Function : Type.Functions)
			{
				OutClasses.insert(Function.ReturnReferencedClasses.begin(), Function.ReturnReferencedClasses.end());
				for (const FParamDecl& Param : Function.Params)
				{
					OutClasses.insert(Param.ReferencedClasses.begin(), Param.ReferencedClasses.end());
				}
			}
			if (!Type.WithinName.empty())
			{
				OutClasses.insert(Type.WithinName);
			}
		}
		for (const FDelegateDecl& Delegate : Header.Delegates)
		{
			for (const FParamDecl& Param : Delegate.Params)
			{
				OutClasses.insert(Param.ReferencedClasses.begin(), Param.ReferencedClasses.end());
			}
		}
	}

	void WriteStructBody(std::ostringstream& Out, const std::string& Id, const FTypeDecl& Type)
	{
		FMacroWriter Macro;
		Macro.Line("friend struct Z_Construct_UScriptStruct_" + Type.CppName + "_Statics;");
		// The built type is read inline once published: hot paths name a buffer's structure on
		// every call, and two calls into the registration code each time were a quarter of a
		// one-element library call.
		Macro.Line("static std::atomic<UScriptStruct*> Z_PublishedStaticStruct;");
		Macro.Line("static class UScriptStruct* Z_ConstructStaticStruct();");
		Macro.Line("static class UScriptStruct* StaticStruct()");
		Macro.Line("{");
		Macro.Line("\tif (UScriptStruct* Struct = Z_PublishedStaticStruct.load(std::memory_order_acquire)) { return Struct; }");
		Macro.Line("\treturn Z_ConstructStaticStruct();");
		Macro.Line("}");
		if (!Type.SuperName.empty())
		{
			Macro.Line("using Super = " + Type.SuperName + ";");
		}
		Out << "#define " << Id << "_" << Type.GeneratedBodyLine << "_" << Type.GeneratedBodyMacro << " \\\n" << Macro.Stream.str() << "\n\n";
	}

	void WriteClassBody(std::ostringstream& Out, const FModuleInfo& Module, const std::string& Id, const FTypeDecl& Type)
	{
		FMacroWriter Macro;
		const bool bLegacyBody = Type.GeneratedBodyMacro == "GENERATED_UCLASS_BODY" || Type.GeneratedBodyMacro == "GENERATED_UINTERFACE_BODY";
		Macro.Line("public:");
		Macro.Line("DECLARE_CLASS(" + Type.CppName + ", " + Type.SuperName + ", " + Literal(Module.PackageName) + ")");
		Macro.Line("friend struct Z_Construct_UClass_" + Type.CppName + "_Statics;");
		for (const FFunctionDecl& Function : Type.Functions)
		{
			if (!Function.bImplementableEvent)
			{
				Macro.Line("DECLARE_FUNCTION(exec" + Function.Name + ");");
			}
			if (Function.bNativeEvent)
			{
				Macro.Line(std::string("virtual ") + (Function.ReturnType.empty() ? "void" : Function.ReturnType) + " " + Function.Name + "_Implementation(" + ParamList(Function) + ")" + (Function.bConst ? " const" : "") + ";");
			}
		}
		if (bLegacyBody)
		{
			Macro.Line(Type.CppName + "(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());");
		}
		if (!bLegacyBody && !Type.bHasObjectInitializerConstructor && !Type.bHasDefaultConstructor)
		{
			// Without a constructor of its own the class still takes an initializer, so that
			// subclasses can pass theirs up as they do for every other class.
			Macro.Line(Type.CppName + "() = default;");
			Macro.Line(Type.CppName + "(const FObjectInitializer& ObjectInitializer) : " + Type.CppName + "() {}");
		}
		const bool bInitializerConstructor = bLegacyBody || Type.bHasObjectInitializerConstructor || !Type.bHasDefaultConstructor;
		Macro.Line("template<class T = ThisClass> static void __DefaultConstructorImpl(const FObjectInitializer& X)");
		Macro.Line("{");
		Macro.Line(std::string("\tif constexpr (!std::is_abstract_v<T>) { ::new (X.GetObj()) T") + (bInitializerConstructor ? "(X)" : "()") + "; }");
		Macro.Line("}");
		Macro.Line("static void __DefaultConstructor(const FObjectInitializer& X) { __DefaultConstructorImpl<>(X); }");
		Macro.Line(bLegacyBody ? "public:" : "private:");
		Out << "#define " << Id << "_" << Type.GeneratedBodyLine << "_" << Type.GeneratedBodyMacro << " \\\n" << Macro.Stream.str() << "\n\n";
	}

	void WriteNativeInterfaceBody(std::ostringstream& Out, const std::string& Id, const FTypeDecl& Type)
	{
		FMacroWriter Macro;
		Macro.Line("public:");
		Macro.Line("using UClassType = " + Type.SuperName + ";");
		Macro.Line("using ThisClass = " + Type.CppName + ";");
		Macro.Line("UObject* _getUObject() const { return UECodeGen_Private::GetObjectOfInterface(this); }");
		Macro.Line("protected:");
		Macro.Line("virtual ~" + Type.CppName + "() = default;");
		Macro.Line("public:");
		Out << "#define " << Id << "_" << Type.GeneratedBodyLine << "_" << Type.GeneratedBodyMacro << " \\\n" << Macro.Stream.str() << "\n\n";
	}

	void WritePropertyList(std::ostringstream& Out, const FTypeDecl& Type, const std::string& Indent)
	{
		for (const FPropertyDecl& Property : Type.Properties)
		{
			if (Property.bBitfield)
			{
				Out << Indent << "B.AddBitfieldBool(" << Literal(Property.Name) << ", &SetBit_" << Property.Name << ", sizeof(ThisType), "
					<< FlagExpression(Property.Flags, "CPF_None") << ", " << MetaList(Property.Meta) << ");\n";
			}
			else
			{
				Out << Indent << "B.Add<decltype(ThisType::" << Property.Name << ")>(" << Literal(Property.Name) << ", STRUCT_OFFSET(ThisType, " << Property.Name << "), "
					<< FlagExpression(Property.Flags, "CPF_None") << ", " << MetaList(Property.Meta) << ");\n";
			}
		}
	}

	void WriteBitSetters(std::ostringstream& Out, const FTypeDecl& Type)
	{
		for (const FPropertyDecl& Property : Type.Properties)
		{
			if (Property.bBitfield)
			{
				Out << "\tstatic void SetBit_" << Property.Name << "(void* Object) { static_cast<ThisType*>(Object)->" << Property.Name << " = 1; }\n";
			}
		}
	}

	void WriteStructSource(std::ostringstream& Out, const FModuleInfo& Module, const FTypeDecl& Type)
	{
		const std::string Statics = "Z_Construct_UScriptStruct_" + Type.CppName + "_Statics";
		Out << "struct " << Statics << "\n{\n";
		Out << "\tusing ThisType = " << Type.CppName << ";\n";
		WriteBitSetters(Out, Type);
		Out << "\tstatic UScriptStruct* GetSuper()\n\t{\n";
		if (Type.SuperName.empty())
		{
			Out << "\t\treturn nullptr;\n";
		}
		else
		{
			Out << "\t\treturn UECodeGen_Private::GetSuperStruct<" << Type.SuperName << ">();\n";
		}
		Out << "\t}\n";
		if (Type.bNoExport)
		{
			// A type declared elsewhere: its members are reached through a derived type, which
			// sees protected members too.
			Out << "\tstruct FAccess : public " << Type.CppName << "\n\t{\n";
			Out << "\t\tstatic void Build(UECodeGen_Private::FPropertyListBuilder& B)\n\t\t{\n";
			Out << "\t\t\tusing ThisType = FAccess;\n";
			WritePropertyList(Out, Type, "\t\t\t");
			if (Type.Properties.empty())
			{
				Out << "\t\t\t(void)B;\n";
			}
			Out << "\t\t}\n\t};\n";
			Out << "\tstatic void Build(UECodeGen_Private::FPropertyListBuilder& B)\n\t{\n\t\tFAccess::Build(B);\n\t}\n";
		}
		else
		{
			Out << "\tstatic void Build(UECodeGen_Private::FPropertyListBuilder& B)\n\t{\n";
			WritePropertyList(Out, Type, "\t\t");
			if (Type.Properties.empty())
			{
				Out << "\t\t(void)B;\n";
			}
			Out << "\t}\n";
		}
		Out << "\tstatic inline UECodeGen_Private::TTypeSlot<UScriptStruct> Slot;\n";
		Out << "\tstatic UScriptStruct* Construct()\n\t{\n";
		Out << "\t\treturn UECodeGen_Private::ConstructScriptStruct<ThisType>(Slot, UECodeGen_Private::FStructParams{" << Literal(Module.PackageName) << ", "
			<< Literal(Type.Name) << ", " << Literal(Type.CppName) << ", " << FlagExpression(Type.Flags, "STRUCT_NoFlags") << ", &GetSuper, &Build, "
			<< MetaList(Type.Meta) << "});\n";
		Out << "\t}\n";
		Out << "};\n";
		if (Type.bNoExport)
		{
			Out << "template<> UScriptStruct* StaticStruct<" << Type.CppName << ">()\n{\n\treturn " << Statics << "::Construct();\n}\n";
		}
		else
		{
			Out << "std::atomic<UScriptStruct*> " << Type.CppName << "::Z_PublishedStaticStruct{nullptr};\n";
			Out << "UScriptStruct* " << Type.CppName << "::Z_ConstructStaticStruct()\n{\n\treturn UECodeGen_Private::CachePublished(" << Type.CppName
				<< "::Z_PublishedStaticStruct, " << Statics << "::Slot, " << Statics << "::Construct());\n}\n";
		}
		Out << "static UECodeGen_Private::FCompiledInType Z_CompiledIn_" << Type.CppName << "(&" << Statics << "::Construct);\n\n";
	}

	void WriteEnumSource(std::ostringstream& Out, const FModuleInfo& Module, const FEnumDecl& Enum)
	{
		const std::string Statics = "Z_Construct_UEnum_" + Module.ModuleName + "_" + Enum.Name + "_Statics";
		const std::string Form = Enum.bNamespaced ? "UEnum::ECppForm::Namespaced" : Enum.bScoped ? "UEnum::ECppForm::EnumClass" : "UEnum::ECppForm::Regular";
		Out << "struct " << Statics << "\n{\n";
		Out << "\tstatic UEnum* Construct()\n\t{\n";
		Out << "\t\tstatic UECodeGen_Private::TTypeSlot<UEnum> Slot;\n";
		Out << "\t\treturn UECodeGen_Private::ConstructEnum(Slot, UECodeGen_Private::FEnumParams{" << Literal(Module.PackageName) << ", "
			<< Literal(Enum.Name) << ", " << Literal(Enum.CppType) << ", " << Form << ", " << (Enum.bFlags ? "true" : "false") << ", {\n";
		const std::string Scope = Enum.bNamespaced ? Enum.Name + "::" : Enum.CppType + "::";
		for (const FEnumEntry& Entry : Enum.Entries)
		{
			const std::string Qualified = (Enum.bScoped || Enum.bNamespaced) ? Enum.Name + "::" + Entry.Name : Entry.Name;
			Out << "\t\t\t{" << Literal(Qualified) << ", static_cast<int64>(" << Scope << Entry.Name << "), " << MetaList(Entry.Meta) << "},\n";
		}
		Out << "\t\t}, " << MetaList(Enum.Meta) << "});\n";
		Out << "\t}\n};\n";
		Out << "template<> UEnum* StaticEnum<" << Enum.CppType << ">()\n{\n\treturn " << Statics << "::Construct();\n}\n";
		Out << "static UECodeGen_Private::FCompiledInType Z_CompiledIn_" << Module.ModuleName << "_" << Enum.Name << "(&" << Statics << "::Construct);\n\n";
	}

	// The signature function of a dynamic delegate, built on first use or at start-up, and the
	// delegate type's way to it.
	void WriteDelegateSource(std::ostringstream& Out, const FModuleInfo& Module, const FDelegateDecl& Delegate)
	{
		const std::string Signature = Delegate.Name + "__DelegateSignature";
		const std::string Statics = "Z_Construct_UDelegateFunction_" + Module.ModuleName + "_" + Signature + "_Statics";
		const bool bHasParms = !Delegate.Params.empty() || !Delegate.ReturnType.empty();
		std::vector<std::string> Flags = {"FUNC_Public", "FUNC_Delegate"};
		if (Delegate.bMulticast)
		{
			Flags.push_back("FUNC_MulticastDelegate");
		}
		bool bHasOut = !Delegate.ReturnType.empty();
		for (const FParamDecl& Param : Delegate.Params)
		{
			bHasOut = bHasOut || Param.bReference;
		}
		if (bHasOut)
		{
			Flags.push_back("FUNC_HasOutParms");
		}
		Out << "struct " << Statics << "\n{\n";
		if (bHasParms)
		{
			Out << "\tstruct FParms\n\t{\n";
			for (const FParamDecl& Param : Delegate.Params)
			{
				Out << "\t\t" << Param.StorageType << " " << Param.Name << "{};\n";
			}
			if (!Delegate.ReturnType.empty())
			{
				Out << "\t\t" << Delegate.ReturnType << " ReturnValue{};\n";
			}
			Out << "\t};\n";
		}
		Out << "\tstatic void Build(UECodeGen_Private::FPropertyListBuilder& B)\n\t{\n";
		if (bHasParms)
		{
			Out << "\t\tusing ParmsType = FParms;\n";
			for (const FParamDecl& Param : Delegate.Params)
			{
				Out << "\t\tB.Add<decltype(ParmsType::" << Param.Name << ")>(" << Literal(Param.Name) << ", STRUCT_OFFSET(ParmsType, " << Param.Name << "), "
					<< FlagExpression(ParamFlags(Param), "CPF_None") << ", {});\n";
			}
			if (!Delegate.ReturnType.empty())
			{
				Out << "\t\tB.Add<decltype(ParmsType::ReturnValue)>(TEXT(\"ReturnValue\"), STRUCT_OFFSET(ParmsType, ReturnValue), (CPF_Parm | CPF_OutParm | CPF_ReturnParm), {});\n";
			}
		}
		else
		{
			Out << "\t\t(void)B;\n";
		}
		Out << "\t}\n";
		Out << "\tstatic UFunction* Construct()\n\t{\n";
		Out << "\t\tstatic UECodeGen_Private::TTypeSlot<UFunction> Slot;\n";
		Out << "\t\treturn UECodeGen_Private::ConstructDelegateSignature(Slot, UECodeGen_Private::FDelegateSignatureParams{" << Literal(Module.PackageName) << ", "
			<< Literal(Signature) << ", " << FlagExpression(Flags, "FUNC_None") << ", "
			<< (bHasParms ? "int32(sizeof(FParms)), int32(alignof(FParms))" : std::string("0, 1")) << ", &Build, {}});\n";
		Out << "\t}\n};\n";
		Out << "UFunction* " << Delegate.CppName << "::GetSignatureFunction()\n{\n\treturn " << Statics << "::Construct();\n}\n";
		Out << "static UECodeGen_Private::FCompiledInType Z_CompiledIn_" << Module.ModuleName << "_" << Signature << "(&" << Statics << "::Construct);\n\n";
	}

	void WriteFunctionSources(std::ostringstream& Out, const FTypeDecl& Type)
	{
		for (const FFunctionDecl& Function : Type.Functions)
		{
			const std::string Parms = ParmsName(Type, Function);
			if (HasParms(Function))
			{
				Out << "struct " << Parms << "\n{\n";
				for (const FParamDecl& Param : Function.Params)
				{
					Out << "\t" << Param.StorageType << " " << Param.Name << "{};\n";
				}
				if (!Function.ReturnType.empty())
				{
					Out << "\t" << Function.ReturnType << " ReturnValue{};\n";
				}
				Out << "};\n";
			}
			if (!Function.bImplementableEvent && !Function.bCustomThunk)
			{
				const std::string Callee = Function.bNativeEvent ? Function.Name + "_Implementation" : Function.Name;
				const std::string Target = Function.bStatic ? Type.CppName + "::" : "P_THIS->";
				Out << "DEFINE_FUNCTION(" << Type.CppName << "::exec" << Function.Name << ")\n{\n";
				if (HasParms(Function))
				{
					Out << "\t" << Parms << "& Parms = *reinterpret_cast<" << Parms << "*>(Stack.Locals);\n";
				}
				Out << "\tP_FINISH;\n\tP_NATIVE_BEGIN;\n\t";
				if (!Function.ReturnType.empty())
				{
					Out << "Parms.ReturnValue = ";
				}
				Out << Target << Callee << "(" << ArgumentList(Function, "Parms.") << ");\n";
				Out << "\tP_NATIVE_END;\n}\n";
			}
			if (Function.bImplementableEvent || Function.bNativeEvent)
			{
				// The event entry point: through ProcessEvent, so overrides and thunks are honoured.
				Out << (Function.ReturnType.empty() ? "void" : Function.ReturnType) << " " << Type.CppName << "::" << Function.Name << "(" << ParamList(Function) << ")" << (Function.bConst ? " const" : "") << "\n{\n";
				const std::string Self = Function.bConst ? "const_cast<" + Type.CppName + "*>(this)" : "this";
				if (HasParms(Function))
				{
					Out << "\t" << Parms << " Parms;\n";
					for (const FParamDecl& Param : Function.Params)
					{
						Out << "\tParms." << Param.Name << " = " << Param.Name << ";\n";
					}
					Out << "\t" << Self << "->ProcessEvent(" << Self << "->FindFunctionChecked(" << Literal(Function.Name) << "), &Parms);\n";
					for (const FParamDecl& Param : Function.Params)
					{
						if (Param.bReference && !Param.bConst)
						{
							Out << "\t" << Param.Name << " = Parms." << Param.Name << ";\n";
						}
					}
					if (!Function.ReturnType.empty())
					{
						Out << "\treturn Parms.ReturnValue;\n";
					}
				}
				else
				{
					Out << "\t" << Self << "->ProcessEvent(" << Self << "->FindFunctionChecked(" << Literal(Function.Name) << "), nullptr);\n";
				}
				Out << "}\n";
			}
		}
	}

	void WriteClassSource(std::ostringstream& Out, const FModuleInfo& Module, const FTypeDecl& Type)
	{
		const std::string Statics = "Z_Construct_UClass_" + Type.CppName + "_Statics";
		WriteFunctionSources(Out, Type);
		Out << "struct " << Statics << "\n{\n";
		Out << "\tusing ThisType = " << Type.CppName << ";\n";
		WriteBitSetters(Out, Type);
		Out << "\tstatic UClass* GetSuper() { return " << Type.SuperName << "::StaticClass(); }\n";
		if (Type.WithinName.empty())
		{
			Out << "\tstatic UClass* GetWithin() { return nullptr; }\n";
		}
		else
		{
			Out << "\tstatic UClass* GetWithin() { return UECodeGen_Private::TReflectedClass<" << Type.WithinName << ">::Get(); }\n";
		}
		Out << "\tstatic void Build(UECodeGen_Private::FPropertyListBuilder& B)\n\t{\n";
		WritePropertyList(Out, Type, "\t\t");
		if (Type.Properties.empty())
		{
			Out << "\t\t(void)B;\n";
		}
		Out << "\t}\n";
		Out << "\tstatic void BuildClass(UECodeGen_Private::FClassBuilder& C)\n\t{\n";
		for (const std::string& Base : Type.OtherBases)
		{
			Out << "\t\tC.AddInterface<ThisType, " << Base << ">();\n";
		}
		for (const FFunctionDecl& Function : Type.Functions)
		{
			std::vector<std::string> Flags = Function.Flags;
			if (!Function.bImplementableEvent)
			{
				Flags.push_back("FUNC_Native");
			}
			if (!Function.bImplementableEvent && !Function.bNativeEvent)
			{
				// Only events can be overridden (by Blueprints); every other function is final.
				Flags.push_back("FUNC_Final");
			}
			if (Function.bStatic)
			{
				Flags.push_back("FUNC_Static");
			}
			if (Function.bConst)
			{
				Flags.push_back("FUNC_Const");
			}
			Flags.push_back("FUNC_Public");
			bool bHasOut = !Function.ReturnType.empty();
			bool bHasDefaults = false;
			FMetaData Meta = Function.Meta;
			for (const FParamDecl& Param : Function.Params)
			{
				bHasOut = bHasOut || Param.bReference;
				if (!Param.DefaultValue.empty())
				{
					bHasDefaults = true;
					Meta.emplace_back("CPP_Default_" + Param.Name, StripTextMacro(Param.DefaultValue));
				}
			}
			if (bHasOut)
			{
				Flags.push_back("FUNC_HasOutParms");
			}
			if (bHasDefaults)
			{
				Flags.push_back("FUNC_HasDefaults");
			}
			const std::string Parms = ParmsName(Type, Function);
			const std::string Native = Function.bImplementableEvent ? "nullptr" : "&ThisType::exec" + Function.Name;
			Out << "\t\t{\n";
			Out << "\t\t\tUECodeGen_Private::FPropertyListBuilder& B = C.AddFunction(" << Literal(Function.Name) << ", " << FlagExpression(Flags, "FUNC_None") << ", "
				<< (HasParms(Function) ? "sizeof(" + Parms + "), alignof(" + Parms + ")" : std::string("0, 1")) << ", " << Native << ", " << MetaList(Meta) << ");\n";
			if (HasParms(Function))
			{
				Out << "\t\t\tusing ParmsType = " << Parms << ";\n";
				for (const FParamDecl& Param : Function.Params)
				{
					Out << "\t\t\tB.Add<decltype(ParmsType::" << Param.Name << ")>(" << Literal(Param.Name) << ", STRUCT_OFFSET(ParmsType, " << Param.Name << "), "
						<< FlagExpression(ParamFlags(Param), "CPF_None") << ", " << MetaList(Param.Meta) << ");\n";
				}
				if (!Function.ReturnType.empty())
				{
					Out << "\t\t\tB.Add<decltype(ParmsType::ReturnValue)>(TEXT(\"ReturnValue\"), STRUCT_OFFSET(ParmsType, ReturnValue), (CPF_Parm | CPF_OutParm | CPF_ReturnParm), {});\n";
				}
			}
			else
			{
				Out << "\t\t\t(void)B;\n";
			}
			Out << "\t\t}\n";
		}
		if (Type.OtherBases.empty() && Type.Functions.empty())
		{
			Out << "\t\t(void)C;\n";
		}
		Out << "\t}\n";
		Out << "\tstatic UClass* Construct()\n\t{\n";
		Out << "\t\tstatic UECodeGen_Private::TTypeSlot<UClass> Slot;\n";
		Out << "\t\treturn UECodeGen_Private::ConstructClass<ThisType>(Slot, UECodeGen_Private::FClassParams{" << Literal(Module.PackageName) << ", "
			<< Literal(Type.Name) << ", " << Literal(Type.CppName) << ", " << FlagExpression(Type.Flags, "CLASS_None") << ", " << Literal(Type.ConfigName)
			<< ", &GetSuper, &GetWithin, &Build, &BuildClass, " << MetaList(Type.Meta) << "});\n";
		Out << "\t}\n";
		Out << "};\n";
		Out << "UClass* " << Type.CppName << "::StaticClass()\n{\n\treturn " << Statics << "::Construct();\n}\n";
		Out << "UClass* Z_Construct_UClass_" << Type.CppName << "_NoRegister()\n{\n\treturn " << Statics << "::Construct();\n}\n";
		Out << "static UECodeGen_Private::FCompiledInType Z_CompiledIn_" << Type.CppName << "(&" << Statics << "::Construct);\n\n";
	}
}

std::string FileId(const FModuleInfo& Module, const FHeaderDecl& Header)
{
	std::string Id = "FID_" + Module.ModuleName + "_" + Header.Stem + "_h";
	for (char& Char : Id)
	{
		if (!std::isalnum(static_cast<unsigned char>(Char)))
		{
			Char = '_';
		}
	}
	return Id;
}

std::string GenerateHeader(const FModuleInfo& Module, const FHeaderDecl& Header)
{
	std::ostringstream Out;
	const std::string Id = FileId(Module, Header);
	Out << "// Reflection registration of " << Header.Stem << ".h, written by the header tool. Do not edit.\n";
	Out << "#pragma once\n\n";
	if (!Header.bHasMarkup)
	{
		return Out.str();
	}
	Out << "#include \"UObject/ObjectMacros.h\"\n\n";
	Out << "#undef CURRENT_FILE_ID\n#define CURRENT_FILE_ID " << Id << "\n\n";
	for (const FEnumDecl& Enum : Header.Enums)
	{
		if (Enum.bNamespaced)
		{
			Out << "namespace " << Enum.Name << " { enum " << Enum.CppType.substr(Enum.Name.size() + 2) << " : " << Enum.UnderlyingType << "; }\n";
		}
		else
		{
			Out << "enum " << (Enum.bScoped ? "class " : "") << Enum.Name << " : " << Enum.UnderlyingType << ";\n";
		}
		Out << "template<> UEnum* StaticEnum<" << Enum.CppType << ">();\n\n";
	}
	for (const FTypeDecl& Type : Header.Types)
	{
		switch (Type.Kind)
		{
		case ETypeKind::Struct:
			if (Type.bNoExport)
			{
				Out << "template<> UScriptStruct* StaticStruct<" << Type.CppName << ">();\n";
				Out << "template<> struct TIsNoExportStruct<" << Type.CppName << "> { static constexpr bool Value = true; };\n\n";
			}
			else
			{
				WriteStructBody(Out, Id, Type);
			}
			break;
		case ETypeKind::Class:
		case ETypeKind::Interface:
			if (Type.bNoExport)
			{
				break;
			}
			Out << "class " << Type.CppName << ";\nUClass* Z_Construct_UClass_" << Type.CppName << "_NoRegister();\n";
			WriteClassBody(Out, Module, Id, Type);
			break;
		case ETypeKind::NativeInterface:
			WriteNativeInterfaceBody(Out, Id, Type);
			break;
		}
	}
	return Out.str();
}

std::string GenerateSource(const FModuleInfo& Module, const FHeaderDecl& Header)
{
	std::ostringstream Out;
	Out << "// Reflection registration of " << Header.Stem << ".h, written by the header tool. Do not edit.\n";
	if (!Header.bHasMarkup)
	{
		return Out.str();
	}
	Out << "#include \"UObject/GeneratedCppIncludes.h\"\n";
	Out << "#include \"" << Header.Path << "\"\n\n";
	Out << "UE_GENERATED_CODE_BEGIN\n\n";

	std::set<std::string> Classes;
	CollectClasses(Header, Classes);
	for (const std::string& Class : Classes)
	{
		// Guarded: the module unit may hold several headers' registration, naming the same classes.
		std::string Guard = "Z_REFLECTED_CLASS_" + Class;
		for (size_t Colon = Guard.find("::"); Colon != std::string::npos; Colon = Guard.find("::"))
		{
			Guard.replace(Colon, 2, "_");
		}
		Out << "#ifndef " << Guard << "\n#define " << Guard << "\n";
		if (Class.find("::") == std::string::npos)
		{
			Out << "class " << Class << ";\n";
		}
		Out << "UClass* Z_Construct_UClass_" << Class << "_NoRegister();\n";
		Out << "namespace UECodeGen_Private { template<> struct TReflectedClass<" << Class << "> { static UClass* Get() { return Z_Construct_UClass_" << Class << "_NoRegister(); } }; }\n";
		Out << "#endif\n";
	}
	if (!Classes.empty())
	{
		Out << "\n";
	}
	for (const FEnumDecl& Enum : Header.Enums)
	{
		WriteEnumSource(Out, Module, Enum);
	}
	for (const FDelegateDecl& Delegate : Header.Delegates)
	{
		WriteDelegateSource(Out, Module, Delegate);
	}
	for (const FTypeDecl& Type : Header.Types)
	{
		if (Type.Kind == ETypeKind::Struct)
		{
			WriteStructSource(Out, Module, Type);
		}
		else if ((Type.Kind == ETypeKind::Class || Type.Kind == ETypeKind::Interface) && !Type.bNoExport)
		{
			WriteClassSource(Out, Module, Type);
		}
	}
	Out << "UE_GENERATED_CODE_END\n";
	return Out.str();
}

std::string GenerateModuleSource(const FModuleInfo& Module, bool bHasMarkup, const std::vector<std::string>& IncludedSources)
{
	std::ostringstream Out;
	Out << "// Script package of module " << Module.ModuleName << ", written by the header tool. Do not edit.\n";
	if (!bHasMarkup)
	{
		return Out.str();
	}
	Out << "#include \"UObject/GeneratedCppIncludes.h\"\n\n";
	Out << "static UECodeGen_Private::FCompiledInPackage Z_CompiledInPackage_" << Module.ModuleName << "(" << Literal(Module.PackageName) << ");\n";
	if (!IncludedSources.empty())
	{
		Out << "\n// Headers that gained markup since the build was configured; configuring again gives each its own unit.\n";
		for (const std::string& Source : IncludedSources)
		{
			Out << "#include \"" << Source << "\"\n";
		}
	}
	return Out.str();
}
