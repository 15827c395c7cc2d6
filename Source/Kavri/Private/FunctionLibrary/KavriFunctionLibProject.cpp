#include "FunctionLibrary/KavriFunctionLib.h"

#include "GeneralProjectSettings.h"

FString UKavriFunctionLib::GetGameVersion()
{
	return GetDefault<UGeneralProjectSettings>()->ProjectVersion;
}
