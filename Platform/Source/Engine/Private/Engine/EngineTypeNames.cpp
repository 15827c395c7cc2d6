/*
 * Gives the names of world types and net modes. A value outside the listed ones gives "Unknown"
 * rather than failing. World type names are literals that the caller must not free, while net mode
 * names come back as an FString.
 */
#include "Engine/EngineTypeNames.h"

const TCHAR* LexToString(const EWorldType::Type Type)
{
	switch (Type)
	{
	case EWorldType::None: return TEXT("None");
	case EWorldType::Game: return TEXT("Game");
	case EWorldType::Editor: return TEXT("Editor");
	case EWorldType::PIE: return TEXT("PIE");
	case EWorldType::EditorPreview: return TEXT("EditorPreview");
	case EWorldType::GamePreview: return TEXT("GamePreview");
	case EWorldType::GameRPC: return TEXT("GameRPC");
	case EWorldType::Inactive: return TEXT("Inactive");
	default: return TEXT("Unknown");
	}
}

FString ToString(const ENetMode NetMode)
{
	switch (NetMode)
	{
	case NM_Standalone: return TEXT("Standalone");
	case NM_DedicatedServer: return TEXT("DedicatedServer");
	case NM_ListenServer: return TEXT("ListenServer");
	case NM_Client: return TEXT("Client");
	default: return TEXT("Unknown");
	}
}
