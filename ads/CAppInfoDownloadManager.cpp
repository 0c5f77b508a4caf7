#include "ads/CAppInfoDownloadManager.h"
