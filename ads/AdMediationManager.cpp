#include "ads/AdMediationManager.h"
