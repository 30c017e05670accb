#pragma once
// The whole formatting interface in one include: settings, number masks, float and money text, dates.

#include "platform/text/datetimeformat.h"
#include "platform/text/floatformat.h"
#include "platform/text/formatsettings.h"
#include "platform/text/numbermask.h"
