#include "tests/fakes/relatos_admin_na_conta.hpp"
