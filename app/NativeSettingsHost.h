#pragma once
// The settings store's host: the language text and the save-file copy, through the host bridge.
#include "save/SettingsHost.h"

SettingsHost& NativeSettingsHost();
