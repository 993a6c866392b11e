#include "tests/fakes/pareamento_na_conta.hpp"
