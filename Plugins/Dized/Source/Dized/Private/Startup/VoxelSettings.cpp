/*
 * Fills in the default values of the plugin settings: the height and volume layers, nine curve
 * templates and the section name.
 */
#include "Startup/VoxelSettings.h"

#include "Layers/VoxelLayer.h"

UVoxelSettings::UVoxelSettings(const FObjectInitializer& ObjectInitializer)
	: Super(ObjectInitializer)
{
	// A missing default asset still keeps its path, so that the setting names what to restore.
	UVoxelHeightLayer* HeightLayer = UVoxelHeightLayer::GetDefaultLayer();
	DefaultHeightLayer = HeightLayer ? TSoftObjectPtr<UVoxelHeightLayer>(HeightLayer) : TSoftObjectPtr<UVoxelHeightLayer>(FSoftObjectPath(TEXT("/Dized/Default/DefaultHeightLayer.DefaultHeightLayer")));
	UVoxelVolumeLayer* VolumeLayer = UVoxelVolumeLayer::GetDefaultLayer();
	// Same rule as for the height layer: the loaded object if there is one, otherwise its bare
	// path.
	DefaultVolumeLayer = VolumeLayer ? TSoftObjectPtr<UVoxelVolumeLayer>(VolumeLayer) : TSoftObjectPtr<UVoxelVolumeLayer>(FSoftObjectPath(TEXT("/Dized/Default/DefaultVolumeLayer.DefaultVolumeLayer")));

	for (const TCHAR* Path : {
			 TEXT("/Script/Engine.CurveFloat'/Dized/CurveTemplates/LinearRampUp.LinearRampUp'"),
			 TEXT("/Script/Engine.CurveFloat'/Dized/CurveTemplates/LinearRampDown.LinearRampDown'"),
			 TEXT("/Script/Engine.CurveFloat'/Dized/CurveTemplates/LinearRampDownUp.LinearRampDownUp'"),
			 TEXT("/Script/Engine.CurveFloat'/Dized/CurveTemplates/DropOff.DropOff'"),
			 TEXT("/Script/Engine.CurveFloat'/Dized/CurveTemplates/EaseIn.EaseIn'"),
			 TEXT("/Script/Engine.CurveFloat'/Dized/CurveTemplates/PulseOut.PulseOut'"),
			 TEXT("/Script/Engine.CurveFloat'/Dized/CurveTemplates/SmoothRampUp.SmoothRampUp'"),
			 TEXT("/Script/Engine.CurveFloat'/Dized/CurveTemplates/SmoothRampDown.SmoothRampDown'"),
			 TEXT("/Script/Engine.CurveFloat'/Dized/CurveTemplates/RampUpDown.RampUpDown'"),
		 })
	{
		// The reference points into the array and is only good until the next element is added, so
		// it is used within this iteration.
		FVoxelInlineCurveTemplate& Template = CurveTemplates.AddDefaulted_GetRef();
		// The path is in export form, and the class part is dropped:
		// "/Script/Engine.CurveFloat'/Dized/CurveTemplates/DropOff.DropOff'" becomes
		// "/Dized/CurveTemplates/DropOff.DropOff". Only the path is stored; no curve is loaded
		// here.
		Template.CurveAsset = FSoftObjectPath(Path);
	}

	SectionName = TEXT("Dized");
}
