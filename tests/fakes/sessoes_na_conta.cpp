#include "tests/fakes/sessoes_na_conta.hpp"
