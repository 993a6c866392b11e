#include "tests/fakes/novidades_no_servico.hpp"
