/*
 * Binds the screen vertex shader class to its source and entry point.
 */
#include "PixelShaderUtils.h"

IMPLEMENT_GLOBAL_SHADER(FScreenVertexShaderVS, "/Engine/Private/ScreenVertexShader.usf", "MainVS", SF_Vertex);
