#pragma once

#include "core/common/ExportSheet.h"

/// A result grid of the statistics as the exports write it.
using StatSheet = ExportSheet;
