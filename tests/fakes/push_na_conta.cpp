#include "tests/fakes/push_na_conta.hpp"
