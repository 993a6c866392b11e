#include "tests/fakes/relato_automatico_na_conta.hpp"
