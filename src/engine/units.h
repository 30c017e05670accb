#pragma once
// Every measured-value class in one include.

#include "engine/bandsize.h"
#include "engine/page.h"
#include "engine/printablesize.h"
#include "engine/unitbase.h"
