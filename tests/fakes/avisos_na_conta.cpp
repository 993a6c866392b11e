#include "tests/fakes/avisos_na_conta.hpp"
