#include "tests/fakes/relatos_na_conta.hpp"
