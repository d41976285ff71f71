#pragma once

#include "platform/LimitedEdit.h"

namespace viewer::setup {

// The setup dialogs' edits share the serial utility's typing-only limit.
using LimitedEdit = platform::LimitedEdit;

}  // namespace viewer::setup
