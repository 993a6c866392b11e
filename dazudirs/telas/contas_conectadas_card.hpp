#pragma once
// The companion panel's card "Contas conectadas": which Google services the
// account connected, the way to connect them, and the ready-made uses of
// them. Built by the panel (painel_privado.hpp declares it).
#include "dazudirs/telas/painel_privado.hpp"
