#pragma once
// Kept for the screens that include it by this name.
#include "ui/moldura/paineis/tela_no_layout.hpp"
