#include "tests/fakes/relatos_no_servico.hpp"
