#include "tests/fakes/atualizacoes_no_servico.hpp"
