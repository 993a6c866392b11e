#pragma once
// Kept for the screens that include it by this name.
#include "ui/tela_no_layout/tela_no_layout.hpp"
